// In-store codes through the window: the settings page "店内码" typed into
// and kept, and "生成店内码" on selected records of the grid, judged by the
// stored rows (the codes themselves are read back by zbar in PriceCode_test).
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "MainWindowFixture.h"
#include "app/PriceCodeSettings.h"
#include "app/setUnit2.h"
#include "store/myinifiles.h"

namespace {

class PriceCodeTest : public MainWindowFixture {
 protected:
  void Execute(const QString &sql) { dm->BenDataBase.Execute(sql); }
  static void ClickTabOf(QTabWidget *tabs, const QString &caption) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption)
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
  }
  static void TypeInto(QSpinBox *box, const QString &text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }
};

}  // namespace

TEST_F(PriceCodeTest, TheSettingsPageKeepsTheFormatAndRefusesOneThatIsNotThirteenDigits) {
  AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
    ClickTabOf(d->PageControl1, "店内码");
    app::PriceCodePage *page = d->PriceCodes;
    EXPECT_TRUE(page->ExampleLabel->text().contains("2012345928756"))
        << page->ExampleLabel->text().toStdString();
    // Six item digits with the check digit make 14: refused, named.
    TypeInto(page->ItemDigitsBox, "6");
    EXPECT_TRUE(page->ExampleLabel->text().contains("= 14 位"))
        << page->ExampleLabel->text().toStdString();
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    // Prefix 22, four item digits and a five-digit weight in grams.
    TypeInto(page->PrefixBox, "22");
    TypeInto(page->ItemDigitsBox, "4");
    TypeInto(page->PriceDigitsBox, "5");
    TypeInto(page->DecimalsBox, "3");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("店内码的格式不对") && boxes[0].contains("= 14 位"))
      << boxes[0].toStdString();
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("pricecode", "prefix", ""), "22");
  EXPECT_EQ(ini.ReadString("pricecode", "itemdigits", ""), "4");
  EXPECT_EQ(ini.ReadString("pricecode", "pricedigits", ""), "5");
  EXPECT_EQ(ini.ReadString("pricecode", "decimals", ""), "3");
  EXPECT_TRUE(ini.ReadBool("pricecode", "pricecheck", false));
}

TEST_F(PriceCodeTest, MakePriceCodesFillsTheSelectedRecordsOrNone) {
  Execute("update Labeldemo set cbiho='编号:12345', danjain='单价:28.75元' where ID=1");
  Execute("update Labeldemo set cbiho='编号:7', danjain='单价:0.5' where ID=2");
  Select(Find("成衣类"));
  ShowWindow();
  ClickTab(1);
  // Rows 1 and 2: a click and Shift+Down.
  ClickCell(0, "barcode");
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_Down, Qt::ShiftModifier);
  window->MakePriceCodeAction->trigger();
  EXPECT_EQ(Table("barcode", "ID<=3"),
            (QStringList{"成衣类/模板1/2012345928756", "成衣类/模板2/2000007500501",
                         "成衣类/模板3/123456782"}));
  EXPECT_EQ(boxes, QStringList{"提示：|已为 2 个记录生成店内码。"});

  // A price too large for four digits in one of the selected: none changes.
  Execute("update Labeldemo set danjain='单价:128.75' where ID=2");
  Restart();
  Select(Find("成衣类"));
  ShowWindow();
  ClickTab(1);
  boxes.clear();
  ClickCell(0, "barcode");
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_Down, Qt::ShiftModifier);
  window->MakePriceCodeAction->trigger();
  EXPECT_EQ(Table("barcode", "ID<=3"),
            (QStringList{"成衣类/模板1/2012345928756", "成衣类/模板2/2000007500501",
                         "成衣类/模板3/123456782"}));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("第 2 行") && boxes[0].contains("最大是 99.99") &&
              boxes[0].contains("第 3 行") && boxes[0].contains("“编号”行"))
      << boxes[0].toStdString();
}
