/*
 * Records a print job as pages of drawing commands, one owned command object for each Store call,
 * which a preview or printer replays later. It also turns barcode module grids into bars and text
 * pieces, places them on a printer's dot grid, shows a page image in the preview, and takes the
 * page range from the system print dialog. NewPage must come before the Store calls of a page,
 * because Add drops commands while CurrentPage is 0. SetPrintOptions fills FirstPage, LastPage and
 * Chosen, which NextToPrint and PrintCount then read.
 */
#include "print/PrintDr1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"

// ----------------------------------------------------------------- records

TMWGraphic::TMWGraphic(float x, float y, float h, float w, const TPicture &source, int imageType)
    : TMWPrintCommand(commGraphic), xTop(x), yTop(y), xHeight(h), yWidth(w) {
  // Lack of memory is reported as a device error; any exception is shown to the user, and the
  // graphic is still constructed.
  try {
    try {
      image = std::make_unique<platform::PackedPicture>();
    } catch (const std::bad_alloc &) {
      throw platform::Exception(platform::ErrorKind::Device,
                                QStringLiteral("Not enough memory for graphic."));
    }
    // A private copy of the bitmap: the caller reuses one scratch picture for
    // every label. Kept packed and compressed (the same pixels in a small
    // fraction of the memory). An empty picture stays empty and is not drawn.
    if (!source.IsEmpty()) {
      *image = platform::PackedPicture(source);
      // iType is set only for a non-empty picture; an empty one keeps its default.
      iType = imageType;
    }
  } catch (const std::exception &e) {
    platform::ShowError(QStringLiteral("Error in TMWGrphic: ") + platform::ExceptionText(e));
  }
  // If anything threw before image was set, an empty picture takes its place, so a constructed
  // graphic always has image set.
  if (!image) image = std::make_unique<platform::PackedPicture>();
}

// Clips each bar to the shown rows (shownRows, at most the grid height) and cuts out every text
// cell, so bars never run under the digits. One bar can come back as several rectangles: a bar
// crossed in its middle by a text cell returns as the part above and the part below.
std::vector<QRect> TBarcodeModules::ShownBars() const {
  const QRect shown(0, 0, size.width(), std::min(shownRows, size.height()));
  QRegion covered;
  for (const Text &t : texts) covered += t.cell;
  std::vector<QRect> out;
  for (const QRect &bar : bars) {
    const QRegion left = QRegion(bar & shown) - covered;
    for (const QRect &r : left) out.push_back(r);
  }
  return out;
}

// A text can be drawn as real text only when it is unrotated (escapement a multiple of 3600) and
// its cell lies wholly inside the shown part of the grid; an index out of range answers false.
bool TBarcodeModules::DrawnAsText(size_t i) const {
  if (i >= texts.size()) return false;
  const Text &t = texts[i];
  return t.font.Escapement() % 3600 == 0 && !t.cell.isEmpty() && t.cell.top() >= 0 &&
         t.cell.bottom() < std::min(shownRows, size.height()) && t.cell.left() >= 0 &&
         t.cell.right() < size.width();
}

namespace {
// With asPixelsOnly, the texts that DrawnAsText accepts are skipped, which leaves only those that
// must become pixels.
void DrawTexts(platform::Canvas &canvas, const TBarcodeModules &m, bool asPixelsOnly = false) {
  canvas.brush() = {clWhite, platform::bsSolid};
  for (size_t i = 0; i < m.texts.size(); ++i) {
    if (asPixelsOnly && m.DrawnAsText(i)) continue;
    const TBarcodeModules::Text &t = m.texts[i];
    canvas.font() = t.font;
    canvas.TextOut(t.at.x(), t.at.y(), t.text);
  }
}
// Paints white over every row from shownRows down, so rows past the shown height stay blank even
// if bars or texts reached them; a negative shownRows blanks the whole picture.
void CutRows(TPicture &picture, int shownRows) {
  if (shownRows >= picture.Height()) return;
  platform::Canvas &canvas = picture.canvas();
  canvas.brush() = {clWhite, platform::bsSolid};
  canvas.FillRect(QRect(0, std::max(shownRows, 0), picture.Width(), picture.Height()));
}
}  // namespace

