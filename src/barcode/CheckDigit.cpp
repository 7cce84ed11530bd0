/*
 * Checks and repairs the last digit of 8-, 12- and 13-digit codes by running the encoders'
 * modulo-10 check over every digit but the last. ExpectedCheckDigit is the gate for the other
 * three: any text it rejects with -1, including an empty one, is left as it is.
 */
#include "barcode/CheckDigit.h"

#include "barcode/HBarCode_sections.h"

namespace barcode {

namespace {

bool AllDigits(const QString &code) {
  for (QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The encoders' modulo-10 check of the first count digits.
int CheckOf(const QString &code, int count) {
  // count is at most 12 here (length minus one), so thirteen slots always suffice; the unused
  // slots stay zero.
  int digits[13] = {};
  for (int i = 0; i < count; ++i) digits[i] = code[i].unicode() - u'0';
  return sections::EanCheckDigit(digits, count);
}

}  // namespace

int ExpectedCheckDigit(const QString &code) {
  const int n = code.size();
  if ((n != 8 && n != 12 && n != 13) || !AllDigits(code)) return -1;
  return CheckOf(code, n - 1);
}

bool HasWrongCheckDigit(const QString &code) {
  const int expected = ExpectedCheckDigit(code);
  // expected >= 0 guarantees at least eight characters, so back() has a digit to read.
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
  // Only a 12-digit code is rewritten; an 8- or 13-digit code keeps its last digit even when it is
  // wrong.
  return code.size() == 12 ? WithCheckDigitFixed(code) : code;
}

}  // namespace barcode
