// Print options in the window: preview and "存为PDF" with no printer
// installed, "起始标签", the printer, stock and offsets of the settings
// dialog kept across a restart and applied to the labels, and a custom stock
// whose cells do not fit refused. Judged by pdfinfo and pdftotext -bbox.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>
#include <deque>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "app/NumberBoxes.h"
#include "app/setUnit2.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/FileQuestions.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "store/myinifiles.h"

namespace {

// A machine with no printer installed.
class NoPrinter : public platform::PdfFileDevice {
 public:
  using PdfFileDevice::PdfFileDevice;
  QStringList Printers() const override { return {}; }
};

// Runs `step` once a modal window of that kind is up (looked for every
// 20 ms for up to 15 s; then whatever is modal is closed so that nothing hangs).
template <typename W>
void WhenModal(std::function<void(W *)> step) {
  auto *timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, step, clock] {
    if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
      timer->stop();
      step(w);
    } else if (clock->elapsed() > 15000) {
      timer->stop();
      ADD_FAILURE() << "the expected window did not come up";
      if (QWidget *m = QApplication::activeModalWidget()) m->close();
    }
  });
  timer->start();
}

// Answers for the file-name questions, taken in order; with none left the
// question is cancelled. `suggested` receives the name the program offered.
std::deque<QString> &FileAnswers() {
  static std::deque<QString> answers;
  return answers;
}
QString *&SuggestedOut() {
  static QString *out = nullptr;
  return out;
}
void AnswerFileDialog(const QString &path, QString *suggested = nullptr) {
  platform::SetFileQuestionHandler([](const platform::FileQuestion &q) {
    if (SuggestedOut()) *SuggestedOut() = q.suggested;
    SuggestedOut() = nullptr;
    if (FileAnswers().empty()) return QString();
    const QString answer = FileAnswers().front();
    FileAnswers().pop_front();
    return answer;
  });
  FileAnswers().push_back(path);
  SuggestedOut() = suggested;
}

void TypeInto(QWidget *box, const QString &text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

class PrintOptionsTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    platform::SetPrinter(nullptr);
    platform::SetFileQuestionHandler(nullptr);
    FileAnswers().clear();
    MainWindowFixture::TearDown();
  }
  void MarkOneRecord() {
    dm->BenDataBase.Execute(
        "update Labeldemo set yesprn='Y', printzan=1, barcode='6901028095884' where ID=1");
    Select(Root());
  }
  // "打印预览" on the page "直接编辑" with no printer; "存为PDF" in the
  // preview into `pdf`. The preview stays usable and is closed with Esc.
  void PreviewAndSave(const QString &pdf, QString *suggested = nullptr) {
    platform::SetPrinter(std::make_unique<NoPrinter>(dir.filePath("never.pdf"), 600));
    MarkOneRecord();
    bool seen = false;
    WhenModal<TPreviewForm>([&](TPreviewForm *p) {
      seen = true;
      AnswerFileDialog(pdf, suggested);
      QTest::mouseClick(p->SavePdfBtn, Qt::LeftButton);
      EXPECT_TRUE(p->isVisible());
      EXPECT_FALSE(p->PrintPassRunning());
      EXPECT_TRUE(p->Panel2->isEnabled());
      EXPECT_EQ(p->StatusText(0), QStringLiteral("共　：1页"));
      QTest::keyClick(p, Qt::Key_Plus);  // zooming still works
      QTest::keyClick(p, Qt::Key_Escape);
    });
    window->BitBtn15->click();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(dm->labelZQuery1.ControlsDisabled());
  }
  // The first word starting with `prefix` on page 1, in points.
  pdfjudge::Word FirstWord(const QString &pdf, const QString &prefix) {
    for (const auto &w : pdfjudge::Words(pdf))
      if (w.page == 1 && w.text.startsWith(prefix)) return w;
    ADD_FAILURE() << "no word " << prefix.toStdString() << " in " << pdf.toStdString();
    return {};
  }
};

}  // namespace

