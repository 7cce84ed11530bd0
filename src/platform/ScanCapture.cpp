/*
 * Filters every key event in the application, holding back printable presses aimed at the watched
 * window and deciding on Enter whether they were a scan or typing. Each held key restarts a
 * single-shot gap timer; when it fires, Release replays the held keys as press and release pairs.
 * replaying_ keeps the filter from catching its own replayed events.
 */
#include "platform/ScanCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

ScanCapture::ScanCapture(QWidget *window) : QObject(window), window_(window) {
  gap_.setSingleShot(true);
  gap_.setInterval(kGapMs);
  connect(&gap_, &QTimer::timeout, this, &ScanCapture::Release);
  qApp->installEventFilter(this);
}

ScanCapture::~ScanCapture() {
  if (qApp) qApp->removeEventFilter(this);
}

void ScanCapture::SetEnabled(bool on) {
  if (!on) Release();
  enabled_ = on;
}

bool ScanCapture::Watches(QObject *watched) const {
  if (!enabled_ || replaying_ || !window_ || !watched->isWidgetType()) return false;
  auto *widget = static_cast<QWidget *>(watched);
  // Dialogs and menus over the window type as they always do.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  return widget->window() == window_;
}

void ScanCapture::Release() {
  gap_.stop();
  std::vector<HeldKey> keys;
  // Swapping the list out first leaves held_ empty while the events are sent, so a key caught
  // during the replay starts a fresh list instead of changing the one being walked.
  keys.swap(held_);
  replaying_ = true;
  for (const HeldKey &k : keys) {
    QObject *target = k.target ? k.target.data() : QApplication::focusWidget();
    if (!target) continue;
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
    QApplication::sendEvent(target, &release);
  }
  replaying_ = false;
}

bool ScanCapture::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // Keys held back go before a click or a text an input method commits.
  if ((type == QEvent::MouseButtonPress || type == QEvent::InputMethod) && !held_.empty() &&
      !replaying_)
    Release();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  if (!Watches(watched)) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (type == QEvent::KeyRelease) {
    if (enter && swallowEnterRelease_) {
      swallowEnterRelease_ = false;
      return true;
    }
    // The release of a held key goes with it when it is handed on.
    return !held_.empty() && !key->text().isEmpty() && !enter;
  }
  // Quick means the key before came within kGapMs: keys 5 ms apart stay quick, while a 120 ms
  // pause does not.
  const bool quick = !held_.empty() && sinceLast_.isValid() && sinceLast_.elapsed() <= kGapMs;
  if (enter) {
    // With kShortestCode at 6, Enter after six quick keys emits "123456" and is eaten; after only
    // five, those keys are replayed and Enter passes on as a normal key.
    if (quick && static_cast<int>(held_.size()) >= kShortestCode) {
      QString code;
      for (const HeldKey &k : held_) code += k.text;
      held_.clear();
      gap_.stop();
      swallowEnterRelease_ = true;
      emit Scanned(code);
      return true;
    }
    Release();
    return false;
  }
  const QString text = key->text();
  // Only a single visible ASCII character without Control, Alt or Meta is held, so space, Tab,
  // arrows and shortcuts end any burst and pass through at once.
  const bool printable =
      text.size() == 1 && text[0].unicode() > 0x20 && text[0].unicode() < 0x7f &&
      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (!printable) {
    Release();
    return false;
  }
  // A slow key ends the burst: the keys before it go on as typing, and it starts a new burst of
  // its own.
  if (!held_.empty() && !quick) Release();
  held_.push_back({watched, key->key(), key->modifiers(), text});
  sinceLast_.start();
  gap_.start();
  return true;
}

}  // namespace platform
