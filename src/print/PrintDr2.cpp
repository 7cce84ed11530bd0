/*
 * Builds the small frameless progress box from fixed geometry: a maroon window, a sunken panel
 * with a caption, a bar inside a white frame, and a cancel button hidden until the print object
 * shows it. The box centres itself on the primary screen and picks an owner window when it is
 * created. It ties itself to that owner once a native handle exists at show. Each change to the
 * text or the bar repaints at once and turns the event loop, which is how the cancel button gets
 * its clicks while a job runs.
 */
#include "print/PrintDr2.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {
// Window colours take effect only with autoFillBackground on, which QWidget and QFrame leave off.
void SetBackground(QWidget *w, const QColor &color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, color);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}
}  // namespace

TPrintBarForm::TPrintBarForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setFixedSize(287, 87);
  SetBackground(this, QColor(128, 0, 0));  // maroon
  QFont systemFont = font();
  systemFont.setPixelSize(13);
  setFont(systemFont);
  QPalette text = palette();
  text.setColor(QPalette::WindowText, Qt::yellow);
  setPalette(text);

  PrintPanel = new QFrame(this);
  PrintPanel->setGeometry(0, 0, 287, 87);
  PrintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PrintPanel->setLineWidth(3);
  SetBackground(PrintPanel, QColor(0xC4, 0xE0, 0xC9));

  PrintCaption = new QLabel(QStringLiteral("正在生成打印数据，请稍等....."), PrintPanel);
  PrintCaption->setGeometry(6, 6, 275, 21);
  PrintCaption->setAlignment(Qt::AlignCenter);
  QFont captionFont(QStringLiteral("Arial"));
  captionFont.setPixelSize(11);
  PrintCaption->setFont(captionFont);
  SetCaptionColor(QColor(0, 0, 0));  // info text

  Panel2 = new QFrame(PrintPanel);
  Panel2->setGeometry(26, 31, 236, 22);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setLineWidth(2);
  SetBackground(Panel2, Qt::white);

  PrintBar = new QProgressBar(Panel2);
  // Centred in the 236 × 22 frame: (236 − 228) / 2 = 4 and (22 − 14) / 2 = 4.
  PrintBar->setGeometry((236 - 228) / 2, (22 - 14) / 2, 228, 14);
  PrintBar->setRange(0, 100);
  // The bar stays half full until Start sets its maximum and resets it to 0.
  PrintBar->setValue(50);
  PrintBar->setTextVisible(false);

  CancelBtn = new QPushButton(QStringLiteral("取消"), PrintPanel);
  CancelBtn->setGeometry(108, 56, 77, 22);
  CancelBtn->setHidden(true);
  connect(CancelBtn, &QPushButton::clicked, this, &TPrintBarForm::CancelBtnClick);

  // Moves the box so that its centre lands on the screen's centre.
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  owner_ = parent ? parent->window() : QApplication::activeModalWidget();
  if (!owner_) owner_ = QApplication::activeWindow();
}

void TPrintBarForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The native handle exists only once the box is shown, so the transient parent is set here. The
  // box is never made its own parent.
  if (owner_ && owner_ != this && windowHandle() && owner_->windowHandle())
    windowHandle()->setTransientParent(owner_->windowHandle());
}

void TPrintBarForm::SetPanelColor(const QColor &color) {
  SetBackground(PrintPanel, color);
}

void TPrintBarForm::SetCaptionColor(const QColor &color) {
  QPalette p = PrintCaption->palette();
  p.setColor(QPalette::WindowText, color);
  PrintCaption->setPalette(p);
}

void TPrintBarForm::PaintNow() {
  // repaint draws at once instead of queueing. processEvents then lets clicks, the cancel
  // included, run inside whichever call to UpdateBar, IncBar or SetDisplayText is in progress.
  repaint();
  QCoreApplication::processEvents();
}

void TPrintBarForm::UpdateBar(int x) {
  PrintBar->setValue(x);
  PaintNow();
}

void TPrintBarForm::IncBar(int x) {
  // At 95 of 100, IncBar(10) gives 100.
  PrintBar->setValue(std::min(PrintBar->value() + x, PrintBar->maximum()));
  PaintNow();
}

void TPrintBarForm::SetDisplayText(const QString &s) {
  PrintCaption->setText(s);
  PaintNow();
}

void TPrintBarForm::CancelBtnClick() {
  // A copy: the cancel may end the job and, with it, this window.
  if (const std::function<void()> cancel = Cancel) cancel();
}
