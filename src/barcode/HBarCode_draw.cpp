// The drawing core: bars as polygons, the text pieces with their anchors and
// pixel nudges, the extents, and the printer forms in millimetres or inches.
#include "barcode/HBarCode_draw.h"

#include <cmath>
#include <string>

#include "platform/Exception.h"
#include "platform/PrinterDevice.h"

namespace barcode {

namespace {

// The one refusal of the drawing core, raised as bad input with kMsgDrawRange.
[[noreturn]] void FailRange() {
  throw platform::Exception(platform::ErrorKind::BadInput, QLatin1String(kMsgDrawRange));
}

// The bound 4 × kMaxDrawExtent keeps every result well inside int; a NaN also fails, because the
// comparison is then false.
int Round(double v) {
  const double r = std::nearbyint(v);  // halves to even
  if (!(std::fabs(r) <= double(kMaxDrawExtent) * 4)) FailRange();
  return int(r);
}

void CheckExtent(long long v) {
  if (v < -kMaxDrawExtent || v > kMaxDrawExtent) FailRange();
}

// tsNone, and any value outside the enumeration, gives no text.
QString ChosenText(TTextShow show, TBarType type, const QString &shown) {
  switch (show) {
    case tsBarCode:
      return shown;
    case tsBarType:
      return H_GetBarTypeName(type);
    case tsBoth:
      return H_GetBarTypeName(type) + QLatin1Char(' ') + shown;
    case tsNone:
      break;
  }
  return QString();
}

bool IsTop(TTextPosition p) {
  return p == tpTopLeft || p == tpTopRight || p == tpTopCenter;
}
bool IsRight(TTextPosition p) {
  return p == tpTopRight || p == tpBottomRight;
}
bool IsCenter(TTextPosition p) {
  return p == tpTopCenter || p == tpBottomCenter;
}

// One text piece: anchored in the upright W x H box at the piece's left and
// top, turned with the drawing, nudged by a pixel where the turn needs it,
// to be written with the cell filled in the background colour.
BarTextPiece LayOutTextPiece(platform::Canvas &canvas, const QString &t, TTextPosition pos, int w,
                             int h, int left, int top, double angle,
                             const platform::Font &textFont) {
  // The font is set first so that the widths and heights below are measured in textFont at the
  // canvas's resolution.
  canvas.SetFont(textFont);
  const int tw = canvas.TextWidth(t);
  const int th = canvas.TextHeight(t);
  int x = 0;
  // With w = 95 and tw = 40, x = 54.
  if (IsRight(pos)) x = w - tw - 1;
  // With w = 95 and tw = 40, x = 27; a text wider than the bars gets a negative x, for example w =
  // 20 and tw = 31 give -5.
  if (IsCenter(pos)) x = (w - tw) / 2;  // toward zero
  // A bottom piece ends at the bars' lower edge, y = h - th.
  const int y = IsTop(pos) ? 0 : h - th;

  const BarRotation rot(angle, w, h);
  QPoint at = rot.Place(left, top, x, y);

  // Whole degrees, the remainder keeping the sign of the angle.
  const int g = int(std::fmod(std::nearbyint(angle), 360.0));
  if (g <= 45 || g > 315) {
    if (!IsTop(pos)) at.ry() += 1;
    if (IsRight(pos)) at.rx() += 1;
  }
  if (g > 135 && g <= 225 && IsTop(pos)) at.ry() += 1;
  if (g > 225 && g <= 315) at.rx() += 1;

  // The cell is the upright tw × th rectangle at the nudged point; it is not turned with the text.
  BarTextPiece piece{t, at, canvas.font(), QRect(at, QSize(tw, th))};
  // Tenths of a degree; a whole turn more or less is the same escapement.
  const int tenths = int(std::nearbyint(std::fmod(angle, 360.0) * 10));
  piece.font.SetEscapement(tenths);
  piece.font.SetOrientation(tenths);
  return piece;
}

}  // namespace

// The sign case of sine and cosine picks the offset that brings the turned box back to (left,
// top). At 90 degrees, c is a tiny positive number, so the first case gives oy = w. The origin
// then lands at (left, top + w) and (w, 0) at (left, top). At 180 degrees, ox = w and oy = h, so
// (w, h) lands at (left, top).
BarRotation::BarRotation(double angleDegrees, int w, int h) {
  const double a = angleDegrees / 180.0 * M_PI;
  s = std::sin(a);
  c = std::cos(a);
  if (s >= 0 && c >= 0) {
    ox = 0;
    oy = Round(w * s);
  } else if (s >= 0) {
    ox = -Round(w * c);
    oy = Round(w * s - h * c);
  } else if (c >= 0) {
    ox = -Round(h * s);
    oy = 0;
  } else {
    ox = -Round(w * c) - Round(h * s);
    oy = -Round(h * c);
  }
}

// Round refuses points far outside the drawing range.
QPoint BarRotation::Place(int left, int top, int x, int y) const {
  return QPoint(left + ox + Round(x * c + y * s), top + oy + Round(-x * s + y * c));
}

BarDrawing H_LayOutBar(platform::Canvas &canvas, TBarType type, const QString &code, int modul,
                       double ratio, TCheckSum checkSum, int left, int top, int height,
                       platform::Font &textFont, TTextShow textShow, TTextPosition textPosition,
                       TColor barColor, TColor spcColor, TColor backColor, double angle) {
  // The encoding comes first, so its refusals are raised before the range checks.
  const BarPattern bars = MakeBarPattern(type, code, modul, ratio, checkSum);
  const int w = PatternWidth(bars);
  // Checked before BarRotation takes sine and cosine.
  if (!std::isfinite(angle)) FailRange();
  CheckExtent(w);
  CheckExtent(height);
  // Placed points then stay a few extents from zero, well inside int.
  CheckExtent(left);
  CheckExtent(top);
  const BarRotation rot(angle, w, height);

  BarDrawing drawing;
  drawing.backColor = backColor;
  // Bars and spaces, each a polygon over columns x .. x + w - 1 and rows
  // d .. H, both ends included.
  int x = 0;
  for (char element : bars.pattern) {
    const BarElement e = ElementOf(element, bars.classes);
    // Codes outside the alphabet have width 0 and produce no shape.
    if (e.width <= 0) continue;
    // A short bar starts at height × 3 / 5: with height 40, its polygon covers rows 24 to 40.
    const int d = e.kind == ekShortBar ? height * 3 / 5 : 0;
    BarShape shape;
    shape.bar = e.kind != ekSpace;
    shape.color = shape.bar ? barColor : spcColor;
    // Corners are inclusive: an element of width 2 at x = 10 covers columns 10 and 11.
    shape.corners = {rot.Place(left, top, x, d), rot.Place(left, top, x, height),
                     rot.Place(left, top, x + e.width - 1, height),
                     rot.Place(left, top, x + e.width - 1, d)};
    drawing.shapes.push_back(std::move(shape));
    // Each element begins where the last ended, so the polygons touch without overlapping.
    x += e.width;
  }

  if (textShow != tsNone) {
    // Saved because LayOutTextPiece sets the font on the canvas to measure its text.
    const platform::Canvas::State kept = canvas.SaveState();
    const QString text = ChosenText(textShow, type, bars.text);
    auto piece = [&](const QString &t, TTextPosition pos, int at) {
      drawing.texts.push_back(LayOutTextPiece(canvas, t, pos, w, height, at, top, angle, textFont));
    };
    // This split uses fixed pixel offsets (-8, +4 and +50 from left) whatever the module width,
    // and it sets textFont to 10 points for the caller.
    if (type == bcCodeEAN13 && textPosition == tpBottomLeft) {
      // The leading digit left of the bars, then the two halves under them.
      textFont.SetSize(10);
      // On a text shorter than seven characters, the later pieces come out empty or short; left
      // and mid do not fail.
      piece(text.left(1), tpBottomLeft, left - 8);
      piece(text.mid(1, 6), tpBottomLeft, left + 4);
      piece(text.mid(7), tpBottomLeft, left + 50);
    } else {
      piece(text, textPosition, left);
    }
    canvas.RestoreState(kept);
  }
  return drawing;
}

void H_DrawShapes(platform::Canvas &canvas, const BarDrawing &drawing) {
  const platform::Canvas::State kept = canvas.SaveState();
  // A solid one-pixel pen in copy mode paints the polygon edges on the corner pixels themselves.
  canvas.pen().width = 1;
  canvas.pen().style = platform::psSolid;
  canvas.pen().mode = platform::pmCopy;
  canvas.brush().style = platform::bsSolid;
  for (const BarShape &shape : drawing.shapes) {
    canvas.pen().color = shape.color;
    canvas.brush().color = shape.color;
    canvas.Polygon(shape.corners);
  }
  for (const BarTextPiece &piece : drawing.texts) {
    canvas.font() = piece.font;
    // The brush is set again for every piece, so each text cell is filled in the background
    // colour.
    canvas.brush().color = drawing.backColor;
    canvas.brush().style = platform::bsSolid;
    canvas.TextOut(piece.at.x(), piece.at.y(), piece.text);
  }
  canvas.RestoreState(kept);
}

void H_DrawBar(platform::Canvas &canvas, TBarType type, const QString &code, int modul,
               double ratio, TCheckSum checkSum, int left, int top, int height,
               platform::Font &textFont, TTextShow textShow, TTextPosition textPosition,
               TColor barColor, TColor spcColor, TColor backColor, double angle) {
  // Encoder and range failures come before anything is drawn.
  H_DrawShapes(canvas,
               H_LayOutBar(canvas, type, code, modul, ratio, checkSum, left, top, height, textFont,
                           textShow, textPosition, barColor, spcColor, backColor, angle));
}

// Measures through the thread-local scratch pattern, so repeated measuring does not allocate.
int H_GetBarWidth(TBarType type, const QString &code, int modul, double ratio, TCheckSum checkSum) {
  return PatternWidth(type, code, modul, ratio, checkSum);
}

namespace {
// A NaN or infinite angle is refused before any sine is taken.
double RadiansOf(double angle) {
  if (!std::isfinite(angle)) FailRange();
  return angle / 180.0 * M_PI;
}
}  // namespace

int H_GetCanvasWidth(TBarType type, const QString &code, int modul, double ratio,
                     TCheckSum checkSum, int height, double angle) {
  const double w = H_GetBarWidth(type, code, modul, ratio, checkSum);
  const double a = RadiansOf(angle);
  // With W = 95 and H = 40, angle 0 gives 40.5, rounded to 40; angle 90 gives 95.5, rounded to 96.
  return Round(w * std::fabs(std::sin(a)) + height * std::fabs(std::cos(a)) + 0.5);
}

int H_GetCanvasHeight(TBarType type, const QString &code, int modul, double ratio,
                      TCheckSum checkSum, int height, double angle) {
  const double w = H_GetBarWidth(type, code, modul, ratio, checkSum);
  const double a = RadiansOf(angle);
  // With W = 95 at angle 0, 95.5 rounds to 96.
  return Round(w * std::fabs(std::cos(a)) + height * std::fabs(std::sin(a)) + 0.5);
}

// ------------------------------------------------------------ printer forms

int UnitsToPixels(TUnits unit, double value, int dpi) {
  // At 300 dpi, 0.33 mm gives 3.897…, so 4 pixels; a NaN value fails in Round.
  const double v = unit == utMillimeter ? dpi * value / 25.4 : dpi * value;
  return Round(v);
}

double PixelsToUnits(TUnits unit, double pixels, int dpi) {
  // A resolution of zero or less is refused before dividing.
  if (dpi <= 0) FailRange();
  const double v = unit == utMillimeter ? pixels * 25.4 / dpi : pixels / dpi;
  // Results are whole units: 95 pixels at 300 dpi is 8.04 mm, returned as 8.
  const double r = std::nearbyint(v);
  if (!std::isfinite(r)) FailRange();
  return r;
}

void H_PrintBar(platform::PrinterDevice &printer, TUnits unit, TBarType type, const QString &code,
                double modul, double ratio, TCheckSum checkSum, double left, double top,
                double height, platform::Font &textFont, TTextShow textShow,
                TTextPosition textPosition, TColor barColor, TColor spcColor, TColor backColor,
                double angle) {
  // Left and module width use the horizontal resolution, top and height the vertical one.
  const int x = printer.LogicalDpiX(), y = printer.LogicalDpiY();
  const int pl = UnitsToPixels(unit, left, x);
  const int pm = UnitsToPixels(unit, modul, x);
  const int pt = UnitsToPixels(unit, top, y);
  const int ph = UnitsToPixels(unit, height, y);
  // The unit conversions run first, so their range failures come before the check that a print job
  // is in progress.
  if (!printer.Painter())
    throw platform::Exception(platform::ErrorKind::Device, QLatin1String(kMsgNotPrinting));
  platform::Canvas canvas(printer.Painter());
  H_DrawBar(canvas, type, code, pm, ratio, checkSum, pl, pt, ph, textFont, textShow, textPosition,
            barColor, spcColor, backColor, angle);
}

double H_GetPrnBarWidth(const platform::PrinterDevice &printer, TUnits unit, TBarType type,
                        const QString &code, double modul, double ratio, TCheckSum checkSum) {
  const int x = printer.LogicalDpiX();
  const int w = PatternWidth(type, code, UnitsToPixels(unit, modul, x), ratio, checkSum);
  return PixelsToUnits(unit, w, x);
}

double H_PrnCanvasWidth(const platform::PrinterDevice &printer, TUnits unit, TBarType type,
                        const QString &code, double modul, double ratio, TCheckSum checkSum,
                        double height, double angle) {
  const int x = printer.LogicalDpiX();
  const double w = PatternWidth(type, code, UnitsToPixels(unit, modul, x), ratio, checkSum);
  const double hp = UnitsToPixels(unit, height, x);
  const double a = RadiansOf(angle);
  // Rounded here without Round's range check; PixelsToUnits then refuses a result that is not
  // finite.
  const double v = std::nearbyint(w * std::fabs(std::sin(a)) + hp * std::fabs(std::cos(a)) + 0.5);
  return PixelsToUnits(unit, v, x);
}

double H_PrnCanvasHeight(const platform::PrinterDevice &printer, TUnits unit, TBarType type,
                         const QString &code, double modul, double ratio, TCheckSum checkSum,
                         double height, double angle) {
  const int x = printer.LogicalDpiX(), y = printer.LogicalDpiY();
  const double w = PatternWidth(type, code, UnitsToPixels(unit, modul, x), ratio, checkSum);
  const double hp = UnitsToPixels(unit, height, x);
  const double a = RadiansOf(angle);
  const double v = std::nearbyint(w * std::fabs(std::cos(a)) + hp * std::fabs(std::sin(a)) + 0.5);
  return PixelsToUnits(unit, v, y);
}

QString H_GetBarTypeName(TBarType type) {
  // An invalid type gives an empty name, so tsBarType then shows no text.
  if (!IsValidBarType(type)) return QString();
  return QString::fromLatin1(BCdata[type].Name);
}

}  // namespace barcode
