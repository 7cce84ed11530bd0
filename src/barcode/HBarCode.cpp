// The common steps of every encoding: ratio limits, width classes, the digits
// check, the dispatch to a symbology section, and the element lookups.
#include "barcode/HBarCode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "barcode/HBarCode_sections.h"
#include "barcode/HBarCode_tables.h"
#include "platform/Exception.h"

namespace barcode {

namespace {

// Scratch encoding of PatternWidth, kept so that repeated measuring does not
// allocate. Only its storage is reused: every measurement writes it afresh.
BarPattern &Scratch() {
  thread_local BarPattern scratch;
  return scratch;
}

using Section = void (*)(sections::Request &);
constexpr Section kSections[kBarTypeCount] = {
    sections::Encode2of5Interleaved,
    sections::Encode2of5Industrial,
    sections::Encode2of5Matrix,
    sections::EncodeCode39,
    sections::EncodeCode39Extended,
    sections::EncodeCode128,
    sections::EncodeCode128,
    sections::EncodeCode128,
    sections::EncodeCode93,
    sections::EncodeCode93Extended,
    sections::EncodeMsi,
    sections::EncodePostNet,
    sections::EncodeCodabar,
    sections::EncodeEan8,
    sections::EncodeEan13,
    sections::EncodeUpcA,
    sections::EncodeUpcE,
    sections::EncodeUpcE,
    sections::EncodeUpcSupp2,
    sections::EncodeUpcSupp5,
    sections::EncodeCode128,
    sections::EncodeCode128,
    sections::EncodeCode128,
};

}  // namespace

double EffectiveRatio(TBarType type, double ratio) {
  double low = 0, high = 0;
  switch (type) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode39:
    case bcCode39Extended:
    case bcCodeCodabar:
    case bcCodeEAN8:
    case bcCodeEAN13:
    case bcCodeUPC_A:
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
      low = 2.0, high = 3.0;
      break;
    case bcCode_2_5_matrix:  // its start and stop bars are of class 2
      low = 2.25, high = 3.0;
      break;
    default:  // the four-width symbologies, MSI, PostNet: as given
      return ratio;
  }
  if (ratio < low) return low;
  if (ratio > high) return high;
  return ratio;  // a NaN stays a NaN and fails in ComputeWidthClasses
}

WidthClasses ComputeWidthClasses(int modul, double effectiveRatio) {
  const double wide = std::nearbyint(double(modul) * effectiveRatio);  // halves to even
  // Written so that a NaN fails too.
  if (!(modul >= 1 && modul <= kMaxElementWidth && wide >= 1 && wide <= kMaxElementWidth / 2))
    sections::Fail(kMsgBarWidth);
  WidthClasses c;
  c.m[0] = modul;
  c.m[1] = int(wide);
  c.m[2] = c.m[1] * 3 / 2;
  c.m[3] = 2 * c.m[1];
  return c;
}

BarElement ElementOf(char code, const WidthClasses &classes) {
  switch (code) {
    case '0':
    case '1':
    case '2':
    case '3':
      return {ekSpace, classes.m[code - '0']};
    case '5':
    case '6':
    case '7':
    case '8':
      return {ekBar, classes.m[code - '5']};
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      return {ekShortBar, classes.m[code - 'A']};
    default:
      return {ekSpace, 0};
  }
}

void MakeBarPattern(TBarType type, const QString &data, int modul, double ratio, TCheckSum checkSum,
                    BarPattern &out) {
  // 1. Ratio limits and width classes.
  const bool known = IsValidBarType(type);
  const double effective = known ? EffectiveRatio(type, ratio) : ratio;
  sections::Request r{type, data, checkSum != csNone, out.pattern};
  WidthClasses classes;
  try {
    classes = ComputeWidthClasses(modul, effective);
    // 2. Digits only.
    if (known && BCdata[type].num) {
      const QChar *p = data.constData();
      for (qsizetype i = 0, n = data.size(); i < n; ++i)
        if (p[i].unicode() < u'0' || p[i].unicode() > u'9')
          sections::FailWithData(data, kMsgNotNumeric);
    }
    // 3. Symbology value.
    if (!known) sections::Fail(kMsgWrongType);
    // 4. The section, writing over what the pattern held before.
    kSections[type](r);
  } catch (...) {
    out.pattern.clear();
    throw;
  }
  out.pattern.resize(r.used);
  if (r.shownReplaced)
    out.text = std::move(r.shown);
  else
    out.text = data;
  out.ratio = effective;
  out.classes = classes;
}

BarPattern MakeBarPattern(TBarType type, const QString &data, int modul, double ratio,
                          TCheckSum checkSum) {
  BarPattern result;
  MakeBarPattern(type, data, modul, ratio, checkSum, result);
  return result;
}

int PatternWidth(const std::string &pattern, const WidthClasses &classes) {
  int64_t sum = 0;
  for (char code : pattern) sum += ElementOf(code, classes).width;
  if (sum > INT_MAX) sections::Fail(kMsgBarWidth);
  return int(sum);
}

int PatternWidth(TBarType type, const QString &data, int modul, double ratio, TCheckSum checkSum) {
  BarPattern &scratch = Scratch();
  MakeBarPattern(type, data, modul, ratio, checkSum, scratch);
  return PatternWidth(scratch);
}

std::string WidthsToCodes(const char *widths) {
  std::string codes;
  for (size_t i = 0; widths[i]; ++i)
    codes += char(i % 2 == 0 ? widths[i] - '1' + '5' : widths[i] - '1' + '0');
  return codes;
}

namespace sections {

void Request::Grow(size_t size) {
  pattern.resize(std::max(size, 2 * pattern.size()));
}

// Every refusal of the encoder is of the request: bad input.
void FailWithData(const QString &data, const char *message) {
  throw platform::Exception(platform::ErrorKind::BadInput,
                            data + QStringLiteral(" : ") + QLatin1String(message));
}

void Fail(const char *message) {
  throw platform::Exception(platform::ErrorKind::BadInput, QLatin1String(message));
}

void FailAssertion(const char *message, int line) {
  throw platform::Exception(platform::ErrorKind::BadInput,
                            QStringLiteral("%1 (%2, line %3)")
                                .arg(QLatin1String(message), QLatin1String(kEanAssertUnit))
                                .arg(line));
}

void FailNotInteger(char16_t ch) {
  throw platform::Exception(platform::ErrorKind::BadInput,
                            QStringLiteral("'%1' is not a valid integer value").arg(QChar(ch)));
}

}  // namespace sections

}  // namespace barcode
