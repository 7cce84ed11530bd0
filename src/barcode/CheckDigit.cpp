#include "barcode/CheckDigit.h"

namespace barcode {

namespace {

bool AllDigits(const QString &code) {
  for (QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Modulo-10 check of the first count digits: from the right, weights 3, 1, 3, ...
int CheckOf(const QString &code, int count) {
  int sum = 0;
  for (int i = count - 1, w = 3; i >= 0; --i, w = 4 - w) sum += (code[i].unicode() - u'0') * w;
  return (10 - sum % 10) % 10;
}

}  // namespace

int ExpectedCheckDigit(const QString &code) {
  const int n = code.size();
  if ((n != 8 && n != 12 && n != 13) || !AllDigits(code)) return -1;
  return CheckOf(code, n - 1);
}

bool HasWrongCheckDigit(const QString &code) {
  const int expected = ExpectedCheckDigit(code);
  return expected >= 0 && code.back().unicode() - u'0' != expected;
}

QString WithCheckDigitFixed(const QString &code) {
  const int expected = ExpectedCheckDigit(code);
  if (expected < 0) return code;
  QString fixed = code;
  fixed.back() = QChar(u'0' + expected);
  return fixed;
}

QString PrintedCode(const QString &code) {
  return code.size() == 12 ? WithCheckDigitFixed(code) : code;
}

}  // namespace barcode
