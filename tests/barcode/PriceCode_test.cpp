// In-store codes with a price: the price check digits against the retail
// standard's worked examples and its definitions, whole codes read back by
// zbar, and input the format cannot hold refused with its limit named.
#include "barcode/PriceCode.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <vector>

#include "ZbarScan.h"
#include "barcode/BarcodeImage.h"
#include "barcode/HBarCode.h"
#include "platform/Exception.h"

using namespace barcode;

namespace {

// The weighted products as the standard defines them, worked out here by
// arithmetic rather than read from a table: "2-" is 2 x d with the tens
// digit taken from the units digit, "3" the units digit of 3 x d, "5+" and
// "5-" are 5 x d with the tens digit added to or taken from the units digit.
int TwoMinus(int d) {
  return ((2 * d) % 10 - (2 * d) / 10 + 10) % 10;
}
int Three(int d) {
  return (3 * d) % 10;
}
int FivePlus(int d) {
  return ((5 * d) % 10 + (5 * d) / 10) % 10;
}
int FiveMinus(int d) {
  return ((5 * d) % 10 - (5 * d) / 10 + 10) % 10;
}

// Four digits: the units digit of three times the sum of the products.
int ByDefinition4(const QString &p) {
  const int d[4] = {p[0].digitValue(), p[1].digitValue(), p[2].digitValue(), p[3].digitValue()};
  return 3 * (TwoMinus(d[0]) + TwoMinus(d[1]) + Three(d[2]) + FiveMinus(d[3])) % 10;
}
// Five digits: the check digit, weighted "5-", makes the sum of all six
// products a multiple of ten.
bool ValidFive(const QString &p, int check) {
  int sum = FivePlus(p[0].digitValue()) + TwoMinus(p[1].digitValue()) +
            FiveMinus(p[2].digitValue()) + FivePlus(p[3].digitValue()) +
            TwoMinus(p[4].digitValue());
  return (sum + FiveMinus(check)) % 10 == 0;
}

std::string ZbarRead(const QString &code) {
  BarcodeImageRequest r;
  r.type = bcCodeEAN13;
  r.data = code;
  r.modul = 3;
  r.height = 120;
  r.textShow = tsBarCode;
  r.textPosition = tpBottomLeft;
  const QImage img = DrawBarcodeImage(r).convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels(size_t(img.width()) * img.height());
  for (int y = 0; y < img.height(); ++y)
    std::copy_n(img.constScanLine(y), img.width(), pixels.begin() + size_t(y) * img.width());
  return ZbarScan(pixels, img.width(), img.height(), false);
}

}  // namespace

TEST(PriceCheckDigit, WorkedExamples) {
  // GS1's worked example of a four-digit price.
  EXPECT_EQ(PriceCheckDigit4(QStringLiteral("2875")), 9);
  // Its five-digit example: the products 5, 8, 7, 4, 9 sum to 33, ten less
  // its units digit is 7, and the digit whose "5-" product is 7 is 6.
  EXPECT_EQ(PriceCheckDigit5(QStringLiteral("14685")), 6);
  EXPECT_TRUE(ValidFive(QStringLiteral("14685"), 6));
}

TEST(PriceCheckDigit, EveryDigitInEveryPosition) {
  // Each digit alone in each position (zeros elsewhere), and each on a
  // price of other digits: the check digit is the definition's, and no
  // single wrong digit leaves it unchanged.
  for (const QString &base : {QStringLiteral("00000"), QStringLiteral("31415")}) {
    for (int pos = 0; pos < 5; ++pos)
      for (int d = 0; d <= 9; ++d) {
        QString five = base;
        five[pos] = QChar('0' + d);
        const int c5 = PriceCheckDigit5(five);
        EXPECT_TRUE(ValidFive(five, c5)) << five.toStdString() << " -> " << c5;
        if (five != base) {
          EXPECT_NE(c5, PriceCheckDigit5(base))
              << five.toStdString() << " vs " << base.toStdString();
        }
        if (pos < 4) {
          QString four = base.left(4);
          four[pos] = QChar('0' + d);
          EXPECT_EQ(PriceCheckDigit4(four), ByDefinition4(four)) << four.toStdString();
          if (four != base.left(4)) {
            EXPECT_NE(PriceCheckDigit4(four), PriceCheckDigit4(base.left(4)))
                << four.toStdString() << " vs " << base.left(4).toStdString();
          }
        }
      }
  }
}

TEST(PriceCheckDigit, OnlyFourOrFiveDigits) {
  for (const char *bad : {"", "287", "28755", "28a5", " 2875"})
    EXPECT_EQ(PriceCheckDigit4(QString::fromLatin1(bad)), -1) << bad;
  for (const char *bad : {"", "1468", "146851", "1468x"})
    EXPECT_EQ(PriceCheckDigit5(QString::fromLatin1(bad)), -1) << bad;
}

