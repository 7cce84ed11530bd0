#pragma once
// Tells a barcode scanner from a person at the keyboard. A USB scanner types
// its code as keys and Enter, each key a few milliseconds after the one
// before; a person takes a tenth of a second or more. Printable keys for
// the watched window are held back for a short gap: when Enter follows a
// burst of keys each within the gap of the one before, the burst is a scan
// and no widget sees it; otherwise the keys are handed on, in their order,
// to the widget they were meant for, as typing.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

class QKeyEvent;
class QWidget;

namespace platform {

class ScanCapture : public QObject {
  Q_OBJECT
 public:
  // Watches the keys of window (and of every widget in it) while enabled.
  explicit ScanCapture(QWidget *window);
  ~ScanCapture() override;

  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // Longest pause between two keys of one scan, in milliseconds.
  static constexpr int kGapMs = 50;
  // Fewest characters a scan has (the shortest barcodes are EAN-8 and UPC-E).
  static constexpr int kShortestCode = 6;

 signals:
  void Scanned(const QString &code);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct HeldKey {
    QPointer<QObject> target;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  bool Watches(QObject *watched) const;
  // Hands the held keys on as typing.
  void Release();

  QPointer<QWidget> window_;
  bool enabled_ = true;
  bool replaying_ = false;
  bool swallowEnterRelease_ = false;
  std::vector<HeldKey> held_;
  QElapsedTimer sinceLast_;
  QTimer gap_;
};

}  // namespace platform
