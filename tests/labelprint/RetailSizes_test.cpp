// The retail codes' module on a stock and printer against the range of
// 0.264 to 0.66 mm, worked out by hand for each row: dots of one module,
// and the least whole dots in range with the label width they need (the
// symbol and its quiet zones, and the fitted label's 0.03 in each side).
#include "labelprint/RetailSizes.h"

#include <gtest/gtest.h>

using namespace labelprint;

namespace {
const RetailSize &Size(const char *name) {
  for (const RetailSize &s : RetailSizes())
    if (QLatin1String(s.name) == QLatin1String(name)) return s;
  return RetailSizes()[0];
}
}  // namespace

TEST(RetailSizes, ModuleAndAdvice) {
  const struct {
    const char *stock, *code;
    int dpi, dots;
    bool inRange;
    int betterDots;
    double widthMm;
    const char *why;
  } rows[] = {
      // 40 mm less 2 x 0.03 in is 1.515 in; 113 modules at 203 dpi: 2.72.
      {"roll-40x30", "EAN-13", 203, 2, false, 3, 43.94, "0.250 mm; 3 dots need 43.9 mm"},
      {"roll-40x30", "EAN-13", 300, 4, true, 0, 0, "4.02 dots fit: 0.339 mm"},
      {"roll-40x30", "EAN-8", 203, 3, true, 0, 0, "81 modules: 3.80 dots fit"},
      {"roll-40x30", "UPC-A", 203, 2, false, 3, 43.94, "113 modules like EAN-13"},
      {"roll-40x30", "UPC-E", 203, 4, true, 0, 0, "67 modules: 4.59, capped at 4"},
      // The sheet's labels: 1/96 in on the nearest whole dots.
      {"a4-4x7", "EAN-13", 203, 2, false, 3, 43.94, "round(2.11) = 2"},
      {"a4-4x7", "EAN-13", 600, 6, false, 7, 35.01, "6 dots = 0.254 mm; 7 = 0.296"},
      {"a4-4x7", "EAN-8", 300, 3, false, 4, 28.95, "3 dots = 0.254 mm; 4 = 0.339"},
  };
  for (const auto &r : rows) {
    const LabelStock *stock = FindStock(QString::fromLatin1(r.stock));
    ASSERT_NE(stock, nullptr) << r.stock;
    const ModuleAdvice a = AdviseModule(Size(r.code), *stock, r.dpi);
    EXPECT_EQ(a.dots, r.dots) << r.stock << " " << r.code << " " << r.dpi << ": " << r.why;
    EXPECT_NEAR(a.moduleMm, r.dots * 25.4 / r.dpi, 1e-9) << r.why;
    EXPECT_EQ(a.inRange, r.inRange) << r.why;
    EXPECT_EQ(a.betterDots, r.betterDots) << r.why;
    EXPECT_NEAR(a.widthNeededMm, r.widthMm, 0.01) << r.why;
  }
}

TEST(RetailSizes, LinesSayTheModuleAndWhatTheLabelNeeds) {
  const QStringList roll = RetailSizeLines(*FindStock("roll-40x30"), 203);
  ASSERT_EQ(roll.size(), 4);
  EXPECT_EQ(roll[0],
            "EAN-13：每模块 2 点 = 0.250 mm（203 dpi），小于 0.264 mm；3 点（0.375 mm）"
            "要标签宽至少 43.9 mm");
  EXPECT_EQ(roll[1], "EAN-8：每模块 3 点 = 0.375 mm（203 dpi），合乎 0.264～0.66 mm");
  const QStringList sheet = RetailSizeLines(*FindStock("a4-4x7"), 203);
  EXPECT_EQ(sheet[0],
            "EAN-13：每模块 2 点 = 0.250 mm（203 dpi），小于 0.264 mm；3 点（0.375 mm）"
            "要用卷筒或自定义标签（宽至少 43.9 mm）");
}
