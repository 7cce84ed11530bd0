#pragma once
// CSV text as spreadsheets save it: UTF-8 with or without BOM, or GB18030
// (the default of Chinese spreadsheet programs), found without asking; comma
// or tab between fields; fields in double quotes may hold separators, doubled
// quotes and line breaks. Writing gives UTF-8 with BOM, comma-separated.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace store {

// The largest CSV file read (64 MB): a bigger one is refused before a byte
// of it is read.
constexpr qint64 kCsvMaxFileBytes = 64 * 1024 * 1024;
// The most fields one row may have; more is no table a shop keeps.
constexpr int kCsvMaxFields = 1000;

struct CsvRow {
  int line = 0;  // the file line on which the row starts (1-based)
  QStringList fields;
};

struct CsvTable {
  QString encoding;  // "UTF-8" or "GB18030"
  QChar separator;   // ',' or '\t'
  std::vector<CsvRow> rows;
};

// The bytes of the CSV file at path: only a regular file (a device, a pipe
// or a folder is refused without waiting on it) of at most kCsvMaxFileBytes.
// Raises with the reason in Chinese.
QByteArray ReadCsvFile(const QString &path);

// The text of a CSV file. A UTF-8 or UTF-16 BOM decides; otherwise each line
// is looked at: a file that is UTF-8 throughout is UTF-8, one whose lines
// read as GB18030 (which covers GBK and GB2312) is GB18030. A file whose
// lines are in different encodings, a file with a UTF-8 BOM and bytes that
// are no UTF-8, and a line in neither encoding raise, naming the first line
// that does not fit. encoding receives the name.
QString DecodeCsvText(const QByteArray &bytes, QString *encoding = nullptr);

// Splits the text into rows. The separator is a tab when the first line holds
// more tabs than commas outside quotes, a comma otherwise. A quote left open
// at the end of the text, and a row of more than kCsvMaxFields fields, raise,
// naming the line where it began.
CsvTable ParseCsv(const QString &text);
// The same, one row at a time: onRow may take the row's fields; it returns
// false to stop reading. Returns the separator.
QChar ParseCsvRows(const QString &text, const std::function<bool(CsvRow &row)> &onRow);
CsvTable ReadCsv(const QByteArray &bytes);

// One field for a comma-separated file: quoted when it holds a comma, a quote,
// a line break or blanks at either end.
QString CsvField(const QString &value);
// Rows joined with CRLF, UTF-8 with BOM.
QByteArray WriteCsv(const std::vector<QStringList> &rows);

// A text cell made safe to open in a spreadsheet: a text that a spreadsheet
// would run as a formula (it begins with "=", "+", "-", "@", a tab or a
// carriage return) gets a leading "'", which spreadsheets show as nothing.
// Plain numbers ("-5", "+3.20") and the empty line "-" stay as they are.
// A text that begins with "'" before such a start gets one more "'", so that
// ReadTextCell always gives back exactly what was written.
QString WriteTextCell(const QString &value);
QString ReadTextCell(const QString &cell);

// Writes the bytes to path whole or not at all (see platform::SafeFile): the
// old file is replaced only after every byte is written and on the disk.
// False with the reason alone.
bool SaveWhole(const QString &path, const QByteArray &bytes, QString *error);

}  // namespace store
