// Layouts in the window: the layout of each stock and the price complaint
// telephone in the settings dialog, kept in qvu.ini; a print with 明码标价
// lists the records lacking its fields first and prints only when the user
// says so. Judged by the settings file and pdftotext.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QTest>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "app/setUnit2.h"
#include "platform/PrinterDevice.h"
#include "store/myinifiles.h"

namespace {

class LayoutsInWindowTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
};

void ChooseByKeys(QComboBox *box, const QString &data) {
  box->setFocus();
  const int at = box->findData(data);
  ASSERT_GE(at, 0) << data.toStdString();
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < at; ++i) QTest::keyClick(box, Qt::Key_Down);
  ASSERT_EQ(box->currentIndex(), at);
}

}  // namespace

TEST_F(LayoutsInWindowTest, EachStockKeepsItsLayoutAndThePhoneIsChecked) {
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(d->LayoutBox->currentData().toString(), "经典");
    EXPECT_EQ(d->PhoneEdit->text(), "12315");
    EXPECT_TRUE(d->DesignBtn->isVisibleTo(d));
    ChooseByKeys(d->StockBox, "a4-3x8");
    ChooseByKeys(d->LayoutBox, "明码标价");
    ChooseByKeys(d->StockBox, "a4-4x10");
    EXPECT_EQ(d->LayoutBox->currentData().toString(), "经典");
    ChooseByKeys(d->LayoutBox, "大字价签");
    ChooseByKeys(d->StockBox, "a4-3x8");
    EXPECT_EQ(d->LayoutBox->currentData().toString(), "明码标价");
    ChooseByKeys(d->StockBox, "a4-4x10");
    d->PhoneEdit->setFocus();
    d->PhoneEdit->selectAll();
    QTest::keyClicks(d->PhoneEdit, "12a");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    d->PhoneEdit->selectAll();
    QTest::keyClicks(d->PhoneEdit, "0571-12345");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("价格监督电话只能填")) << boxes[0].toStdString();
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("falbes", "stock", ""), "a4-4x10");
  EXPECT_EQ(ini.ReadString("falbes", "layout-a4-3x8", ""), "明码标价");
  EXPECT_EQ(ini.ReadString("falbes", "layout-a4-4x10", ""), "大字价签");
  EXPECT_EQ(ini.ReadString("falbes", "pricephone", ""), "0571-12345");
  // The 版式 boxes beside 起始标签 offer the stock's layout and every other.
  EXPECT_EQ(window->LayoutChoice2->itemData(0).toString(), QString());
  EXPECT_GE(window->LayoutChoice2->findData("二维码价签"), 1);
}

TEST_F(LayoutsInWindowTest, MissingFieldsAreListedBeforePrinting) {
  const QString pdf = dir.filePath("p.pdf");
  platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(pdf, 300));
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    ini.WriteString("falbes", "printer", "PDF");
    ini.WriteString("falbes", "stock", "roll-60x40");
    ini.WriteString("falbes", "layout-roll-60x40", "明码标价");
    ini.WriteString("falbes", "pricephone", "12345");
  }
  Restart();
  // (barcodes that read: the samples' nine digits would be named before
  // printing, with 仍然打印 and 取消)
  dm->BenDataBase.Execute(
      "update Labeldemo set yesprn='Y', printzan=1, barcode='6901028095884' where ID in (1,3)");
  Select(Root());
  answerNo = true;
  window->BitBtn18->click();
  ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
  EXPECT_TRUE(boxes[0].contains("缺少规格：模板1、模板3")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("缺少等级：模板1、模板3")) << boxes[0].toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  // Printed anyway: each label with the settings' telephone.
  answerNo = false;
  boxes.clear();
  window->BitBtn18->click();
  EXPECT_EQ(pdfjudge::Pages(pdf), 2);
  const QString text = pdfjudge::Text(pdf);
  EXPECT_TRUE(text.contains("价格监督电话:12345")) << text.toStdString();
  EXPECT_TRUE(text.contains("品名:衣服")) << text.toStdString();
  EXPECT_TRUE(text.contains("产地:本地服装厂")) << text.toStdString();
  // The 版式 box chooses another layout for one print.
  boxes.clear();
  QFile::remove(pdf);
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=1 where ID in (1,3)");
  Select(Root());
  ChooseByKeys(window->LayoutChoice2, "经典");
  window->BitBtn18->click();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
  EXPECT_FALSE(pdfjudge::Text(pdf).contains("价格监督电话"));
}
