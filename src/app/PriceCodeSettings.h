#pragma once
// The shop's in-store codes with a price ("店内码"): the format kept in the
// settings file, the settings page that edits it, and the digits a record's
// item number and price line give.
#include <QString>
#include <QWidget>

#include "barcode/PriceCode.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace app {

// The format in "qvu.ini" (section "pricecode"); the example format (20,
// five item digits, a four-digit price with two decimals and its check
// digit) when none is kept.
barcode::PriceCodeFormat ReadPriceCodeFormat(const QString &settingsFile);
void WritePriceCodeFormat(const QString &settingsFile, const barcode::PriceCodeFormat &format);

// The first number in a record's text ("编号:00123" gives "00123", "单价:28.75元"
// gives "28.75"); empty when it has none.
QString NumberInText(const QString &text);

// The settings page "店内码": prefix, item digits, price digits, decimals and
// the price check digit, with an example code or what is wrong with them.
class PriceCodePage : public QWidget {
  Q_OBJECT
 public:
  explicit PriceCodePage(QWidget *parent = nullptr);
  void SetFormat(const barcode::PriceCodeFormat &format);
  barcode::PriceCodeFormat Format() const;
  // Why the format cannot be kept (empty when it can).
  QString Problem() const;

  QSpinBox *PrefixBox = nullptr, *ItemDigitsBox = nullptr, *PriceDigitsBox = nullptr,
           *DecimalsBox = nullptr;
  QCheckBox *PriceCheckBox = nullptr;
  QLabel *ExampleLabel = nullptr;

 private:
  void ShowExample();
};

}  // namespace app
