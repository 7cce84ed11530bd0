/*
 * Holds the paper-size table, GBK byte text for header and footer lines, and the print object.
 * Start opens a job either on a given image canvas or as a recording. In a recording, each setter
 * and drawing call stores a command in job_.Pages and also applies it to the preview page's
 * canvas. ConvertH and ConvertV turn positions given in the unit Measure names into inches, which
 * InchesToPixels turns into canvas pixels at the current scale. CalculateMeasurements derives the
 * page, gutters and margin clamps, and Abort ends a job and restores the printer settings that
 * Start saved.
 */
#include "print/PrintDrv.h"

#include <iconv.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "platform/Canvas.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "print/PageStream.h"
#include "print/PrintDr2.h"

// ------------------------------------------------------------- paper sizes

namespace {
// Device codes are the standard paper-size codes: ordinal + 1, except the
// envelopes C3, C4 and C5, whose codes are 29, 30 and 28.
constexpr PaperSizeInfo kPaperSizes[kPaperSizeCount] = {
    {1, 8.5f, 11},     {2, 8.5f, 11},    {3, 11, 17},       {4, 17, 11},        {5, 8.5f, 14},
    {6, 5.5f, 8.5f},   {7, 7.5f, 10.5f}, {8, 11.7f, 16.5f}, {9, 8.3f, 11.7f},   {10, 0, 0},
    {11, 5.9f, 8.3f},  {12, 9.9f, 14},   {13, 7.2f, 10.1f}, {14, 8.5f, 13},     {15, 8.5f, 10.8f},
    {16, 10, 14},      {17, 11, 17},     {18, 8.5f, 11},    {19, 3.875f, 8.9f}, {20, 4.1f, 9.5f},
    {21, 4.5f, 10.4f}, {22, 4.1f, 9.5f}, {23, 5, 11.5f},    {24, 0, 0},         {25, 0, 0},
    {26, 0, 0},        {27, 4.3f, 8.7f}, {29, 12.8f, 18},   {30, 9, 12},        {28, 6.4f, 9},
    {31, 4.5f, 6.4f},  {32, 4.5f, 9},    {33, 9.8f, 14},    {34, 7, 9.8f},      {35, 7, 5},
    {36, 4.3f, 9.1f},  {37, 3.9f, 7.5f}, {38, 3.6f, 6.5f},  {39, 17.1f, 14.5f}, {40, 11.7f, 8.3f},
};
}  // namespace

const PaperSizeInfo &PaperSizeData(PaperSizes size) {
  // The enumerator's ordinal indexes the table directly.
  return kPaperSizes[size];
}

int PaperSizeForDeviceCode(int deviceCode) {
  // A linear search. It returns -1 when no entry has the code, which ReadPrinterSpecs takes as
  // leaving the paper size as it was.
  for (int i = 0; i < kPaperSizeCount; ++i)
    if (kPaperSizes[i].deviceCode == deviceCode) return i;
  return -1;
}

// ------------------------------------------------------ line text in GBK

namespace {
// Whole-text conversion with iconv; empty optional when the text has a
// character the target code page lacks.
bool Convert(const QByteArray &in, const char *to, const char *from, QByteArray &out) {
  iconv_t cd = iconv_open(to, from);
  // A converter that cannot be opened fails without touching out.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Room for four output bytes per input byte, plus 16.
  out = QByteArray(in.size() * 4 + 16, '\0');
  char *src = const_cast<char *>(in.constData());
  size_t srcLeft = static_cast<size_t>(in.size());
  char *dst = out.data();
  size_t dstLeft = static_cast<size_t>(out.size());
  const bool ok =
      iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  iconv_close(cd);
  // Cut to the bytes actually written, on failure too, so out then holds the part that was
  // converted.
  out.truncate(static_cast<int>(dst - out.data()));
  return ok;
}
}  // namespace

QByteArray ToLineBytes(const QString &text) {
  QByteArray bytes;
  // Character by character, so that the cut never splits a double-byte one.
  for (int i = 0; i < text.size();) {
    // A surrogate pair is one character and is converted as a whole. A high surrogate in the last
    // position counts as a single unit.
    const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QByteArray one;
    // A character the code page lacks becomes '?', as the platform's
    // conversion does.
    if (!Convert(text.mid(i, len).toUtf8(), "GBK", "UTF-8", one)) one = "?";
    // Stops before the first character that would pass kLineTextBytes. With one byte left, a
    // two-byte character and everything after it are dropped.
    if (bytes.size() + one.size() > kLineTextBytes) break;
    bytes += one;
    i += len;
  }
  return bytes;
}

QString FromLineBytes(const QByteArray &bytes) {
  QByteArray utf8;
  // The conversion result is ignored. On failure, the text converted before the failing bytes is
  // returned.
  Convert(bytes, "UTF-8", "GBK", utf8);
  return QString::fromUtf8(utf8);
}

// ------------------------------------------------------------------ object

// The platform's printer starts on the system's default printer, so there is
// nothing to select here.
TMWPrintObject::TMWPrintObject(QObject *AOwner) : QObject(AOwner) {}

platform::PrinterDevice &TMWPrintObject::Device() const {
  // A device given to SetDevice takes the place of the platform's printer. SetDevice returns the
  // previous device, which is null when the platform printer was in use.
  return device_ ? *device_ : platform::Printer();
}

platform::PrinterDevice *TMWPrintObject::SetDevice(platform::PrinterDevice *device) {
  return std::exchange(device_, device);
}

TMWPrintObject::~TMWPrintObject() {
  // The handlers are cleared first, so nothing calls back into this object during the teardown
  // below.
  OnNewPage = AfterNewPage = OnCancel = BeforePrint = AfterPrint = OnLastPage = OnFirstPage =
      PrintDone = nullptr;
  if (pageStream_) {  // a streamed job dropped with the object: its thread ends first
    pageStream_->Stop();
    pageStream_.reset();
    // The printer's page callback saved in pageDone_ is handed back to the device.
    Device().OnPageDone = std::move(pageDone_);
  }
  // An unfinished recorded job frees its progress box and its pages; image jobs own neither.
  if (PrintingOK && !ImagePrinting) ReleaseJob();
  delete job_.Preview.data();  // the window shows the job, which goes with the object
}

platform::Canvas *TMWPrintObject::Canvas() const {
  // The page image of a closed preview window is gone with it.
  if (TheCanvas && TheCanvas == owned_canvas_ && canvas_owner_.isNull()) return nullptr;
  return TheCanvas;
}

bool TMWPrintObject::Recording() const {
  // Commands are stored only while a recorded job is open.
  return DryRun && job_.Pages != nullptr;
}

// ----------------------------------------------------------------- units

float TMWPrintObject::MMToInches(float mm) const {
  // 25.4 mm to the inch, so 50.8 mm is 2 inches.
  return static_cast<float>(mm / 25.4);
}
float TMWPrintObject::InchesToMM(float inches) const {
  return static_cast<float>(inches * 25.4);
}

