// The settings page "条码尺寸": the module the retail codes get on the stock
// and printer chosen on "打印设置", as a shop owner switches between them.
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "MainWindowFixture.h"
#include "app/RetailSizePage.h"
#include "app/setUnit2.h"

namespace {
class RetailSizesTest : public MainWindowFixture {
 protected:
  static void ClickTabOf(QTabWidget *tabs, const QString &caption) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption)
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
  }
};
}  // namespace

TEST_F(RetailSizesTest, ThePageFollowsTheStockChosen) {
  QString sheet, roll;
  AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
    ClickTabOf(d->PageControl1, "条码尺寸");
    sheet = d->RetailSizes->Lines->text();
    ClickTabOf(d->PageControl1, "打印设置");
    d->StockBox->setFocus();
    for (int i = 0; i < 4; ++i) QTest::keyClick(d->StockBox, Qt::Key_Down);  // to roll-40x30
    ASSERT_EQ(d->StockBox->currentData().toString(), "roll-40x30");
    ClickTabOf(d->PageControl1, "条码尺寸");
    roll = d->RetailSizes->Lines->text();
    d->BitBtn2->click();
  });
  window->SettingsAction->trigger();
  // The sheet on the system's printer, counted at 600 dpi: 6 dots, 0.254 mm.
  EXPECT_TRUE(sheet.contains("EAN-13：每模块 6 点 = 0.254 mm（600 dpi），小于 0.264 mm；7 点"))
      << sheet.toStdString();
  EXPECT_TRUE(sheet.contains("要用卷筒或自定义标签")) << sheet.toStdString();
  // The roll on its thermal printer at 203 dpi.
  EXPECT_TRUE(
      roll.contains("EAN-13：每模块 2 点 = 0.250 mm（203 dpi），小于 0.264 mm；3 点（0.375 "
                    "mm）要标签宽至少 43.9 mm"))
      << roll.toStdString();
  EXPECT_TRUE(roll.contains("EAN-8：每模块 3 点 = 0.375 mm（203 dpi），合乎 0.264～0.66 mm"))
      << roll.toStdString();
}
