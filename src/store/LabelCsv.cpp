#include "store/LabelCsv.h"

#include <sqlite3.h>

#include <QHash>

#include "platform/DataAccess.h"
#include "platform/Exception.h"

namespace store {

const LabelColumnName kLabelColumns[kLabelColumnCount] = {
    {"yesprn", "打印"},           {"printzan", "打印数量"},     {"demoName", "模板名"},
    {"barcode", "条形码数据"},    {"labdi", "标题(第一行)"},    {"cbiho", "编号(第二行)"},
    {"cName", "品名(第三行)"},    {"cxinho", "型号(第四行)"},   {"danwei", "单位(第五行)"},
    {"candi", "产地(第六行)"},    {"danjain", "单价(最后行)"},  {"bintype", "分类"},
};

namespace {

QString Caption(int column) { return QString::fromUtf8(kLabelColumns[column].caption); }

// Header names: captions as written (full-width brackets too) and column
// names in any case.
int ColumnOfHeader(const QString &header) {
  QString h = header.trimmed();
  h.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
  for (int c = 0; c < kLabelColumnCount; ++c)
    if (h == Caption(c) || h.compare(QLatin1String(kLabelColumns[c].field), Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

// A print mark as spreadsheets and people write it.
int ReadMark(const QString &value) {
  const QString v = value.trimmed().toUpper();
  for (const char *yes : {"Y", "YES", "T", "TRUE", "1", "√", "是"})
    if (v == QString::fromUtf8(yes)) return 1;
  for (const char *no : {"", "N", "NO", "F", "FALSE", "0", "否"})
    if (v == QString::fromUtf8(no)) return 0;
  return -1;
}

QString Where(int line, int column) {
  return QStringLiteral("第 %1 行“%2”：").arg(line).arg(Caption(column));
}

}  // namespace

LabelCsvResult ReadLabelCsv(const QByteArray &bytes, const QString &defaultCategory) {
  LabelCsvResult result;
  CsvTable table;
  try {
    table = ReadCsv(bytes);
  } catch (const std::exception &e) {
    result.errors << platform::ExceptionText(e);
    return result;
  }
  result.encoding = table.encoding;
  if (table.rows.empty()) {
    result.errors << QStringLiteral("文件是空的：第一行应是列名，例如“模板名,条形码数据,单价(最后行)”。");
    return result;
  }
  // The header row: which file column feeds which record column.
  const CsvRow &header = table.rows.front();
  std::vector<int> map(static_cast<size_t>(header.fields.size()), -1);
  bool seen[kLabelColumnCount] = {};
  for (int i = 0; i < header.fields.size(); ++i) {
    const QString name = header.fields[i];
    if (name.trimmed().isEmpty()) continue;  // checked per row: its cells must stay empty
    const int c = ColumnOfHeader(name);
    if (c < 0) {
      result.errors << QStringLiteral("第 %1 行第 %2 列：不认识的列名“%3”。可用的列名是表格的标题，如“模板名”“条形码数据”“打印数量”“分类”。")
                           .arg(header.line).arg(i + 1).arg(name);
      continue;
    }
    if (seen[c]) {
      result.errors << QStringLiteral("第 %1 行第 %2 列：列“%3”出现了两次。").arg(header.line).arg(i + 1).arg(Caption(c));
      continue;
    }
    seen[c] = true;
    map[static_cast<size_t>(i)] = c;
  }
  if (!result.errors.isEmpty()) return result;
  result.hasPrintColumn = seen[lcYesprn];

  result.records.reserve(table.rows.size() - 1);
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const CsvRow &row = table.rows[r];
    bool empty = true;
    for (const QString &f : row.fields)
      if (!f.isEmpty()) empty = false;
    if (empty) continue;
    LabelRecord rec;
    rec.line = row.line;
    bool bad = false;
    auto refuse = [&](const QString &text) {
      if (result.errors.size() < 200) result.errors << text;
      bad = true;
    };
    for (int i = 0; i < row.fields.size(); ++i) {
      const QString &value = row.fields[i];
      const int c = i < static_cast<int>(map.size()) ? map[static_cast<size_t>(i)] : -1;
      if (c < 0) {
        if (!value.isEmpty())
          refuse(QStringLiteral("第 %1 行第 %2 列：这一列没有列名，它的内容“%3”不知道放到哪里。")
                     .arg(row.line).arg(i + 1).arg(value.left(20)));
        continue;
      }
      if (c == lcYesprn) {
        const int mark = ReadMark(value);
        if (mark < 0) refuse(Where(row.line, c) + QStringLiteral("“%1”不是 Y 或 N。").arg(value));
        rec.yesprn = mark == 1;
      } else if (c == lcPrintzan) {
        bool ok = true;
        const QString v = value.trimmed();
        const qlonglong n = v.isEmpty() ? 0 : v.toLongLong(&ok);
        if (!ok || n < 0 || n > kCsvMaxCopies)
          refuse(Where(row.line, c) +
                 QStringLiteral("“%1”不是 0 到 %2 之间的整数。").arg(value).arg(kCsvMaxCopies));
        else
          rec.printzan = static_cast<int>(n);
      } else {
        if (value.size() > kCsvMaxTextLength)
          refuse(Where(row.line, c) + QStringLiteral("文字有 %1 个字符，最多 %2 个。")
                                          .arg(value.size()).arg(kCsvMaxTextLength));
        rec.text[c] = value;
      }
    }
    for (int c = lcDemoName; c <= lcDanjain; ++c)
      if (rec.text[c].isEmpty()) rec.text[c] = QStringLiteral("-");
    if (rec.text[lcBintype].trimmed().isEmpty()) {
      rec.text[lcBintype] = defaultCategory;
      if (defaultCategory.isEmpty()) result.needsCategory = true;
    }
    if (!bad) result.records.push_back(std::move(rec));
  }
  if (result.records.empty() && result.errors.isEmpty())
    result.errors << QStringLiteral("文件里只有列名，没有记录。");
  return result;
}

namespace {

void Check(sqlite3 *db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
    throw platform::Exception(QStringLiteral("写入数据库失败（%1），一条记录也没有导入。请关闭其他正在使用数据的程序后再试。")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

}  // namespace

void InsertLabelRecords(platform::Connection &connection, const std::vector<LabelRecord> &records) {
  sqlite3 *db = connection.Handle();
  if (!db) throw platform::Exception(QStringLiteral("数据库没有打开，一条记录也没有导入。"));
  Check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  sqlite3_stmt *s = nullptr;
  try {
    Check(db, sqlite3_prepare_v2(db,
                                 "insert into Labeldemo(bintype,barcode,labdi,cbiho,cName,cxinho,"
                                 "danwei,candi,demoName,danjain,yesprn,printzan) values "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &s, nullptr));
    static constexpr LabelColumn order[] = {lcBintype, lcBarcode, lcLabdi,  lcCbiho,    lcCName,
                                            lcCxinho,  lcDanwei,  lcCandi,  lcDemoName, lcDanjain};
    for (const LabelRecord &rec : records) {
      int i = 1;
      for (LabelColumn c : order) {
        const QByteArray v = rec.text[c].toUtf8();
        Check(db, sqlite3_bind_text(s, i++, v.constData(), v.size(), SQLITE_TRANSIENT));
      }
      const QByteArray mark = platform::WriteBoolean(rec.yesprn).toUtf8();
      Check(db, sqlite3_bind_text(s, i++, mark.constData(), mark.size(), SQLITE_TRANSIENT));
      Check(db, sqlite3_bind_int(s, i++, rec.printzan));
      Check(db, sqlite3_step(s));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    s = nullptr;
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  } catch (...) {
    if (s) sqlite3_finalize(s);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

LabelRecord RecordOfRow(const platform::Query &q, int row) {
  auto value = [&](const char *field) {
    const int index = q.FieldIndex(QString::fromLatin1(field));
    return index < 0 ? QVariant() : q.ValueAt(row, index);
  };
  LabelRecord rec;
  for (int c = lcDemoName; c < kLabelColumnCount; ++c) {
    const QVariant v = value(kLabelColumns[c].field);
    rec.text[c] = v.isNull() ? QString() : v.toString();
  }
  rec.yesprn = platform::ReadBoolean(value("yesprn"));
  const QVariant copies = value("printzan");
  rec.printzan = copies.isNull() ? 0 : copies.toString().trimmed().toInt();
  return rec;
}

QByteArray LabelCsvBytes(const std::vector<LabelRecord> &records) {
  std::vector<QStringList> rows;
  rows.reserve(records.size() + 1);
  QStringList header;
  for (int c = 0; c < kLabelColumnCount; ++c) header << Caption(c);
  rows.push_back(header);
  for (const LabelRecord &rec : records) {
    QStringList row;
    row << platform::WriteBoolean(rec.yesprn) << QString::number(rec.printzan);
    for (int c = lcDemoName; c < kLabelColumnCount; ++c) row << rec.text[c];
    rows.push_back(row);
  }
  return WriteCsv(rows);
}

}  // namespace store
