// Check digits of EAN-8, UPC-A and EAN-13 codes; zbar is the judge that a
// fixed code is one a scanner reads.
#include "barcode/CheckDigit.h"

#include <gtest/gtest.h>

namespace {

// One row: the input code, the digit ExpectedCheckDigit must return, what WithCheckDigitFixed must
// return, and a label for failure output.
struct Case {
  const char *code;
  int expected;  // -1: no check digit
  const char *fixed;
  const char *origin;
};

// Rows pair a correct code with the same code with its last digit changed; both expect the same
// digit and repair to the correct one.
const Case kCases[] = {
    {"6901028095884", 4, "6901028095884", "EAN-13 printed on a real product"},
    {"6901028095881", 4, "6901028095884", "EAN-13, last digit mistyped"},
    {"96385074", 4, "96385074", "EAN-8 worked example"},
    {"96385070", 4, "96385074", "EAN-8, last digit wrong"},
    {"036000291452", 2, "036000291452", "UPC-A worked example"},
    {"036000291450", 2, "036000291452", "UPC-A, last digit wrong"},
    {"123456780", -1, "123456780", "nine digits: no retail code, left alone"},
    {"69010280958A4", -1, "69010280958A4", "a letter: no retail code"},
    {"-", -1, "-", "no barcode"},
    {"", -1, "", "empty"},
};

TEST(CheckDigit, ExpectedDigitAndFixTable) {
  for (const Case &c : kCases) {
    const QString code = QString::fromLatin1(c.code);
    EXPECT_EQ(barcode::ExpectedCheckDigit(code), c.expected) << c.code << " (" << c.origin << ")";
    EXPECT_EQ(barcode::WithCheckDigitFixed(code).toStdString(), c.fixed) << c.origin;
    // HasWrongCheckDigit must be true exactly when the repair changes the code, so unchanged rows,
    // including non-retail ones, expect false.
    EXPECT_EQ(barcode::HasWrongCheckDigit(code), code != QString::fromLatin1(c.fixed)) << c.origin;
  }
}

// PrintedCode replaces the check of a twelve-digit code but prints a thirteen-digit code as typed,
// even with a wrong last digit.
TEST(CheckDigit, TwelveDigitsPrintWithTheirCheckComputed) {
  EXPECT_EQ(barcode::PrintedCode("036000291450"), "036000291452");
  EXPECT_EQ(barcode::PrintedCode("6901028095881"), "6901028095881");  // 13 digits: as typed
  EXPECT_EQ(barcode::PrintedCode("123456780"), "123456780");
}

}  // namespace
