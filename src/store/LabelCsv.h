#pragma once
// Label records in and out of CSV files. The first row names the columns, by
// the record grid's captions ("模板名", "条形码数据", ...) or by the column
// names (demoName, barcode, ...); "分类" (bintype) gives the category.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/CsvTable.h"

namespace platform {
class Connection;
class Query;
}  // namespace platform

namespace store {

// The columns of a record file, in the order an export writes them: the grid's
// eleven columns, then the category.
enum LabelColumn {
  lcYesprn,
  lcPrintzan,
  lcDemoName,
  lcBarcode,
  lcLabdi,
  lcCbiho,
  lcCName,
  lcCxinho,
  lcDanwei,
  lcCandi,
  lcDanjain,
  lcBintype,
  kLabelColumnCount
};
struct LabelColumnName {
  const char *field;
  const char *caption;  // UTF-8
};
extern const LabelColumnName kLabelColumns[kLabelColumnCount];

// Copies of one record: a whole number in this range.
constexpr int kCsvMaxCopies = 100000;
// Records of one file: reading stops at the first record beyond this.
constexpr int kCsvMaxRecords = 100000;
// Cells quoted in a message are cut to this many characters.
constexpr int kCsvQuotedLength = 40;

struct LabelRecord {
  int line = 0;                     // file line of the row (0 for records not read from a file)
  QString text[kLabelColumnCount];  // lcYesprn and lcPrintzan unused
  bool yesprn = false;
  int printzan = 0;
  const QString &operator[](LabelColumn c) const { return text[c]; }
};

struct LabelCsvResult {
  std::vector<LabelRecord> records;
  QStringList errors;           // each names its line and column, in Chinese
  QStringList warnings;         // stored or printed all the same: barcodes that look cut short
  bool hasPrintColumn = false;  // the file has the column "打印"
  bool needsCategory = false;   // rows without a category and no default given
  QString encoding;
};

// Reads records from the bytes of a CSV file. An empty text cell becomes "-"
// (an empty line), an empty copy count 0 and an empty print mark "no"; rows
// with every cell empty are skipped. Rows without a category take
// defaultCategory; when that is empty they are listed in needsCategory.
// Text cells lose the "'" that an export put before a formula start (see
// WriteTextCell); a ";" in a label text becomes the full-width "；", which
// prints the same, since ";" separates the parts of a label. A text the
// stored-text rule refuses (too long, a barcode with ";"), and a barcode
// that a spreadsheet turned into a number such as "6.90103E+12", refuse
// their row. More than
// maxRecords records refuse the file, and reading stops there.
LabelCsvResult ReadLabelCsv(const QByteArray &bytes, const QString &defaultCategory,
                            int maxRecords = kCsvMaxRecords);
// The same for the file at path, read with ReadCsvFile (a regular file of
// at most 64 MB); a file that cannot be read gives its reason in errors.
LabelCsvResult ReadLabelCsvFile(const QString &path, const QString &defaultCategory,
                                int maxRecords = kCsvMaxRecords);

// Inserts every record in one transaction: all are stored, or none (the
// failure raises with the engine's reason in Chinese).
void InsertLabelRecords(platform::Connection &connection, const std::vector<LabelRecord> &records);

// The record on a row of a query of Labeldemo (null cells empty); the
// query's current row does not move.
LabelRecord RecordOfRow(const platform::Query &query, int row);
// A CSV file of the records, header row first, UTF-8 with BOM; text cells
// that a spreadsheet would run as formulas are written as text (WriteTextCell).
QByteArray LabelCsvBytes(const std::vector<LabelRecord> &records);

}  // namespace store