// Draws the bars in black, then the texts over them, then blanks the hidden rows; the canvas is
// ended before returning, so the picture leaves with no open painter.
TPicture TBarcodeModules::Picture() const {
  TPicture picture(size.width(), size.height());
  if (picture.IsEmpty()) return picture;
  platform::Canvas &canvas = picture.canvas();
  canvas.brush() = {clBlack, platform::bsSolid};
  for (const QRect &bar : bars) canvas.FillRect(bar);
  DrawTexts(canvas, *this);
  CutRows(picture, shownRows);
  canvas.End();
  return picture;
}

// The texts alone, with no bars; with asPixelsOnly set, only the texts that cannot be drawn as
// real text.
TPicture TBarcodeModules::TextPicture(bool asPixelsOnly) const {
  TPicture picture(size.width(), size.height());
  if (picture.IsEmpty()) return picture;
  DrawTexts(picture.canvas(), *this, asPixelsOnly);
  CutRows(picture, shownRows);
  picture.canvas().End();
  return picture;
}

// Splits a barcode into what a printer can draw as rectangles: the shown bars and, when the
// pixel-only texts contain nothing but pure black and white, their black areas. Any pixel that is
// neither black nor white sets smoothed and leaves digits empty.
TBarcodeInk InkOf(const TBarcodeModules &modules) {
  TBarcodeInk ink;
  ink.bars = modules.ShownBars();
  const TPicture digits = modules.TextPicture(true).Packed();
  ink.smoothed = !platform::IsBlackAndWhite(digits.Image());
  if (!ink.smoothed) ink.digits = platform::BlackRectangles(digits.Image());
  return ink;
}

// Without a dot grid (dots <= 0), the barcode is scaled from 96 pixels per inch. With one, each
// module becomes a whole number of dots and the corner snaps down to a dot. Example: scale 2 and
// dots 300 give n = round(6.25) = 6; x 1.0037 in gives floor(301.11)/300 = 1.0033; a grid 95
// modules wide is 570/300 = 1.9 in.
TBarcodePlace PlaceBarcode(double x, double y, double scale, int dots, QSize grid, int moduleDots) {
  TBarcodePlace place;
  if (dots <= 0) {
    place.x = x;
    place.y = y;
    place.w = grid.width() * scale / 96.0;
    place.h = grid.height() * scale / 96.0;
    return place;
  }
  // The lower bound keeps at least one dot per module at tiny scales: scale 0.1 at 300 dots rounds
  // 0.31 to 0, which is raised to 1.
  const int n = std::max(1, static_cast<int>(std::lround(scale * dots / 96.0)));
  place.dotsPerModule = n;
  // The 1e-6 keeps a position that lies on a dot, but reads 299.9999999 after float rounding, from
  // dropping to the dot before.
  place.x = std::floor(x * dots + 1e-6) / dots;
  place.y = std::floor(y * dots + 1e-6) / dots;
  // A positive moduleDots sets the width of a module only; each row stays n dots high.
  place.w = double(grid.width() * (moduleDots > 0 ? moduleDots : n)) / dots;
  place.h = double(grid.height() * n) / dots;
  return place;
}

// Copies at most kCapacity floats; the rest are dropped, and Num holds the count kept.
TMWPolygon::TMWPolygon(CommandSet kind, const std::vector<float> &points) : TMWPrintCommand(kind) {
  Num = std::min<int>(static_cast<int>(points.size()), kCapacity);
  std::copy_n(points.begin(), Num, Points);
}

// ------------------------------------------------------------------- pages

TMWPrintCommand *TMWPageList::Get(int Number) const {
  // Page and command numbers start at 1; a number out of range gives nullptr.
  if (Number < 1 || Number > Count()) return nullptr;
  return Items[Number - 1].get();
}

void TMWPages::NewPage() {
  ++CurrentPage;
  PageList.push_back(std::make_unique<TMWPageList>());
}

void TMWPages::Add(std::unique_ptr<TMWPrintCommand> command) {
  // Commands that come before the first NewPage or after ClearAll are dropped, and the unique_ptr
  // frees them.
  if (CurrentPage < 1 || CurrentPage > Count()) return;
  PageList[CurrentPage - 1]->Add(std::move(command));
}

