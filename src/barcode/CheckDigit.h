#pragma once
// Check digits of the retail codes a shop's scanner reads: EAN-8 (8 digits),
// UPC-A (12) and EAN-13 (13). The last digit is the modulo-10 check of the
// others; a code of another length or with other characters has none.
#include <QString>

namespace barcode {

// The digit the last position should hold, or -1 when the text is not 8, 12
// or 13 digits.
int ExpectedCheckDigit(const QString &code);

// True for an 8-, 12- or 13-digit code whose last digit is not its check.
bool HasWrongCheckDigit(const QString &code);

// The code with its last digit rewritten to the check; other texts unchanged.
QString WithCheckDigitFixed(const QString &code);

// The text a label prints for a code: a 12-digit code gets its check digit
// computed (the first eleven digits and their check), so that it scans
// whatever its last digit was; other texts are printed as they are.
QString PrintedCode(const QString &code);

}  // namespace barcode
