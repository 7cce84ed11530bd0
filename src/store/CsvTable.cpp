#include "store/CsvTable.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/SafeFile.h"

namespace store {

namespace {

// Lines of the raw bytes as the parser counts them: a line ends with LF,
// CR LF or a CR alone. Neither encoding has these bytes inside a character.
// each(begin, end, number) returns false to stop.
template <typename Each>
void ForEachLine(const QByteArray &bytes, qsizetype from, Each each) {
  const char *d = bytes.constData();
  const qsizetype n = bytes.size();
  qsizetype begin = from;
  int number = 1;
  for (qsizetype i = from; i < n; ++i) {
    if (d[i] != '\n' && d[i] != '\r') continue;
    if (!each(begin, i, number++)) return;
    if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (begin < n) each(begin, n, number);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const unsigned char *p, qsizetype n) {
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + more >= n) return false;  // cut off at the end of the line
    if (p[i + 1] < low || p[i + 1] > high) return false;
    for (int k = 2; k <= more; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += more + 1;
  }
  return true;
}

// The byte structure of GB18030: one byte below 0x80, two bytes (lead 81-FE,
// trail 40-7E or 80-FE) or four (81-FE, 30-39, 81-FE, 30-39). plausible
// says whether every two-byte character lies in the GB2312 area (both bytes
// A1-FE), where nearly all the text of a Chinese shop lies; UTF-8 Chinese
// read as GB18030 almost never does.
bool IsGb18030(const unsigned char *p, qsizetype n, bool *plausible) {
  bool common = true;
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c == 0x80 || c == 0xFF || i + 1 >= n) return false;
    const unsigned char t = p[i + 1];
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
      if (c < 0xA1 || t < 0xA1) common = false;
      i += 2;
    } else if (t >= 0x30 && t <= 0x39) {
      if (i + 3 >= n || p[i + 2] < 0x81 || p[i + 2] > 0xFE || p[i + 3] < 0x30 || p[i + 3] > 0x39)
        return false;
      common = false;
      i += 4;
    } else {
      return false;
    }
  }
  if (plausible) *plausible = common;
  return true;
}

bool IsAscii(const unsigned char *p, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

[[noreturn]] void RefuseLine(int line, const char *fits) {
  // fits: the encoding the line is in, when it is in one.
  if (fits)
    throw platform::Exception(platform::ErrorKind::BadInput,
                              QStringLiteral("第 %1 行的编码是 "
                                             "%2，和文件的其他行不同：一个文件只能用一种编码。请在"
                                             "表格软件中把整个文件另存为“CSV UTF-8”后再导入。")
                                  .arg(line)
                                  .arg(QString::fromLatin1(fits)));
  throw platform::Exception(
      platform::ErrorKind::BadInput,
      QStringLiteral(
          "第 %1 行：文件既不是 UTF-8 也不是 GB18030 编码，请在表格软件中另存为 CSV（UTF-8）。")
          .arg(line));
}

// GB18030 through the C library's converter, which every Debian system has.
QString FromGb18030(const QByteArray &bytes) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw platform::Exception(platform::ErrorKind::File,
                              QStringLiteral("系统缺少 GB18030 编码转换，无法读取这个文件。"));
  QByteArray out;
  out.resize(bytes.size() * 2 + 16);
  char *in = const_cast<char *>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char *dst = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = static_cast<size_t>(out.size() - used);
      continue;
    }
    // A sequence that has the shape of GB18030 but stands for no character.
    const qsizetype offset = in - bytes.constData();
    iconv_close(cd);
    int line = 1;
    ForEachLine(bytes, 0, [&](qsizetype begin, qsizetype, int number) {
      if (begin > offset) return false;
      line = number;
      return true;
    });
    RefuseLine(line, nullptr);
  }
  iconv_close(cd);
  out.resize(dst - out.data());
  return QString::fromUtf8(out);
}

}  // namespace

