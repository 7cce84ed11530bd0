/*
 * Reads label records from CSV bytes, checks them, and moves them into and out of the Labeldemo
 * table. ReadLabelCsvFile only loads the bytes and hands them to ReadLabelCsv. ReadLabelCsv
 * decodes the text and treats the first row the parser delivers as the header that maps file
 * columns to record columns. It then checks every later row cell by cell, and any error leaves the
 * result without records. InsertLabelRecords stores a checked list in one transaction. RecordOfRow
 * and LabelCsvBytes go the other way: a query row becomes a record, and records become CSV under
 * the same captions.
 */
#include "store/LabelCsv.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>

#include "platform/DataAccess.h"
#include "platform/Exception.h"
#include "store/dataUnit1.h"

namespace store {

// Indexed by LabelColumn, so the entries must stay in enum order. The export header,
// ColumnOfHeader and the insert all look up field and caption by that index.
const LabelColumnName kLabelColumns[kLabelColumnCount] = {
    {"yesprn", "打印"},        {"printzan", "打印数量"},    {"demoName", "模板名"},
    {"barcode", "条形码数据"}, {"labdi", "标题(第一行)"},   {"cbiho", "编号(第二行)"},
    {"cName", "品名(第三行)"}, {"cxinho", "型号(第四行)"},  {"danwei", "单位(第五行)"},
    {"candi", "产地(第六行)"}, {"danjain", "单价(最后行)"}, {"bintype", "分类"},
};

namespace {

QString Caption(int column) {
  return QString::fromUtf8(kLabelColumns[column].caption);
}

// Header names: captions as written (full-width brackets too) and column
// names in any case.
int ColumnOfHeader(const QString &header) {
  QString h = header.trimmed();
  // Full-width brackets become ASCII, so a header typed as "标题（第一行）" matches the caption
  // "标题(第一行)".
  h.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
  // A caption must match exactly after trimming; a field name matches in any case, so "BARCODE"
  // gives lcBarcode.
  for (int c = 0; c < kLabelColumnCount; ++c)
    if (h == Caption(c) ||
        h.compare(QLatin1String(kLabelColumns[c].field), Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

// A print mark as spreadsheets and people write it.
int ReadMark(const QString &value) {
  // Upper-casing lets "yes", "True" and "n" match. The empty text counts as no, so a blank print
  // cell means "do not print".
  const QString v = value.trimmed().toUpper();
  for (const char *yes : {"Y", "YES", "T", "TRUE", "1", "√", "是"})
    if (v == QString::fromUtf8(yes)) return 1;
  for (const char *no : {"", "N", "NO", "F", "FALSE", "0", "否"})
    if (v == QString::fromUtf8(no)) return 0;
  // Anything else, such as "X", gives -1, which readRow reports as an error.
  return -1;
}

QString Where(int line, int column) {
  return QStringLiteral("第 %1 行“%2”：").arg(line).arg(Caption(column));
}

// A cell as a message quotes it: on one line, cut to a readable length.
QString Quote(const QString &value) {
  // Control characters, such as a line break inside a quoted field, become spaces so the message
  // stays on one line. A 45-character cell is shown as its first 40 characters plus "…".
  QString v = value.left(kCsvQuotedLength + 1);
  for (QChar &c : v)
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  if (value.size() > kCsvQuotedLength) v = v.left(kCsvQuotedLength) + QStringLiteral("…");
  return QStringLiteral("“%1”").arg(v);
}

// A number as a spreadsheet shows a long one: "6.90103E+12".
bool ScientificNumber(const QString &value) {
  // Also matches a comma decimal ("6,90103E+12"). Only a positive exponent matches, since a
  // barcode never turns into a negative one.
  static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]+)?[Ee]\\+[0-9]+$"));
  return form.match(value).hasMatch();
}

bool AllDigits(const QString &value) {
  // Empty is not all digits, so an empty barcode draws no length warning.
  if (value.isEmpty()) return false;
  for (QChar c : value)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

}  // namespace

LabelCsvResult ReadLabelCsvFile(const QString &path, const QString &defaultCategory,
                                int maxRecords) {
  QByteArray bytes;
  try {
    bytes = ReadCsvFile(path);
  } catch (const std::exception &e) {
    LabelCsvResult result;
    result.errors << platform::ExceptionText(e);
    return result;
  }
  return ReadLabelCsv(bytes, defaultCategory, maxRecords);
}

LabelCsvResult ReadLabelCsv(const QByteArray &bytes, const QString &defaultCategory,
                            int maxRecords) {
  LabelCsvResult result;
  // Caps the row messages and warnings at 200. Header errors and whole-file refusals are added
  // without the cap.
  constexpr int kMostErrors = 200;
  // Used for faults that reject the whole file: the message is kept and any records read so far
  // are dropped.
  auto refuseFile = [&](const QString &text) {
    result.errors << text;
    result.records.clear();
  };
  QString text;
  try {
    text = DecodeCsvText(bytes, &result.encoding);
  } catch (const std::exception &e) {
    refuseFile(platform::ExceptionText(e));
    return result;
  }
  bool haveHeader = false;
  // Sized to the header's width. A cell past that width, or under an unnamed or refused header,
  // maps to -1.
  std::vector<int> map;  // which record column each file column feeds
  bool seen[kLabelColumnCount] = {};
  int rowsRead = 0;

  // The header row: which file column feeds which record column.
  auto readHeader = [&](const CsvRow &header) {
    map.assign(static_cast<size_t>(header.fields.size()), -1);
    for (int i = 0; i < header.fields.size(); ++i) {
      const QString name = header.fields[i];
      // The -1 stays in map, so readRow refuses any row with content in this column.
      if (name.trimmed().isEmpty()) continue;  // checked per row: its cells must stay empty
      const int c = ColumnOfHeader(name);
      if (c < 0) {
        result.errors << QStringLiteral(
                             "第 %1 行第 %2 "
                             "列：不认识的列名%"
                             "3。可用的列名是表格的标题，如“模板名”“条形码数据”“打印数量”“分类”。")
                             .arg(header.line)
                             .arg(i + 1)
                             .arg(Quote(name));
        continue;
      }
      if (seen[c]) {
        result.errors << QStringLiteral("第 %1 行第 %2 列：列“%3”出现了两次。")
                             .arg(header.line)
                             .arg(i + 1)
                             .arg(Caption(c));
        continue;
      }
      seen[c] = true;
      map[static_cast<size_t>(i)] = c;
    }
    result.hasPrintColumn = seen[lcYesprn];
    // Returning false stops the parser, so no row is read under a faulty header.
    return result.errors.isEmpty();
  };

  auto readRow = [&](const CsvRow &row) {
    bool empty = true;
    // Only a truly empty cell counts as empty: a cell of blanks makes the row count and be
    // checked.
    for (const QString &f : row.fields)
      if (!f.isEmpty()) empty = false;
    if (empty) return true;
    // Counts every non-empty row, refused or not. With maxRecords 100000, the 100001st such row
    // refuses the file and stops reading.
    if (++rowsRead > maxRecords) {
      refuseFile(QStringLiteral(
                     "第 %1 行：一个文件最多 %2 条记录。请把记录分成几个文件，分几次导入或打印。")
                     .arg(row.line)
                     .arg(maxRecords));
      return false;
    }
    LabelRecord rec;
    rec.line = row.line;
    bool bad = false;
    auto refuse = [&](const QString &message) {
      if (result.errors.size() < kMostErrors) result.errors << message;
      bad = true;
    };
    for (int i = 0; i < row.fields.size(); ++i) {
      const QString &value = row.fields[i];
      const int c = i < static_cast<int>(map.size()) ? map[static_cast<size_t>(i)] : -1;
      if (c < 0) {
        if (!value.isEmpty())
          refuse(QStringLiteral("第 %1 行第 %2 列：这一列没有列名，它的内容%3不知道放到哪里。")
                     .arg(row.line)
                     .arg(i + 1)
                     .arg(Quote(value)));
        continue;
      }
      if (c == lcYesprn) {
        const int mark = ReadMark(value);
        if (mark < 0)
          refuse(Where(row.line, c) + QStringLiteral("%1不是 Y 或 N。").arg(Quote(value)));
        // An unreadable mark leaves yesprn false, but the row is already marked bad and is not
        // kept.
        rec.yesprn = mark == 1;
      } else if (c == lcPrintzan) {
        bool ok = true;
        const QString v = value.trimmed();
        // An empty cell gives 0. toLongLong rejects "3.0" or "1e3", and the range is 0 to
        // kCsvMaxCopies.
        const qlonglong n = v.isEmpty() ? 0 : v.toLongLong(&ok);
        if (!ok || n < 0 || n > kCsvMaxCopies)
          refuse(
              Where(row.line, c) +
              QStringLiteral("%1不是 0 到 %2 之间的整数。").arg(Quote(value)).arg(kCsvMaxCopies));
        else
          rec.printzan = static_cast<int>(n);
      } else {
        // Undoes the leading "'" that WriteTextCell adds on export, so an exported file reads back
        // unchanged.
        QString v = ReadTextCell(value);
        // The category is never printed: it keeps its name as it is; a
        // barcode with ";" is refused by the rule below.
        if (c != lcBintype && c != lcBarcode) v.replace(QLatin1Char(';'), QChar(0xFF1B));
        // The check sees the text after the ";" replacement, under the record's database field
        // name.
        const QString problem = StoredTextProblem(QLatin1String(kLabelColumns[c].field), v);
        if (!problem.isEmpty()) refuse(QStringLiteral("第 %1 行：").arg(row.line) + problem);
        rec.text[c] = v;
      }
    }
    // Checked after the loop, so it applies whether or not the file has a barcode column. Ten
    // digits such as "6901034567" only warn, because 8, 12 and 13 are the accepted lengths.
    const QString code = rec.text[lcBarcode].trimmed();
    if (ScientificNumber(code)) {
      refuse(Where(row.line, lcBarcode) +
             QStringLiteral("%1是表格软件改成科学计数法的数字，原来的条形码已经丢失。请在表格软件中"
                            "把这一列设为“文本”，重新输入条形码后再另存为 CSV。")
                 .arg(Quote(code)));
    } else if (AllDigits(code) && code.size() != 8 && code.size() != 12 && code.size() != 13) {
      if (result.warnings.size() < kMostErrors)
        result.warnings << Where(row.line, lcBarcode) + QStringLiteral(
                                                            "%1有 %2 位数字，商品条码应是 8、12 或 "
                                                            "13 位：可能是表格软件去掉了开头的 0。")
                                                            .arg(Quote(code))
                                                            .arg(code.size());
    }
    // Covers the template name through the price; the category is left out and handled below.
    for (int c = lcDemoName; c <= lcDanjain; ++c)
      if (rec.text[c].isEmpty()) rec.text[c] = QStringLiteral("-");
    if (rec.text[lcBintype].trimmed().isEmpty()) {
      rec.text[lcBintype] = defaultCategory;
      // The category stays empty; the caller learns of it through needsCategory.
      if (defaultCategory.isEmpty()) result.needsCategory = true;
    }
    // Any refused row has already added an error, so the records are cleared at the end in any
    // case.
    if (!bad) result.records.push_back(std::move(rec));
    return true;
  };

  try {
    // The first row reaches readHeader and every later one reaches readRow. Either one returning
    // false stops the parse.
    ParseCsvRows(text, [&](CsvRow &row) {
      if (!haveHeader) {
        haveHeader = true;
        return readHeader(row);
      }
      return readRow(row);
    });
  } catch (const std::exception &e) {
    // Parser faults (a quote left open, too many fields) refuse the file.
    refuseFile(platform::ExceptionText(e));
    return result;
  }
  if (!haveHeader) {
    result.errors << QStringLiteral(
        "文件是空的：第一行应是列名，例如“模板名,条形码数据,单价(最后行)”。");
    return result;
  }
  // A file is taken whole or not at all: one bad row leaves no records.
  if (!result.errors.isEmpty()) {
    result.records.clear();
    return result;
  }
  // Also reached when every row after the header was empty.
  if (result.records.empty()) result.errors << QStringLiteral("文件里只有列名，没有记录。");
  return result;
}

namespace {

void Check(sqlite3 *db, int code) {
  // SQLITE_DONE and SQLITE_ROW pass, because sqlite3_step results go through here as well.
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
    throw platform::Exception(
        platform::ErrorKind::Database,
        QStringLiteral(
            "写入数据库失败（%1），一条记录也没有导入。请关闭其他正在使用数据的程序后再试。")
            .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

}  // namespace

void InsertLabelRecords(platform::Connection &connection, const std::vector<LabelRecord> &records) {
  sqlite3 *db = connection.Handle();
  if (!db)
    throw platform::Exception(platform::ErrorKind::Database,
                              QStringLiteral("数据库没有打开，一条记录也没有导入。"));
  // IMMEDIATE takes the write lock at once, so a busy database fails here before any row is
  // inserted.
  Check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  sqlite3_stmt *s = nullptr;
  try {
    Check(db, sqlite3_prepare_v2(db,
                                 "insert into Labeldemo(bintype,barcode,labdi,cbiho,cName,cxinho,"
                                 "danwei,candi,demoName,danjain,yesprn,printzan) values "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &s, nullptr));
    // Follows the first ten columns of the insert; yesprn and printzan are bound after them as
    // parameters 11 and 12.
    static constexpr LabelColumn order[] = {lcBintype, lcBarcode, lcLabdi, lcCbiho,    lcCName,
                                            lcCxinho,  lcDanwei,  lcCandi, lcDemoName, lcDanjain};
    for (const LabelRecord &rec : records) {
      int i = 1;
      for (LabelColumn c : order) {
        const QByteArray v = rec.text[c].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because v is destroyed at the end of each
        // pass.
        Check(db, sqlite3_bind_text(s, i++, v.constData(), v.size(), SQLITE_TRANSIENT));
      }
      const QByteArray mark = platform::WriteBoolean(rec.yesprn).toUtf8();
      Check(db, sqlite3_bind_text(s, i++, mark.constData(), mark.size(), SQLITE_TRANSIENT));
      Check(db, sqlite3_bind_int(s, i++, rec.printzan));
      Check(db, sqlite3_step(s));
      // Reset lets the one prepared statement serve the next record; each pass binds all 12
      // parameters again.
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // Cleared so the catch block does not finalize the statement a second time if COMMIT fails.
    s = nullptr;
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  } catch (...) {
    if (s) sqlite3_finalize(s);
    // Rolls back every record inserted so far, then rethrows the original error.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

LabelRecord RecordOfRow(const platform::Query &q, int row) {
  auto value = [&](const char *field) {
    const int index = q.FieldIndex(QString::fromLatin1(field));
    // A field missing from the query reads as null, and so becomes empty text.
    return index < 0 ? QVariant() : q.ValueAt(row, index);
  };
  LabelRecord rec;
  // Reads every text column from the template name to the category.
  for (int c = lcDemoName; c < kLabelColumnCount; ++c) {
    const QVariant v = value(kLabelColumns[c].field);
    rec.text[c] = v.isNull() ? QString() : v.toString();
  }
  rec.yesprn = platform::ReadBoolean(value("yesprn"));
  const QVariant copies = value("printzan");
  // Read through text, so a stored value that is not a whole number gives 0.
  rec.printzan = copies.isNull() ? 0 : copies.toString().trimmed().toInt();
  return rec;
}

QByteArray LabelCsvBytes(const std::vector<LabelRecord> &records) {
  std::vector<QStringList> rows;
  rows.reserve(records.size() + 1);
  QStringList header;
  // The captions are written in enum order, so ColumnOfHeader maps the file back to the same
  // columns.
  for (int c = 0; c < kLabelColumnCount; ++c) header << Caption(c);
  rows.push_back(header);
  for (const LabelRecord &rec : records) {
    QStringList row;
    // The first two cells are the print mark and the copy count, matching lcYesprn and lcPrintzan.
    // The text columns follow in enum order.
    row << platform::WriteBoolean(rec.yesprn) << QString::number(rec.printzan);
    for (int c = lcDemoName; c < kLabelColumnCount; ++c) row << WriteTextCell(rec.text[c]);
    rows.push_back(row);
  }
  return WriteCsv(rows);
}

}  // namespace store
