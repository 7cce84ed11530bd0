// The page "可视设计" with the record grid beside it: what the template
// editor shows and "打印标签" prints is the template as stored now, whatever
// changed it since the tree was built. Driven with mouse and keys on the
// shown window; the printed page judged by pdftotext.
#include <QElapsedTimer>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"

namespace {

class DesignPage : public MainWindowFixture {
 protected:
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
  // "打印标签" without preview onto a PDF printer.
  QString PrintLabel() { return PrintToPdfByClick(window->BitBtn9, "label.pdf"); }
};

}  // namespace

TEST_F(DesignPage, ThePriceChangedInTheGridIsTheOneEditedAndPrinted) {
  // A barcode that reads (and has no "90" in its digits): the sample's
  // nine digits would be named before printing, with 仍然打印 and 取消.
  dm->BenDataBase.Execute("update Labeldemo set barcode='4006381333931' where ID=3");
  ShowWindow();
  QTreeWidgetItem *node = Find("成衣类", "模板3");
  ClickNode(node);
  QTest::mouseClick(window->prCheckBox9, Qt::LeftButton);  // print without preview
  ASSERT_FALSE(window->prCheckBox9->isChecked());

  // The shop owner changes the price and the name on the page "直接编辑".
  ClickTab(1);
  ClickNode(Root());
  const int row = GridRowOf(3);
  ASSERT_GE(row, 0);
  TypeIntoCell(row, "danjain", "单价:49.00");
  TypeIntoCell(row, "demoName", "童装样板");
  ASSERT_EQ(Table("danjain", "ID=3"), QStringList{"成衣类/童装样板/单价:49.00"})
      << boxes.join("\n").toStdString();

  // Back on "可视设计", the template clicked again.
  ClickTab(0);
  ClickNode(node);
  EXPECT_EQ(node->text(0), "童装样板");
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);  // 修改
  EXPECT_TRUE(window->CheckBox7->isChecked());
  EXPECT_EQ(window->Edit6->text(), "单价:49.00");
  EXPECT_EQ(window->Edit1->text(), "童装样板");
  QTest::mouseClick(window->BitBtn7, Qt::LeftButton);  // 取消

  QString text = pdfjudge::Text(PrintLabel());
  EXPECT_TRUE(text.contains(QRegularExpression("单价 ?:49.00"))) << text.toStdString();
  EXPECT_FALSE(text.contains("90")) << text.toStdString();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

  // Changed again without another click on the tree: "打印标签" still
  // prints what is stored.
  ClickTab(1);
  TypeIntoCell(GridRowOf(3), "danjain", "单价:39.00");
  ClickTab(0);
  text = pdfjudge::Text(PrintLabel());
  EXPECT_TRUE(text.contains(QRegularExpression("单价 ?:39.00"))) << text.toStdString();
}
