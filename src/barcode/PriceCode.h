#pragma once
// In-store codes that carry a price or a weight: EAN-13 codes of the
// prefixes 20 to 29, which a shop gives out itself. The shop chooses how the
// 13 digits are shared: the two-digit prefix, the item's own number, an
// optional price check digit, the price (or weight) in its smallest unit,
// and the EAN check digit at the end. The price check digit is the one of
// the retail standard for four- and five-digit prices and weights, which a
// checkout verifies before it takes the price.
#include <QString>

namespace barcode {

struct PriceCodeFormat {
  int prefix = 20;         // 20 to 29
  int itemDigits = 5;      // the item's number
  int priceDigits = 4;     // the price or weight, in units of 10^-decimals
  int decimals = 2;        // digits after the decimal point
  bool priceCheck = true;  // a price check digit before the price (4 or 5 digits only)
};

// Price check digit of a four-digit and of a five-digit price or weight
// (digits only, exactly that many); -1 for anything else.
int PriceCheckDigit4(const QString &price);
int PriceCheckDigit5(const QString &price);

// Why the format cannot make 13 digits, naming the limit; empty when it can.
QString PriceCodeFormatError(const PriceCodeFormat &format);

// The 13 digits for an item number and a price ("28.75", "28,75", "28"):
// the item is padded with zeros on the left to its digits. Throws
// platform::Exception (BadInput) with the limit named for a format that does
// not make 13 digits, an item or price that is not a number, or one with
// more digits than the format holds.
QString MakePriceCode(const PriceCodeFormat &format, const QString &item, const QString &price);

// The same without throwing: the code, or empty with `error` set.
QString TryMakePriceCode(const PriceCodeFormat &format, const QString &item, const QString &price,
                         QString *error);

}  // namespace barcode
