#pragma once
// A reader of the two label printer languages, written from the printers'
// programming manuals (not from our writer): it plays a printer, drawing the
// labels of a job into dot grids, and keeps the settings the job sets. It
// knows only the commands a job of bitmaps needs; any other command is
// recorded in `unknown` so that a test can see it.
//
//   TSPL: commands end with CR LF (LF alone is taken too). BITMAP X,Y,
//         width in bytes, height in dots, mode, then width*height bytes of
//         raw data in which a 0 bit prints; mode 0 overwrites, 1 ORs, 2 XORs.
//         CLS clears the image buffer; PRINT m[,n] prints m sets of n copies.
//   ZPL:  a command is ^ or ~ and two letters; its parameters run to the
//         next ^ or ~. ^XA..^XZ is one label format; ^LH the label home;
//         ^FO a field origin from the home; ^GFa,b,c,d,data a graphic
//         field (a=A hexadecimal, B binary; c bytes in all, d per row) in
//         which a 1 bit prints; ^PQq prints q of the label.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cmath>
#include <vector>

namespace labelreader {

// A label's dots, 1 = ink.
struct Dots {
  int width = 0, height = 0;
  std::vector<unsigned char> ink;
  Dots() = default;
  Dots(int w, int h) : width(w), height(h), ink(size_t(w) * size_t(h), 0) {}
  unsigned char &At(int x, int y) { return ink[size_t(y) * size_t(width) + size_t(x)]; }
  unsigned char At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

struct Label {
  Dots dots;
  int copies = 1;
};

struct Job {
  // Each command that sets something, as written ("SIZE" -> "40 mm,30 mm",
  // "~SD" -> "16"); the last one counts.
  QMap<QString, QString> settings;
  QList<Label> labels;
  QStringList unknown;  // commands this reader does not know
  QString error;        // empty when the job read to its end
  int TotalLabels() const {
    int n = 0;
    for (const Label &l : labels) n += l.copies;
    return n;
  }
};

// ----------------------------------------------------------------- TSPL

// A TSPL length: "40 mm" in millimetres, "1.5" in inches; in dots.
inline int TsplDots(const QString &value, int dpi) {
  const QString v = value.trimmed();
  if (v.endsWith(QLatin1String("mm")))
    return int(std::ceil(v.chopped(2).trimmed().toDouble() * dpi / 25.4 - 1e-9));
  if (v.endsWith(QLatin1String("dot"))) return v.chopped(3).trimmed().toInt();
  return int(std::ceil(v.toDouble() * dpi - 1e-9));
}

inline Job ReadTspl(const QByteArray &data, int dpi) {
  Job job;
  Dots buffer;
  qsizetype at = 0;
  auto line = [&]() {
    qsizetype end = data.indexOf('\n', at);
    if (end < 0) end = data.size();
    QByteArray text = data.mid(at, end - at);
    if (text.endsWith('\r')) text.chop(1);
    at = end + 1;
    return QString::fromLatin1(text);
  };
  while (at < data.size()) {
    // BITMAP carries binary data: its header is read up to the mode's comma.
    if (data.mid(at, 7) == "BITMAP ") {
      QList<int> n;
      qsizetype p = at + 7;
      for (int i = 0; i < 5; ++i) {
        const qsizetype comma = data.indexOf(',', p);
        if (comma < 0) {
          job.error = QStringLiteral("BITMAP header cut short");
          return job;
        }
        n << data.mid(p, comma - p).trimmed().toInt();
        p = comma + 1;
      }
      const int x = n[0], y = n[1], widthBytes = n[2], height = n[3], mode = n[4];
      if (p + qsizetype(widthBytes) * height > data.size()) {
        job.error = QStringLiteral("BITMAP data cut short");
        return job;
      }
      if (buffer.width == 0) {
        job.error = QStringLiteral("BITMAP before SIZE");
        return job;
      }
      for (int r = 0; r < height; ++r)
        for (int b = 0; b < widthBytes; ++b) {
          const auto byte = static_cast<unsigned char>(data[p + qsizetype(r) * widthBytes + b]);
          for (int bit = 0; bit < 8; ++bit) {
            const int px = x + b * 8 + bit, py = y + r;
            if (!buffer.Inside(px, py)) continue;
            const unsigned char prints = (byte & (0x80 >> bit)) ? 0 : 1;
            unsigned char &d = buffer.At(px, py);
            d = mode == 1 ? (d | prints) : mode == 2 ? (d ^ prints) : prints;
          }
        }
      at = p + qsizetype(widthBytes) * height;
      // The line ends after the data.
      if (data.mid(at, 2) == "\r\n")
        at += 2;
      else if (at < data.size() && data[at] == '\n')
        ++at;
      continue;
    }
    const QString text = line();
    if (text.trimmed().isEmpty()) continue;
    const QString name = text.section(QLatin1Char(' '), 0, 0);
    const QString args = text.section(QLatin1Char(' '), 1);
    if (name == QLatin1String("SIZE")) {
      job.settings[name] = args;
      const QStringList wh = args.split(QLatin1Char(','));
      if (wh.size() != 2) {
        job.error = QStringLiteral("SIZE needs width,height");
        return job;
      }
      buffer = Dots(TsplDots(wh[0], dpi), TsplDots(wh[1], dpi));
    } else if (name == QLatin1String("GAP") || name == QLatin1String("BLINE") ||
               name == QLatin1String("DIRECTION") || name == QLatin1String("REFERENCE") ||
               name == QLatin1String("DENSITY") || name == QLatin1String("SPEED")) {
      job.settings[name] = args;
    } else if (name == QLatin1String("CLS")) {
      std::fill(buffer.ink.begin(), buffer.ink.end(), 0);
    } else if (name == QLatin1String("PRINT")) {
      const QStringList mn = args.split(QLatin1Char(','));
      const int sets = mn.value(0).trimmed().toInt();
      const int copies = mn.size() > 1 ? mn[1].trimmed().toInt() : 1;
      job.labels << Label{buffer, sets * copies};
    } else {
      job.unknown << text.left(40);
    }
  }
  return job;
}

// ------------------------------------------------------------------ ZPL

// The rows of a ^GF field of format A: hexadecimal digits, with the
// compression of the manual: G..Y repeat the next digit 1..19 times, g..z
// 20..400 times (counts add up), "," fills the rest of the row with 0,
// "!" with 1 bits, ":" repeats the row above.
inline QByteArray ZplHexRows(const QByteArray &text, int bytesPerRow, QString *error) {
  const int digits = bytesPerRow * 2;
  QByteArray out;  // hex digits
  QByteArray row;
  QByteArray previous;
  int count = 0;
  auto endRow = [&]() {
    out += row;
    previous = row;
    row.clear();
  };
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == ' ') continue;
    if (c >= 'G' && c <= 'Y') {
      count += c - 'G' + 1;
    } else if (c >= 'g' && c <= 'z') {
      count += (c - 'g' + 1) * 20;
    } else if (c == ',') {
      row += QByteArray(digits - row.size(), '0');
      endRow();
    } else if (c == '!') {
      row += QByteArray(digits - row.size(), 'F');
      endRow();
    } else if (c == ':') {
      if (!row.isEmpty() || previous.isEmpty()) {
        *error = QStringLiteral("':' inside a row or on the first row");
        return QByteArray();
      }
      row = previous;
      endRow();
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      row += QByteArray(count ? count : 1, char(std::toupper(static_cast<unsigned char>(c))));
      count = 0;
      if (row.size() > digits) {
        *error = QStringLiteral("a row longer than its bytes");
        return QByteArray();
      }
      if (row.size() == digits) endRow();
    } else {
      *error = QStringLiteral("unexpected character '%1' in ^GF data").arg(QLatin1Char(c));
      return QByteArray();
    }
  }
  if (!row.isEmpty()) out += row;  // a last row cut short: the rest stays as it is
  return QByteArray::fromHex(out);
}

