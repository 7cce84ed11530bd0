/*
 * Holds the settings of one barcode (type, data, module width, ratio, check mode, colours, text,
 * orientation, margin) in a panel and passes them to the H_ functions to measure, paint, draw on
 * another canvas, lay out or print. Most setters store their value and call BarChanged, which
 * either measures only (draw-only mode) or repaints, and then reports through FOnChange.
 * SetBarCode refuses text that the type cannot take, first offering it to the FOnInvalidChar
 * handler to repair, up to a retry limit. Paint places the bars inside the frame by orientation
 * and alignment, so the frame sizes and HeightLimit decide the drawn area.
 */
#include "barcode/pBarCode.h"

#include "platform/Exception.h"

namespace barcode {

using platform::taCenter;
using platform::taLeftJustify;
using platform::TAlignment;
using platform::taRightJustify;

namespace {

// A handler that keeps offering new refused texts would otherwise be asked
// for ever.
constexpr int kMaxInvalidCharRetries = 16;

// Skips characters of code 32 or below at both ends, then requires '0' to '9' for the rest: " 123
// " passes and "12a" fails. Empty or all-blank text passes because nothing is left to check, so
// the encoder decides about it.
bool DigitsOnlyAfterTrim(const QString &t) {
  qsizetype from = 0, to = t.size();
  while (from < to && t.at(from).unicode() <= 32) ++from;
  while (to > from && t.at(to - 1).unicode() <= 32) --to;
  for (qsizetype i = from; i < to; ++i)
    if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9')) return false;
  return true;
}

// The message is the offered text, a colon, then kMsgNotNumeric, thrown as BadInput.
[[noreturn]] void Refuse(const QString &offered) {
  throw platform::Exception(platform::ErrorKind::BadInput,
                            QStringLiteral("%1: %2").arg(offered, QLatin1String(kMsgNotNumeric)));
}

}  // namespace

// The angle in degrees handed to the drawing, layout and measuring calls; left-to-right gives 0.
double AngleOf(TOrientation o) {
  switch (o) {
    case toRightLeft:
      return 180;
    case toTopBottom:
      return 270;
    case toBottomTop:
      return 90;
    case toLeftRight:
      break;
  }
  return 0;
}

TBarCode::TBarCode(QWidget *owner) : platform::Panel(owner) {
  SetCaption(QString());
}

TBarCode::~TBarCode() = default;

// Copies the settings without calling BarChanged, so nothing is repainted or reported. FAutoWidth,
// FDrawOnly and FOnInvalidChar are not copied, and a null source changes nothing.
void TBarCode::Assign(const TBarCode *source) {
  if (!source) return;
  FOrientation = source->FOrientation;
  FModul = source->FModul;
  FRatio = source->FRatio;
  FColorSpc = source->FColorSpc;
  FColorBar = source->FColorBar;
  FBarType = source->FBarType;
  FBarCode = source->FBarCode;
  FBarHeight = source->FBarHeight;
  FCheckSum = source->FCheckSum;
  FTextColor = source->FTextColor;
  FTextShow = source->FTextShow;
  FTextPosition = source->FTextPosition;
  FHMargin = source->FHMargin;
  FOnChange = source->FOnChange;
}

// An object that is not a TBarCode casts to null and is ignored.
void TBarCode::Assign(const QObject *source) {
  Assign(qobject_cast<const TBarCode *>(source));
}

// In draw-only mode the measured width is dropped and only the encoding is run. FOnChange is
// called only when neither branch throws.
void TBarCode::BarChanged() {
  if (FDrawOnly)
    H_GetBarWidth(FBarType, FBarCode, FModul, FRatio, FCheckSum);
  else
    PaintNow();
  if (FOnChange) FOnChange(this);
}

// The new type stays even when the current text fails under it; without a handler the exception
// leaves with the type already changed.
void TBarCode::SetBarType(TBarType value) {
  if (value == FBarType) return;
  FBarType = value;
  try {
    BarChanged();
  } catch (const platform::Exception &) {
    if (!FOnInvalidChar) throw;
    FOnInvalidChar(this, FBarCode);  // may repair the stored text; nothing is redrawn
  }
}

// Types whose BCdata entry has num set are checked for digits before FBarCode is touched. Other
// types store the text and let the encoder judge it, so a refused text stays stored when Refuse
// throws. The message always names the first value, not the handler's last try.
void TBarCode::SetBarCode(const QString &value) {
  if (value == FBarCode) return;
  QString t = value;
  if (IsValidBarType(FBarType) && BCdata[FBarType].num) {
    for (int tries = 0;; ++tries) {
      if (DigitsOnlyAfterTrim(t)) {
        FBarCode = t;  // as given, blanks included: the encoder judges them
        BarChanged();
        return;
      }
      // At most 16 handler calls: tries 0 to 15 call it and try 16 refuses.
      if (!FOnInvalidChar || tries >= kMaxInvalidCharRetries) Refuse(value);
      FOnInvalidChar(this, t);
      // A handler that hands back the first text stops the loop at once; one that offers other
      // refused texts runs into the limit.
      if (t == value) Refuse(value);
    }
  }
  for (int tries = 0;; ++tries) {
    FBarCode = t;
    try {
      BarChanged();
      return;
    } catch (const platform::Exception &) {
      if (!FOnInvalidChar || tries >= kMaxInvalidCharRetries) Refuse(value);
      FOnInvalidChar(this, t);
      if (t == value) Refuse(value);
    }
  }
}

// The panel's extent across the bars (its width for vertical orientations) less two frames b, one
// e and one pixel: height 100, b 2, e 1 gives 94.
int TBarCode::HeightLimit() const {
  const int b = FrameB(), e = FrameE();
  const int across =
      FOrientation == toTopBottom || FOrientation == toBottomTop ? Width() : Height();
  return across - 2 * b - e - 1;
}

void TBarCode::SetBarHeight(int value) {
  if (value == FBarHeight) return;
  // 0 stands for the full limit, so values that do not fit fall back to it.
  FBarHeight = value < 0 || value > HeightLimit() ? 0 : value;
  BarChanged();
}

// A stored height that no longer fits, for example after the panel shrank, is reset to 0 and the
// limit is returned; a height equal to the limit is reset too.
int TBarCode::GetBarHeight() {
  const int limit = HeightLimit();
  if (FBarHeight <= 0 || FBarHeight >= limit) {
    FBarHeight = 0;
    return limit;
  }
  return FBarHeight;
}

void TBarCode::SetModul(int value) {
  // Out-of-range widths are ignored silently, with no repaint and no FOnChange.
  if (value < 1 || value > 49) return;
  FModul = value;
  BarChanged();
}

void TBarCode::SetRatio(double value) {
  FRatio = value;
  BarChanged();
}

void TBarCode::SetCheckSum(TCheckSum value) {
  FCheckSum = value;
  BarChanged();
}

void TBarCode::SetColorSpc(TColor value) {
  FColorSpc = value;
  BarChanged();
}

void TBarCode::SetColorBar(TColor value) {
  FColorBar = value;
  BarChanged();
}

void TBarCode::SetOrientation(TOrientation value) {
  FOrientation = value;
  BarChanged();
}

void TBarCode::SetTextShow(TTextShow value) {
  FTextShow = value;
  BarChanged();
}

void TBarCode::SetTextPosition(TTextPosition value) {
  FTextPosition = value;
  BarChanged();
}

void TBarCode::SetTextColor(TColor value) {
  FTextColor = value;
  BarChanged();
}

void TBarCode::SetAutoWidth(bool value) {
  FAutoWidth = value;
  BarChanged();
}

void TBarCode::SetHMargin(int value) {
  FHMargin = value;
  // The margin is only read by AutoSetWidth, so a repaint is needed only with auto width on.
  if (FAutoWidth) BarChanged();
}

QString TBarCode::About() const {
  return QStringLiteral("Barcode control: 23 symbologies, drawn on screen, pictures and printers.");
}

// Sizes the panel along the bars: bar width 200, margin 10, b 2 and e 1 give 200 + 2 × 13 = 226.
int TBarCode::AutoSetWidth(int H_Margin) {
  const int v = GetBarWidth() + 2 * (H_Margin + FrameB() + FrameE());
  if (FOrientation == toTopBottom || FOrientation == toBottomTop)
    SetHeight(v);
  else
    SetWidth(v);
  return v;
}

void TBarCode::Paint() {
  Panel::Paint();
  // Resizing comes first so that Width() and Height() below read the new size.
  if (FAutoWidth) AutoSetWidth(FHMargin);
  const int w = GetBarWidth();
  const int limit = HeightLimit();
  // FBarHeight is read as stored, not through GetBarHeight.
  const int h = FBarHeight != 0 ? FBarHeight : limit;
  const int b = FrameB(), e = FrameE();
  const int width = Width(), height = Height();
  const TAlignment align = Alignment();
  int left = 0, top = 0;
  switch (FOrientation) {
    case toLeftRight:
    case toRightLeft: {
      // Right-to-left and bottom-to-top drawings start one pixel earlier than the other two.
      const int nudge = FOrientation == toRightLeft ? 1 : 0;
      if (align == taLeftJustify) left = b - nudge;
      if (align == taRightJustify) left = width - b - e - w - nudge;
      // Width 300, e 1 and bar width 200 give left = (300 − 1 − 200) / 2 = 49.
      if (align == taCenter) left = (width - e - w) / 2;
      top = (height - h - e) / 2;
      break;
    }
    case toTopBottom:
    case toBottomTop: {
      const int nudge = FOrientation == toBottomTop ? 1 : 0;
      if (align == taLeftJustify) top = b - nudge;
      if (align == taRightJustify) top = height - b - e - w - nudge;
      if (align == taCenter) top = (height - e - w) / 2;
      left = (width - h - e) / 2;
      break;
    }
  }
  H_DrawBar(canvas(), FBarType, FBarCode, FModul, FRatio, FCheckSum, left, top, h, font(),
            FTextShow, FTextPosition, FColorBar, FColorSpc, FTextColor, AngleOf(FOrientation));
}

void TBarCode::Draw(platform::Canvas &DCanvas, int DLeft, int DTop, int DHeight, double DAngle) {
  H_DrawBar(DCanvas, FBarType, FBarCode, FModul, FRatio, FCheckSum, DLeft, DTop, DHeight, font(),
            FTextShow, FTextPosition, FColorBar, FColorSpc, FTextColor, DAngle);
}

void TBarCode::Draw(platform::Canvas &DCanvas, int DLeft, int DTop, int DHeight) {
  Draw(DCanvas, DLeft, DTop, DHeight, AngleOf(FOrientation));
}

// Returns the layout that H_LayOutBar computes instead of drawing it, at the orientation's angle.
BarDrawing TBarCode::Shapes(platform::Canvas &DCanvas, int DLeft, int DTop, int DHeight) {
  return H_LayOutBar(DCanvas, FBarType, FBarCode, FModul, FRatio, FCheckSum, DLeft, DTop, DHeight,
                     font(), FTextShow, FTextPosition, FColorBar, FColorSpc, FTextColor,
                     AngleOf(FOrientation));
}

int TBarCode::GetBarWidth() const {
  return H_GetBarWidth(FBarType, FBarCode, FModul, FRatio, FCheckSum);
}

int TBarCode::GetCanvasWidth(int DHeight, double DAngle) const {
  return H_GetCanvasWidth(FBarType, FBarCode, FModul, FRatio, FCheckSum, DHeight, DAngle);
}

int TBarCode::GetCanvasWidth(int DHeight) const {
  return GetCanvasWidth(DHeight, AngleOf(FOrientation));
}

int TBarCode::GetCanvasHeight(int DHeight, double DAngle) const {
  return H_GetCanvasHeight(FBarType, FBarCode, FModul, FRatio, FCheckSum, DHeight, DAngle);
}

int TBarCode::GetCanvasHeight(int DHeight) const {
  return GetCanvasHeight(DHeight, AngleOf(FOrientation));
}

void TBarCode::Print(platform::PrinterDevice &Printer, TUnits DUnit, double DLeft, double DTop,
                     double DHeight, double DModul, double DAngle) {
  // The DModul given here is used in place of FModul, with positions and sizes in DUnit.
  H_PrintBar(Printer, DUnit, FBarType, FBarCode, DModul, FRatio, FCheckSum, DLeft, DTop, DHeight,
             font(), FTextShow, FTextPosition, FColorBar, FColorSpc, FTextColor, DAngle);
}

void TBarCode::Print(platform::PrinterDevice &Printer, TUnits DUnit, double DLeft, double DTop,
                     double DHeight, double DModul) {
  Print(Printer, DUnit, DLeft, DTop, DHeight, DModul, AngleOf(FOrientation));
}

double TBarCode::GetPrnBarWidth(const platform::PrinterDevice &Printer, TUnits DUnit,
                                double DModul) const {
  return H_GetPrnBarWidth(Printer, DUnit, FBarType, FBarCode, DModul, FRatio, FCheckSum);
}

double TBarCode::GetPrnCanvasWidth(const platform::PrinterDevice &Printer, TUnits DUnit,
                                   double DHeight, double DModul, double DAngle) const {
  return H_PrnCanvasHeight(Printer, DUnit, FBarType, FBarCode, DModul, FRatio, FCheckSum, DHeight,
                           DAngle);
}

double TBarCode::GetPrnCanvasWidth(const platform::PrinterDevice &Printer, TUnits DUnit,
                                   double DHeight, double DModul) const {
  return GetPrnCanvasWidth(Printer, DUnit, DHeight, DModul, AngleOf(FOrientation));
}

double TBarCode::GetPrnCanvasHeight(const platform::PrinterDevice &Printer, TUnits DUnit,
                                    double DHeight, double DModul, double DAngle) const {
  return H_PrnCanvasWidth(Printer, DUnit, FBarType, FBarCode, DModul, FRatio, FCheckSum, DHeight,
                          DAngle);
}

double TBarCode::GetPrnCanvasHeight(const platform::PrinterDevice &Printer, TUnits DUnit,
                                    double DHeight, double DModul) const {
  return GetPrnCanvasHeight(Printer, DUnit, DHeight, DModul, AngleOf(FOrientation));
}

}  // namespace barcode