TEST_F(PrintOptionsTest, PreviewAndSaveAsPdfWorkWithoutAPrinterAndDirectPrintSaysSo) {
  const QString pdf = dir.filePath("saved.pdf");
  QString suggested;
  PreviewAndSave(pdf, &suggested);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("/标签-\\d{8}-\\d{4}\\.pdf$")).match(suggested).hasMatch())
      << suggested.toStdString();
  ASSERT_EQ(pdfjudge::Pages(pdf), 1);
  EXPECT_TRUE(pdfjudge::Run("pdfinfo", {pdf}).contains("(A4)"))
      << pdfjudge::Run("pdfinfo", {pdf}).toStdString();
  const QString text = pdfjudge::Text(pdf);
  EXPECT_TRUE(text.contains("品名:衣服")) << text.toStdString();
  EXPECT_TRUE(text.contains("Tarvel科技:5550123"));
  EXPECT_EQ(pdfjudge::Barcodes(pdf), QStringList{"EAN-13:6901028095884"});
  EXPECT_FALSE(QFile::exists(dir.filePath("never.pdf")));

  // "打印" in a preview without a printer says why, then offers the PDF
  // file ("存为PDF").
  platform::SetPrinter(std::make_unique<NoPrinter>(dir.filePath("never.pdf"), 600));
  MarkOneRecord();
  const QString printed = dir.filePath("printed.pdf");
  QStringList saidBeforeQuestion;
  QString questionTitle;
  WhenModal<TPreviewForm>([&](TPreviewForm *p) {
    platform::SetFileQuestionHandler([&](const platform::FileQuestion &q) {
      saidBeforeQuestion = boxes;
      questionTitle = q.caption;
      return printed;
    });
    QTest::mouseClick(p->PrintBtn, Qt::LeftButton);
    QTest::keyClick(p, Qt::Key_Escape);
  });
  window->BitBtn15->click();
  EXPECT_EQ(pdfjudge::Pages(printed), 1);
  EXPECT_EQ(questionTitle, QStringLiteral("存为PDF"));
  ASSERT_EQ(saidBeforeQuestion.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_TRUE(saidBeforeQuestion[0].contains(QStringLiteral("没有安装打印机")) &&
              saidBeforeQuestion[0].contains(QStringLiteral("PDF")))
      << saidBeforeQuestion[0].toStdString();
  EXPECT_EQ(boxes, saidBeforeQuestion);
  boxes.clear();

  // A cancelled file dialog writes nothing.
  MarkOneRecord();
  WhenModal<TPreviewForm>([&](TPreviewForm *p) {
    AnswerFileDialog(QString());  // "取消" in the file dialog
    QTest::mouseClick(p->SavePdfBtn, Qt::LeftButton);
    QTest::keyClick(p, Qt::Key_Escape);
  });
  window->BitBtn15->click();
  EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf"}).size(), 2);

  // Printing straight away still needs a printer.
  MarkOneRecord();
  window->BitBtn18->click();
  EXPECT_TRUE(boxes.join("\n").contains("打印机没有安装.")) << boxes.join("\n").toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("never.pdf")));
}

TEST_F(PrintOptionsTest, StartLabelAndOffsetsMoveTheLabelsInThePreview) {
  const QString plain = dir.filePath("plain.pdf");
  PreviewAndSave(plain);
  const pdfjudge::Word first = FirstWord(plain, "品名");

  // Start at cell 6 of 28: column 2, row 2.
  EXPECT_EQ(window->StartLabel2->AllowedMaximum(), 28);
  TypeInto(window->StartLabel2, "6");
  EXPECT_EQ(window->StartLabel2->value(), 6);
  const QString started = dir.filePath("started.pdf");
  PreviewAndSave(started);
  const pdfjudge::Word moved = FirstWord(started, "品名");
  EXPECT_NEAR(moved.xMin - first.xMin, 2.0 * 72, 0.5);
  EXPECT_NEAR(moved.yMin - first.yMin, 1.6 * 72, 0.5);

  // Offsets typed into the settings dialog move every text by that much.
  window->StartLabel2->setValue(1);
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    TypeInto(d->OffsetXBox, "2.0");
    TypeInto(d->OffsetYBox, "-1.3");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    EXPECT_EQ(ini.ReadString("falbes", "offsetx", ""), "2.0");
    EXPECT_EQ(ini.ReadString("falbes", "offsety", ""), "-1.3");
  }
  const QString shifted = dir.filePath("shifted.pdf");
  PreviewAndSave(shifted);
  const pdfjudge::Word offset = FirstWord(shifted, "品名");
  EXPECT_NEAR(offset.xMin - first.xMin, 2.0 / 25.4 * 72, 0.3);
  EXPECT_NEAR(offset.yMin - first.yMin, -1.3 / 25.4 * 72, 0.3);
}