int TMWPrintObject::InchesToPixelsHorizontal(float Inches) const {
  // Scaled by ScaleByValue and truncated: 300 dpi × 1.5 in × 0.8 gives 360 pixels.
  return static_cast<int>(
      static_cast<float>(double(PixelsPerInchHorizontal) * Inches * ScaleByValue));
}
int TMWPrintObject::InchesToPixelsVertical(float Inches) const {
  return static_cast<int>(
      static_cast<float>(double(PixelsPerInchVertical) * Inches * ScaleByValue));
}
float TMWPrintObject::PixelsToInchesHorizontal(int Pixels) const {
  // Unscaled. Gives 0 while the resolution is 0, instead of dividing by zero.
  return PixelsPerInchHorizontal ? static_cast<float>(double(Pixels) / PixelsPerInchHorizontal)
                                 : 0.0f;
}
float TMWPrintObject::PixelsToInchesVertical(int Pixels) const {
  return PixelsPerInchVertical ? static_cast<float>(double(Pixels) / PixelsPerInchVertical) : 0.0f;
}
int TMWPrintObject::MMToPixelsHorizontal(float MM) const {
  return InchesToPixelsHorizontal(MMToInches(MM));
}
int TMWPrintObject::MMToPixelsVertical(float MM) const {
  return InchesToPixelsVertical(MMToInches(MM));
}
float TMWPrintObject::PixelsToMMHorizontal(int Pixels) const {
  return InchesToMM(PixelsToInchesHorizontal(Pixels));
}
float TMWPrintObject::PixelsToMMVertical(int Pixels) const {
  return InchesToMM(PixelsToInchesVertical(Pixels));
}

void TMWPrintObject::GetPixelsPerInch(std::uint16_t &X, std::uint16_t &Y) const {
  X = static_cast<std::uint16_t>(PixelsPerInchHorizontal);
  Y = static_cast<std::uint16_t>(PixelsPerInchVertical);
}
void TMWPrintObject::GetPixelsPerMM(std::uint16_t &X, std::uint16_t &Y) const {
  // Truncated, so 300 dpi gives 11.81 and then 11.
  X = static_cast<std::uint16_t>(PixelsPerInchHorizontal / 25.4);
  Y = static_cast<std::uint16_t>(PixelsPerInchVertical / 25.4);
}
void TMWPrintObject::GetPixelsPerPage(std::uint16_t &X, std::uint16_t &Y) const {
  // The printable size is the full page less both gutters.
  X = static_cast<std::uint16_t>(TotalPageWidthPixels - GutterLeft - GutterRight);
  Y = static_cast<std::uint16_t>(TotalPageHeightPixels - GutterTop - GutterBottom);
}
void TMWPrintObject::GetGutter(std::uint16_t &Top, std::uint16_t &Bottom, std::uint16_t &Left,
                               std::uint16_t &Right) const {
  Top = static_cast<std::uint16_t>(GutterTop);
  Bottom = static_cast<std::uint16_t>(GutterBottom);
  Left = static_cast<std::uint16_t>(GutterLeft);
  Right = static_cast<std::uint16_t>(GutterRight);
}

float TMWPrintObject::ConvertH(float value) const {
  // Values pass unchanged unless Converting() holds. Then millimetres and pixels become inches,
  // and any other unit is taken to be inches already.
  if (!Converting()) return value;
  switch (Measure) {
    case mtMM:
      return MMToInches(value);
    case mtPixels:
      // Pixel values lose their fraction before the conversion.
      return PixelsToInchesHorizontal(static_cast<int>(value));
    default:
      return value;
  }
}
float TMWPrintObject::ConvertV(float value) const {
  if (!Converting()) return value;
  switch (Measure) {
    case mtMM:
      return MMToInches(value);
    case mtPixels:
      return PixelsToInchesVertical(static_cast<int>(value));
    default:
      return value;
  }
}

float TMWPrintObject::InchesToUnitH(float inches) const {
  // Turns stored inches back into the caller's unit. For mtPixels it goes through the scaled,
  // truncating InchesToPixels.
  switch (Measure) {
    case mtMM:
      return InchesToMM(inches);
    case mtPixels:
      return static_cast<float>(InchesToPixelsHorizontal(inches));
    default:
      return inches;
  }
}
float TMWPrintObject::InchesToUnitV(float inches) const {
  switch (Measure) {
    case mtMM:
      return InchesToMM(inches);
    case mtPixels:
      return static_cast<float>(InchesToPixelsVertical(inches));
    default:
      return inches;
  }
}

float TMWPrintObject::PixelsToUnitH(int pixels) const {
  // Without Converting() the answer is in inches, as in the default branch.
  if (!Converting()) return PixelsToInchesHorizontal(pixels);
  switch (Measure) {
    case mtMM:
      return PixelsToMMHorizontal(pixels);
    case mtPixels:
      return static_cast<float>(pixels);
    default:
      return PixelsToInchesHorizontal(pixels);
  }
}

int TMWPrintObject::UnitToPixelsH(float value) const {
  switch (Measure) {
    case mtMM:
      return MMToPixelsHorizontal(value);
    case mtPixels:
      return static_cast<int>(value);
    default:
      return InchesToPixelsHorizontal(value);
  }
}
int TMWPrintObject::UnitToPixelsV(float value) const {
  switch (Measure) {
    case mtMM:
      return MMToPixelsVertical(value);
    case mtPixels:
      return static_cast<int>(value);
    default:
      return InchesToPixelsVertical(value);
  }
}

void TMWPrintObject::SetMeasure(MeasureType Meas) {
  // The unit is recorded before it changes.
  if (Recording()) job_.Pages->StoreMeasure(Meas);
  Measure = Meas;
}

// -------------------------------------------------------------- geometry

