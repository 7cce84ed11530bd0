#include "platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void InstallFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  // Chinese comes from faces that map every ideograph to a glyph of its own:
  // faces that share one glyph between an ideograph and its radical (衣 and
  // ⾐) make PDF files whose text reads back as the radical. The Noto CJK
  // faces stay as a last resort for machines without the others.
  const QStringList sans{QStringLiteral("DejaVu Sans"),    QStringLiteral("WenQuanYi Zen Hei"),
                         QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("Noto Sans"),      QStringLiteral("Liberation Sans")};
  // 宋体 is a Song face: its digits are 7 pixels wide at 14 pixels, so that
  // the 13 digits of an EAN-13 fit under its 95 modules.
  const QStringList serif{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei"),
                          QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("DejaVu Serif")};
  for (const char *face : {"Tahoma", "MS Sans Serif", "Arial", "Microsoft Sans Serif", "Verdana"})
    QFont::insertSubstitutions(QString::fromLatin1(face), sans);
  for (const QString &face :
       {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体")})
    QFont::insertSubstitutions(face, serif);
  QFont::insertSubstitutions(
      QStringLiteral("Courier New"),
      {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("WenQuanYi Zen Hei Mono"),
       QStringLiteral("Noto Sans Mono CJK SC")});
}

}  // namespace platform
