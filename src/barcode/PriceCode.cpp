#include "barcode/PriceCode.h"

#include "barcode/CheckDigit.h"
#include "platform/Exception.h"

namespace barcode {

namespace {
// Weighted products of a digit 0 to 9 for the weighting factors of price
// check digits (the retail standard's tables): "2-" is 2 x d with its tens
// taken from its units, "3" the units of 3 x d, "5+" 5 x d with its tens
// added to its units, "5-" 5 x d with its tens taken from its units.
constexpr int kTwoMinus[10] = {0, 2, 4, 6, 8, 9, 1, 3, 5, 7};
constexpr int kThree[10] = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};
constexpr int kFivePlus[10] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr int kFiveMinus[10] = {0, 5, 9, 4, 8, 3, 7, 2, 6, 1};

bool AllDigits(const QString &text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

[[noreturn]] void Refuse(const QString &message) {
  throw platform::Exception(platform::ErrorKind::BadInput, message);
}
}  // namespace

int PriceCheckDigit4(const QString &price) {
  if (price.size() != 4 || !AllDigits(price)) return -1;
  const int *weights[4] = {kTwoMinus, kTwoMinus, kThree, kFiveMinus};
  int sum = 0;
  for (int i = 0; i < 4; ++i) sum += weights[i][price[i].unicode() - '0'];
  // The units of three times the sum.
  return sum * 3 % 10;
}

int PriceCheckDigit5(const QString &price) {
  if (price.size() != 5 || !AllDigits(price)) return -1;
  const int *weights[5] = {kFivePlus, kTwoMinus, kFiveMinus, kFivePlus, kTwoMinus};
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += weights[i][price[i].unicode() - '0'];
  // The digit whose "5-" product brings the sum up to a multiple of ten.
  const int wanted = (10 - sum % 10) % 10;
  for (int d = 0; d < 10; ++d)
    if (kFiveMinus[d] == wanted) return d;
  return -1;  // not reached: "5-" takes every value once
}

QString PriceCodeFormatError(const PriceCodeFormat &f) {
  if (f.prefix < 20 || f.prefix > 29)
    return QStringLiteral("店内码的前缀是 20 到 29，不能是 %1。").arg(f.prefix);
  if (f.itemDigits < 1) return QStringLiteral("商品编号至少要 1 位。");
  if (f.priceDigits < 1) return QStringLiteral("价格（重量）至少要 1 位。");
  if (f.decimals < 0 || f.decimals >= f.priceDigits)
    return QStringLiteral("小数位是 0 到 %1 位（比价格的 %2 位少），不能是 %3 位。")
        .arg(f.priceDigits - 1)
        .arg(f.priceDigits)
        .arg(f.decimals);
  if (f.priceCheck && f.priceDigits != 4 && f.priceDigits != 5)
    return QStringLiteral("价格校验位只用于 4 位或 5 位的价格（重量），这里是 %1 位。")
        .arg(f.priceDigits);
  const int used = 2 + f.itemDigits + (f.priceCheck ? 1 : 0) + f.priceDigits + 1;
  if (used != 13)
    return QStringLiteral(
               "前缀 2 位 + 商品编号 %1 位 + 价格校验位 %2 位 + 价格 %3 位 + 校验位 1 位 = %4 位，"
               "店内码要正好 13 位。")
        .arg(f.itemDigits)
        .arg(f.priceCheck ? 1 : 0)
        .arg(f.priceDigits)
        .arg(used);
  return QString();
}

QString MakePriceCode(const PriceCodeFormat &f, const QString &itemText, const QString &priceText) {
  if (const QString error = PriceCodeFormatError(f); !error.isEmpty()) Refuse(error);
  const QString item = itemText.trimmed();
  if (!AllDigits(item)) Refuse(QStringLiteral("商品编号“%1”不是数字。").arg(item.left(40)));
  // Leading zeros say nothing; the number itself must fit.
  QString itemDigits = item;
  while (itemDigits.size() > 1 && itemDigits.startsWith(QLatin1Char('0'))) itemDigits.remove(0, 1);
  if (itemDigits.size() > f.itemDigits)
    Refuse(QStringLiteral("商品编号“%1”超过 %2 位。").arg(item.left(40)).arg(f.itemDigits));

  // The price: digits, at most one decimal point (or comma), no sign.
  QString price = priceText.trimmed();
  price.replace(QLatin1Char(','), QLatin1Char('.'));
  const qsizetype point = price.indexOf(QLatin1Char('.'));
  QString whole = point < 0 ? price : price.left(point);
  QString fraction = point < 0 ? QString() : price.mid(point + 1);
  if (whole.isEmpty() && fraction.isEmpty())
    Refuse(QStringLiteral("价格“%1”不是数字。").arg(priceText.trimmed().left(40)));
  if (whole.isEmpty()) whole = QStringLiteral("0");
  if (!AllDigits(whole) || (point >= 0 && !fraction.isEmpty() && !AllDigits(fraction)))
    Refuse(QStringLiteral("价格“%1”不是数字。").arg(priceText.trimmed().left(40)));
  // Zeros at the end of the decimals change nothing; others must fit.
  while (fraction.size() > f.decimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  if (fraction.size() > f.decimals)
    Refuse(QStringLiteral("价格“%1”的小数多于 %2 位。")
               .arg(priceText.trimmed().left(40))
               .arg(f.decimals));
  fraction = fraction.leftJustified(f.decimals, QLatin1Char('0'));
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  const int wholeDigits = f.priceDigits - f.decimals;
  if (whole != QLatin1String("0") && whole.size() > wholeDigits) {
    const QString largest =
        QString(wholeDigits, QLatin1Char('9')) +
        (f.decimals > 0 ? QLatin1Char('.') + QString(f.decimals, QLatin1Char('9')) : QString());
    Refuse(QStringLiteral("价格“%1”太大：%2 位价格最大是 %3。")
               .arg(priceText.trimmed().left(40))
               .arg(f.priceDigits)
               .arg(largest));
  }
  const QString priceDigits = (whole == QLatin1String("0") ? QString() : whole)
                                  .rightJustified(wholeDigits, QLatin1Char('0')) +
                              fraction;

  QString code =
      QString::number(f.prefix) + itemDigits.rightJustified(f.itemDigits, QLatin1Char('0'));
  if (f.priceCheck) {
    const int check =
        f.priceDigits == 4 ? PriceCheckDigit4(priceDigits) : PriceCheckDigit5(priceDigits);
    code += QChar('0' + check);
  }
  code += priceDigits;
  code += QStringLiteral("0");
  return WithCheckDigitFixed(code);
}

QString TryMakePriceCode(const PriceCodeFormat &format, const QString &item, const QString &price,
                         QString *error) {
  try {
    return MakePriceCode(format, item, price);
  } catch (const platform::Exception &e) {
    if (error) *error = e.Message();
    return QString();
  }
}

}  // namespace barcode
