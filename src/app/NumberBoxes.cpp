/*
 * Spin boxes that accept any typed number up to kTypedLimit and keep a separate allowed range,
 * applied only to the arrows and when asked. The widget's own range is wide, while
 * allowedMin_/allowedMax_ bound stepBy and stepEnabled and feed RangeProblem's message.
 * BoxesInRange walks a list of boxes, asks each box of the two kinds for its problem, and stops at
 * the first that has one.
 */
#include "app/NumberBoxes.h"

#include <algorithm>
#include <cmath>

#include "platform/MessageBoxes.h"

namespace app {

namespace {
// What may be typed at all: more digits than any of these boxes needs, so
// that no key of a number is dropped; the range is checked when it is used.
constexpr int kTypedLimit = 99999;
}  // namespace

RangeSpinBox::RangeSpinBox(const QString &caption, int minimum, int maximum, QWidget *parent)
    : QSpinBox(parent), caption_(caption), allowedMin_(minimum), allowedMax_(maximum) {
  // The widget's range is far wider than the allowed one, so no keystroke is refused while typing;
  // the allowed range is judged by RangeProblem.
  setRange(-kTypedLimit, kTypedLimit);
  setValue(minimum);
}

// Only the stored bounds change; a value already outside them stays until RangeProblem reports it.
void RangeSpinBox::SetAllowedRange(int minimum, int maximum) {
  allowedMin_ = minimum;
  allowedMax_ = maximum;
}

QString RangeSpinBox::RangeProblem() const {
  if (value() >= allowedMin_ && value() <= allowedMax_) return QString();
  return QStringLiteral("“%1”只能填写 %2 到 %3 之间的整数，填的是 %4。")
      .arg(caption_)
      .arg(allowedMin_)
      .arg(allowedMax_)
      .arg(value());
}

void RangeSpinBox::stepBy(int steps) {
  // Steps land inside the allowed range: with 1..28, a typed 30 and one step down gives clamp(29,
  // 1, 28) = 28.
  setValue(std::clamp(value() + steps * singleStep(), allowedMin_, allowedMax_));
  selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const {
  StepEnabled e = StepNone;
  // Each arrow is disabled at its bound, judged against the allowed range and not the widget's
  // wide one.
  if (value() < allowedMax_) e |= StepUpEnabled;
  if (value() > allowedMin_) e |= StepDownEnabled;
  return e;
}

RangeMmBox::RangeMmBox(const QString &caption, double minimum, double maximum, QWidget *parent)
    : QDoubleSpinBox(parent), caption_(caption), allowedMin_(minimum), allowedMax_(maximum) {
  setRange(-kTypedLimit, kTypedLimit);
  setValue(minimum);
}

void RangeMmBox::SetAllowedRange(double minimum, double maximum) {
  allowedMin_ = minimum;
  allowedMax_ = maximum;
}

QString RangeMmBox::RangeProblem() const {
  // Compared as shown: to the box's decimals.
  const double scale = std::pow(10.0, decimals());
  // Scaling both sides to whole units of the last decimal keeps binary fractions from failing an
  // equal value: with 2 decimals, a value 0.29 and a bound 0.29 both become 29.
  const double v = std::round(value() * scale);
  if (v >= std::round(allowedMin_ * scale) && v <= std::round(allowedMax_ * scale))
    return QString();
  return QStringLiteral("“%1”只能填写 %2 到 %3 毫米，填的是 %4 毫米。")
      .arg(caption_, QString::number(allowedMin_, 'f', decimals()),
           QString::number(allowedMax_, 'f', decimals()),
           QString::number(value(), 'f', decimals()));
}

void RangeMmBox::stepBy(int steps) {
  setValue(std::clamp(value() + steps * singleStep(), allowedMin_, allowedMax_));
  selectAll();
}

QAbstractSpinBox::StepEnabled RangeMmBox::stepEnabled() const {
  StepEnabled e = StepNone;
  if (value() < allowedMax_) e |= StepUpEnabled;
  if (value() > allowedMin_) e |= StepDownEnabled;
  return e;
}

bool BoxesInRange(std::initializer_list<const QAbstractSpinBox *> boxes, const QString &then) {
  for (const QAbstractSpinBox *box : boxes) {
    QString problem;
    // A box of neither kind leaves problem empty and counts as in range.
    if (auto *whole = qobject_cast<const RangeSpinBox *>(box)) problem = whole->RangeProblem();
    if (auto *mm = qobject_cast<const RangeMmBox *>(box)) problem = mm->RangeProblem();
    if (problem.isEmpty()) continue;
    platform::ShowMessage(problem + then, QStringLiteral("提示："));
    // The cast drops const only so that the offending box can take focus and have its text
    // selected for retyping.
    auto *focus = const_cast<QAbstractSpinBox *>(box);
    focus->setFocus();
    focus->selectAll();
    return false;
  }
  return true;
}

}  // namespace app
