// The main window's print commands end to end: records marked in the grid or
// the selected template, through the label print window, onto a PDF printer,
// judged by pdfinfo, pdftotext and zbarimg.
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"

namespace {

class PrintCommandsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    pdf = dir.filePath("printed.pdf");
  }
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
  // Runs a command. A label window that is open once `settled` holds (a
  // command expected to leave it open), or still open after guardMs, is
  // closed with "取消" so that a failure cannot hang the test.
  void Run(QPushButton *button, int guardMs = 20000, std::function<bool()> settled = nullptr) {
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *w = qobject_cast<labelprint::TpribarcodeForm2 *>(QApplication::activeModalWidget());
      if (!w || !((settled && settled()) || clock.elapsed() >= guardMs)) return;
      poll.stop();
      stillOpen = true;
      w->BitBtn2->click();
    });
    poll.start(10);
    QFile::remove(pdf);
    platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(pdf, 300));
    button->click();
    platform::SetPrinter(nullptr);  // closes the document
  }
  QString pdf;
  bool stillOpen = false;
};

}  // namespace

TEST_F(PrintCommandsTest, DirectPrintPrintsTheMarkedRecordsAndClearsTheirMarks) {
  dm->BenDataBase.Execute(
      "update Labeldemo set yesprn='Y', printzan=2, barcode='6901028095884' where ID=1");
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', barcode='abc123' where ID=4");
  Select(Root());
  window->RadioButton4->click();  // format two
  Run(window->BitBtn18);
  EXPECT_FALSE(stillOpen);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), 1);
  const QString text = pdfjudge::Text(pdf);
  EXPECT_EQ(text.count("品名:衣服"), 2) << text.toStdString();
  EXPECT_TRUE(text.contains("型号:S-234-S"));  // lines upper-cased
  EXPECT_EQ(text.count("Tarvel科技:5550123"), 3);
  QStringList codes = pdfjudge::Barcodes(pdf, 300);
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"CODE-128:ABC123",
                                "EAN-13:6901028095884"}));  // zbar reports a symbol once
  EXPECT_TRUE(Table("yesprn").filter("/Y").isEmpty());
  EXPECT_FALSE(dm->labelZQuery1.ControlsDisabled());
  EXPECT_EQ(window->FlatduDBGrid1->model()->rowCount(), 6);
}

TEST_F(PrintCommandsTest, BadCountsStopBeforeAnythingChanges) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID in (1,2)");
  Select(Root());
  window->RadioButton2->setChecked(true);
  window->Edit10->setText("");
  Run(window->BitBtn18);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("不是有效的数量。请在“每种打印”中填写 0 到 100000 之间的整数"))
      << boxes[0].toStdString();
  EXPECT_EQ(Table("yesprn").filter("/Y").size(), 2);
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);

  // A null copy count stops the walk there; the grid follows its rows again.
  boxes.clear();
  dm->BenDataBase.Execute("update Labeldemo set printzan=NULL where ID=2");
  Select(Root());
  window->Edit10->setText("3");
  Run(window->BitBtn15);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("模板“模板2”的打印数量“”不是有效的数量")) << boxes[0].toStdString();
  EXPECT_FALSE(dm->labelZQuery1.ControlsDisabled());
  EXPECT_EQ(dm->labelZQuery1.RecNo(), 0);
  EXPECT_EQ(Table("yesprn", "ID=1"), QStringList{"成衣类/模板1/Y"})
      << "nothing printed, no mark cleared";

  boxes.clear();
  window->Edit10->setText("200000");  // far more labels than a job may hold
  dm->BenDataBase.Execute("update Labeldemo set yesprn='N' where ID=2");
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=0 where ID=3");
  Select(Root());
  Run(window->BitBtn18);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("100000")) << boxes[0].toStdString();
}

TEST_F(PrintCommandsTest, PrintLabelRepeatsTheSelectedTemplate) {
  window->prCheckBox9->setChecked(false);
  window->prsuEdit11->setText("3");
  Select(Root());
  Run(window->BitBtn9);  // not a template: nothing happens
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);

  Select(Find("电脑类", "模板2"));
  Run(window->BitBtn9);
  EXPECT_FALSE(stillOpen);
  const QString text = pdfjudge::Text(pdf);
  EXPECT_EQ(text.count("品名:笔记本"), 3) << text.toStdString();
  EXPECT_EQ(pdfjudge::Barcodes(pdf), QStringList{"EAN-13:0000123456784"});

  window->prsuEdit11->setText("0");  // an empty job: said so, nothing sent
  Run(window->BitBtn9);
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);
  EXPECT_EQ(boxes.last(), "提示：|没有要打印的标签。");
}

