#pragma once
// The Latin spelling (pinyin, without tones) of Chinese text, for finding
// records by what a shop assistant types: "chenyi" or "cy" for 衬衣. Each
// character is spelt by ICU's Han-to-Latin transliteration once and kept;
// a character with several readings gets the one ICU gives alone.
#include <QString>

namespace platform {

struct PinyinSpelling {
  QString full;      // "品名:衬衣 M" -> "pinming:chenyi m"
  QString initials;  // "品名:衬衣 M" -> "pm:cy m"
};

// Other characters are kept, lower case; the two are empty when the text
// has no Chinese character.
PinyinSpelling SpellPinyin(const QString &text);

// The syllable of one character ("chen" for 衬); empty when it is not a
// Chinese character or ICU has no reading for it.
QString PinyinSyllable(char32_t c);

}  // namespace platform
