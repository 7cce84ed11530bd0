// Label stocks: the built-in sheets and rolls fit their pages, the default is
// the program's own 4 x 7 sheet, and custom stocks survive the settings file.
#include "labelprint/LabelStock.h"

#include <gtest/gtest.h>

#include "labelprint/LabelLayout.h"

using labelprint::LabelStock;

// Each case sits at the same index as its stock in BuiltInStocks, so a new built-in stock needs a
// row here in the same place.
TEST(LabelStock, BuiltInStocksFitTheirPagesAndHaveTheirSizes) {
  struct Case {
    const char *name;
    int columns, rows;
    double w, h;
    bool roll;
  };
  const Case cases[] = {
      {"a4-4x7", 4, 7, 50.8, 40.64, false},  {"a4-3x8", 3, 8, 70.0, 37.0, false},
      {"a4-4x10", 4, 10, 48.5, 25.4, false}, {"a4-5x13", 5, 13, 38.1, 21.2, false},
      {"roll-40x30", 1, 1, 40, 30, true},    {"roll-50x30", 1, 1, 50, 30, true},
      {"roll-60x40", 1, 1, 60, 40, true},
  };
  // The count is checked first, so a stock that was added or dropped fails here instead of letting
  // the loop compare against the wrong table entries.
  ASSERT_EQ(labelprint::BuiltInStocks().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    const LabelStock *s = labelprint::FindStock(QString::fromLatin1(c.name));
    ASSERT_NE(s, nullptr);
    // FindStock must return a pointer into the BuiltInStocks table itself, not a copy, and the
    // table's order is the order the dialog shows.
    EXPECT_EQ(s, &labelprint::BuiltInStocks()[i]);  // the dialog's order
    EXPECT_EQ(s->columns, c.columns);
    EXPECT_EQ(s->rows, c.rows);
    EXPECT_DOUBLE_EQ(s->cellWidthMm, c.w);
    EXPECT_DOUBLE_EQ(s->cellHeightMm, c.h);
    EXPECT_EQ(s->roll, c.roll);
    EXPECT_FALSE(s->caption.isEmpty());
    // An empty message from CheckStock means the stock fits its page.
    EXPECT_EQ(labelprint::CheckStock(*s), QString());
    if (c.roll) {
      EXPECT_DOUBLE_EQ(s->pageWidthMm, c.w);
      EXPECT_DOUBLE_EQ(s->pageHeightMm, c.h);
    } else {
      EXPECT_DOUBLE_EQ(s->pageWidthMm, 210.0);
      EXPECT_DOUBLE_EQ(s->pageHeightMm, 297.0);
    }
  }
  const LabelStock &small = *labelprint::FindStock("a4-5x13");
  EXPECT_DOUBLE_EQ(small.topMm, 10.7);
  EXPECT_DOUBLE_EQ(small.leftMm, 4.7);
  EXPECT_DOUBLE_EQ(small.gapXMm, 2.5);
  // The centred sheets have equal margins on both sides.
  for (const char *name : {"a4-3x8", "a4-4x10"}) {
    const LabelStock &s = *labelprint::FindStock(name);
    // Gaps are left out of this sum, so these sheets must fit with no gaps. For a4-4x10: 4 × 48.5
    // = 194 gives leftMm 8, and 10 × 25.4 = 254 gives topMm 21.5. For a4-3x8: 3 × 70 = 210 gives
    // leftMm 0, and 8 × 37 = 296 gives topMm 0.5.
    EXPECT_NEAR(2 * s.leftMm + s.columns * s.cellWidthMm, 210.0, 1e-9) << name;
    EXPECT_NEAR(2 * s.topMm + s.rows * s.cellHeightMm, 297.0, 1e-9) << name;
  }
  // An unknown name and an empty name both give null.
  EXPECT_EQ(labelprint::FindStock("a4-9x9"), nullptr);
  EXPECT_EQ(labelprint::FindStock(""), nullptr);
}

