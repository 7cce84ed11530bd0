// Drawing operations of the print object beyond lines and boxes: pictures,
// the shapes recorded in pixels of the recording page, the text box of a
// column, and clearing the caller's canvas in direct mode.
#include <QImage>
#include <QVector>
#include <algorithm>

#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "print/PrintDrv.h"

namespace {
// Pictures and pixel-recorded shapes are in screen pixels; a canvas of
// another resolution scales them by this factor.
float ScreenToCanvas(int ppiX, int ppiY) {
  return static_cast<float>(double(std::max(ppiX, ppiY)) / ScreenPixelsPerInch());
}
}  // namespace

// ----------------------------------------------------------- text in a box

void TMWPrintObject::TextColumnBox(float XTop, float YTop, float XBottom, float YBottom,
                                   std::uint16_t LineWidth, TColor Shading, const QString &Text,
                                   int Column, std::uint16_t Alignment, bool vv) {
  if (!PrintingOK) return;
  const TColor kept = GetBrushColor();
  SetBrushColor(Shading);
  FillRect(XTop, YTop, XBottom, YBottom);
  if (vv) {
    SetBrushColor(GetPenColor());
    DrawTheBox(XTop, YTop, XBottom, YBottom, LineWidth);
  }
  SetBrushColor(kept);
  const auto column = static_cast<std::uint16_t>(Column);
  switch (Alignment) {
    case 0:
      WriteLineColumn(column, -2, Text);
      break;
    case 1:
      WriteLineColumnCenter(column, -2, Text);
      break;
    case 2:
      WriteLineColumnRight(column, -2, Text);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- pictures

void TMWPrintObject::PrintGraphic(float X, float Y, float W, float H, const TPicture &thePicture) {
  if (!PrintingOK) return;
  X = ConvertH(X);
  Y = ConvertV(Y);
  W = ConvertH(W);
  H = ConvertV(H);
  if (Recording()) {
    // The record keeps a private copy; the caller may reuse its picture.
    job_.Pages->StoreGraphic(X, Y, W, H, thePicture);
    return;
  }
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  const float f = ScreenToCanvas(PixelsPerInchHorizontal, PixelsPerInchVertical);

  const int w = W == -1 ? static_cast<int>(thePicture.Width() * f * ScaleByValue)
                        : InchesToPixelsHorizontal(W);
  W = PixelsToInchesHorizontal(w) / ScaleByValue;
  int x;
  if (X == -1) {
    const int pw = InchesToPixelsHorizontal(W);
    x = pw < TotalPageWidthPixels
            ? static_cast<int>(TotalPageWidthPixels * ScaleByValue - pw - GutterLeft) / 2
            : 0;
  } else {
    x = InchesToPixelsHorizontal(X) - GutterLeft;
  }

  const int h = H == -1 ? static_cast<int>(thePicture.Height() * f * ScaleByValue)
                        : InchesToPixelsVertical(H);
  H = PixelsToInchesVertical(h) / ScaleByValue;
  int y;
  if (Y == -1) {
    const int ph = InchesToPixelsVertical(H);
    y = ph < TotalPageHeightPixels
            ? static_cast<int>(TotalPageHeightPixels * ScaleByValue - ph - GutterTop) / 2
            : 0;
  } else {
    y = InchesToPixelsVertical(Y) - GutterTop;
  }

  if (ImagePrinting)
    canvas->StretchDraw(QRect(x, y, w, h), thePicture);
  else if (!thePicture.IsEmpty())
    PrintBitmap(*canvas, x, y, w, h, thePicture);
}

void TMWPrintObject::PrintBarcode(float X, float Y, double scale, int dots,
                                  const TBarcodeModules &modules) {
  if (!PrintingOK) return;
  if (Recording()) {
    job_.Pages->StoreBarcode(X, Y, scale, dots, modules);
    return;
  }
  DrawBarcode(X, Y, scale, dots, modules, nullptr);
}

void TMWPrintObject::DrawBarcode(float X, float Y, double scale, int dots,
                                 const TBarcodeModules &modules, const TMWBarcode *recorded) {
  platform::Canvas *canvas = Canvas();
  if (!canvas || modules.size.isEmpty()) return;
  const TBarcodePlace place = PlaceBarcode(X, Y, scale, dots, modules.size, modules.moduleDots);
  QRect box(InchesToPixelsHorizontal(static_cast<float>(place.x)) - GutterLeft,
            InchesToPixelsVertical(static_cast<float>(place.y)) - GutterTop,
            InchesToPixelsHorizontal(static_cast<float>(place.w)),
            InchesToPixelsVertical(static_cast<float>(place.h)));
  if (dots > 0) {
    // On the dots of the grid, counted from the page's corner: the nearest
    // surface pixels, which are those dots when the surface has them.
    const double ppx = PixelsPerInchHorizontal * ScaleByValue,
                 ppy = PixelsPerInchVertical * ScaleByValue;
    const int left = static_cast<int>(std::lround(place.x * ppx)),
              top = static_cast<int>(std::lround(place.y * ppy));
    box = QRect(left - GutterLeft, top - GutterTop,
                static_cast<int>(std::lround((place.x + place.w) * ppx)) - left,
                static_cast<int>(std::lround((place.y + place.h) * ppy)) - top);
  }
  if (box.isEmpty()) return;
  if (ImagePrinting || canvas->Image()) {
    // A page image is scaled pixel by pixel by the painter.
    canvas->StretchDraw(box, modules.Picture().Packed());
    return;
  }
  // Every bar a shape of its own on whole dots; the digits' pixels one
  // path, as small as their picture. A bar's edges lie on dot boundaries,
  // and a renderer decides the dots at an edge by its own fill rule: one
  // that samples dot centres (poppler, Qt) takes a dot when its centre is
  // inside, one that fills every dot a shape touches (Ghostscript, and so
  // CUPS's raster filters) takes a dot when any of it is, so that a shift
  // of a millionth of a point (a page re-placed by the printing system)
  // gains a bar a whole dot and takes one from the space beside it. Each
  // bar is therefore a quarter dot narrower at either edge: every dot it
  // covers keeps its centre inside, no dot beside it is touched, and a
  // shift of up to a quarter dot changes nothing under either rule.
  // On a PDF's grid of bars, coarser than its pixels and meant for any
  // printer, a tenth of a pixel of the PDF is enough against the re-placed
  // page, and keeps the bars as wide as they can be at every resolution.
  const double inset = dots <= 0 ? 0.0 : dots == PixelsPerInchHorizontal ? 0.25 : 0.1;
  TBarcodeInk worked;
  const TBarcodeInk &ink = recorded ? recorded->Ink() : (worked = InkOf(modules));
  canvas->FillGridRects(box, modules.size, ink.bars, true, inset);
  if (!ink.smoothed)
    canvas->FillGridRects(box, modules.size, ink.digits, false);
  else  // smoothed digits: the whole picture, as a picture
    PrintBitmap(*canvas, box.x(), box.y(), box.width(), box.height(), modules.Picture());
  for (size_t i = 0; i < modules.texts.size(); ++i)
    if (modules.DrawnAsText(i)) DrawBarcodeText(*canvas, box, modules, modules.texts[i]);
}

// A human-readable piece as text in its font at the page's resolution,
// not as its screen pixels made larger: as tall as the picture's rows are
// made, centred where its cell is, and made smaller when a module's dots
// across make the cell narrower than that. The bars under its cell are
// already left out.
void TMWPrintObject::DrawBarcodeText(platform::Canvas &canvas, const QRect &box,
                                     const TBarcodeModules &modules,
                                     const TBarcodeModules::Text &text) {
  const double sx = double(box.width()) / modules.size.width(),
               sy = double(box.height()) / modules.size.height();
  const platform::Canvas::State kept = canvas.SaveState();
  platform::Font font = text.font;
  font.SetPixelsPerInch(canvas.PixelsPerInch());
  font.SetHeight(static_cast<int>(std::lround(text.font.Height() * sy)));
  canvas.font() = font;
  const double room = text.cell.width() * sx;
  int width = canvas.TextWidth(text.text);
  if (width > room && width > 0) {
    font.SetHeight(static_cast<int>(font.Height() * room / width));
    canvas.font() = font;
    width = canvas.TextWidth(text.text);
  }
  canvas.brush().style = platform::bsClear;
  const double centre = box.x() + (text.cell.x() + text.cell.width() / 2.0) * sx;
  const double top = box.y() + text.cell.y() * sy,
               height = text.cell.height() * sy - canvas.TextHeight(text.text);
  canvas.TextOut(static_cast<int>(std::lround(centre - width / 2.0)),
                 static_cast<int>(std::lround(top + std::max(0.0, height) / 2.0)), text.text);
  canvas.RestoreState(kept);
}

void TMWPrintObject::PrintBitmap(platform::Canvas &canvas, int x, int y, int w, int h,
                                 const TPicture &bitmap) {
  if (bitmap.IsEmpty() || w <= 0 || h <= 0) return;
  if (canvas.Image()) {
    // A page image is scaled pixel by pixel by the painter already.
    canvas.StretchDraw(QRect(x, y, w, h), bitmap);
    return;
  }
  // A black-and-white bitmap (a barcode) goes to a printer or PDF page as
  // shapes: its black pixels as filled rectangles at exactly the place and
  // size the bitmap covers, so that every rasteriser at every resolution
  // snaps the bar edges alike. No image is embedded for it.
  if (platform::IsBlackAndWhite(bitmap.Image())) {
    canvas.FillGridRects(QRect(x, y, w, h), bitmap.Image().size(),
                         platform::BlackRectangles(bitmap.Image()), true);
    return;
  }
  // On a printer the bitmap should reach the page without smoothing, every
  // bar ending on a device pixel. Rasterisers draw a one-bit image that is
  // enlarged four times or more pixel by pixel, so such a bitmap is handed
  // over as it is (a page of them stays small and quick to write); below
  // that some rasterisers smooth, so the bitmap is taken to device pixels
  // here, by nearest neighbour, and handed over at its final size.
  const QImage &source = bitmap.Image();
  if (source.format() == QImage::Format_Mono && w >= 4 * source.width() &&
      h >= 4 * source.height()) {
    canvas.StretchDraw(QRect(x, y, w, h), source);
    return;
  }
  const QImage sized = platform::ScaledNearest(source, w, h);
  canvas.StretchDraw(QRect(x, y, w, h), sized);
}

// ------------------------------------------------- pixel-recorded shapes

float TMWPrintObject::ShapeToPixelsH(float value) const {
  return Converting() ? static_cast<float>(UnitToPixelsH(value)) : value;
}
float TMWPrintObject::ShapeToPixelsV(float value) const {
  return Converting() ? static_cast<float>(UnitToPixelsV(value)) : value;
}

// In direct mode the values are already pixels of the caller's canvas, so
// they are not scaled a second time by its resolution.
int TMWPrintObject::ShapeX(float value) const {
  const float f =
      ImagePrinting ? 1.0f : ScreenToCanvas(PixelsPerInchHorizontal, PixelsPerInchVertical);
  return static_cast<int>(value * f * ScaleByValue) - GutterLeft;
}
int TMWPrintObject::ShapeY(float value) const {
  const float f =
      ImagePrinting ? 1.0f : ScreenToCanvas(PixelsPerInchHorizontal, PixelsPerInchVertical);
  return static_cast<int>(value * f * ScaleByValue) - GutterTop;
}

void TMWPrintObject::Ellipse(float X1, float Y1, float X2, float Y2) {
  X1 = ShapeToPixelsH(X1);
  Y1 = ShapeToPixelsV(Y1);
  X2 = ShapeToPixelsH(X2);
  Y2 = ShapeToPixelsV(Y2);
  if (Recording()) job_.Pages->StoreEllipse(X1, Y1, X2, Y2);
  if (platform::Canvas *canvas = Canvas())
    canvas->Ellipse(ShapeX(X1), ShapeY(Y1), ShapeX(X2), ShapeY(Y2));
}

void TMWPrintObject::Arc(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                         float Y4) {
  X1 = ShapeToPixelsH(X1), Y1 = ShapeToPixelsV(Y1), X2 = ShapeToPixelsH(X2);
  Y2 = ShapeToPixelsV(Y2), X3 = ShapeToPixelsH(X3), Y3 = ShapeToPixelsV(Y3);
  X4 = ShapeToPixelsH(X4), Y4 = ShapeToPixelsV(Y4);
  if (Recording()) job_.Pages->StoreArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  if (platform::Canvas *canvas = Canvas())
    canvas->Arc(ShapeX(X1), ShapeY(Y1), ShapeX(X2), ShapeY(Y2), ShapeX(X3), ShapeY(Y3), ShapeX(X4),
                ShapeY(Y4));
}

void TMWPrintObject::Pie(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                         float Y4) {
  X1 = ShapeToPixelsH(X1), Y1 = ShapeToPixelsV(Y1), X2 = ShapeToPixelsH(X2);
  Y2 = ShapeToPixelsV(Y2), X3 = ShapeToPixelsH(X3), Y3 = ShapeToPixelsV(Y3);
  X4 = ShapeToPixelsH(X4), Y4 = ShapeToPixelsV(Y4);
  if (Recording()) job_.Pages->StorePie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  if (platform::Canvas *canvas = Canvas())
    canvas->Pie(ShapeX(X1), ShapeY(Y1), ShapeX(X2), ShapeY(Y2), ShapeX(X3), ShapeY(Y3), ShapeX(X4),
                ShapeY(Y4));
}

void TMWPrintObject::FillRect(float X1, float Y1, float X2, float Y2) {
  X1 = ShapeToPixelsH(X1);
  Y1 = ShapeToPixelsV(Y1);
  X2 = ShapeToPixelsH(X2);
  Y2 = ShapeToPixelsV(Y2);
  if (Recording()) job_.Pages->StoreFillRect(X1, Y1, X2, Y2);
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  const int x1 = ShapeX(X1), y1 = ShapeY(Y1), x2 = ShapeX(X2), y2 = ShapeY(Y2);
  canvas->FillRect(QRect(x1, y1, x2 - x1, y2 - y1));
}

void TMWPrintObject::FrameRect(float X1, float Y1, float X2, float Y2) {
  X1 = ShapeToPixelsH(X1);
  Y1 = ShapeToPixelsV(Y1);
  X2 = ShapeToPixelsH(X2);
  Y2 = ShapeToPixelsV(Y2);
  if (Recording()) job_.Pages->StoreFrameRect(X1, Y1, X2, Y2);
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  const int x1 = ShapeX(X1), y1 = ShapeY(Y1), x2 = ShapeX(X2), y2 = ShapeY(Y2);
  if (x2 <= x1 || y2 <= y1) return;
  // A one-pixel border in the brush, inside the box.
  canvas->FillRect(QRect(x1, y1, x2 - x1, 1));
  canvas->FillRect(QRect(x1, y2 - 1, x2 - x1, 1));
  canvas->FillRect(QRect(x1, y1, 1, y2 - y1));
  canvas->FillRect(QRect(x2 - 1, y1, 1, y2 - y1));
}

void TMWPrintObject::FloodFill(float X, float Y, TColor Color, TFillStyle FillStyle) {
  X = ShapeToPixelsH(X);
  Y = ShapeToPixelsV(Y);
  if (Recording()) job_.Pages->StoreFloodFill(X, Y, Color, FillStyle);
  if (platform::Canvas *canvas = Canvas())
    canvas->FloodFill(ShapeX(X), ShapeY(Y), Color, FillStyle);
}

void TMWPrintObject::MoveTo(float X1, float Y1) {
  X1 = ShapeToPixelsH(X1);
  Y1 = ShapeToPixelsV(Y1);
  if (Recording()) job_.Pages->StoreMoveTo(X1, Y1);
  if (platform::Canvas *canvas = Canvas()) canvas->MoveTo(ShapeX(X1), ShapeY(Y1));
}

void TMWPrintObject::LineTo(float X1, float Y1) {
  X1 = ShapeToPixelsH(X1);
  Y1 = ShapeToPixelsV(Y1);
  if (Recording()) job_.Pages->StoreLineTo(X1, Y1);
  if (platform::Canvas *canvas = Canvas()) canvas->LineTo(ShapeX(X1), ShapeY(Y1));
}

namespace {
// A recorded poly-line holds 50 points; longer ones keep their first 50, so
// that what is drawn now and what is replayed later are the same shape.
std::vector<float> PointValues(const std::vector<float> &points) {
  std::vector<float> values(points.begin(),
                            points.begin() + std::min<std::size_t>(points.size() & ~std::size_t(1),
                                                                   TMWPolygon::kCapacity));
  return values;
}
}  // namespace

void TMWPrintObject::PolyLine(const std::vector<float> &Points) {
  std::vector<float> values = PointValues(Points);
  for (std::size_t i = 0; i < values.size(); i += 2) {
    values[i] = ShapeToPixelsH(values[i]);
    values[i + 1] = ShapeToPixelsV(values[i + 1]);
  }
  if (Recording()) job_.Pages->StorePolyLine(values);
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  QVector<QPoint> pts;
  for (std::size_t i = 0; i < values.size(); i += 2)
    pts.append(QPoint(ShapeX(values[i]), ShapeY(values[i + 1])));
  canvas->Polyline(pts);
}

void TMWPrintObject::Polygon(const std::vector<float> &Points) {
  std::vector<float> values = PointValues(Points);
  for (std::size_t i = 0; i < values.size(); i += 2) {
    values[i] = ShapeToPixelsH(values[i]);
    values[i + 1] = ShapeToPixelsV(values[i + 1]);
  }
  if (Recording()) job_.Pages->StorePolygon(values);
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  QVector<QPoint> pts;
  for (std::size_t i = 0; i < values.size(); i += 2)
    pts.append(QPoint(ShapeX(values[i]), ShapeY(values[i + 1])));
  canvas->Polygon(pts);
}

// ------------------------------------------------------ direct-mode clear

void TMWPrintObject::ClearCanvas(TColor iColor) {
  if (!ImagePrinting) return;
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  const platform::Brush kept = canvas->brush();
  canvas->SetBrush({iColor, platform::bsSolid});
  canvas->FillRect(QRect(0, 0, RightMargin, BottomMargin));
  canvas->SetBrush(kept);
}

void TMWPrintObject::ClearCanvasArea(int XTop, int YTop, int XBottom, int YBottom, TColor iColor) {
  if (!ImagePrinting) return;
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  const int x1 = UnitToPixelsH(static_cast<float>(XTop));
  const int y1 = UnitToPixelsV(static_cast<float>(YTop));
  const int x2 = UnitToPixelsH(static_cast<float>(XBottom));
  const int y2 = UnitToPixelsV(static_cast<float>(YBottom));
  const platform::Brush kept = canvas->brush();
  canvas->SetBrush({iColor, platform::bsSolid});
  canvas->FillRect(QRect(x1, y1, x2 - x1, y2 - y1));
  canvas->SetBrush(kept);
}