TEST_F(PrintOptionsTest, PrinterStockAndOffsetsSurviveARestart) {
  platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(dir.filePath("p.pdf"), 300));
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(d->PrinterBox->currentText(), "系统默认打印机");
    EXPECT_EQ(d->StockBox->currentData().toString(), "a4-4x7");
    EXPECT_EQ(d->OffsetXBox->value(), 0.0);
    d->PrinterBox->setFocus();
    QTest::keyClick(d->PrinterBox, Qt::Key_Down);  // the one installed printer
    d->StockBox->setFocus();
    QTest::keyClick(d->StockBox, Qt::Key_Down);  // A4 3 x 8
    TypeInto(d->OffsetXBox, "-12");              // beyond -10.0: refused by "确定", not cut
    EXPECT_EQ(d->OffsetXBox->value(), -12.0);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    TypeInto(d->OffsetXBox, "-9.5");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  EXPECT_EQ(
      boxes,
      QStringList{
          "提示：|“左右偏移”只能填写 -10.0 到 10.0 毫米，填的是 -12.0 毫米。请改正后再确定。"});
  EXPECT_EQ(window->StartLabel1->AllowedMaximum(), 24);
  EXPECT_EQ(window->StartLabel2->AllowedMaximum(), 24);

  Restart();
  EXPECT_EQ(window->StartLabel2->AllowedMaximum(), 24);
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    EXPECT_EQ(d->PrinterBox->currentText(), "PDF");
    EXPECT_EQ(d->StockBox->currentData().toString(), "a4-3x8");
    EXPECT_EQ(d->OffsetXBox->value(), -9.5);
    QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("falbes", "printer", ""), "PDF");
  EXPECT_EQ(ini.ReadString("falbes", "stock", ""), "a4-3x8");
  EXPECT_EQ(ini.ReadString("falbes", "offsetx", ""), "-9.5");
}

TEST_F(PrintOptionsTest, ACustomStockWhoseCellsDoNotFitIsRefused) {
  bool formSeen = false;
  AnswerNext<app::TsetForm2>([this, &formSeen](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    AnswerNext<app::TStockForm>([this, &formSeen](app::TStockForm *f) {
      formSeen = true;
      TypeInto(f->CellWidth, "60");  // 4 x 60 mm on a 210 mm page
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
      EXPECT_TRUE(f->isVisible()) << "the form stays open";
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].contains("标签超出纸张右边")) << boxes[0].toStdString();
      TypeInto(f->CellWidth, "50");
      TypeInto(f->Columns, "3");
      TypeInto(f->Rows, "10");
      TypeInto(f->CellHeight, "29.7");
      TypeInto(f->TopMargin, "0");
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
    });
    d->StockBox->setFocus();
    QTest::keyClick(d->StockBox, Qt::Key_End);  // "自定义…"
    EXPECT_EQ(d->StockBox->currentData().toString(), "custom");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  EXPECT_TRUE(formSeen);
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(window->StartLabel2->AllowedMaximum(), 30);
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("falbes", "stock", ""), "custom");
  EXPECT_EQ(ini.ReadString("falbes", "stockcustom", ""), "210,297,3,10,50,29.7,0,6.35,0,0,0");
}