void TMWPrintObject::CalculateMeasurements() {
  platform::Canvas *canvas = Canvas();
  // Nothing is measured without a canvas, for example once the preview's page image is gone.
  if (!canvas) return;
  platform::PrinterDevice &printer = Device();
  // Gutters come from the device only when drawing straight on it. Preview and image pages start
  // at their own edge.
  const bool deviceGeometry = !ImagePrinting && !PreviewMode;
  PixelsPerInchVertical = canvas->DevicePixelsPerInchY();
  PixelsPerInchHorizontal = canvas->DevicePixelsPerInchX();
  const QPoint offset = deviceGeometry ? printer.PrintingOffset() : QPoint();
  GutterLeft = offset.x();
  GutterTop = offset.y();
  QSize page;
  // The page size is the preview page image in preview mode, RightMargin × BottomMargin on an
  // image canvas (as SetMargins sets them there), and otherwise the device's physical page.
  if (PreviewMode && !ImagePrinting)
    page = job_.Preview ? QSize(job_.Preview->GetWidth(), job_.Preview->GetHeight()) : QSize();
  else if (ImagePrinting)
    page = QSize(RightMargin, BottomMargin);
  else
    page = printer.PhysicalPageSize();
  TotalPageWidthPixels = page.width();
  TotalPageHeightPixels = page.height();
  TotalPageWidthInches = PixelsToInchesHorizontal(TotalPageWidthPixels);
  TotalPageHeightInches = PixelsToInchesVertical(TotalPageHeightPixels);
  if (deviceGeometry) {
    const QSize printable = printer.PrintableSize();
    // A 2550-pixel page with a 75-pixel left gutter and a 2400-pixel printable width leaves 75
    // pixels on the right.
    GutterRight = TotalPageWidthPixels - GutterLeft - printable.width();
    GutterBottom = TotalPageHeightPixels - GutterTop - printable.height();
  } else {
    GutterRight = 0;
    GutterBottom = 0;
  }
  // Margins are only pulled inward to the printable area, never widened. RightMargin and
  // BottomMargin are positions measured from the top left, not widths.
  TopMargin = std::max(TopMargin, GutterTop);
  BottomMargin = std::min(BottomMargin, TotalPageHeightPixels - GutterBottom);
  LeftMargin = std::max(LeftMargin, GutterLeft);
  RightMargin = std::min(RightMargin, TotalPageWidthPixels - GutterRight);
}

void TMWPrintObject::SetScale(float ScaleFactor) {
  // The geometry is read again because it comes from the canvas, whose resolution the preview sets
  // for each zoom.
  ScaleByValue = ScaleFactor;
  CalculateMeasurements();
}

void TMWPrintObject::SetPrnPrinter(TPageImage *Current) {
  // A null page leaves the current canvas in place.
  if (!Current) return;
  TheCanvas = &Current->Canvas();
  owned_canvas_ = TheCanvas;
  // Remembering the owner lets Canvas() notice when the page image is destroyed.
  canvas_owner_ = Current;
}

void TMWPrintObject::SetPreviewMode(bool Value) {
  // Has effect only inside a job. Entering preview mode points drawing at the preview's current
  // page.
  if (!PrintingOK) return;
  if (Value && job_.Preview) SetPrnPrinter(job_.Preview->GetCurrentPage());
  PreviewMode = Value;
}

void TMWPrintObject::SetMargins(float Top, float Bottom, float Left, float Right) {
  if (!PrintingOK) return;
  // From here the margins are in inches. Right and Bottom are the positions of the right and
  // bottom edges, not widths.
  Top = ConvertV(Top);
  Bottom = ConvertV(Bottom);
  Left = ConvertH(Left);
  Right = ConvertH(Right);
  // An image canvas takes the margins as pixels without clamping, and CalculateMeasurements then
  // sizes the page from them.
  if (ImagePrinting) {
    TopMargin = InchesToPixelsVertical(Top);
    BottomMargin = InchesToPixelsVertical(Bottom);
    LeftMargin = InchesToPixelsHorizontal(Left);
    RightMargin = InchesToPixelsHorizontal(Right);
    CalculateMeasurements();
    return;
  }
  // The record keeps the values as they are before the clamps below.
  if (Recording()) job_.Pages->StoreMargins(Top, Bottom, Left, Right);
  const float leftEdge = PixelsToInchesHorizontal(GutterLeft);
  const float rightEdge = TotalPageWidthInches - PixelsToInchesHorizontal(GutterRight);
  // On an 8.5-inch page with 0.25-inch gutters, Left 5 and Right 6 add up to more than the width
  // and become 0.25 and 8.25.
  if (Left + Right > TotalPageWidthInches) {
    Left = leftEdge;
    Right = rightEdge;
  }
  // A value of zero or less means the printable edge.
  if (Left <= 0) Left = leftEdge;
  if (Right <= 0) Right = rightEdge;
  const float topEdge = PixelsToInchesVertical(GutterTop);
  const float bottomEdge = TotalPageHeightInches - PixelsToInchesVertical(GutterBottom);
  // The vertical test uses >=, so a Top plus Bottom exactly equal to the page height also falls
  // back to the edges.
  if (Top + Bottom >= TotalPageHeightInches) {
    Top = topEdge;
    Bottom = bottomEdge;
  }
  if (Top <= 0) Top = topEdge;
  if (Bottom <= 0) Bottom = bottomEdge;
  // Pixels of the canvas at the current zoom, like every other position.
  TopMargin = std::max(InchesToPixelsVertical(Top), GutterTop);
  BottomMargin = std::min(InchesToPixelsVertical(Bottom), TotalPageHeightPixels - GutterBottom);
  LeftMargin = std::max(InchesToPixelsHorizontal(Left), GutterLeft);
  RightMargin = std::min(InchesToPixelsHorizontal(Right), TotalPageWidthPixels - GutterRight);
}

void TMWPrintObject::SetDetailTopBottom(float Top, float Bottom) {
  if (!PrintingOK) return;
  Top = ConvertV(Top);
  Bottom = ConvertV(Bottom);
  if (Recording()) job_.Pages->StoreDetailArea(Top, Bottom);
  DetailTop = Top;
  DetailBottom = Bottom;
  // LastYPosition starts one line height above the detail area.
  LastYPosition = Top - GetLineHeightInches();
}

std::uint16_t TMWPrintObject::GetLineHeightPixels() const {
  platform::Canvas *canvas = Canvas();
  if (!canvas) return 0;
  // The height of "A" divided by the zoom, so lines are counted at full size: 40 canvas pixels at
  // scale 0.8 give 50.
  return static_cast<std::uint16_t>(canvas->TextHeight(QStringLiteral("A")) / ScaleByValue);
}
float TMWPrintObject::GetLineHeightInches() const {
  return PixelsToInchesVertical(GetLineHeightPixels());
}
float TMWPrintObject::GetLineHeightMM() const {
  return PixelsToMMVertical(GetLineHeightPixels());
}

int TMWPrintObject::GetLinesPerPage() const {
  const int h = GetLineHeightPixels();
  // Gives 0 without a canvas or when the line height is 0, instead of dividing by zero.
  return h ? (TotalPageHeightPixels - GutterTop - GutterBottom) / h : 0;
}
std::uint16_t TMWPrintObject::GetLinesInDetailArea() const {
  const int h = GetLineHeightPixels();
  // Detail height in pixels divided by line height, truncated: 3 inches at 300 dpi and scale 1,
  // with 50-pixel lines, gives 18.
  return h ? static_cast<std::uint16_t>(InchesToPixelsVertical(DetailBottom - DetailTop) / h) : 0;
}
std::uint16_t TMWPrintObject::GetLinesLeft() const {
  const float h = GetLineHeightInches();
  // No lines are left once past DetailBottom.
  if (LastYPosition > DetailBottom || h <= 0) return 0;
  return static_cast<std::uint16_t>(static_cast<float>((DetailBottom - LastYPosition) / h));
}
int TMWPrintObject::LinesToPixels(int Line) const {
  return Line < 1 ? 0 : GetLineHeightPixels() * (Line - 1);
}

