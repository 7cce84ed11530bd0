/*
 * Keeps the in-store price-code format in the settings file and edits it on a form page.
 * ReadPriceCodeFormat starts from a default-constructed format and replaces each field the
 * pricecode section holds. WritePriceCodeFormat writes all five fields only when they differ from
 * what a read gives. PriceCodePage mirrors a format into four spin boxes and a check box, and
 * every change of them redraws an example label showing either PriceCodeFormatError's text or a
 * sample code built from fixed item and price digits.
 */
#include "app/PriceCodeSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>

#include "store/myinifiles.h"

namespace app {

namespace {
const QString kSection = QStringLiteral("pricecode");
}

barcode::PriceCodeFormat ReadPriceCodeFormat(const QString &settingsFile) {
  store::TMyIniFile ini(settingsFile);
  barcode::PriceCodeFormat f;
  // Each key missing from the file keeps the default-constructed field, so an empty file gives the
  // default format.
  f.prefix = ini.ReadInteger(kSection, QStringLiteral("prefix"), f.prefix);
  f.itemDigits = ini.ReadInteger(kSection, QStringLiteral("itemdigits"), f.itemDigits);
  f.priceDigits = ini.ReadInteger(kSection, QStringLiteral("pricedigits"), f.priceDigits);
  f.decimals = ini.ReadInteger(kSection, QStringLiteral("decimals"), f.decimals);
  f.priceCheck = ini.ReadBool(kSection, QStringLiteral("pricecheck"), f.priceCheck);
  return f;
}

void WritePriceCodeFormat(const QString &settingsFile, const barcode::PriceCodeFormat &f) {
  // A file that never had the section gets it only once it says something.
  const barcode::PriceCodeFormat kept = ReadPriceCodeFormat(settingsFile);
  // Equal to what a read gives means nothing is written, so a file without the section, saved with
  // the default format, stays without it.
  if (kept.prefix == f.prefix && kept.itemDigits == f.itemDigits &&
      kept.priceDigits == f.priceDigits && kept.decimals == f.decimals &&
      kept.priceCheck == f.priceCheck)
    return;
  store::TMyIniFile ini(settingsFile);
  ini.WriteString(kSection, QStringLiteral("prefix"), QString::number(f.prefix));
  ini.WriteString(kSection, QStringLiteral("itemdigits"), QString::number(f.itemDigits));
  ini.WriteString(kSection, QStringLiteral("pricedigits"), QString::number(f.priceDigits));
  ini.WriteString(kSection, QStringLiteral("decimals"), QString::number(f.decimals));
  ini.WriteBool(kSection, QStringLiteral("pricecheck"), f.priceCheck);
}

QString NumberInText(const QString &text) {
  // Digits with at most one decimal part after a dot or comma, and only the first match counts:
  // "1,5kg" gives "1,5" with the comma kept, "abc" gives an empty string.
  static const QRegularExpression number(QStringLiteral("[0-9]+(?:[.,][0-9]+)?"));
  const QRegularExpressionMatch m = number.match(text);
  return m.hasMatch() ? m.captured(0) : QString();
}

PriceCodePage::PriceCodePage(QWidget *parent) : QWidget(parent) {
  auto *form = new QFormLayout(this);
  form->setLabelAlignment(Qt::AlignRight);
  // Every box made here redraws the example whenever its value changes.
  auto spin = [this](int low, int high) {
    auto *box = new QSpinBox(this);
    box->setRange(low, high);
    connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this] { ShowExample(); });
    return box;
  };
  PrefixBox = spin(20, 29);
  ItemDigitsBox = spin(1, 9);
  PriceDigitsBox = spin(1, 9);
  // Decimals may reach 8 here; whether they fit within the price digits is left to
  // PriceCodeFormatError.
  DecimalsBox = spin(0, 8);
  PriceCheckBox = new QCheckBox(QStringLiteral("价格前加价格校验位（4 位或 5 位价格）"), this);
  connect(PriceCheckBox, &QCheckBox::toggled, this, [this] { ShowExample(); });
  ExampleLabel = new QLabel(this);
  ExampleLabel->setWordWrap(true);
  form->addRow(QStringLiteral("前缀（20-29）："), PrefixBox);
  form->addRow(QStringLiteral("商品编号位数："), ItemDigitsBox);
  form->addRow(QStringLiteral("价格（重量）位数："), PriceDigitsBox);
  form->addRow(QStringLiteral("其中小数位数："), DecimalsBox);
  form->addRow(QString(), PriceCheckBox);
  form->addRow(QString(), ExampleLabel);
  // Called after every widget exists, because SetFormat ends with ShowExample, which reads all the
  // boxes and writes the label.
  SetFormat(barcode::PriceCodeFormat());
}

void PriceCodePage::SetFormat(const barcode::PriceCodeFormat &f) {
  // Each setValue fires valueChanged and redraws the example from a half-set format; the final
  // ShowExample draws the complete one.
  PrefixBox->setValue(f.prefix);
  ItemDigitsBox->setValue(f.itemDigits);
  PriceDigitsBox->setValue(f.priceDigits);
  DecimalsBox->setValue(f.decimals);
  PriceCheckBox->setChecked(f.priceCheck);
  ShowExample();
}

barcode::PriceCodeFormat PriceCodePage::Format() const {
  barcode::PriceCodeFormat f;
  f.prefix = PrefixBox->value();
  f.itemDigits = ItemDigitsBox->value();
  f.priceDigits = PriceDigitsBox->value();
  f.decimals = DecimalsBox->value();
  f.priceCheck = PriceCheckBox->isChecked();
  return f;
}

QString PriceCodePage::Problem() const {
  return barcode::PriceCodeFormatError(Format());
}

void PriceCodePage::ShowExample() {
  const barcode::PriceCodeFormat f = Format();
  const QString problem = barcode::PriceCodeFormatError(f);
  // An invalid format shows its error in place of the example, so the sample code below is built
  // only for a format PriceCodeFormatError accepts.
  if (!problem.isEmpty()) {
    ExampleLabel->setText(problem);
    return;
  }
  // The largest price the format holds, and a code for a price below it.
  const int whole = f.priceDigits - f.decimals;
  // With 4 price digits and 2 decimals, whole is 2 and the largest is "99.99"; with no decimals it
  // is all nines, "9999".
  const QString largest =
      QString(whole, QLatin1Char('9')) +
      (f.decimals > 0 ? QLatin1Char('.') + QString(f.decimals, QLatin1Char('9')) : QString());
  // With 5 item digits the sample item is "12345".
  const QString item = QStringLiteral("123456789").left(f.itemDigits);
  // With 4 price digits and 2 decimals, digits is "2875" and the price below becomes "28.75".
  const QString digits = QStringLiteral("287500000").left(f.priceDigits);
  const QString price =
      f.decimals > 0 ? digits.left(whole) + QLatin1Char('.') + digits.mid(whole) : digits;
  QString error;
  // TryMakePriceCode may still refuse the sample; its error then stands in the text where the code
  // would go.
  const QString code = barcode::TryMakePriceCode(f, item, price, &error);
  ExampleLabel->setText(
      QStringLiteral("例：编号 %1，价格 %2 → %3\n价格最大 %4。记录的“编号”行和“单价”行里的数字"
                     "用来生成店内码（表格右键“生成店内码”）。")
          .arg(item, price, code.isEmpty() ? error : code, largest));
}

}  // namespace app
