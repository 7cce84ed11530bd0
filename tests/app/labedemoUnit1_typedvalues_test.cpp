// Values typed into the window are taken as typed or refused with a message
// naming the range; never cut ("30" becoming 3, "50" becoming 5.0) or put
// back without a word. A huge paste is quoted short. Driven with keys and
// clicks; what is printed judged by pdftotext -bbox.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "app/NumberBoxes.h"
#include "app/setUnit2.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"
#include "store/myinifiles.h"

namespace {

// Select all, type, Tab on: as a person fills a box.
void TypeInto(QWidget *box, const QString &text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

class TypedValues : public MainWindowFixture {
 protected:
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
  // "直接打印" onto a PDF printer; the label window closes itself. Returns
  // the file (missing when nothing was printed).
  QString DirectPrint(const QString &name) { return PrintToPdfByClick(window->BitBtn18, name); }
  void MarkOneRecord() {
    // (with a barcode that reads: the sample's nine digits would be named
    // before printing, with 仍然打印 and 取消)
    dm->BenDataBase.Execute(
        "update Labeldemo set yesprn='Y', printzan=1, barcode='6901028095884' where ID=1");
    ClickTab(0);
    ClickNode(Root());
    ClickTab(1);
  }
  double FirstX(const QString &pdf, const QString &prefix) {
    for (const auto &w : pdfjudge::Words(pdf))
      if (w.text.startsWith(prefix)) return w.xMin;
    ADD_FAILURE() << "no word " << prefix.toStdString() << " in " << pdf.toStdString();
    return -1;
  }
};

}  // namespace

TEST_F(TypedValues, StartLabelBeyondThePageIsRefusedAndGoesBackToOneAfterAJob) {
  ShowWindow();
  MarkOneRecord();
  TypeInto(window->StartLabel2, "30");
  EXPECT_EQ(window->StartLabel2->value(), 30) << "a key of the number was dropped";
  boxes.clear();
  const QString refused = DirectPrint("refused.pdf");
  EXPECT_EQ(
      boxes,
      QStringList{"提示：|“起始标签”只能填写 1 到 28 之间的整数，填的是 30。请改正后再打印。"});
  EXPECT_FALSE(QFile::exists(refused));
  EXPECT_EQ(Table("yesprn", "ID=1"), QStringList{"成衣类/模板1/Y"}) << "the mark stays";
  EXPECT_EQ(QApplication::focusWidget(), window->StartLabel2);

  // Cell 2 of the first row: the label one column (2 in) to the right.
  TypeInto(window->StartLabel2, "2");
  boxes.clear();
  const QString second = DirectPrint("second.pdf");
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_EQ(window->StartLabel2->value(), 1) << "the next job starts a fresh sheet";
  MarkOneRecord();
  const QString first = DirectPrint("first.pdf");
  EXPECT_NEAR(FirstX(second, "品名") - FirstX(first, "品名"), 2.0 * 72, 0.5);

  // The arrows stay within the page.
  window->StartLabel2->setFocus();
  QTest::keyClick(window->StartLabel2, Qt::Key_End);
  for (int i = 0; i < 40; ++i) QTest::keyClick(window->StartLabel2, Qt::Key_Up);
  EXPECT_EQ(window->StartLabel2->value(), 28);
}

TEST_F(TypedValues, OffsetsAndStockSizesOutOfRangeAreRefusedNamingTheRange) {
  struct Case {
    const char *box;
    const char *typed;
    const char *message;  // empty: taken
  };
  const Case cases[] = {
      {"左右偏移", "50",
       "“左右偏移”只能填写 -10.0 到 10.0 毫米，填的是 50.0 毫米。请改正后再确定。"},
      {"上下偏移", "-10.5",
       "“上下偏移”只能填写 -10.0 到 10.0 毫米，填的是 -10.5 毫米。请改正后再确定。"},
      {"上下偏移", "-10", ""},
      {"标签宽", "0.1",
       "“标签宽”只能填写 10.00 到 1000.00 毫米，填的是 0.10 毫米。请改正后再确定。"},
      {"列数", "25", "“列数”只能填写 1 到 20 之间的整数，填的是 25。请改正后再确定。"},
  };
  for (const Case &c : cases) {
    boxes.clear();
    bool stayedOpen = false;
    const bool stockBox = QString(c.box) != "左右偏移" && QString(c.box) != "上下偏移";
    AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
      d->PageControl1->setCurrentIndex(1);
      if (stockBox) {
        AnswerNext<app::TStockForm>([&](app::TStockForm *f) {
          QWidget *box =
              QString(c.box) == "标签宽" ? static_cast<QWidget *>(f->CellWidth) : f->Columns;
          TypeInto(box, c.typed);
          QTest::mouseClick(f->OkBtn, Qt::LeftButton);
          stayedOpen = f->isVisible();
          QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        });
        d->StockBox->setFocus();
        QTest::keyClick(d->StockBox, Qt::Key_End);  // "自定义…"
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        return;
      }
      TypeInto(QString(c.box) == "左右偏移" ? d->OffsetXBox : d->OffsetYBox, c.typed);
      QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
      stayedOpen = d->isVisible();
      if (stayedOpen) QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    window->SettingsAction->trigger();
    if (*c.message) {
      EXPECT_EQ(boxes, QStringList{QString("提示：|") + c.message}) << c.box << " " << c.typed;
      EXPECT_TRUE(stayedOpen) << c.box << " " << c.typed;
    } else {
      EXPECT_TRUE(boxes.filter("只能填写").isEmpty()) << boxes.join("\n").toStdString();
      store::TMyIniFile ini(folder + "qvu.ini");
      EXPECT_EQ(ini.ReadString("falbes", "offsety", ""), "-10.0");
    }
  }
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("falbes", "offsetx", ""), "0.0") << "a refused offset is not kept";
}

TEST_F(TypedValues, AHugePasteIsQuotedShortInTheMessage) {
  ShowWindow();
  ClickTab(1);
  ClickNode(Root());
  const QString page = QString(10 * 1024 * 1024, QChar('9')) + "x";
  QApplication::clipboard()->setText(page);

  // Into a copy count of the grid: not a number, refused.
  ClickCell(0, "printzan");
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_F2);
  QWidget *editor = QApplication::focusWidget();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  boxes.clear();
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_LT(boxes[0].size(), 200) << boxes[0].left(300).toStdString();
  EXPECT_TRUE(boxes[0].contains("“9999999999999999999999999999999999999999…”没有保存"))
      << boxes[0].left(300).toStdString();

  // Into the count of "打印标签".
  ClickTab(0);
  ClickNode(Find("成衣类", "模板1"));
  window->prsuEdit11->setFocus();
  QTest::keyClick(window->prsuEdit11, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window->prsuEdit11, Qt::Key_V, Qt::ControlModifier);
  boxes.clear();
  QTest::mouseClick(window->BitBtn9, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_LT(boxes[0].size(), 200) << boxes[0].left(300).toStdString();
  EXPECT_TRUE(boxes[0].contains("不是有效的数量")) << boxes[0].left(300).toStdString();
}