TMWPageList *TMWPages::Get(int Number) const {
  if (Number < 1 || Number > Count()) return nullptr;
  return PageList[Number - 1].get();
}

// commNewPage starts a page; any other kind is stored as a bare command that carries no data.
void TMWPages::StoreGeneral(CommandSet command) {
  if (command == commNewPage)
    NewPage();
  else
    Add(std::make_unique<TMWPrintCommand>(command));
}

// Resetting CurrentPage to 0 means every Store call is dropped until NewPage runs again.
void TMWPages::ClearAll() {
  while (!PageList.empty()) PageList.pop_back();
  CurrentPage = 0;
  FirstPage = 0;
  LastPage = 0;
}

void TMWPages::StoreLine(float x, float y, float x1, float y1, std::uint16_t width) {
  Add(std::make_unique<TMWLine>(x, y, x1, y1, width));
}
void TMWPages::StoreGraphic(float x, float y, float h, float w, const TPicture &bitmap) {
  Add(std::make_unique<TMWGraphic>(x, y, h, w, bitmap, 1));
}
void TMWPages::StoreBarcode(float x, float y, double scale, int dots,
                            const TBarcodeModules &modules) {
  Add(std::make_unique<TMWBarcode>(x, y, scale, dots, modules));
}
void TMWPages::StoreDetailArea(float x, float x1) {
  Add(std::make_unique<TMWDetail>(x, x1));
}
void TMWPages::StoreFontChange(const QString &name, int size, TFontStyles style, TColor color) {
  Add(std::make_unique<TMWFont>(name, size, style, color));
}
void TMWPages::StoreFooterDim(float x, float y, float x1, float y1, bool boxed, std::uint16_t width,
                              TColor shading) {
  Add(std::make_unique<TMWFooterDim>(x, y, x1, y1, boxed, width, shading));
}
void TMWPages::StoreHeaderDim(float x, float y, float x1, float y1, bool boxed, std::uint16_t width,
                              TColor shading) {
  Add(std::make_unique<TMWHeaderDim>(x, y, x1, y1, boxed, width, shading));
}
// Header and footer lines carry their own font inside the command, while body text changes font
// through a separate StoreFontChange command.
void TMWPages::StoreFooterInf(int line, float y, const QString &text, std::uint16_t alignment,
                              const QString &fontName, int fontSize, TFontStyles fontStyle,
                              TColor fontColor) {
  Add(std::make_unique<TMWFooterInf>(line, y, text, alignment,
                                     TFont(fontName, fontSize, fontStyle, fontColor)));
}
void TMWPages::StoreHeaderInf(int line, float y, const QString &text, std::uint16_t alignment,
                              const QString &fontName, int fontSize, TFontStyles fontStyle,
                              TColor fontColor) {
  Add(std::make_unique<TMWHeaderInf>(line, y, text, alignment,
                                     TFont(fontName, fontSize, fontStyle, fontColor)));
}
void TMWPages::StoreLineWidth(std::uint16_t width) {
  Add(std::make_unique<TMWLineWidth>(width));
}
void TMWPages::StoreMargins(float t, float b, float l, float r) {
  Add(std::make_unique<TMWMargins>(t, b, l, r));
}
void TMWPages::StoreOrient(TPrinterOrientation orient) {
  Add(std::make_unique<TMWOrient>(orient));
}
void TMWPages::StorePageNumber(float y, const QString &text, std::uint16_t alignment,
                               bool totalPage, const QString &fontName, int fontSize,
                               TFontStyles fontStyle, TColor fontColor) {
  Add(std::make_unique<TMWPageNumber>(y, text, alignment,
                                      TFont(fontName, fontSize, fontStyle, fontColor), totalPage));
}
void TMWPages::StoreTab(float inches) {
  Add(std::make_unique<TMWTab>(inches));
}
void TMWPages::StoreIndent(float x) {
  Add(std::make_unique<TMWIndent>(x));
}
void TMWPages::StoreSetY(float y) {
  Add(std::make_unique<TMWSetY>(y));
}
void TMWPages::StoreText(float x, float y, const QString &text, TColor brushColor) {
  Add(std::make_unique<TMWText>(x, y, text, brushColor));
}
void TMWPages::StoreColRight(int col, float y, const QString &text) {
  Add(std::make_unique<TMWColRight>(col, y, text));
}
void TMWPages::StoreWriteLineRight(float y, const QString &text) {
  Add(std::make_unique<TMWWriteRight>(y, text));
}
void TMWPages::StoreColumn(std::uint16_t number, float position, float length) {
  Add(std::make_unique<TMWColumn>(number, position, length));
}
void TMWPages::StoreFColor(TColor color) {
  Add(std::make_unique<TMWFColor>(color));
}
void TMWPages::StoreBColor(TColor color) {
  Add(std::make_unique<TMWBColor>(color));
}
void TMWPages::StorePColor(TColor color) {
  Add(std::make_unique<TMWPColor>(color));
}
void TMWPages::StorePStyle(TPenStyle style) {
  Add(std::make_unique<TMWPStyle>(style));
}
void TMWPages::StorePMode(TPenMode mode) {
  Add(std::make_unique<TMWPMode>(mode));
}
void TMWPages::StoreBStyle(TBrushStyle style) {
  Add(std::make_unique<TMWBrushStyle>(style));
}
void TMWPages::StoreMoveTo(float x, float y) {
  Add(std::make_unique<TMWGraphicPoint>(commMoveTo, x, y));
}
void TMWPages::StoreLineTo(float x, float y) {
  Add(std::make_unique<TMWGraphicPoint>(commLineTo, x, y));
}
void TMWPages::StoreEllipse(float x1, float y1, float x2, float y2) {
  Add(std::make_unique<TMWEllipse>(x1, y1, x2, y2));
}
void TMWPages::StoreFillRect(float x1, float y1, float x2, float y2) {
  Add(std::make_unique<TMWFillRect>(x1, y1, x2, y2));
}
void TMWPages::StoreFrameRect(float x1, float y1, float x2, float y2) {
  Add(std::make_unique<TMWFrameRect>(x1, y1, x2, y2));
}
void TMWPages::StoreFloodFill(float x1, float y1, TColor color, TFillStyle fillStyle) {
  Add(std::make_unique<TMWFloodFill>(x1, y1, color, fillStyle));
}
void TMWPages::StoreArc(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
  Add(std::make_unique<TMWPieArc>(commArc, TMWPoint{x1, y1}, TMWPoint{x2, y2}, TMWPoint{x3, y3},
                                  TMWPoint{x4, y4}));
}
void TMWPages::StorePie(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
  Add(std::make_unique<TMWPieArc>(commPie, TMWPoint{x1, y1}, TMWPoint{x2, y2}, TMWPoint{x3, y3},
                                  TMWPoint{x4, y4}));
}
void TMWPages::StorePolyLine(const std::vector<float> &points) {
  Add(std::make_unique<TMWPolygon>(commPolyLine, points));
}
void TMWPages::StorePolygon(const std::vector<float> &points) {
  Add(std::make_unique<TMWPolygon>(commPolygon, points));
}
void TMWPages::StoreMeasure(int meas) {
  Add(std::make_unique<TMWMeasure>(meas));
}
void TMWPages::StoreFontAngle(int angle) {
  Add(std::make_unique<TMWFontAngle>(angle));
}

