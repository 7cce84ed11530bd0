/*
 * Finds the characters of label text that no installed font can draw and reports them per label.
 * Drawable loads one raw font per font family on its first call and caches the answer for each
 * character it is asked about. UndrawableCharacters skips blanks and control characters and
 * collects each undrawable character once, in order. UndrawableReport splits each distinct
 * descriptor, checks its text lines and price, and writes one line per label that names it and
 * lists the characters with their code points.
 */
#include "labelprint/Glyphs.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <vector>

#include "labelprint/LabelJob.h"

namespace labelprint {

namespace {

// Whether any installed font draws the character; asked once a character.
bool Drawable(char32_t c) {
  static QHash<char32_t, bool> known;
  static std::vector<QRawFont> fonts;
  static bool loaded = false;
  // The flag is set before the loop, so the font list is built once even when it ends up empty.
  if (!loaded) {
    loaded = true;
    for (const QString &family : QFontDatabase::families())
      for (const QString &style : QFontDatabase::styles(family)) {
        const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
        if (raw.isValid()) fonts.push_back(raw);
        // Only the first style of each family is tried; if its raw font is invalid, the family
        // adds no font.
        break;  // one style of a family has its glyphs
      }
  }
  const auto it = known.constFind(c);
  if (it != known.constEnd()) return *it;
  // With no fonts loaded, every character counts as drawable, so nothing is reported.
  bool found = fonts.empty();  // no fonts to ask: nothing can be told
  for (const QRawFont &font : fonts)
    if (font.supportsCharacter(c)) {
      found = true;
      break;
    }
  known.insert(c, found);
  return found;
}

}  // namespace

QString UndrawableCharacters(const QString &text) {
  QString out;
  QSet<char32_t> said;
  for (const char32_t c : text.toUcs4()) {
    // Skips the space and C0 controls (up to 0x20), DEL and the C1 controls (0x7F to 0x9F), and
    // any other space character.
    if (c <= 0x20 || (c >= 0x7f && c < 0xa0) || QChar::isSpace(c)) continue;
    // The said check comes first, so a repeated character is neither looked up again nor listed
    // twice.
    if (said.contains(c) || Drawable(c)) continue;
    said.insert(c);
    out += QString::fromUcs4(&c, 1);
  }
  return out;
}

QStringList UndrawableReport(const QStringList &descriptors, const QStringList &names) {
  QStringList report;
  QSet<QString> seen;
  for (int i = 0; i < descriptors.size(); ++i) {
    // A descriptor met before is skipped, so copies are reported once, under the name at their
    // first index.
    if (seen.contains(descriptors[i])) continue;
    seen.insert(descriptors[i]);
    const DescriptorParts parts = SplitDescriptor(descriptors[i]);
    const QString missing =
        UndrawableCharacters(parts.lines.join(QLatin1Char(' ')) + QLatin1Char(' ') + parts.price);
    if (missing.isEmpty()) continue;
    const QString name = i < names.size() && !names[i].isEmpty()
                             ? names[i]
                             : QStringLiteral("第 %1 个标签").arg(i + 1);
    QStringList chars;
    for (const char32_t c : missing.toUcs4())
      chars << QStringLiteral("“%1”（U+%2）")
                   .arg(QString::fromUcs4(&c, 1),
                        QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    report << QStringLiteral("%1：%2").arg(name, chars.join(QStringLiteral("、")));
  }
  return report;
}

}  // namespace labelprint
