#pragma once
// HBarCode: the symbology encoders of the barcode engine. A request (symbology,
// data text, check switch, module width, wide-to-narrow ratio) becomes a pattern
// string of one-character element codes plus the text shown beside the bars.
// Nothing here draws; the drawing core walks the pattern with ElementOf and
// the width classes the encoding gave with it. The symbology tables are the
// encoder's own (HBarCode_tables.h).
//
// Element codes: "0".."3" space, "5".."8" full bar, "A".."D" short bar (lower two
// fifths of the bar height), each of width class 0..3. Bars and spaces alternate,
// beginning with a bar.
#include <QString>
#include <string>

namespace barcode {

// ---------------------------------------------------------------- enumerations

enum TBarType : int {
  bcCode_2_5_interleaved,  // 0
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,  // 5
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,  // 10
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,  // 15
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,  // 20
  bcCodeEAN128B,
  bcCodeEAN128C,
};
constexpr int kBarTypeCount = 23;

enum TCheckSum : int { csNone, csModulo10 };
enum TTextShow : int { tsNone, tsBarCode, tsBarType, tsBoth };
enum TTextPosition : int {
  tpTopLeft,
  tpTopRight,
  tpTopCenter,
  tpBottomLeft,
  tpBottomRight,
  tpBottomCenter,
};
// Angles: toLeftRight 0, toRightLeft 180, toTopBottom 270, toBottomTop 90 degrees.
enum TOrientation : int { toLeftRight, toRightLeft, toTopBottom, toBottomTop };
// Units of the printer forms of the drawing core.
enum TUnits : int { utMillimeter, utInch };

// ------------------------------------------------------------ symbology names

struct TBCdata {
  const char *Name;  // the name the control reports
  bool num;          // data may hold only "0" to "9"
};

// Indexed by TBarType ordinal.
inline constexpr TBCdata BCdata[kBarTypeCount] = {
    {"Code25 interleaved", true},
    {"Code25 industrial", true},
    {"Code25 matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", false},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", false},
};

// The enumerator names, for tools that take a symbology by name.
inline constexpr const char *kBarTypeEnumNames[kBarTypeCount] = {
    "bcCode_2_5_interleaved",
    "bcCode_2_5_industrial",
    "bcCode_2_5_matrix",
    "bcCode39",
    "bcCode39Extended",
    "bcCode128A",
    "bcCode128B",
    "bcCode128C",
    "bcCode93",
    "bcCode93Extended",
    "bcCodeMSI",
    "bcCodePostNet",
    "bcCodeCodabar",
    "bcCodeEAN8",
    "bcCodeEAN13",
    "bcCodeUPC_A",
    "bcCodeUPC_E0",
    "bcCodeUPC_E1",
    "bcCodeUPC_Supp2",
    "bcCodeUPC_Supp5",
    "bcCodeEAN128A",
    "bcCodeEAN128B",
    "bcCodeEAN128C",
};

constexpr bool IsValidBarType(int type) {
  return type >= 0 && type < kBarTypeCount;
}

// ------------------------------------------------------------ failure messages
// Raised as platform::Exception of kind ErrorKind::BadInput. The "%s : %s"
// forms are the data text, " : " and the fixed text.

inline constexpr const char kMsgNotNumeric[] = "Barcode must be numeric.";
inline constexpr const char kMsgWrongType[] = "Wrong barcode type.";
inline constexpr const char kMsgCode93BadData[] = "Code_93 bad data.";
// The EAN length failures are assertion failures; the user sees them in the
// assertion format "%s (%s, line %d)" with the source location of the EAN routines.
inline constexpr const char kMsgEan8Length[] = "EAN8 : Invalid barcode length.";
inline constexpr const char kMsgEan13Length[] = "EAN13 : Invalid barcode length.";
// Codabar data outside its 20 characters has no pattern: refused in the
// "%s : %s" form rather than silently dropped.
inline constexpr const char kMsgCodabarBadData[] = "Codabar bad data.";
// A module width below 1 pixel, a ratio that is not a number, or element widths
// (or a pattern width) too large to measure in pixels.
inline constexpr const char kMsgBarWidth[] = "Bar width out of range.";

// ------------------------------------------------------------ width classes
// m0 = Modul, m1 = Modul x ratio rounded half to even, m2 = m1 x 3 div 2,
// m3 = 2 x m1. Every encoding computes its own and hands them out with its
// pattern: a pattern means nothing without the classes it was made with.
// The classes are held wider than 8 bits so that the geometry stays true over
// the whole module range of the control; widths beyond kMaxElementWidth fail.

struct WidthClasses {
  int m[4] = {1, 2, 3, 4};
};
constexpr int kMaxElementWidth = 32767;

// Ratio limits per symbology: the effective ratio of an encoding.
double EffectiveRatio(TBarType type, double ratio);
// The four classes for a module width and an effective ratio; fails with
// kMsgBarWidth when they are out of range.
WidthClasses ComputeWidthClasses(int modul, double effectiveRatio);

// ------------------------------------------------------------ elements

enum TElementKind : int { ekSpace, ekBar, ekShortBar };
struct BarElement {
  TElementKind kind;
  int width;  // pixels
};
// Kind and width of one pattern code under the given width classes. A code
// outside the alphabet is a space of width 0.
BarElement ElementOf(char code, const WidthClasses &classes);

// ------------------------------------------------------------ encoding

// One encoding: the pattern, the shown text, the effective ratio and the width
// classes the pattern is measured in.
struct BarPattern {
  std::string pattern;
  QString text;
  double ratio = 2.0;  // effective ratio
  WidthClasses classes;
};

// Encodes data into `out`. ratio is the caller's; out.ratio becomes the
// effective one. The storage of out is reused (clear + append), so a caller
// encoding in a loop into the same BarPattern allocates nothing. Throws
// platform::Exception; on failure out.pattern is left empty and the rest of
// out unchanged.
void MakeBarPattern(TBarType type, const QString &data, int modul, double ratio, TCheckSum checkSum,
                    BarPattern &out);
// The same, into a new BarPattern.
BarPattern MakeBarPattern(TBarType type, const QString &data, int modul, double ratio,
                          TCheckSum checkSum);

// Sum of the element widths of a pattern (quiet zones not included). Fails
// with kMsgBarWidth when the sum does not fit in an int.
int PatternWidth(const std::string &pattern, const WidthClasses &classes);
inline int PatternWidth(const BarPattern &p) {
  return PatternWidth(p.pattern, p.classes);
}
// Encodes afresh and returns the width of the pattern.
int PatternWidth(TBarType type, const QString &data, int modul, double ratio, TCheckSum checkSum);

}  // namespace barcode
