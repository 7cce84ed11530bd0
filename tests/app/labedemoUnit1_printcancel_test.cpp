// "直接打印" on a private print scheduler, stopped by the user: "取消" in the
// label window (clicked, Esc, Space on the focused button) or in its
// progress window stops the job at a
// page boundary, the finished pages reach the printer, the user is told how
// many, and the records whose labels were not all printed keep their marks.
// Judged by the scheduler's own tools, the document the queue received and
// the database. Its own program: the scheduler is set up before the first
// printer query.
#include <QTest>

#include "MainWindowFixture.h"
#include "PdfJudge.h"
#include "PrivateCups.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr2.h"

namespace {

enum class Press { Mouse, Escape, SpaceOnFocus, ProgressWindow };

class DirectPrintCancelTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    const QString why = cups.Start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    MainWindowFixture::SetUp();
    platform::SetPrinter(nullptr);
    // Four records of 40 labels each: labels 1-40, 41-80, 81-120, 121-160
    // on six sheets of 28.
    dm->BenDataBase.Execute("update Labeldemo set yesprn='N'");
    dm->BenDataBase.Execute(
        "update Labeldemo set yesprn='Y', printzan=40, barcode='6901028095884' where ID in "
        "(1,2,3,4)");
    Select(Root());
  }
  void TearDown() override {
    platform::SetPrinter(nullptr);
    platform::SetSchedulerTimeoutMs(60000);
    MainWindowFixture::TearDown();
  }
  // Runs "直接打印"; `during` is called with the label window each time the
  // event loop turns while it is up.
  void DirectPrint(const std::function<void(labelprint::TpribarcodeForm2 *)> &during) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto *w = qobject_cast<labelprint::TpribarcodeForm2 *>(QApplication::activeModalWidget()))
        during(w);
    });
    poll.start(0);
    window->BitBtn18->click();
    poll.stop();
  }
  static void PressCancel(labelprint::TpribarcodeForm2 *w, Press how) {
    switch (how) {
      case Press::Mouse:
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        break;
      case Press::Escape:
        QTest::keyClick(w, Qt::Key_Escape);
        break;
      case Press::SpaceOnFocus:
        // From "打印一批" the Tab key moves on to "取消".
        w->activateWindow();
        QApplication::setActiveWindow(w);
        w->BitBtn4->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 4 && !w->BitBtn2->hasFocus(); ++i)
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                          Qt::Key_Tab);
        EXPECT_TRUE(w->BitBtn2->hasFocus()) << "Tab reaches 取消";
        QTest::keyClick(w->BitBtn2, Qt::Key_Space);
        break;
      case Press::ProgressWindow:
        ASSERT_NE(w->PrintObject->ProgressBar, nullptr);
        ASSERT_TRUE(w->PrintObject->ProgressBar->CancelBtn->isVisible());
        QTest::mouseClick(w->PrintObject->ProgressBar->CancelBtn, Qt::LeftButton);
        break;
    }
  }
  QStringList Marked() { return Table("yesprn", "yesprn='Y'"); }

  PrivateCups cups;
};

}  // namespace

TEST_F(DirectPrintCancelTest, CancelDuringTheJobPrintsTheFinishedPagesAndKeepsTheOtherMarks) {
  struct Case {
    Press how;
    int at;              // the label being laid out when 取消 is pressed
    int pages;           // sheets finished before it
    int labels;          // the labels on them
    QStringList marked;  // records still marked
  };
  const Case cases[] = {
      {Press::Mouse,
       35,
       1,
       28,
       {"成衣类/模板1/Y", "成衣类/模板2/Y", "成衣类/模板3/Y", "电脑类/模板1/Y"}},
      {Press::Escape, 70, 2, 56, {"成衣类/模板2/Y", "成衣类/模板3/Y", "电脑类/模板1/Y"}},
      {Press::ProgressWindow, 100, 3, 84, {"成衣类/模板3/Y", "电脑类/模板1/Y"}},
      {Press::SpaceOnFocus, 125, 4, 112, {"成衣类/模板3/Y", "电脑类/模板1/Y"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.at);
    dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID in (1,2,3,4)");
    Select(Root());
    const QStringList before = Marked();
    ASSERT_EQ(before.size(), 4);
    QFile::remove(cups.Output());
    boxes.clear();
    bool pressed = false;
    bool closedEarly = false;
    DirectPrint([&](labelprint::TpribarcodeForm2 *w) {
      if (pressed || w->CurrentLabel < c.at) return;
      pressed = true;
      PressCancel(w, c.how);
      closedEarly = !w->isVisible();
    });
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(closedEarly) << "取消 stops the job; the window closes once it has";
    ASSERT_TRUE(cups.WaitForOutput(30000)) << "the finished pages reach the printer";
    EXPECT_EQ(pdfjudge::Pages(cups.Output()), c.pages);
    EXPECT_EQ(cups.Jobs("completed").count("tarvel-"), 1 + int(&c - cases))
        << cups.Jobs("all").toStdString();
    EXPECT_TRUE(boxes.filter("放异打印吗").size() == 1) << boxes.join('\n').toStdString();
    EXPECT_EQ(
        boxes.filter(QStringLiteral("已发送 %1 页（%2 个标签）").arg(c.pages).arg(c.labels)).size(),
        1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(Marked(), c.marked);
  }
}

// 取消 while the finished document waits for a scheduler that does not
// answer: nothing is printed and every mark stays.
TEST_F(DirectPrintCancelTest, CancelWhileTheDocumentWaitsForTheSchedulerPrintsNothing) {
  platform::SetSchedulerTimeoutMs(20000);
  bool frozen = false, pressed = false;
  DirectPrint([&](labelprint::TpribarcodeForm2 *w) {
    if (!frozen && w->CurrentLabel >= 150) {
      cups.Freeze();
      frozen = true;
    } else if (frozen && !pressed && w->CurrentLabel < 0) {
      pressed = true;
      QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    }
  });
  cups.Thaw();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(boxes.filter("没有发送任何一页").size(), 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(Marked().size(), 4);
  EXPECT_FALSE(cups.WaitForOutput(2000));
}

// 取消 while the job waits to start on a scheduler that does not answer:
// the wait ends at once, nothing is printed, every mark stays, and the user
// hears of the cancel only (not of the scheduler's silence).
TEST_F(DirectPrintCancelTest, CancelWhileTheJobWaitsToStartEndsTheWait) {
  platform::SetSchedulerTimeoutMs(3000);
  cups.Freeze();
  bool pressed = false;
  DirectPrint([&](labelprint::TpribarcodeForm2 *w) {
    if (pressed || !w->Running()) return;
    pressed = true;
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
  });
  cups.Thaw();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(boxes.filter("放异打印吗").size(), 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(boxes.filter("没有发送任何一页").size(), 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
  EXPECT_EQ(Marked().size(), 4);
  EXPECT_FALSE(cups.WaitForOutput(1000));
}

// No printer at all: nothing was printed, so every mark stays.
TEST_F(DirectPrintCancelTest, NoPrinterKeepsTheMarks) {
  ASSERT_EQ(cups.Admin("lpadmin", {"-x", "tarvel"}), 0);
  platform::SetPrinter(nullptr);
  DirectPrint([](labelprint::TpribarcodeForm2 *) {});
  EXPECT_EQ(boxes.filter("打印机没有安装.").size(), 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(Marked().size(), 4);
}
