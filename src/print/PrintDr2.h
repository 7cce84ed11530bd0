#pragma once
// The progress window: the small borderless box the print object shows while
// a job is recorded and while its pages go to the printer. Every change is
// painted at once and followed by a turn of the message loop, so that the box
// and its cancel button stay alive while the job runs.
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QFrame;
class QProgressBar;
class QPushButton;

class TPrintBarForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPrintBarForm(QWidget *parent = nullptr);

  void UpdateBar(int x);
  // Advances the bar, never beyond its maximum.
  void IncBar(int x);
  void SetDisplayText(const QString &s);
  void CancelBtnClick();
  // What the cancel button asks for: the job's cancel (which asks the user
  // first). May be empty.
  std::function<void()> Cancel;

  QFrame *PrintPanel = nullptr;
  QLabel *PrintCaption = nullptr;
  QFrame *Panel2 = nullptr;
  QProgressBar *PrintBar = nullptr;
  QPushButton *CancelBtn = nullptr;

  // Panel colour and caption text colour, as the print object chooses them.
  void SetPanelColor(const QColor &color);
  void SetCaptionColor(const QColor &color);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void PaintNow();
  // The window the box belongs to: the modal window active when it was made
  // (the preview, the label window), else the active window. The box stays
  // above it and is not shut out by its modality.
  QPointer<QWidget> owner_;
};
