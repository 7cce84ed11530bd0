/*
 * Tests the print progress window, first on its own and then as driven by the print object. On its
 * own, it checks the starting layout, that the bar stops at its maximum, and that empty text
 * changes only the caption. Through the print object, it checks that Cancel asks for confirmation
 * through the fixture's recorded boxes before stopping the job.
 */
#include "print/PrintDr2.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "PrintTestSupport.h"

TEST(ProgressWindow, LayoutAndCaptions) {
  TPrintBarForm form;
  EXPECT_EQ(form.size(), QSize(287, 87));
  EXPECT_EQ(form.PrintCaption->text(), QStringLiteral("正在生成打印数据，请稍等....."));
  EXPECT_EQ(form.CancelBtn->text(), QStringLiteral("取消"));
  EXPECT_TRUE(form.CancelBtn->isHidden());
  EXPECT_EQ(form.PrintBar->maximum(), 100);
}

// 80 plus 30 would be 110, so the bar stops at its maximum of 100. From 10, adding 5 gives exactly
// 15 because it stays under the cap.
TEST(ProgressWindow, BarNeverPassesItsMaximum) {
  TPrintBarForm form;
  form.UpdateBar(80);
  form.IncBar(30);
  EXPECT_EQ(form.PrintBar->value(), 100);
  form.UpdateBar(10);
  form.IncBar(5);
  EXPECT_EQ(form.PrintBar->value(), 15);
}

TEST(ProgressWindow, EmptyTextLeavesTheBarAlone) {
  TPrintBarForm form;
  form.UpdateBar(42);
  form.SetDisplayText(QString());
  EXPECT_EQ(form.PrintCaption->text(), QString());
  EXPECT_EQ(form.PrintBar->value(), 42);
}

class ProgressCancel : public PrintTest {};

// The fixture answers the question with answer_. Yes ends recording and fires OnCancel once. No
// keeps the job active and fires nothing.
TEST_F(ProgressCancel, ConfirmedCancelStopsRecordingAndFiresOnCancel) {
  struct Case {
    platform::BoxAnswer answer;
    bool stillActive;
    int cancels;
  } cases[] = {{platform::BoxAnswer::Yes, false, 1}, {platform::BoxAnswer::No, true, 0}};
  for (const Case &c : cases) {
    // Each case clears the recorded boxes and ends with Abort, so the next Start begins with no
    // job and exactly one new question.
    boxes_.clear();
    answer_ = c.answer;
    int cancels = 0;
    po_->OnCancel = [&](QObject *) { ++cancels; };
    po_->SetShowProgress(true);
    po_->SetShowCancelBtn(true);
    ASSERT_TRUE(po_->Start());
    ASSERT_NE(po_->ProgressBar, nullptr);
    EXPECT_FALSE(po_->ProgressBar->CancelBtn->isHidden());
    po_->ProgressBar->CancelBtn->click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("放异打印吗？"));
    EXPECT_EQ(boxes_[0].kind, platform::BoxKind::Confirmation);
    EXPECT_EQ(po_->PrintingStatus(), c.stillActive);
    EXPECT_EQ(cancels, c.cancels);
    EXPECT_TRUE(po_->ProgressBar->isVisible()) << "shown again after the question";
    // After a confirmed cancel nothing more is recorded.
    const int before = po_->Pages()->Get(1)->Count();
    po_->WriteLine(1, 1, QStringLiteral("x"));
    EXPECT_EQ(po_->Pages()->Get(1)->Count() > before, c.stillActive);
    po_->Abort();
  }
}

TEST_F(ProgressCancel, StartShowsTheWindowAsTheObjectIsSetUp) {
  po_->SetShowProgress(true);
  // Colours are read with red in the low byte. 0x0000FF becomes red for the panel, and 0xFF0000
  // becomes blue for the caption.
  po_->SetProgressFormColor(0x0000FF);
  po_->SetProgressTextColor(0xFF0000);
  po_->SetProgressBarMax(200);
  ASSERT_TRUE(po_->Start());
  TPrintBarForm *form = po_->ProgressBar;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(po_->BarShowing);
  EXPECT_TRUE(form->CancelBtn->isHidden()) << "ShowCancelBtn is off by default";
  EXPECT_EQ(form->PrintPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(form->PrintCaption->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(form->PrintBar->maximum(), 200);
  EXPECT_EQ(form->PrintBar->value(), 0);
  // Two increments of 150 from 0 would reach 300, so the bar stops at the maximum of 200 set
  // above.
  po_->SetProgressBarInc(150);
  po_->Increment();
  po_->Increment();
  EXPECT_EQ(form->PrintBar->value(), 200);
  po_->UpdateBar(20);
  po_->SetProgressText(QStringLiteral("第二步"));
  EXPECT_EQ(form->PrintBar->value(), 20);
  EXPECT_EQ(form->PrintCaption->text(), QStringLiteral("第二步"));
  po_->Abort();
  // Abort destroys the window and clears BarShowing.
  EXPECT_EQ(po_->ProgressBar, nullptr);
  EXPECT_FALSE(po_->BarShowing);
}