int TMWPrintObject::GetColumnsPerLine() const {
  platform::Canvas *canvas = Canvas();
  const int b = canvas ? canvas->TextWidth(QStringLiteral("B")) : 0;
  // Uses the width of "B" as the column width. TotalPageWidthPixels − LeftMargin − RightMargin =
  // 2000 with "B" 40 pixels wide gives 50.
  return b ? (TotalPageWidthPixels - LeftMargin - RightMargin) / b : 0;
}

int TMWPrintObject::GetTextWidth(const QString &Text) const {
  platform::Canvas *canvas = Canvas();
  // Divided by the zoom, like the line height, to give a full-size width.
  return canvas ? static_cast<int>(canvas->TextWidth(Text) / ScaleByValue) : 0;
}
// While pages are recorded for a device, a text is as wide as the device
// will draw it: shaped at its resolution, not at the screen's, whose
// hinted glyphs are narrower or wider by up to a tenth.
bool TMWPrintObject::DeviceTextInches(const QString &Text, float &inches) const {
  platform::Canvas *canvas = Canvas();
  // Falls back to the canvas width outside a recording, or when Start took no device resolution
  // (image jobs set it to 0).
  if (!Recording() || !canvas || measureDpiX_ <= 0 || measureDpiY_ <= 0) return false;
  platform::Font font;
  font.SetPixelsPerInch(measureDpiY_);
  font.Assign(canvas->font());
  // A dot more: the text starts on the device's nearest dot, up to half a
  // dot right of where it is asked.
  const int dots = platform::Canvas::DeviceTextWidth(font, measureDpiX_, measureDpiY_, Text);
  // 250 dots at 600 dpi gives 251 / 600 = 0.418 inches; a width of 0 stays 0.
  inches = static_cast<float>(double(dots > 0 ? dots + 1 : 0) / measureDpiX_);
  return true;
}

float TMWPrintObject::GetTextWidthInches(const QString &Text) const {
  if (float inches = 0; DeviceTextInches(Text, inches)) return inches;
  return PixelsToInchesHorizontal(GetTextWidth(Text));
}
float TMWPrintObject::GetTextWidthMM(const QString &Text) const {
  if (float inches = 0; DeviceTextInches(Text, inches)) return InchesToMM(inches);
  return PixelsToMMHorizontal(GetTextWidth(Text));
}

// ---------------------------------------------------------------- columns

void TMWPrintObject::CreateColumn(std::uint16_t Number, float XPosition, float Length) {
  if (!PrintingOK) return;
  // Columns are numbered 1 to 20 and stored at Number − 1, in inches.
  if (Number < 1 || Number > 20) {
    platform::ShowMessage(QStringLiteral("Column value must be between 1 and ") +
                          QString::number(20) + QStringLiteral("."));
    return;
  }
  XPosition = ConvertH(XPosition);
  Length = ConvertH(Length);
  if (Recording()) job_.Pages->StoreColumn(Number, XPosition, Length);
  ColumnInformation[Number - 1] = {XPosition, Length};
}

float TMWPrintObject::GetColumnLeft(std::uint16_t Number) const {
  // Numbers out of range read as 0.
  if (Number < 1 || Number > 20) return 0;
  const float v = ColumnInformation[Number - 1].Position;
  return Converting() ? InchesToUnitH(v) : v;
}
float TMWPrintObject::GetColumnRight(std::uint16_t Number) const {
  if (Number < 1 || Number > 20) return 0;
  const TColumnEntry &c = ColumnInformation[Number - 1];
  const float v = c.Position + c.Length;
  return Converting() ? InchesToUnitH(v) : v;
}
float TMWPrintObject::GetColumnWidth(std::uint16_t Number) const {
  if (Number < 1 || Number > 20) return 0;
  const float v = ColumnInformation[Number - 1].Length;
  return Converting() ? InchesToUnitH(v) : v;
}

void TMWPrintObject::SetTab(float Inches) {
  if (!PrintingOK) return;
  if (Recording()) {
    Inches = ConvertH(Inches);
    job_.Pages->StoreTab(Inches);
  }
  CurrentTab = Inches;
}
float TMWPrintObject::GetTab() const {
  return InchesToUnitH(CurrentTab);
}

void TMWPrintObject::SetTabInches(float inches) {
  // Measure is set to inches for the call, so ConvertH leaves the value as given, and is put back
  // afterwards.
  const MeasureType kept = Measure;
  Measure = mtInches;
  SetTab(inches);
  Measure = kept;
}

void TMWPrintObject::SetIndent(float Indent) {
  if (Recording()) {
    Indent = ConvertH(Indent);
    job_.Pages->StoreIndent(Indent);
  }
  CurrentIndent = Indent;
}
float TMWPrintObject::GetIndent() const {
  return InchesToUnitH(CurrentIndent);
}

// ----------------------------------------------------------- line position

void TMWPrintObject::SetYPosition(float YPosition) {
  if (!PrintingOK) return;
  YPosition = ConvertV(YPosition);
  if (Recording()) job_.Pages->StoreSetY(YPosition);
  LastYPosition = YPosition;
}
float TMWPrintObject::GetYPosition() const {
  return InchesToUnitV(LastYPosition);
}

void TMWPrintObject::SetTopOfPage() {
  if (!PrintingOK) return;
  if (Recording()) job_.Pages->StoreGeneral(commTopOfPage);
  LastYPosition = DetailTop;
  LastXPosition = LeftMarginInches();
}

void TMWPrintObject::SaveCurrentY() {
  // A stack of ten Y positions. The counter keeps rising past 10, but only the first ten saves are
  // stored.
  ++CurrentYRecord;
  if (CurrentYRecord >= 1 && CurrentYRecord <= 10)
    CurrentYPosition[CurrentYRecord - 1] = LastYPosition;
  if (Recording()) job_.Pages->StoreGeneral(commSaveY);
}

void TMWPrintObject::RestoreCurrentY() {
  // A counter above 10 leaves the Y unchanged and only steps down; at 0 nothing is restored. The
  // command is recorded in every case.
  if (CurrentYRecord >= 1 && CurrentYRecord <= 10)
    LastYPosition = CurrentYPosition[CurrentYRecord - 1];
  if (Recording()) job_.Pages->StoreGeneral(commRestoreY);
  if (CurrentYRecord > 0) --CurrentYRecord;
}

void TMWPrintObject::SetAutoPaging(bool Value) {
  if (Recording()) job_.Pages->StoreGeneral(Value ? commAutoPageTrue : commAutoPageFalse);
  AutoPaging = Value;
}

// ------------------------------------------------------------------ fonts

void TMWPrintObject::SetFontInfo(const TFont &Font) {
  if (!PrintingOK) return;
  // The whole font is recorded and then set on the canvas. Unlike the single-property setters
  // below, this one reads the geometry again afterwards.
  if (Recording())
    job_.Pages->StoreFontChange(Font.Name(), Font.Size(), Font.Style(), Font.Color());
  if (platform::Canvas *canvas = Canvas()) canvas->SetFont(Font);
  CalculateMeasurements();
}

