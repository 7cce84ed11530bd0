#pragma once
// CSV text as spreadsheets save it: UTF-8 with or without BOM, or GB18030
// (the default of Chinese spreadsheet programs), found without asking; comma
// or tab between fields; fields in double quotes may hold separators, doubled
// quotes and line breaks. Writing gives UTF-8 with BOM, comma-separated.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace store {

struct CsvRow {
  int line = 0;  // the file line on which the row starts (1-based)
  QStringList fields;
};

struct CsvTable {
  QString encoding;   // "UTF-8" or "GB18030"
  QChar separator;    // ',' or '\t'
  std::vector<CsvRow> rows;
};

// The text of a CSV file: a UTF-8 or UTF-16 BOM decides; otherwise valid
// UTF-8 is UTF-8, and anything else is read as GB18030 (which covers GBK and
// GB2312). encoding receives the name.
QString DecodeCsvText(const QByteArray &bytes, QString *encoding = nullptr);

// Splits the text into rows. The separator is a tab when the first line holds
// more tabs than commas outside quotes, a comma otherwise. A quote left open
// at the end of the text raises, naming the line where the field began.
CsvTable ParseCsv(const QString &text);
CsvTable ReadCsv(const QByteArray &bytes);

// One field for a comma-separated file: quoted when it holds a comma, a quote,
// a line break or blanks at either end.
QString CsvField(const QString &value);
// Rows joined with CRLF, UTF-8 with BOM.
QByteArray WriteCsv(const std::vector<QStringList> &rows);

// Writes the bytes to path whole or not at all: a temporary file beside it
// replaces the old one only after every byte is written. False with a reason.
bool SaveWhole(const QString &path, const QByteArray &bytes, QString *error);

}  // namespace store
