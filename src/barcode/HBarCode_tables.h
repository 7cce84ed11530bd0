#pragma once
// Inside the encoder: the tables of the symbologies and where the EAN length
// failures say they come from. Only the encoder sections (and the tests that
// hold the tables against the published ones) include this; callers see
// HBarCode.h.
#include <cstdint>
#include <string>

#include "barcode/HBarCode.h"

namespace barcode {

// The source location the EAN length failures name: "%s (%s, line %d)".
inline constexpr const char kEanAssertUnit[] = "lib\\barcode\\BarDef";
constexpr int kEan8AssertLine = 169;
constexpr int kEan13AssertLine = 213;

// ------------------------------------------------------------ symbology tables
// All constant; each names its source.

// EAN/UPC digit sets in pattern codes (set A and B begin with a space, C with a
// bar); set B is set C read backwards. Source: the EAN-13 standard's L, G, R sets.
inline constexpr char kEanSetA[10][5] = {"2605", "1615", "1516", "0805", "0526",
                                         "0625", "0508", "0706", "0607", "2506"};
inline constexpr char kEanSetB[10][5] = {"0517", "0616", "1606", "0535", "1705",
                                         "0715", "3505", "1525", "2515", "1507"};
inline constexpr char kEanSetC[10][5] = {"7150", "6160", "6061", "5350", "5071",
                                         "5170", "5053", "5251", "5152", "7051"};
// EAN-13 parity of digits 2 to 7 by the first digit (A: set A, B: set B).
inline constexpr char kEan13Parity[10][7] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                             "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E parity by the seventh digit ("E" the even set); letters 2 to 6 serve the
// five-digit supplement.
inline constexpr char kUpcEParity[10][7] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                            "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};
// 2 of 5 weights, five flags per digit (1 = wide). Source: the 2 of 5 standard.
inline constexpr char kTwoOfFiveWeights[10][6] = {"00110", "10001", "01001", "11000", "00101",
                                                  "10100", "01100", "00011", "10010", "01010"};

// Code 39: character, nine elements (narrow/wide bar "5"/"6", space "0"/"1"),
// check value. Source: the published Code 39 table, rows in this order.
struct Code39Row {
  char ch;
  char pattern[10];
  int8_t check;
};
inline constexpr Code39Row kCode39[44] = {
    {'0', "505160605", 0},  {'1', "605150506", 1},  {'2', "506150506", 2},  {'3', "606150505", 3},
    {'4', "505160506", 4},  {'5', "605160505", 5},  {'6', "506160505", 6},  {'7', "505150606", 7},
    {'8', "605150605", 8},  {'9', "506150605", 9},  {'A', "605051506", 10}, {'B', "506051506", 11},
    {'C', "606051505", 12}, {'D', "505061506", 13}, {'E', "605061505", 14}, {'F', "506061505", 15},
    {'G', "505051606", 16}, {'H', "605051605", 17}, {'I', "506051605", 18}, {'J', "505061605", 19},
    {'K', "605050516", 20}, {'L', "506050516", 21}, {'M', "606050515", 22}, {'N', "505060516", 23},
    {'O', "605060515", 24}, {'P', "506060515", 25}, {'Q', "505050616", 26}, {'R', "605050615", 27},
    {'S', "506050615", 28}, {'T', "505060615", 29}, {'U', "615050506", 30}, {'V', "516050506", 31},
    {'W', "616050505", 32}, {'X', "515060506", 33}, {'Y', "615060505", 34}, {'Z', "516060505", 35},
    {'-', "515050606", 36}, {'.', "615050605", 37}, {' ', "516050605", 38}, {'*', "515060605", 0},
    {'$', "515151505", 39}, {'/', "515150515", 40}, {'+', "515051515", 41}, {'%', "505151515", 42},
};
constexpr int kCode39Star = 39;  // row of the start/stop character "*"

// Code 39 full ASCII, two characters per code 0 to 127 (a second character of
// '\0' means the code stands for itself). "-" is written "/M" and "." "/N".
// Source: the published Code 39 full-ASCII assignment.
inline constexpr char kCode39Ascii[128][3] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// Code 93: characters with values 0 to 46 (the shift characters ($), (%), (/),
// (+) written "[", "]", "{", "}") and their width strings (six elements, nine
// modules, bar first). Source: the published Code 93 table.
inline constexpr char kCode93Chars[48] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
inline constexpr char kCode93Widths[47][7] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};
inline constexpr char kCode93Start[] = "111141";
inline constexpr char kCode93Stop[] = "1111411";  // stop with termination bar

// Code 93 full ASCII: the Code 39 assignment with the shift letters "$", "%",
// "/", "+" replaced by "[", "]", "{", "}".
inline constexpr char Code93ShiftOf(char c) {
  return c == '$' ? '[' : c == '%' ? ']' : c == '/' ? '{' : c == '+' ? '}' : c;
}

// Code 128: width strings of the values 0 to 105 (six elements, eleven modules,
// bar first). Source: the published Code 128 table. Set A holds the characters
// space to "_" at values 0 to 63, set B space to "~" at 0 to 94, set C the pairs
// "00" to "99" at 0 to 99 and "CB", "CA", "F1" at 100 to 102; other cells hold a
// space, which never matches (the space matches value 0 first).
inline constexpr char kCode128Widths[106][7] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr int kCode128StartA = 103, kCode128StartB = 104, kCode128StartC = 105;
constexpr int kCode128Fnc1 = 102;
inline constexpr char kCode128Stop[] = "2331112";  // stop with termination bar

// MSI bits: 0 is "51", 1 is "60"; a digit is its four bits, most significant first.
inline constexpr char kMsiBit[2][3] = {"51", "60"};

// PostNet digits: five bars ("5" full, "A" short) each followed by a wide space.
inline constexpr char kPostNet[10][11] = {
    "5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
    "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1",
};

// Codabar, seven elements per character, bars first. Source: the published
// Codabar table.
struct CodabarRow {
  char ch;
  char pattern[8];
};
inline constexpr CodabarRow kCodabar[20] = {
    {'1', "5050615"}, {'2', "5051506"}, {'3', "6150505"}, {'4', "5060515"}, {'5', "6050515"},
    {'6', "5150506"}, {'7', "5150605"}, {'8', "5160505"}, {'9', "6051505"}, {'0', "5050516"},
    {'-', "5051605"}, {'$', "5061505"}, {':', "6050606"}, {'/', "6060506"}, {'.', "6060605"},
    {'+', "5060606"}, {'A', "5061515"}, {'B', "5151506"}, {'C', "5051516"}, {'D', "5051615"},
};

// A width string ("1" to "4" per element, bar first) turned into pattern codes:
// a bar of d modules is code d + 4, a space d - 1. Element positions count from
// the first element of the whole string; every table string has an even number
// of elements except the stops, which come last, so strings convert one by one.
std::string WidthsToCodes(const char *widths);

}  // namespace barcode