void TMWPrintObject::SetFontName(const QString &Name) {
  if (!PrintingOK) return;
  // The recorded font is the canvas font with one property replaced.
  TFont f = GetFont();
  f.SetName(Name);
  if (Recording()) job_.Pages->StoreFontChange(f.Name(), f.Size(), f.Style(), f.Color());
  if (platform::Canvas *canvas = Canvas()) canvas->font().SetName(Name);
}

void TMWPrintObject::SetFontSize(std::uint16_t Size) {
  if (!PrintingOK) return;
  TFont f = GetFont();
  f.SetSize(Size);
  if (Recording()) job_.Pages->StoreFontChange(f.Name(), f.Size(), f.Style(), f.Color());
  if (platform::Canvas *canvas = Canvas()) canvas->font().SetSize(Size);
}

void TMWPrintObject::SetFontStyle(TFontStyles Style) {
  if (!PrintingOK) return;
  TFont f = GetFont();
  f.SetStyle(Style);
  if (Recording()) job_.Pages->StoreFontChange(f.Name(), f.Size(), f.Style(), f.Color());
  if (platform::Canvas *canvas = Canvas()) canvas->font().SetStyle(Style);
}

void TMWPrintObject::SetFontColor(TColor iColor) {
  if (Recording()) job_.Pages->StoreFColor(iColor);
  if (platform::Canvas *canvas = Canvas()) canvas->font().SetColor(iColor);
}

void TMWPrintObject::SetFontAngle(int Angle) {
  if (!PrintingOK) return;
  if (Recording()) job_.Pages->StoreFontAngle(Angle);
  RotateAngle = Angle;
}

TFont TMWPrintObject::GetFont() const {
  platform::Canvas *canvas = Canvas();
  return canvas ? canvas->font() : TFont();
}
QString TMWPrintObject::GetFontName() const {
  return GetFont().Name();
}
std::uint16_t TMWPrintObject::GetFontSize() const {
  return static_cast<std::uint16_t>(GetFont().Size());
}
TFontStyles TMWPrintObject::GetFontStyle() const {
  return GetFont().Style();
}
TColor TMWPrintObject::GetFontColor() const {
  return GetFont().Color();
}
std::uint16_t TMWPrintObject::GetFontAngle() const {
  platform::Canvas *canvas = Canvas();
  // Escapement is in tenths of a degree, so 900 reads as 90. It is read from the canvas, not from
  // RotateAngle.
  return static_cast<std::uint16_t>(canvas ? canvas->font().Escapement() / 10 : 0);
}

void TMWPrintObject::SaveCurrentFont() {
  if (!PrintingOK) return;
  ++CurrentFontRecord;
  // Ten slots. A slot's font is created on first use and reused by later saves.
  if (CurrentFontRecord >= 1 && CurrentFontRecord <= 10) {
    auto &slot = CurrentFonts[CurrentFontRecord - 1];
    if (!slot) slot = std::make_unique<TFont>();
    slot->Assign(GetFont());
  }
}

void TMWPrintObject::RestoreCurrentFont() {
  if (!PrintingOK) return;
  if (CurrentFontRecord >= 1 && CurrentFontRecord <= 10) {
    auto &slot = CurrentFonts[CurrentFontRecord - 1];
    // SetFontInfo applies the saved font and records it; the slot is then freed.
    if (slot) SetFontInfo(*slot);
    slot.reset();
    --CurrentFontRecord;
  } else if (CurrentFontRecord > 10) {
    // Saves beyond the tenth hold nothing; their restores only unwind, so
    // that the ten saved fonts below come back in order.
    --CurrentFontRecord;
  }
}

// ----------------------------------------- header, footer and page number

void TMWPrintObject::SetHeaderDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed,
                                  std::uint16_t LineWidth, TColor Shading) {
  if (!PrintingOK) return;
  // The record gets inches, while HeaderCoordinates keeps the values in the caller's unit.
  if (Recording())
    job_.Pages->StoreHeaderDim(ConvertH(XTop), ConvertV(YTop), ConvertH(XBottom), ConvertV(YBottom),
                               Boxed, LineWidth, Shading);
  HeaderCoordinates = {XTop, YTop, XBottom, YBottom, Boxed, Shading, LineWidth};
}

void TMWPrintObject::SetFooterDim(float XTop, float YTop, float XBottom, float YBottom, bool Boxed,
                                  std::uint16_t LineWidth, TColor Shading) {
  if (!PrintingOK) return;
  if (Recording())
    job_.Pages->StoreFooterDim(ConvertH(XTop), ConvertV(YTop), ConvertH(XBottom), ConvertV(YBottom),
                               Boxed, LineWidth, Shading);
  FooterCoordinates = {XTop, YTop, XBottom, YBottom, Boxed, Shading, LineWidth};
}

namespace {
void SetLine(THeaderLine &line, float y, const QString &text, std::uint16_t alignment,
             const TFont &font) {
  // Kept as GBK bytes, cut to kLineTextBytes.
  line.Text = ToLineBytes(text);
  line.YPosition = y;
  line.Alignment = alignment;
  // The line's font is created on first use and overwritten afterwards.
  if (!line.Font) line.Font = std::make_unique<TFont>();
  *line.Font = font;
}
}  // namespace

void TMWPrintObject::SetHeaderInfo(int Line, float YPosition, const QString &Text,
                                   std::uint16_t Alignment, const TFont &Font) {
  // Lines are numbered 1 to 10; others are ignored.
  if (!PrintingOK || Line < 1 || Line > 10) return;
  if (Recording())
    job_.Pages->StoreHeaderInf(Line, ConvertV(YPosition), Text, Alignment, Font.Name(), Font.Size(),
                               Font.Style(), Font.Color());
  SetLine(Header[Line - 1], YPosition, Text, Alignment, Font);
}

void TMWPrintObject::SetFooterInfo(int Line, float YPosition, const QString &Text,
                                   std::uint16_t Alignment, const TFont &Font) {
  if (!PrintingOK || Line < 1 || Line > 10) return;
  if (Recording())
    job_.Pages->StoreFooterInf(Line, ConvertV(YPosition), Text, Alignment, Font.Name(), Font.Size(),
                               Font.Style(), Font.Color());
  SetLine(Footer[Line - 1], YPosition, Text, Alignment, Font);
}

void TMWPrintObject::SetPageNumberInfo(float YPosition, const QString &Text,
                                       std::uint16_t Alignment, bool IncludeTotal,
                                       const TFont &Font) {
  if (!PrintingOK) return;
  if (Recording())
    job_.Pages->StorePageNumber(ConvertV(YPosition), Text, Alignment, IncludeTotal, Font.Name(),
                                Font.Size(), Font.Style(), Font.Color());
  // The given text is kept in the record only; pages show the fixed format.
  PageNumber.Text = ToLineBytes(QStringLiteral("第 %d 页"));
  PageNumber.YPosition = YPosition;
  PageNumber.Alignment = Alignment;
  if (!PageNumber.Font) PageNumber.Font = std::make_unique<TFont>();
  PageNumber.Font->Assign(Font);
  PageNumber.ShowTotalPages = IncludeTotal;
}

