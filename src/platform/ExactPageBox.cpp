/*
 * Passes a PDF byte stream on to a target device while holding back the last kHold bytes, so that
 * every "\n/MediaBox [" is seen whole before it is sent. writeData appends to held_, mends the
 * boxes that start before the safe point and forwards exactly that prefix. Finish mends and
 * forwards the rest, so it must be called once the writer has ended. Mend swaps each "0 0 W H" box
 * whose whole points match points_ for ExactBox's text, padded to the same byte length.
 */
#include "platform/ExactPageBox.h"

#include <cmath>

namespace platform {

namespace {
// How the writer starts a page's box, on a line of its own in the page's
// dictionary (never compressed).
constexpr char kBoxStart[] = "\n/MediaBox [";
constexpr qsizetype kBoxStartLength = sizeof(kBoxStart) - 1;
// No box the writer makes is longer than this; bytes held back until
// anything that starts a box is whole.
constexpr qsizetype kHold = 96;

// Formats to the given decimals, then trims trailing zeros and a bare point: 842.0000 gives "842"
// and 595.2756 stays. A tiny negative that rounds to "-0" becomes "0".
QByteArray Number(double value, int decimals) {
  QByteArray text = QByteArray::number(value, 'f', decimals);
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  if (text == "-0") text = "0";
  return text;
}
}  // namespace

ExactPageBox::ExactPageBox(QIODevice *target, QSizeF points) : target_(target), points_(points) {
  open(QIODevice::WriteOnly);
}

ExactPageBox::~ExactPageBox() = default;

QByteArray ExactPageBox::ExactBox(double wholeWidth, double wholeHeight, QSizeF points, int room) {
  // Both sides must round to the same whole number and lie within one point of it. For example,
  // 595 against 595.28 passes and 596 fails.
  if (points.isEmpty() || std::lround(points.width()) != std::lround(wholeWidth) ||
      std::lround(points.height()) != std::lround(wholeHeight) ||
      std::abs(points.width() - wholeWidth) >= 1 || std::abs(points.height() - wholeHeight) >= 1)
    return QByteArray();
  // Fewer decimals are tried until the box fits. With A4, "0 0.1102 595.2756 842" is 21 bytes; in
  // the writer's 25-byte "0 0 595.000000 842.000000" it gets 4 trailing blanks.
  for (int decimals = 4; decimals >= 2; --decimals) {
    const QByteArray box = "0 " + Number(wholeHeight - points.height(), decimals) + ' ' +
                           Number(points.width(), decimals) + ' ' + Number(wholeHeight, 4);
    if (box.size() <= room) return box + QByteArray(room - box.size(), ' ');
  }
  return QByteArray();
}

qint64 ExactPageBox::writeData(const char *data, qint64 len) {
  held_.append(data, static_cast<qsizetype>(len));
  // Boxes that start early enough to be whole are mended and passed on.
  const qsizetype safe = held_.size() - kHold;
  if (safe <= 0) return len;
  Mend(safe);
  return Forward(safe) ? len : -1;
}

void ExactPageBox::Mend(qsizetype before) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = held_.indexOf(kBoxStart, from);
    // A box starting at or past `before` waits for a later call, when it is whole.
    if (at < 0 || at >= before) break;
    from = at + kBoxStartLength;
    const qsizetype open = from, close = held_.indexOf(']', open);
    // `from` has already moved past this start, so skipping a box without a near ']' cannot loop.
    if (close < 0 || close - open > kHold - kBoxStartLength) continue;
    const QList<QByteArray> numbers = held_.mid(open, close - open).simplified().split(' ');
    if (numbers.size() != 4 || numbers[0] != "0" || numbers[1] != "0") continue;
    bool okW = false, okH = false;
    const double w = numbers[2].toDouble(&okW), h = numbers[3].toDouble(&okH);
    if (!okW || !okH) continue;
    // The room is the old box's length, so every byte offset after it stays the same.
    const QByteArray exact = ExactBox(w, h, points_, static_cast<int>(close - open));
    if (!exact.isEmpty()) held_.replace(open, close - open, exact);
  }
}

bool ExactPageBox::Forward(qsizetype upTo) {
  qsizetype done = 0;
  while (done < upTo) {
    const qint64 n = target_->write(held_.constData() + done, upTo - done);
    // Sent bytes are dropped, so held_ still begins at the first byte the target did not take.
    if (n <= 0) {
      setErrorString(target_->errorString());
      held_.remove(0, done);
      return false;
    }
    done += static_cast<qsizetype>(n);
  }
  held_.remove(0, upTo);
  return true;
}

bool ExactPageBox::Finish() {
  Mend(held_.size());
  return held_.isEmpty() || Forward(held_.size());
}

QSizeF ExactPageBox::PointsOf(const QPageLayout &layout) {
  const QPageSize &size = layout.pageSize();
  QSizeF points;
  const QSizeF defined = size.definitionSize();
  switch (size.definitionUnits()) {
    case QPageSize::Millimeter:
      // The definition is converted here rather than through sizePoints, so fractions survive: 210
      // mm gives 595.2756.
      points = defined * (72.0 / 25.4);
      break;
    case QPageSize::Inch:
      points = defined * 72.0;
      break;
    case QPageSize::Point:
      points = defined;
      break;
    default:  // sizes defined in other units: as Qt gives them
      points = size.sizePoints();
      break;
  }
  return layout.orientation() == QPageLayout::Landscape ? points.transposed() : points;
}

}  // namespace platform