TEST_F(PrintCommandsTest, RefusedBarcodeLeavesTheLabelWindowOpenAndPrintsNothing) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', barcode='12345a' where ID=1");
  Select(Root());
  // The refusal is said while the label window stays open.
  Run(window->BitBtn18, 20000, [this] { return !boxes.isEmpty(); });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("12345A")) << boxes[0].toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);
}

TEST_F(PrintCommandsTest, PreviewOpensAtSeventyPercentAndClearsMarksEvenWhenClosedUnprinted) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=3 where ID=2");
  Select(Root());
  QString zoom, caption;
  QString pages;
  QTimer::singleShot(0, [&] {
    // The label window runs its batch, then the preview comes up modally over it.
    QTimer *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
      if (!preview) return;
      poll->stop();
      poll->deleteLater();
      zoom = preview->ZoomFactor->currentText();
      caption = preview->windowTitle();
      pages = preview->StatusText(0);
      preview->close();  // closed without printing
    });
    poll->start(10);
  });
  Run(window->BitBtn15);
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(zoom, "70 %");
  EXPECT_EQ(caption, "打印上机卡预览：");
  EXPECT_EQ(pages, QStringLiteral("共　：1页"));
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);  // nothing printed
  EXPECT_EQ(Table("yesprn", "ID=2"), QStringList{"成衣类/模板2/N"});
}

TEST_F(PrintCommandsTest, NothingToPrintIsSaidAndNothingIsSent) {
  Select(Root());
  for (QPushButton *button : {window->BitBtn18, window->BitBtn15}) {
    boxes.clear();
    bool labelWindowShown = false;
    QTimer::singleShot(0, [&] {
      labelWindowShown =
          qobject_cast<labelprint::TpribarcodeForm2 *>(QApplication::activeModalWidget());
    });
    Run(button, 3000);
    QApplication::processEvents();
    EXPECT_FALSE(labelWindowShown);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(boxes, QStringList{"提示：|没有要打印的标签。"}) << button->text().toStdString();
    EXPECT_EQ(pdfjudge::Pages(pdf), -1) << button->text().toStdString();
  }
}

TEST_F(PrintCommandsTest, ASemicolonInATextStaysInItsLine) {
  // (A barcode that reads: the sample's nine digits would be named before
  // printing, with 仍然打印 and 取消.)
  dm->BenDataBase.Execute(
      "update Labeldemo set yesprn='Y', cName='品名:衣;裤', danjain='单价:12.50;', "
      "barcode='6901028095884' where ID=1");
  Select(Root());
  Run(window->BitBtn18);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  ASSERT_EQ(pdfjudge::Pages(pdf), 1);
  QString text = pdfjudge::Text(pdf);
  // The full-width "；" (which the text reader may give back as ";") keeps
  // each text on its own line.
  EXPECT_TRUE(text.contains(QRegularExpression("品名:衣[;；]裤"))) << text.toStdString();
  // (The bold price is set in two faces, Chinese and Latin; the text reader
  // may put a blank where the face changes.)
  EXPECT_TRUE(text.contains(QRegularExpression("单价 ?:12.50[;；]"))) << text.toStdString();
  EXPECT_TRUE(text.contains("型号:小号")) << text.toStdString();  // the lines after it stay

  // A template's texts the same way.
  dm->BenDataBase.Execute("update Labeldemo set cbiho='编号:7;8' where ID=5");
  window->RefreshAction->trigger();
  window->prCheckBox9->setChecked(false);
  window->prsuEdit11->setText("1");
  Select(Find("电脑类", "模板2"));
  Run(window->BitBtn9);
  text = pdfjudge::Text(pdf);
  EXPECT_TRUE(text.contains(QRegularExpression("编号:7[;；]8"))) << text.toStdString();
  EXPECT_TRUE(text.contains("品名:笔记本")) << text.toStdString();
}