TEST(LabelStock, DefaultIsTheFourBySevenSheetOfTheLayout) {
  const LabelStock &d = labelprint::DefaultStock();
  EXPECT_TRUE(d.IsDefault());
  EXPECT_EQ(d.CellsPerPage(), labelprint::kLabelsPerPage);
  // Cells of 2.0 x 1.6 in at 0.25 in, 0.1 in: where GeometryOf puts them.
  const labelprint::LabelGeometry g = labelprint::GeometryOf(1, 2);
  EXPECT_NEAR(d.leftMm + d.cellWidthMm, g.x0 * 25.4, 1e-9);
  EXPECT_NEAR(d.topMm + 2 * d.cellHeightMm, g.y0 * 25.4, 1e-9);
  // Default-constructed job options use the default stock, start at cell 1 and have no offset.
  const labelprint::LabelJobOptions o;
  EXPECT_TRUE(o.stock.IsDefault());
  EXPECT_EQ(o.startCell, 1);
  EXPECT_EQ(o.offsetXMm, 0.0);
  EXPECT_EQ(o.offsetYMm, 0.0);
}

TEST(LabelStock, CheckSaysWhatDoesNotFit) {
  LabelStock s = *labelprint::FindStock("a4-4x10");
  s.columns = 5;  // 5 x 48.5 mm is wider than A4
  EXPECT_TRUE(labelprint::CheckStock(s).contains(QStringLiteral("右边")))
      << labelprint::CheckStock(s).toStdString();
  s = *labelprint::FindStock("a4-4x10");
  // The 4x10 sheet already fills A4's height exactly, so a 3 mm vertical gap pushes the bottom row
  // off the page.
  s.gapYMm = 3.0;
  EXPECT_TRUE(labelprint::CheckStock(s).contains(QStringLiteral("下边")));
  s = *labelprint::FindStock("a4-4x10");
  s.columns = 0;
  EXPECT_FALSE(labelprint::CheckStock(s).isEmpty());
  s = *labelprint::FindStock("a4-4x10");
  s.leftMm = -1;
  EXPECT_FALSE(labelprint::CheckStock(s).isEmpty());
  s = *labelprint::FindStock("roll-40x30");
  // A 41 mm cell no longer fits the roll's 40 mm page.
  s.cellWidthMm = 41;
  EXPECT_FALSE(labelprint::CheckStock(s).isEmpty());
}

TEST(LabelStock, CustomStockRoundTripsThroughItsSetting) {
  for (const LabelStock &b : labelprint::BuiltInStocks()) {
    LabelStock back;
    ASSERT_TRUE(labelprint::StockFromSetting(labelprint::StockToSetting(b), back))
        << b.name.toStdString();
    // The geometry survives the round trip, but the name comes back as "custom" rather than the
    // built-in name.
    EXPECT_EQ(back.name, QStringLiteral("custom"));
    EXPECT_EQ(back.columns, b.columns);
    EXPECT_EQ(back.rows, b.rows);
    EXPECT_EQ(back.roll, b.roll);
    EXPECT_DOUBLE_EQ(back.cellWidthMm, b.cellWidthMm);
    EXPECT_DOUBLE_EQ(back.cellHeightMm, b.cellHeightMm);
    EXPECT_DOUBLE_EQ(back.topMm, b.topMm);
    EXPECT_DOUBLE_EQ(back.leftMm, b.leftMm);
    EXPECT_DOUBLE_EQ(back.gapXMm, b.gapXMm);
    EXPECT_DOUBLE_EQ(back.pageWidthMm, b.pageWidthMm);
  }
  LabelStock kept = labelprint::DefaultStock();
  // Each of these strings is rejected. They are an empty string, one with too few fields, and
  // eleven-field strings that each carry one bad value: a last field of 2, a fractional,
  // non-numeric or too-large third field, or nan.
  for (const char *bad :
       {"", "1,2,3", "210,297,4,7,50,40,0,0,0,0,2", "210,297,4.5,7,50,40,0,0,0,0,0",
        "210,297,x,7,50,40,0,0,0,0,0", "210,297,4,7,50,nan,0,0,0,0,0",
        "210,297,99999999999,7,50,40,0,0,0,0,0"}) {
    EXPECT_FALSE(labelprint::StockFromSetting(QString::fromLatin1(bad), kept)) << bad;
    // A rejected setting leaves the target stock untouched.
    EXPECT_TRUE(kept.IsDefault());
  }
}
