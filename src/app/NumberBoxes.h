#pragma once
// Number boxes that take any number typed and refuse, with a message naming
// their range, one outside it: a plain spin box drops the key that takes the
// text out of its range ("30" becoming 3 where 28 is the most) or puts the
// old value back without a word. The arrows stay within the range. The
// command that uses a box asks RangeProblem (or BoxesInRange) first.
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <initializer_list>

namespace app {

class RangeSpinBox : public QSpinBox {
  Q_OBJECT
 public:
  RangeSpinBox(const QString &caption, int minimum, int maximum, QWidget *parent = nullptr);
  void SetAllowedRange(int minimum, int maximum);
  int AllowedMinimum() const { return allowedMin_; }
  int AllowedMaximum() const { return allowedMax_; }
  // Empty when the value is in range; otherwise the message naming the range.
  QString RangeProblem() const;

 protected:
  void stepBy(int steps) override;
  StepEnabled stepEnabled() const override;

 private:
  QString caption_;
  int allowedMin_, allowedMax_;
};

// Millimetres, to the box's decimals.
class RangeMmBox : public QDoubleSpinBox {
  Q_OBJECT
 public:
  RangeMmBox(const QString &caption, double minimum, double maximum, QWidget *parent = nullptr);
  void SetAllowedRange(double minimum, double maximum);
  double AllowedMinimum() const { return allowedMin_; }
  double AllowedMaximum() const { return allowedMax_; }
  QString RangeProblem() const;

 protected:
  void stepBy(int steps) override;
  StepEnabled stepEnabled() const override;

 private:
  QString caption_;
  double allowedMin_, allowedMax_;
};

// The first box out of range is named in a message ending with `then`
// ("请改正后再打印。"), gets the focus, and the answer is false.
bool BoxesInRange(std::initializer_list<const QAbstractSpinBox *> boxes, const QString &then);

}  // namespace app
