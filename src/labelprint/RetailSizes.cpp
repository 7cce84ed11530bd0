/*
 * Lists the four retail codes with their module counts and quiet zones, and works out the
 * whole-dot module a stock's labels get at a given dpi. When that module falls below 0.264 mm, it
 * also gives the fewest dots that reach 0.264 mm and the cell width they need. RetailSizeLines
 * turns each AdviseModule result into one display line.
 */
#include "labelprint/RetailSizes.h"

#include <algorithm>
#include <cmath>

namespace labelprint {

namespace {
// Padding of a fitted label between the cell edge and its dotted edge, as
// the layout keeps it (inches).
constexpr double kFittedPadInches = 0.03;
}  // namespace

const RetailSize (&RetailSizes())[4] {
  // Symbol widths in modules and quiet zones (left, right), as retail
  // scanners expect them.
  static const RetailSize sizes[4] = {
      {barcode::bcCodeEAN13, "EAN-13", 95, 11, 7},
      {barcode::bcCodeEAN8, "EAN-8", 67, 7, 7},
      {barcode::bcCodeUPC_A, "UPC-A", 95, 9, 9},
      {barcode::bcCodeUPC_E0, "UPC-E", 51, 9, 7},
  };
  return sizes;
}

ModuleAdvice AdviseModule(const RetailSize &size, const LabelStock &stock, int dpi) {
  ModuleAdvice a;
  if (dpi <= 0) return a;
  const int total = size.modules + size.quietLeft + size.quietRight;
  const double usableInches = stock.cellWidthMm / 25.4 - 2 * kFittedPadInches;
  if (stock.IsDefault()) {
    // EAN-13 at 203 dpi: 95 + 11 + 7 = 113 modules in total. The default sheet gets lround(203 /
    // 96) = 2 dots, or 0.250 mm, which is under range. So betterDots = ceil(2.11) = 3 (0.375 mm),
    // and widthNeededMm = (113 x 3 / 203 + 0.06) x 25.4, about 43.9 mm.
    a.dots = std::max(1, static_cast<int>(std::lround(dpi / 96.0)));
  } else {
    const int most = std::max(1, static_cast<int>(2.0 * dpi / 96.0));
    // A 40 mm roll at 203 dpi: (1.575 - 0.06) x 203 / 113 = 2.72, floored to 2 dots. A 60 mm roll
    // gives 4.14, floored to 4 dots (0.500 mm), which equals the cap int(2 x 203 / 96) = 4.
    a.dots = std::clamp(static_cast<int>(std::floor(usableInches * dpi / total)), 1, most);
  }
  a.moduleMm = a.dots * 25.4 / dpi;
  a.inRange = a.moduleMm >= kRetailLeastModuleMm - 1e-9 && a.moduleMm <= kRetailMostModuleMm + 1e-9;
  if (!a.inRange && a.moduleMm < kRetailLeastModuleMm) {
    // The 1e-9 keeps a product that lands on a whole dot from rounding up to one dot more.
    a.betterDots = static_cast<int>(std::ceil(kRetailLeastModuleMm * dpi / 25.4 - 1e-9));
    if (a.betterDots * 25.4 / dpi > kRetailMostModuleMm) a.betterDots = 0;  // no whole dot fits
    if (a.betterDots > 0)
      a.widthNeededMm = (double(total) * a.betterDots / dpi + 2 * kFittedPadInches) * 25.4;
  }
  return a;
}

QStringList RetailSizeLines(const LabelStock &stock, int dpi) {
  QStringList lines;
  for (const RetailSize &size : RetailSizes()) {
    const ModuleAdvice a = AdviseModule(size, stock, dpi);
    QString line = QStringLiteral("%1：每模块 %2 点 = %3 mm（%4 dpi）")
                       .arg(QString::fromLatin1(size.name))
                       .arg(a.dots)
                       .arg(a.moduleMm, 0, 'f', 3)
                       .arg(dpi);
    if (a.inRange) {
      line += QStringLiteral("，合乎 0.264～0.66 mm");
    } else if (a.moduleMm > kRetailMostModuleMm) {
      line += QStringLiteral("，大于 0.66 mm");
    } else {
      line += QStringLiteral("，小于 0.264 mm");
      if (a.betterDots > 0) {
        // The default sheet's dots come from rounding, not from its width, so even a wide enough
        // default sheet is told to use a roll or custom stock.
        const bool wideEnough = stock.cellWidthMm + 1e-6 >= a.widthNeededMm;
        line +=
            QStringLiteral("；%1 点（%2 mm）%3")
                .arg(a.betterDots)
                .arg(a.betterDots * 25.4 / dpi, 0, 'f', 3)
                .arg(wideEnough && !stock.IsDefault() ? QStringLiteral("这种标签已够宽")
                     : wideEnough
                         ? QStringLiteral("要用卷筒或自定义标签（宽至少 %1 mm）")
                               .arg(a.widthNeededMm, 0, 'f', 1)
                         : QStringLiteral("要标签宽至少 %1 mm").arg(a.widthNeededMm, 0, 'f', 1));
      }
    }
    lines << line;
  }
  return lines;
}

}  // namespace labelprint