// ------------------------------------------------------ preview page image

int ScreenPixelsPerInch() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  // When there is no primary screen, the preview assumes 96 pixels per inch.
  return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// The image starts at 1x1 and reaches full size only when MakeImage runs, so a preview page holds
// no full bitmap until it is drawn on or painted.
TPageImage::TPageImage(int width, int height, QWidget *parent)
    : QWidget(parent), size_(width, height), image_(1, 1, QImage::Format_RGB32) {
  const int ppi = ScreenPixelsPerInch();
  // The image takes the screen's resolution so that fonts on its canvas match the screen; 96 ppi
  // gives round(96 / 0.0254) = 3780 dots per meter.
  image_.setDotsPerMeterX(qRound(ppi / 0.0254));
  image_.setDotsPerMeterY(qRound(ppi / 0.0254));
  image_.fill(Qt::white);
  canvas_ = std::make_unique<platform::Canvas>(&image_);
  // The canvas has no painter open when it asks: the image may be made anew.
  canvas_->SetSurfaceNeeded([this] { MakeImage(); });
  resize(width, height);
}

void TPageImage::MakeImage() {
  // Does nothing once the image has its full size. Otherwise a white image of size_, keeping the
  // resolution, replaces the small one, and anything drawn on the small one is lost.
  if (image_.size() == size_) return;
  QImage full(size_, QImage::Format_RGB32);
  full.setDotsPerMeterX(image_.dotsPerMeterX());
  full.setDotsPerMeterY(image_.dotsPerMeterY());
  full.fill(Qt::white);
  image_ = std::move(full);
}

