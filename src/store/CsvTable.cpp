#include "store/CsvTable.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <iconv.h>

#include "platform/Exception.h"

namespace store {

namespace {

bool ValidUtf8(const QByteArray &bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);  // decoding happens on conversion
  return !decoder.hasError();
}

// GB18030 through the C library's converter, which every Debian system has.
QString FromGb18030(const QByteArray &bytes) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw platform::Exception(QStringLiteral("系统缺少 GB18030 编码转换，无法读取这个文件。"));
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
    // A byte that is no GB18030 either: the file is in neither encoding.
    const qsizetype offset = in - bytes.constData();
    iconv_close(cd);
    const int line = static_cast<int>(bytes.left(offset).count('\n')) + 1;
    throw platform::Exception(
        QStringLiteral("第 %1 行：文件既不是 UTF-8 也不是 GB18030 编码，请在表格软件中另存为 CSV（UTF-8）。")
            .arg(line));
  }
  iconv_close(cd);
  out.resize(dst - out.data());
  return QString::fromUtf8(out);
}

}  // namespace

QString DecodeCsvText(const QByteArray &bytes, QString *encoding) {
  auto say = [encoding](const char *name) {
    if (encoding) *encoding = QString::fromLatin1(name);
  };
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    say("UTF-8");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes.mid(3));
  }
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool little = bytes.startsWith("\xFF\xFE");
    say(little ? "UTF-16LE" : "UTF-16BE");
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes.mid(2));
  }
  if (ValidUtf8(bytes)) {
    say("UTF-8");
    return QString::fromUtf8(bytes);
  }
  say("GB18030");
  return FromGb18030(bytes);
}

CsvTable ParseCsv(const QString &text) {
  CsvTable table;
  // The separator: tabs or commas outside quotes on the first line.
  {
    int commas = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
      if (c == QLatin1Char('"')) quoted = !quoted;
      else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) break;
      else if (!quoted && c == QLatin1Char(',')) ++commas;
      else if (!quoted && c == QLatin1Char('\t')) ++tabs;
    }
    table.separator = tabs > commas ? QLatin1Char('\t') : QLatin1Char(',');
  }
  const QChar sep = table.separator;
  const qsizetype n = text.size();
  qsizetype i = 0;
  int line = 1;
  CsvRow row;
  QString field;
  bool rowOpen = false;  // something of the current row has been read
  auto endField = [&] {
    row.fields << field;
    field.clear();
  };
  auto endRow = [&] {
    endField();
    table.rows.push_back(std::move(row));
    row = CsvRow();
    rowOpen = false;
  };
  while (i < n) {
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
        if (q == QLatin1Char('\n')) ++line;
        else if (q == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))) ++line;
        field += q;
        ++i;
      }
      if (!closed)
        throw platform::Exception(
            QStringLiteral("第 %1 行：引号没有结束，文件不完整。").arg(startLine));
      // Text after the closing quote up to the separator is kept as it is.
      while (i < n && text[i] != sep && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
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
  if (rowOpen) endRow();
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
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace store