TEST(PriceCode, Layouts) {
  const struct {
    PriceCodeFormat format;
    const char *item, *price, *code, *why;
  } rows[] = {
      {{20, 5, 4, 2, true}, "12345", "28.75", "2012345928756", "the settings' example"},
      {{20, 5, 4, 2, true}, "12345", "28,75", "2012345928756", "a decimal comma"},
      {{20, 5, 4, 2, true}, "00042", "0.5", "2000042500504", "item and price padded"},
      {{20, 5, 4, 2, true}, "42", "1.50", "2000042101503", "a short item is padded"},
      {{20, 4, 5, 2, true}, "1234", "146.85", "2012346146852", "five-digit price example"},
      {{21, 5, 5, 3, false}, "777", "1.234", "2100777012348", "a weight in grams"},
      {{29, 6, 4, 0, false}, "123456", "12", "2912345600129", "whole units, no decimals"},
      {{28, 5, 5, 2, false}, "99999", "999.99", "2899999999994", "the largest"},
  };
  for (const auto &r : rows) {
    QString error;
    const QString code = TryMakePriceCode(r.format, QString::fromLatin1(r.item),
                                          QString::fromLatin1(r.price), &error);
    EXPECT_EQ(code.toStdString(), r.code) << r.why << ": " << error.toStdString();
  }
}

TEST(PriceCode, RefusedWithTheLimitNamed) {
  const struct {
    PriceCodeFormat format;
    const char *item, *price, *says, *why;
  } rows[] = {
      {{20, 5, 4, 2, true}, "12345", "128.75", "最大是 99.99", "price too large for 4 digits"},
      {{20, 5, 4, 2, true}, "12345", "28.755", "小数多于 2 位", "too many decimals"},
      {{20, 5, 4, 2, true}, "123456", "1", "超过 5 位", "item too long"},
      {{20, 5, 4, 2, true}, "12a45", "1", "不是数字", "item not a number"},
      {{20, 5, 4, 2, true}, "12345", "-1", "不是数字", "a sign"},
      {{20, 5, 4, 2, true}, "12345", "", "不是数字", "no price"},
      {{20, 6, 4, 2, true}, "1", "1", "= 14 位", "digits that make 14"},
      {{20, 5, 3, 2, true}, "1", "1", "4 位或 5 位", "price check on three digits"},
      {{30, 5, 4, 2, true}, "1", "1", "20 到 29", "prefix out of range"},
      {{20, 7, 4, 4, false}, "1", "1", "小数位是 0 到 3 位", "all decimals"},
  };
  for (const auto &r : rows) {
    try {
      MakePriceCode(r.format, QString::fromUtf8(r.item), QString::fromUtf8(r.price));
      ADD_FAILURE() << r.why << ": not refused";
    } catch (const platform::Exception &e) {
      EXPECT_EQ(e.Kind(), platform::ErrorKind::BadInput) << r.why;
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.says)))
          << r.why << ": " << e.Message().toStdString();
    }
  }
}

TEST(PriceCode, HundredRandomCodesReadBackByZbar) {
  QRandomGenerator random(20261213);
  const PriceCodeFormat formats[] = {{20, 5, 4, 2, true}, {23, 4, 5, 2, true}};
  for (int i = 0; i < 100; ++i) {
    const PriceCodeFormat &f = formats[i % 2];
    const int item = random.bounded(f.itemDigits == 5 ? 100000 : 10000);
    const int cents = random.bounded(f.priceDigits == 4 ? 10000 : 100000);
    const QString price =
        QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
    const QString code = MakePriceCode(f, QString::number(item), price);
    ASSERT_EQ(ZbarRead(code), "EAN-13:" + code.toStdString()) << item << " " << price.toStdString();
    // What the checkout takes back out of the digits it read.
    const QString read = code;
    EXPECT_EQ(read.left(2).toInt(), f.prefix);
    EXPECT_EQ(read.mid(2, f.itemDigits).toInt(), item) << read.toStdString();
    const QString priceDigits = read.mid(2 + f.itemDigits + 1, f.priceDigits);
    EXPECT_EQ(priceDigits.toInt(), cents) << read.toStdString();
    const int check = read[2 + f.itemDigits].digitValue();
    if (f.priceDigits == 4)
      EXPECT_EQ(check, ByDefinition4(priceDigits)) << read.toStdString();
    else
      EXPECT_TRUE(ValidFive(priceDigits, check)) << read.toStdString();
  }
}