inline Job ReadZpl(const QByteArray &data) {
  Job job;
  Dots label;
  bool inFormat = false;
  int homeX = 0, homeY = 0, originX = 0, originY = 0, quantity = 1;
  int width = 0, length = 0;
  qsizetype at = 0;
  while (at < data.size()) {
    const char lead = data[at];
    if (lead != '^' && lead != '~') {
      if (lead != '\r' && lead != '\n' && lead != ' ') job.unknown << QStringLiteral("stray text");
      ++at;
      continue;
    }
    const QString name = QString::fromLatin1(data.mid(at, 3)).toUpper();
    qsizetype end = at + 3;
    // ^GF of format B carries binary bytes that may hold ^ or ~.
    if (name == QLatin1String("^GF") && data.mid(end, 1) == "B") {
      const QList<QByteArray> head = data.mid(end, 64).split(',');
      if (head.size() < 5) {
        job.error = QStringLiteral("^GFB header cut short");
        return job;
      }
      const int bytes = head[1].toInt(), perRow = head[3].toInt();
      const qsizetype start =
          end + head[0].size() + head[1].size() + head[2].size() + head[3].size() + 4;
      const QByteArray raw = data.mid(start, bytes);
      for (int i = 0; i < raw.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
          const int px = homeX + originX + (i % perRow) * 8 + bit;
          const int py = homeY + originY + i / perRow;
          if ((raw[i] & (0x80 >> bit)) && label.Inside(px, py)) label.At(px, py) = 1;
        }
      at = start + bytes;
      continue;
    }
    while (end < data.size() && data[end] != '^' && data[end] != '~') ++end;
    const QString args = QString::fromLatin1(data.mid(at + 3, end - at - 3)).trimmed();
    at = end;
    if (name == QLatin1String("^XA")) {
      inFormat = true;
      quantity = 1;
      homeX = homeY = originX = originY = 0;
      label = Dots(width, length);
    } else if (name == QLatin1String("^PW")) {
      width = args.toInt();
      label = Dots(width, length);
    } else if (name == QLatin1String("^LL")) {
      length = args.section(QLatin1Char(','), 0, 0).toInt();
      label = Dots(width, length);
    } else if (name == QLatin1String("^LH")) {
      homeX = args.section(QLatin1Char(','), 0, 0).toInt();
      homeY = args.section(QLatin1Char(','), 1, 1).toInt();
    } else if (name == QLatin1String("^FO")) {
      originX = args.section(QLatin1Char(','), 0, 0).toInt();
      originY = args.section(QLatin1Char(','), 1, 1).toInt();
    } else if (name == QLatin1String("^GF")) {
      const QStringList p = args.split(QLatin1Char(','));
      if (p.size() < 5 || p[0] != QLatin1String("A")) {
        job.error = QStringLiteral("^GF: only format A and B are read here");
        return job;
      }
      const int total = p[2].toInt(), perRow = p[3].toInt();
      QString error;
      const QByteArray bytes =
          ZplHexRows(args.section(QLatin1Char(','), 4).toLatin1(), perRow, &error);
      if (!error.isEmpty()) {
        job.error = error;
        return job;
      }
      if (bytes.size() != total) {
        job.error = QStringLiteral("^GF: %1 bytes given, %2 decoded").arg(total).arg(bytes.size());
        return job;
      }
      for (int i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
          const int px = homeX + originX + (i % perRow) * 8 + bit;
          const int py = homeY + originY + i / perRow;
          if ((bytes[i] & (0x80 >> bit)) && label.Inside(px, py)) label.At(px, py) = 1;
        }
    } else if (name == QLatin1String("^FS")) {
      originX = originY = 0;
    } else if (name == QLatin1String("^PQ")) {
      quantity = args.section(QLatin1Char(','), 0, 0).toInt();
    } else if (name == QLatin1String("^XZ")) {
      if (!inFormat) {
        job.error = QStringLiteral("^XZ without ^XA");
        return job;
      }
      inFormat = false;
      job.labels << Label{label, quantity};
    } else if (name == QLatin1String("~SD") || name == QLatin1String("^MN") ||
               name == QLatin1String("^PR")) {
      job.settings[name] = args;
    } else {
      job.unknown << name;
    }
  }
  if (inFormat) job.error = QStringLiteral("a format without ^XZ");
  return job;
}

}  // namespace labelreader