// ------------------------------------------------------------------- start

bool TMWPrintObject::Start() {
  if (PrintingOK) Abort();  // one job at a time: an unfinished one is dropped
  // A set ImageCanvas makes this an image job, which has no preview, no recording, no printer
  // settings and no progress box.
  ImagePrinting = ImageCanvas != nullptr;
  cancelRequested_ = false;
  // The cancel counters start from zero for the hook below.
  cancels_ = cancelsHeard_ = 0;
  deliveredPages_ = 0;
  streamFailed_ = false;
  // A wait for the printing service, this check's included, ends when the
  // user cancels the job (a print object dropped without ending its job
  // leaves a hook that says no).
  if (!ImagePrinting) {
    // True while cancels_ is ahead of cancelsHeard_.
    Device().CancelRequested = [self = QPointer<TMWPrintObject>(this)] {
      return self && self->cancels_ > self->cancelsHeard_;
    };
  }
  if (!ImagePrinting && Device().Printers().isEmpty()) {
    Device().CancelRequested = nullptr;
    // Cancelled while the printing service was asked: whoever cancelled says so.
    if (cancels_ > 0) return false;
    const QString reason = Device().NoPrinterReason();
    platform::ShowMessage(reason.isEmpty() ? QStringLiteral("打印机没有安装.") : reason);
    return false;
  }
  // PrintingOK must be set before the calls below, which return at once without it.
  PrintingOK = true;
  PreviewMarks.clear();
  if (!ImagePrinting) {
    delete job_.Preview.data();  // a window left from a job that printed without preview
    // Every recorded job gets a new preview window.
    job_.Preview = new TPreviewForm(nullptr);
  }
  // The printer's own paper and orientation are saved for Abort to restore, and then the job's
  // settings are applied.
  ReadPrinterSpecs(true);
  WritePrinterSpecs(false);
  if (!ImagePrinting) {
    // Custom paper uses the custom sizes in inches; otherwise the size comes from the table, such
    // as 8.5 × 11.
    job_.Preview->PaperWidthInches =
        CustomPaper() ? CustomPaperWidth : PaperSizeData(PaperDimension).width;
    job_.Preview->PaperHeightInches =
        CustomPaper() ? CustomPaperHeight : PaperSizeData(PaperDimension).height;
  }
  SetPreviewMode(!ImagePrinting);
  if (!ImagePrinting) {
    // The record starts with one page, which is both the first and the last page.
    job_.Pages = std::make_unique<TMWPages>();
    job_.Pages->NewPage();
    job_.Pages->FirstPage = 1;
    job_.Pages->LastPage = 1;
  }
  // From here Recording() holds for a non-image job, so the setters called below are stored.
  DryRun = !ImagePrinting;
  // The device resolution used by DeviceTextInches; a value of 0 turns that measuring off.
  measureDpiX_ = ImagePrinting ? 0 : Device().LogicalDpiX();
  measureDpiY_ = ImagePrinting ? 0 : Device().LogicalDpiY();
  // Pages stream only when streaming is requested and nobody is to see the job first: no preview
  // and no dialog.
  stream_ = StreamRequested && !ImagePrinting && !ActualPreview && !ShowDialog;
  streamed_ = 0;
  job_.TotalPages = 1;
  // Full size until the preview sets a zoom.
  ScaleByValue = 1.0f;
  // The progress box appears only for recorded jobs with UseProgress, and its cancel button leads
  // to OnCancelPrint.
  if (!ImagePrinting && UseProgress) {
    progress_ = std::make_unique<TPrintBarForm>();
    ProgressBar = progress_.get();
    ProgressBar->SetPanelColor(platform::ToQColor(BarFormColor));
    ProgressBar->SetCaptionColor(platform::ToQColor(BarTextColor));
    ProgressBar->CancelBtn->setVisible(ShowCancel);
    ProgressBar->Cancel = [this] { OnCancelPrint(); };
    ProgressBar->SetDisplayText(QStringLiteral("正在生成打印数据，请稍等....."));
    ProgressBar->CancelBtn->setText(QStringLiteral("取消"));
    ProgressBar->PrintBar->setMaximum(ProgressMax);
    ProgressBar->show();
    ProgressBar->UpdateBar(0);
    BarShowing = true;
  }
  PrintingInternal = false;
  if (ImagePrinting) {
    TheCanvas = ImageCanvas;
  } else {
    job_.Preview->SetOrient(PageOrientation);
    job_.Preview->SetPreviewPrn(this);
    // Drawing goes to the preview's current page. CalculateMeasurements must come after this,
    // because it reads that page's canvas.
    SetPrnPrinter(job_.Preview->GetCurrentPage());
  }
  CalculateMeasurements();
  PageNumber.Text.clear();
  {
    // The printable area, in inches whatever the caller's unit.
    const MeasureType kept = Measure;
    Measure = mtInches;
    // The margins start at the printable area's edges.
    SetMargins(PixelsToInchesVertical(GutterTop),
               TotalPageHeightInches - PixelsToInchesVertical(GutterBottom),
               PixelsToInchesHorizontal(GutterLeft),
               TotalPageWidthInches - PixelsToInchesHorizontal(GutterRight));
    Measure = kept;
  }
  for (int i = 0; i < 10; ++i) {
    Header[i].Text.clear();
    Footer[i].Text.clear();
  }
  HeaderCoordinates.Boxed = false;
  HeaderCoordinates.Shading = 0;
  FooterCoordinates.Boxed = false;
  FooterCoordinates.Shading = 0;
  CurrentTab = 0;
  LastYPosition = 0;
  LastXPosition = 0;
  // Records the current paging setting at the start of the new job.
  SetAutoPaging(AutoPaging);
  return true;
}

// ----------------------------------------------------------------- device

void TMWPrintObject::ReadPrinterSpecs(bool SaveState) {
  if (!PrintingOK) return;
  const platform::DeviceSettings s = Device().Settings();
  if (SaveState) {
    // SaveState keeps the device's own codes for WritePrinterSpecs(true).
    OrigPaperSize = s.paperCode;
    OrigPaperOrient = s.orientationCode;
  } else {
    // A code no entry has leaves the paper size as it was.
    const int paper = PaperSizeForDeviceCode(s.paperCode);
    if (paper >= 0) PaperDimension = static_cast<PaperSizes>(paper);
    // Any code other than landscape reads as portrait.
    PageOrientation =
        s.orientationCode == platform::kOrientationLandscape ? poLandscape : poPortrait;
  }
}