QByteArray ReadCsvFile(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  // Without blocking: a pipe with no writer must not hang the reader.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    throw platform::Exception(platform::ErrorKind::File,
                              QStringLiteral("无法读取文件“%1”：%2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw platform::Exception(
        platform::ErrorKind::File,
        QStringLiteral("“%1”不是普通文件（是文件夹、设备或管道），不能作为 CSV 文件读取。")
            .arg(path));
  const QString tooBig =
      QStringLiteral("文件“%1”超过 %2 MB，没有读取。请把记录分成几个较小的文件再导入。")
          .arg(path)
          .arg(kCsvMaxFileBytes / (1024 * 1024));
  if (st.st_size > kCsvMaxFileBytes) throw platform::Exception(platform::ErrorKind::File, tooBig);
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
  qsizetype got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file grew while being read.
      if (got > kCsvMaxFileBytes) throw platform::Exception(platform::ErrorKind::File, tooBig);
      bytes.resize(std::min<qsizetype>(bytes.size() * 2, kCsvMaxFileBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw platform::Exception(platform::ErrorKind::File,
                                QStringLiteral("无法读取文件“%1”：%2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (n == 0) break;
    got += n;
  }
  if (got > kCsvMaxFileBytes) throw platform::Exception(platform::ErrorKind::File, tooBig);
  bytes.resize(got);
  return bytes;
}

QString DecodeCsvText(const QByteArray &bytes, QString *encoding) {
  auto say = [encoding](const char *name) {
    if (encoding) *encoding = QString::fromLatin1(name);
  };
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool little = bytes.startsWith("\xFF\xFE");
    say(little ? "UTF-16LE" : "UTF-16BE");
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.mid(2));
    if (decoder.hasError())
      throw platform::Exception(
          platform::ErrorKind::BadInput,
          QStringLiteral("文件标明是 UTF-16 编码，其中却有不成字的字节。请在表格软件中另存为“CSV "
                         "UTF-8”后再导入。"));
    return text;
  }
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  const qsizetype from = bom ? 3 : 0;
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
  if (IsUtf8(data + from, bytes.size() - from)) {
    say("UTF-8");
    return QString::fromUtf8(bytes.constData() + from, bytes.size() - from);
  }
  // Not UTF-8 throughout: each line gives its vote. A line that is UTF-8
  // and nothing like GB2312 text votes UTF-8; a line that is GB18030 and no
  // UTF-8 votes GB18030; a line that could be either has no say.
  struct Kind {
    bool ascii = true, utf8 = true, gb = true, gbPlausible = true;
  };
  auto kindOf = [&](qsizetype begin, qsizetype end) {
    Kind k;
    const unsigned char *p = data + begin;
    const qsizetype n = end - begin;
    k.ascii = IsAscii(p, n);
    if (!k.ascii) {
      k.utf8 = IsUtf8(p, n);
      k.gb = IsGb18030(p, n, &k.gbPlausible);
    }
    return k;
  };
  int votesUtf8 = 0, votesGb = 0;
  ForEachLine(bytes, from, [&](qsizetype begin, qsizetype end, int) {
    const Kind k = kindOf(begin, end);
    if (k.ascii) return true;
    if (k.utf8 && !k.gbPlausible) ++votesUtf8;
    if (k.gb && !k.utf8) ++votesGb;
    return true;
  });
  const bool utf8File = bom || votesUtf8 > votesGb;
  // The first line that does not fit the file's encoding is named: in a
  // UTF-8 file one that is no UTF-8; in a GB18030 file one that is no
  // GB18030 or is plainly UTF-8.
  ForEachLine(bytes, from, [&](qsizetype begin, qsizetype end, int number) {
    const Kind k = kindOf(begin, end);
    if (k.ascii) return true;
    if (utf8File && !k.utf8) RefuseLine(number, k.gb ? "GB18030（GBK）" : nullptr);
    if (!utf8File && !k.gb) RefuseLine(number, k.utf8 ? "UTF-8" : nullptr);
    if (!utf8File && k.utf8 && !k.gbPlausible) RefuseLine(number, "UTF-8");
    return true;
  });
  say("GB18030");
  return FromGb18030(bytes);
}

QChar ParseCsvRows(const QString &text, const std::function<bool(CsvRow &row)> &onRow) {
  QChar separator;
  // The separator: tabs or commas outside quotes on the first line.
  {
    int commas = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
      if (c == QLatin1Char('"'))
        quoted = !quoted;
      else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
        break;
      else if (!quoted && c == QLatin1Char(','))
        ++commas;
      else if (!quoted && c == QLatin1Char('\t'))
        ++tabs;
    }
    separator = tabs > commas ? QLatin1Char('\t') : QLatin1Char(',');
  }
  const QChar sep = separator;
  const qsizetype n = text.size();
  qsizetype i = 0;
  int line = 1;
  CsvRow row;
  QString field;
  bool rowOpen = false;  // something of the current row has been read
  bool go = true;        // onRow wants more rows
  auto endField = [&] {
    if (row.fields.size() >= kCsvMaxFields)
      throw platform::Exception(platform::ErrorKind::BadInput,
                                QStringLiteral("第 %1 行：一行超过 %2 列，这不是一个记录表。")
                                    .arg(row.line)
                                    .arg(kCsvMaxFields));
    row.fields << field;
    field.clear();
  };
  auto endRow = [&] {
    endField();
    go = onRow(row);
    row = CsvRow();
    rowOpen = false;
  };
  while (go && i < n) {
    if (!rowOpen) {
      row.line = line;
      rowOpen = true;
    }
    const QChar c = text[i];
    if (c == QLatin1Char('"') && field.isEmpty()) {
      // A quoted field, up to the quote that is not doubled.
      const int startLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar q = text[i];
        if (q == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (q == QLatin1Char('\n'))
          ++line;
        else if (q == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n')))
          ++line;
        field += q;
        ++i;
      }
      if (!closed)
        throw platform::Exception(
            platform::ErrorKind::BadInput,
            QStringLiteral("第 %1 行：引号没有结束，文件不完整。").arg(startLine));
      // Text after the closing quote up to the separator is kept as it is.
      while (i < n && text[i] != sep && text[i] != QLatin1Char('\n') &&
             text[i] != QLatin1Char('\r'))
        field += text[i++];
      continue;
    }
    if (c == sep) {
      endField();
      ++i;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
      ++line;
      endRow();
    } else {
      field += c;
      ++i;
    }
  }
  if (go && rowOpen) endRow();
  return separator;
}

CsvTable ParseCsv(const QString &text) {
  CsvTable table;
  table.separator = ParseCsvRows(text, [&table](CsvRow &row) {
    table.rows.push_back(std::move(row));
    return true;
  });
  return table;
}

CsvTable ReadCsv(const QByteArray &bytes) {
  QString encoding;
  const QString text = DecodeCsvText(bytes, &encoding);
  CsvTable table = ParseCsv(text);
  table.encoding = encoding;
  return table;
}

QString CsvField(const QString &value) {
  const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                     value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                     value.contains(QLatin1Char('\t')) ||
                     (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
  if (!quote) return value;
  QString out = value;
  out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

// A number a spreadsheet takes as a number, not as a formula: "-5", "+3.20".
bool PlainNumber(const QString &v) {
  qsizetype i = (v.startsWith(QLatin1Char('-')) || v.startsWith(QLatin1Char('+'))) ? 1 : 0;
  qsizetype digits = 0;
  bool point = false;
  for (; i < v.size(); ++i) {
    const QChar c = v[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      ++digits;
    else if (c == QLatin1Char('.') && !point)
      point = true;
    else
      return false;
  }
  return digits > 0 && !v.endsWith(QLatin1Char('.'));
}

// A text a spreadsheet would run as a formula.
bool FormulaStart(const QString &v) {
  if (v.isEmpty() || v == QLatin1String("-") || PlainNumber(v)) return false;
  const QChar c = v.front();
  return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
         c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Quotes, then a formula start: written with one more quote, so that it is
// told apart from a quote added in front of a formula.
bool QuotedFormulaStart(const QString &v) {
  qsizetype i = 0;
  while (i < v.size() && v[i] == QLatin1Char('\'')) ++i;
  return i > 0 && FormulaStart(v.mid(i));
}

}  // namespace

QString WriteTextCell(const QString &value) {
  return FormulaStart(value) || QuotedFormulaStart(value) ? QLatin1Char('\'') + value : value;
}

QString ReadTextCell(const QString &cell) {
  if (!cell.startsWith(QLatin1Char('\''))) return cell;
  const QString rest = cell.mid(1);
  return FormulaStart(rest) || QuotedFormulaStart(rest) ? rest : cell;
}

QByteArray WriteCsv(const std::vector<QStringList> &rows) {
  QString text;
  for (const QStringList &row : rows) {
    for (int i = 0; i < row.size(); ++i) {
      if (i) text += QLatin1Char(',');
      text += CsvField(row[i]);
    }
    text += QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool SaveWhole(const QString &path, const QByteArray &bytes, QString *error) {
  platform::SafeFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.Commit())
    return true;
  if (error) *error = file.Reason();
  return false;
}

}  // namespace store
