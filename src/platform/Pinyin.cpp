/*
 * Spells Chinese text in toneless pinyin through one shared ICU transliterator, built on first
 * use, caching each character's syllable under a mutex. SpellPinyin skips texts with no code unit
 * at or above U+3400. Otherwise it walks the code points, adding each Han syllable to full and its
 * first letter to initials, and every other character, lower-cased, to both.
 */
#include "platform/Pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QHash>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Covers CJK unified ideographs, extension A, the supplementary extensions up to U+2EBEF, and the
// compatibility ideographs.
bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x2EBEF) || (c >= 0xF900 && c <= 0xFAFF);
}

class Speller {
 public:
  Speller() {
    UErrorCode status = U_ZERO_ERROR;
    latin_.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower",
                                                     UTRANS_FORWARD, status));
    // On failure latin_ stays null, so every syllable comes out empty.
    if (U_FAILURE(status)) latin_.reset();
  }
  QString Syllable(char32_t c) {
    // Spelt from the search's reading thread too.
    const std::lock_guard<std::mutex> lock(mutex_);
    auto known = syllables_.constFind(c);
    if (known != syllables_.constEnd()) return known.value();
    QString spelt;
    if (latin_) {
      icu::UnicodeString text(static_cast<UChar32>(c));
      latin_->transliterate(text);
      std::string utf8;
      text.toUTF8String(utf8);
      for (char ch : utf8)
        if (ch >= 'a' && ch <= 'z') spelt += QLatin1Char(ch);
    }
    // Empty spellings are cached too, so a character ICU cannot spell is not tried again.
    syllables_.insert(c, spelt);
    return spelt;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<icu::Transliterator> latin_;
  QHash<char32_t, QString> syllables_;
};

Speller &TheSpeller() {
  static Speller speller;
  return speller;
}

}  // namespace

QString PinyinSyllable(char32_t c) {
  return IsHan(c) ? TheSpeller().Syllable(c) : QString();
}

PinyinSpelling SpellPinyin(const QString &text) {
  PinyinSpelling out;
  // Most texts of a catalogue (codes, numbers, sizes) hold no Chinese.
  bool maybeHan = false;
  for (QChar c : text)
    if (c.unicode() >= 0x3400) {
      maybeHan = true;
      break;
    }
  // Every range IsHan accepts lies at or above U+3400, and so does every surrogate.
  if (!maybeHan) return out;
  bool han = false;
  const QList<uint> points = text.toUcs4();
  for (uint point : points) {
    const char32_t c = point;
    const QString syllable = IsHan(c) ? TheSpeller().Syllable(c) : QString();
    if (!syllable.isEmpty()) {
      han = true;
      out.full += syllable;
      out.initials += syllable.front();
    } else {
      const QString kept = QString::fromUcs4(&c, 1).toLower();
      out.full += kept;
      out.initials += kept;
    }
  }
  // A text whose Han characters all spelt empty gives the empty pair, not lower-cased text.
  if (!han) return PinyinSpelling();
  return out;
}

}  // namespace platform