void TMWPrintObject::WritePrinterSpecs(bool RestoreState) {
  // Restoring works outside a job, but applying the job's settings needs one.
  if (!RestoreState && !PrintingOK) return;
  platform::PrinterDevice &printer = Device();
  platform::DeviceSettings s = printer.Settings();
  // Only paper size and orientation are written; every other setting stays as it was read.
  s.fields = platform::DeviceSettings::PaperSizeField | platform::DeviceSettings::OrientationField;
  if (RestoreState) {
    if (OrigPaperOrient == 0) return;  // nothing was saved
    s.paperCode = OrigPaperSize;
    s.orientationCode = OrigPaperOrient;
  } else if (CustomPaper()) {
    s.paperCode = platform::kPaperCodeCustom;
    // The custom sizes in inches become millimetres, so 4 × 6 inches gives 101.6 × 152.4 mm, with
    // portrait orientation.
    s.customSizeMm = QSizeF(InchesToMM(CustomPaperWidth), InchesToMM(CustomPaperHeight));
    s.orientationCode = platform::kOrientationPortrait;
  } else {
    s.paperCode = PaperSizeData(PaperDimension).deviceCode;
    s.orientationCode = PageOrientation == poLandscape ? platform::kOrientationLandscape
                                                       : platform::kOrientationPortrait;
  }
  printer.ApplySettings(s);
}

void TMWPrintObject::GetPrinterSpecs() {
  const bool kept = PrintingOK;
  // PrintingOK is forced on for the call, which otherwise does nothing outside a job, and then put
  // back.
  PrintingOK = true;
  ReadPrinterSpecs(false);
  PrintingOK = kept;
}

void TMWPrintObject::SetPrinterSpecs() {
  const bool kept = PrintingOK;
  PrintingOK = true;
  WritePrinterSpecs(false);
  PrintingOK = kept;
}

int TMWPrintObject::GetPageNumber() const {
  // Returns -1 for image jobs and outside a job.
  if (ImagePrinting || !PrintingOK) return -1;
  return CurrentPageNumber();
}

int TMWPrintObject::CurrentPageNumber() const {
  // In preview mode this is the preview window's page; otherwise it is the device's page.
  if (PreviewMode) return job_.Preview ? job_.Preview->CurrentPage : 0;
  return Device().PageNumber();
}

// --------------------------------------------------------- pen and brush

int TMWPrintObject::PenWidthFor(std::uint16_t width) const {
  if (ImagePrinting) return width;
  // Widths are printer pixels; on the smaller preview page they shrink.
  const int printable = Device().PrintableSize().width();
  if (printable <= 0) return width;
  // Scaled by the page's share of the printable width and by the zoom: width 6 on an 800-pixel
  // page with 4800 printable pixels, at scale 1, gives 1.
  return static_cast<int>(double(width) * TotalPageWidthPixels / printable * ScaleByValue);
}

void TMWPrintObject::SetPenColor(TColor iColor) {
  if (Recording()) job_.Pages->StorePColor(iColor);
  if (platform::Canvas *c = Canvas()) c->pen().color = iColor;
}
void TMWPrintObject::SetPenStyle(TPenStyle Style) {
  if (Recording()) job_.Pages->StorePStyle(Style);
  if (platform::Canvas *c = Canvas()) c->pen().style = Style;
}
void TMWPrintObject::SetPenMode(TPenMode Mode) {
  if (Recording()) job_.Pages->StorePMode(Mode);
  if (platform::Canvas *c = Canvas()) c->pen().mode = Mode;
}
void TMWPrintObject::SetPenWidth(int iWidth) {
  if (Recording()) job_.Pages->StoreLineWidth(static_cast<std::uint16_t>(iWidth));
  // SetPenWidth records and applies the width as given, while SetLineWidth applies it through
  // PenWidthFor.
  if (platform::Canvas *c = Canvas()) c->pen().width = iWidth;
}
void TMWPrintObject::SetLineWidth(std::uint16_t Width) {
  if (Recording()) job_.Pages->StoreLineWidth(Width);
  if (platform::Canvas *c = Canvas()) c->pen().width = PenWidthFor(Width);
}
void TMWPrintObject::SetBrushColor(TColor iColor) {
  if (Recording()) job_.Pages->StoreBColor(iColor);
  if (platform::Canvas *c = Canvas()) c->brush().color = iColor;
}
void TMWPrintObject::SetBrushStyle(TBrushStyle Style) {
  if (Recording()) job_.Pages->StoreBStyle(Style);
  if (platform::Canvas *c = Canvas()) c->brush().style = Style;
}
TColor TMWPrintObject::GetPenColor() const {
  // Without a canvas the getters return fixed defaults: a black, solid, copy-mode pen of width 1
  // and a white solid brush.
  return Canvas() ? Canvas()->pen().color : clBlack;
}
TPenStyle TMWPrintObject::GetPenStyle() const {
  return Canvas() ? Canvas()->pen().style : platform::psSolid;
}
TPenMode TMWPrintObject::GetPenMode() const {
  return Canvas() ? Canvas()->pen().mode : platform::pmCopy;
}
int TMWPrintObject::GetPenWidth() const {
  return Canvas() ? Canvas()->pen().width : 1;
}
std::uint16_t TMWPrintObject::GetLineWidth() const {
  return static_cast<std::uint16_t>(GetPenWidth());
}
TColor TMWPrintObject::GetBrushColor() const {
  return Canvas() ? Canvas()->brush().color : clWhite;
}
TBrushStyle TMWPrintObject::GetBrushStyle() const {
  return Canvas() ? Canvas()->brush().style : platform::bsSolid;
}

// ---------------------------------------------------------------- drawing

void TMWPrintObject::DrawLine(float TopX, float TopY, float BottomX, float BottomY,
                              std::uint16_t LineWidth) {
  if (!PrintingOK) return;
  TopX = ConvertH(TopX);
  TopY = ConvertV(TopY);
  BottomX = ConvertH(BottomX);
  BottomY = ConvertV(BottomY);
  if (Recording()) job_.Pages->StoreLine(TopX, TopY, BottomX, BottomY, LineWidth);
  platform::Canvas *canvas = Canvas();
  if (!canvas) return;
  // The given width is used for this line only; the pen's own width is restored afterwards.
  const int keptWidth = canvas->pen().width;
  canvas->pen().width = PenWidthFor(LineWidth);
  // Converted to pixels and shifted by the gutters, so an x exactly at the left gutter lands on
  // canvas column 0.
  canvas->MoveTo(InchesToPixelsHorizontal(TopX) - GutterLeft,
                 InchesToPixelsVertical(TopY) - GutterTop);
  canvas->LineTo(InchesToPixelsHorizontal(BottomX) - GutterLeft,
                 InchesToPixelsVertical(BottomY) - GutterTop);
  canvas->pen().width = keptWidth;
}