TPageImage::~TPageImage() = default;

void TPageImage::paintEvent(QPaintEvent *) {
  canvas_->End();  // the image has one painter at a time
  // Run here as well, so a page that was never drawn on still shows white at full size.
  MakeImage();
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

TPreviewForm::~TPreviewForm() {}

void TPreviewForm::FormCreate() {
  CurrentPage = 1;
  CanvasOrient = poPortrait;
  page_area_ = new QWidget;
  // The area is the 2000-pixel page plus a 10-pixel border on each side, which matches the move to
  // (10, 10) below.
  page_area_->resize(2000 + 20, 2000 + 20);
  PreviewPane->setWidget(page_area_);
  PreviewPane->setWidgetResizable(false);
  DisplayPage = new TPageImage(2000, 2000, page_area_);
  DisplayPage->setObjectName(QStringLiteral("DisplayPage"));
  DisplayPage->move(10, 10);
  // Read from the canvas font, which takes the image's resolution set in the TPageImage
  // constructor.
  NormalPixelsPerInch = static_cast<std::uint16_t>(DisplayPage->Canvas().font().PixelsPerInch());
  DisplayPage->setVisible(true);
  ZoomPercents = {52, 64, 78, 94, 100};
}

TPageImage *TPreviewForm::GetCurrentPage() const {
  return DisplayPage;
}

// Width and height swap in landscape. At 96 ppi, 8.5-inch paper is 816 pixels wide in portrait. A
// product that is not finite or exceeds 1e9 gives 0, and only this function also shows an error.
int TPreviewForm::GetWidth() {
  const float inches = CanvasOrient == poPortrait ? PaperWidthInches : PaperHeightInches;
  const float pixels = NormalPixelsPerInch * inches;
  if (!std::isfinite(pixels) || std::fabs(pixels) > 1e9f) {
    platform::ShowError(QStringLiteral("An error ocurred in the TPreviewForm.GetWidth function."));
    return 0;
  }
  return static_cast<int>(pixels);
}

int TPreviewForm::GetHeight() {
  const float inches = CanvasOrient == poPortrait ? PaperHeightInches : PaperWidthInches;
  const float pixels = NormalPixelsPerInch * inches;
  if (!std::isfinite(pixels) || std::fabs(pixels) > 1e9f) return 0;
  return static_cast<int>(pixels);
}

void TPreviewForm::Abort() {
  CurrentPage = 0;
  ClearDisplayPage();
}

// Paints the page white and puts the brush back afterwards. It then centres the page across the
// viewport when the viewport is wider, and otherwise puts it at the left edge; the vertical
// position is kept.
void TPreviewForm::ClearDisplayPage() {
  if (!DisplayPage) return;
  platform::Canvas &canvas = DisplayPage->Canvas();
  const platform::Brush kept = canvas.brush();
  canvas.SetBrush({clWhite, platform::bsSolid});
  canvas.FillRect(QRect(0, 0, DisplayPage->width(), DisplayPage->height()));
  canvas.SetBrush(kept);
  const int freeWidth = PreviewPane->viewport()->width() - DisplayPage->width();
  DisplayPage->move(freeWidth > 0 ? freeWidth / 2 : 0, DisplayPage->y());
  DisplayPage->update();
}

void TPreviewForm::closeEvent(QCloseEvent *event) {
  if (print_pass_) {  // the pages being printed are drawn from this window
    event->ignore();
    return;
  }
  FormClose();
  QDialog::closeEvent(event);
}

void TPreviewForm::FormClose() {
  delete DisplayPage.data();
  // With WA_DeleteOnClose set, the form itself is deleted once the close completes.
  setAttribute(Qt::WA_DeleteOnClose);
}

// ------------------------------------------------------- print dialog set-up

namespace {
// Empty until SetPrintDialogRunner sets a runner; while empty, the dialog runs modally through
// exec.
PrintDialogRunner &DialogRunner() {
  static PrintDialogRunner runner;
  return runner;
}
}  // namespace

// Returns the runner it replaces, so the caller can put it back.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
  PrintDialogRunner previous = std::move(DialogRunner());
  DialogRunner() = std::move(runner);
  return previous;
}

