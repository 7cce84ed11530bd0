// Every label's barcode read back before a job of the window is sent: a
// label that does not read is named with 仍然打印 and 取消; 取消 sends
// nothing and keeps the marks, 仍然打印 prints; the preview frames such a
// label in red.
#include <QComboBox>
#include <QElapsedTimer>

#include "LabelCommandReader.h"
#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "store/myinifiles.h"

namespace {

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReadBackWindowTest : public MainWindowFixture {
 protected:
  // Clicks a print command with a 300 dpi PDF file as the printer.
  void Run(QPushButton *button) {
    QFile::remove(pdf);
    platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(pdf, 300));
    button->click();
    platform::SetPrinter(nullptr);  // closes the document
  }
  // Red pixels of the image inside the rectangle.
  static int RedIn(const QImage &image, const QRect &r) {
    int red = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
      for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  }
  QString pdf = dir.filePath("out.pdf");
};

}  // namespace

TEST_F(ReadBackWindowTest, ALabelThatDoesNotReadIsNamedAndCancelSendsNothing) {
  // Record 1 keeps the sample's nine digits, which no scanner reads as an
  // EAN-13; record 2 gets a code that reads.
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=1 where ID in (1,2)");
  dm->BenDataBase.Execute("update Labeldemo set barcode='6901028095884' where ID=2");
  Select(Root());
  answerNo = true;  // 取消
  Run(window->BitBtn18);
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_TRUE(boxes[0].startsWith("提示：|第1个标签（模板1）的条码读不出"))
      << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("仍然打印")) << boxes[0].toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), -1) << "nothing is sent";
  EXPECT_EQ(Table("yesprn", "ID<=2"), (QStringList{"成衣类/模板1/Y", "成衣类/模板2/Y"}))
      << "the marks stay: nothing was printed";

  // 仍然打印: both labels print, the marks go.
  boxes.clear();
  answerNo = false;
  Run(window->BitBtn18);
  EXPECT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), 1);
  QStringList read = pdfjudge::Barcodes(pdf);
  EXPECT_TRUE(read.contains("EAN-13:6901028095884")) << read.join(" ").toStdString();
  EXPECT_EQ(Table("yesprn", "ID<=2"), (QStringList{"成衣类/模板1/N", "成衣类/模板2/N"}));
}

TEST_F(ReadBackWindowTest, ThePreviewFramesTheLabelThatDoesNotRead) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=1 where ID in (1,2)");
  dm->BenDataBase.Execute("update Labeldemo set barcode='6901028095884' where ID=1");
  Select(Root());
  int redFirst = -1, redSecond = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
    if (!preview || !preview->DisplayPage) return;
    poll.stop();
    const QImage page = preview->DisplayPage->Picture();
    // The first two cells of the sheet, 2 in apart, at the preview's zoom
    // of 96 pixels an inch.
    const double ppi = 96.0 * preview->ZoomFactor->currentText().remove(" %").toDouble() / 100.0;
    auto cell = [&](int column) {
      return QRect(int(2.0 * column * ppi), 0, int(1.98 * ppi), int(1.7 * ppi));
    };
    redFirst = RedIn(page, cell(0));
    redSecond = RedIn(page, cell(1));
    preview->close();
  });
  poll.start(10);
  Run(window->BitBtn15);
  EXPECT_TRUE(boxes.isEmpty()) << "a preview asks nothing: " << boxes.join("\n").toStdString();
  EXPECT_EQ(redFirst, 0) << "the label that reads is not framed";
  EXPECT_GT(redSecond, 100) << "the label that does not read is framed in red";
}

TEST_F(ReadBackWindowTest, OnALabelPrinterTheWholeJobIsReadBackBeforeItsFirstLabel) {
  // A label printer of the settings writing to a file: the too long Code
  // 128 is the third of three records; 取消 leaves the file unwritten.
  const QString target = dir.filePath("labels.tspl");
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    ini.WriteString("labelprinters", "柜台", "tspl;203;8;4;gap:2;" + target);
    ini.WriteString("falbes", "labelprinter", "柜台");
    ini.WriteString("falbes", "stock", "roll-40x30");
  }
  Restart();
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=1 where ID in (1,2,3)");
  dm->BenDataBase.Execute("update Labeldemo set barcode='6901028095884' where ID in (1,2)");
  dm->BenDataBase.Execute("update Labeldemo set barcode='ABCDEFGHIJKLMNOPQRSTUVWXYZAB' where ID=3");
  Select(Root());
  answerNo = true;  // 取消
  window->BitBtn18->click();
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_TRUE(boxes[0].startsWith("提示：|第3个标签（模板3）的条码读不出：条码太长，标签太窄"))
      << boxes[0].toStdString();
  EXPECT_FALSE(QFile::exists(target)) << "nothing reaches the label printer";
  EXPECT_EQ(Table("yesprn", "ID<=3"),
            (QStringList{"成衣类/模板1/Y", "成衣类/模板2/Y", "成衣类/模板3/Y"}));
  // 仍然打印: all three labels go.
  boxes.clear();
  answerNo = false;
  window->BitBtn18->click();
  EXPECT_EQ(labelreader::ReadTspl(ReadAll(target), 203).TotalLabels(), 3);
}