void TMWPrintObject::DrawTheBox(float TopX, float TopY, float BottomX, float BottomY,
                                std::uint16_t LineWidth) {
  // Four lines, each recorded separately, drawn clockwise from the top-left corner.
  DrawLine(TopX, TopY, BottomX, TopY, LineWidth);
  DrawLine(BottomX, TopY, BottomX, BottomY, LineWidth);
  DrawLine(BottomX, BottomY, TopX, BottomY, LineWidth);
  DrawLine(TopX, BottomY, TopX, TopY, LineWidth);
}

void TMWPrintObject::DrawBox(float XTop, float YTop, float XBottom, float YBottom,
                             std::uint16_t LineWidth) {
  if (!PrintingOK) return;
  // The brush takes the pen colour while the outline is drawn and is set back afterwards; both
  // changes are recorded like the lines.
  const TColor kept = GetBrushColor();
  SetBrushColor(GetPenColor());
  DrawTheBox(XTop, YTop, XBottom, YBottom, LineWidth);
  SetBrushColor(kept);
}

void TMWPrintObject::DrawBoxShade(float XTop, float YTop, float XBottom, float YBottom,
                                  std::uint16_t LineWidth, TColor Shading) {
  if (!PrintingOK) return;
  const TColor kept = GetBrushColor();
  SetBrushColor(Shading);
  // The shading is filled first, so the outline is drawn over its edges.
  FillRect(XTop, YTop, XBottom, YBottom);
  SetBrushColor(GetPenColor());
  DrawTheBox(XTop, YTop, XBottom, YBottom, LineWidth);
  SetBrushColor(kept);
}

// -------------------------------------------------------------- page flow

void TMWPrintObject::DoNewPage() {
  const bool kept = AutoPaging;
  // The handler runs with auto paging off. Switching it off and back on is recorded too.
  SetAutoPaging(false);
  if (OnNewPage) OnNewPage(this);
  SetAutoPaging(kept);
}

void TMWPrintObject::DoAfterNewPage() {
  const bool kept = AutoPaging;
  SetAutoPaging(false);
  if (AfterNewPage) AfterNewPage(this);
  SetAutoPaging(kept);
}

void TMWPrintObject::NewPage() {
  if (!PrintingOK || ImagePrinting) return;
  // The Y position and the font are saved so that they survive the headers, footers and handlers
  // of the page change.
  const float keptY = LastYPosition;
  SaveCurrentFont();
  // The header, footer and page number are drawn on the page that is being finished.
  WriteHeader();
  WriteFooter();
  WritePageNumber();
  DoNewPage();
  if (Recording()) {
    // A recorded page break adds a record page and raises the total, and StreamPages is given the
    // last record index.
    job_.Pages->NewPage();
    ++job_.TotalPages;
    StreamPages(job_.Pages->Count() - 1);
    LastYPosition = DetailTop - GetLineHeightInches();
    LastXPosition = LeftMarginInches();
  } else if (!PreviewMode && PageFeeding) {
    if (!Device().NewPage()) DirectPageFailed();
    LastYPosition = DetailTop - GetLineHeightInches();
    LastXPosition = LeftMarginInches();
  }
  DoAfterNewPage();
  // With recording or auto paging the new page starts at its top; otherwise the saved Y is set
  // again.
  if (Recording() || AutoPaging)
    SetTopOfPage();
  else
    SetYPosition(keptY);
  RestoreCurrentFont();
}

void TMWPrintObject::PageFeed() {
  // A bare page break, with no header, footer, page number or handlers.
  if (Recording()) {
    job_.Pages->NewPage();
    ++job_.TotalPages;
    StreamPages(job_.Pages->Count() - 1);
  } else if (!PreviewMode) {
    if (!Device().NewPage()) DirectPageFailed();
  }
}

void TMWPrintObject::DirectPageFailed() {
  // The document cannot go on: the print pass stops and reports the
  // printer's reason instead of sending pages run together.
  directFailed_ = true;
  PrintingOK = false;
}

void TMWPrintObject::OnCancelPrint() {
  // Hidden so that the box does not cover the question.
  if (ProgressBar) ProgressBar->hide();
  if (platform::Confirm(QStringLiteral("放异打印吗？"), QStringLiteral("提示："))) {
    // A yes stops every call guarded by PrintingOK, and the raised count makes the device's wait
    // hook answer true.
    PrintingOK = false;
    cancelRequested_ = true;
    ++cancels_;
    // OnCancel is skipped while PrintingInternal is set.
    if (!PrintingInternal && OnCancel) OnCancel(this);
  }
  // The box comes back whatever the answer.
  if (ProgressBar) ProgressBar->show();
}

void TMWPrintObject::ClearLayout() {
  for (int i = 0; i < 10; ++i) {
    Header[i].Text.clear();
    Header[i].Font.reset();
    Footer[i].Text.clear();
    Footer[i].Font.reset();
  }
  ColumnInformation.fill(TColumnEntry{});
  PageNumber.Text.clear();
  PageNumber.Font.reset();
  // Resetting the tab is also recorded while a recording is open.
  SetTab(0);
}

void TMWPrintObject::ReleaseJob() {
  // Destroying the progress box means the ProgressBar pointer must be cleared with it.
  progress_.reset();
  ProgressBar = nullptr;
  BarShowing = false;
  job_.Pages.reset();
  // The preview of a job that ends without being shown goes with the job.
  if (job_.Preview) delete job_.Preview.data();
}

void TMWPrintObject::Abort() {
  // An image job only lets go of its canvas.
  if (ImagePrinting) {
    ImageCanvas = nullptr;
    PrintingOK = false;
    ImagePrinting = false;
    return;
  }
  // The steps run in this order: clear the layout, end the stream, abort the preview or the device
  // document, free the job, restore the printer's settings, then call PrintDone.
  ClearLayout();
  EndStream(false);
  if (PreviewMode) {
    if (job_.Preview) job_.Preview->Abort();
    job_.TotalPages = 0;
  } else {
    Device().AbortDoc();
  }
  ReleaseJob();
  PrintingOK = false;
  DryRun = false;
  // The device's cancel hook is removed so that it no longer refers to this job.
  Device().CancelRequested = nullptr;
  WritePrinterSpecs(true);
  if (PrintDone) PrintDone(this);
}

// ---------------------------------------------------------------- progress

void TMWPrintObject::IncBar(int x) {
  // Ignored outside a job, without UseProgress, or when there is no box.
  if (PrintingOK && UseProgress && ProgressBar) ProgressBar->IncBar(x);
}

void TMWPrintObject::UpdateBar(int x) {
  if (PrintingOK && !ImagePrinting && UseProgress && ProgressBar) ProgressBar->UpdateBar(x);
}

void TMWPrintObject::SetProgressMax(int Max) {
  // Kept for the next Start, and also applied to a box that is already showing.
  ProgressMax = static_cast<std::uint16_t>(Max);
  if (BarShowing && ProgressBar) ProgressBar->PrintBar->setMaximum(Max);
}

void TMWPrintObject::SetProgressText(const QString &s) {
  if (BarShowing && ProgressBar) ProgressBar->SetDisplayText(s);
}