// Without a page list, pages follow one by one. With one, the result is the next chosen page above
// `page`, or LastPage + 1 past the end: for Chosen {2, 4}, 2 is followed by 4, and 4 by 5.
int TMWPages::NextToPrint(int page) const {
  if (Chosen.empty()) return page + 1;
  const auto next = std::upper_bound(Chosen.begin(), Chosen.end(), page);
  return next == Chosen.end() ? LastPage + 1 : *next;
}

// FirstPage 3 and LastPage 7 give 5; a LastPage below FirstPage gives 0.
int TMWPages::PrintCount() const {
  if (!Chosen.empty()) return static_cast<int>(Chosen.size());
  return std::max(0, LastPage + 1 - FirstPage);
}

bool TMWPages::SetPrintOptions(platform::PrinterDevice &device, TPreviewForm *preview) {
  if (!preview) return false;
  // The dialog is made once per preview and reused. When the device supplies no printer, the
  // dialog gets a QPrinter of its own, which is deleted when the dialog is destroyed.
  if (!preview->PrintDialog1) {
    QPrinter *const own = device.DialogPrinter();
    QPrinter *printer = own ? own : new QPrinter;
    preview->PrintDialog1 = new QPrintDialog(printer, preview);
    if (!own)
      QObject::connect(preview->PrintDialog1, &QObject::destroyed, [printer] { delete printer; });
  }
  QPrintDialog *dialog = preview->PrintDialog1;
  dialog->setOptions(QAbstractPrintDialog::PrintPageRange);
  // The limits are at least 1, so a job with no pages still offers page 1.
  dialog->setMinMax(1, std::max(1, Count()));
  dialog->setFromTo(1, std::max(1, Count()));
  dialog->setPrintRange(QAbstractPrintDialog::AllPages);
  const QString printerBefore = dialog->printer()->printerName();
  const int answer = DialogRunner() ? DialogRunner()(*dialog) : dialog->exec();
  // A cancelled dialog returns before Chosen, FirstPage and LastPage are touched, so they keep
  // their earlier values.
  if (answer != QDialog::Accepted) return false;
  Chosen.clear();
  QPrinter *printer = dialog->printer();
  // Another printer chosen in the dialog prints at its own resolution.
  if (printer->printerName() != printerBefore) device.FollowQueueResolution();
  const QList<QPageRanges::Range> ranges = printer->pageRanges().toRangeList();
  if (dialog->printRange() == QAbstractPrintDialog::PageRange && !ranges.isEmpty()) {
    // A page list ("2,4") prints those pages, each once; ranges come sorted
    // and merged.
    for (const QPageRanges::Range &r : ranges)
      for (int p = std::max(r.from, 1); p <= std::min(r.to, Count()); ++p) Chosen.push_back(p);
    if (Chosen.empty()) Chosen.push_back(std::clamp(ranges.front().from, 1, std::max(1, Count())));
    FirstPage = Chosen.front();
    LastPage = Chosen.back();
    // A single range needs no list: FirstPage and LastPage bound it, and NextToPrint steps through
    // it one page at a time.
    if (ranges.size() == 1) Chosen.clear();  // from .. to
  } else if (dialog->printRange() == QAbstractPrintDialog::PageRange && dialog->fromPage() > 0) {
    FirstPage = dialog->fromPage();
    LastPage = dialog->toPage();
  } else {
    // All pages, or a range with no usable from page: the whole job, from 1 to Count.
    FirstPage = 1;
    LastPage = Count();
  }
  // The pages are chosen here, once: the document holds only them. The
  // printer forgets the range; the job is sent with options of our own (see
  // SystemPrinterDevice), never with the options the dialog left in Qt's
  // print engine, so no page list reaches the printing system.
  printer->setPrintRange(QPrinter::AllPages);
  printer->setPageRanges(QPageRanges());
  return true;
}
