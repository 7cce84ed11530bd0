/*
 * Rewrites a text unit by unit so that it fits on one line and reads back unambiguously.
 */
#include "OneLine.h"

QString OneLine(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // These are the C0 and C1 controls; a tab, for example, becomes \x09.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
      out += QString::asprintf("\\x%02X", unsigned(u));
    else if (u == 0x2028 || u == 0x2029)
      out += QString::asprintf("\\u%04X", unsigned(u));
    else if (u == '\\')
      out += QStringLiteral("\\\\");
    else
      out += c;
  }
  return out;
}
