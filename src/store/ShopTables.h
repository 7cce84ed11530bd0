#pragma once
// The shop's own tables beside Labeldemo: every change of a record's price
// line (PriceHistory) and every label printed (PrintLog). Labeldemo keeps
// its columns, so an older copy of the program still opens the file; the
// triggers that fill PriceHistory run inside the statement that changes a
// price, in its transaction, whichever part of the program (or an older copy
// of it) makes the change.
#include <QDateTime>
#include <QString>
#include <vector>

namespace platform {
class Connection;
}

namespace store {

// The version of the shop tables a file holds, kept in SchemaVersion under
// the part "shop".
constexpr int kShopSchemaVersion = 1;

// Creates what is missing of the shop tables, their indexes and triggers,
// and records the schema version, in one transaction. Raises with the
// engine's reason when the file cannot take them.
void EnsureShopTables(platform::Connection &connection);

// One label job's records for the print log: a record and how many of its
// labels reached the printer or file.
struct PrintedRecord {
  qint64 id = 0;
  int copies = 0;
  QString barcode;
  QString price;
};

// Writes one print log row for each record with copies > 0, stamped now,
// inside the caller's transaction (the one that clears the print marks).
void LogPrintedRecords(platform::Connection &connection, const std::vector<PrintedRecord> &records,
                       const QString &target, const QString &stock);

// The condition "the price changed after the record was last printed" on
// the alias L of Labeldemo, for a where clause.
QString ChangedSinceLastPrintCondition(const QString &alias = QStringLiteral("Labeldemo"));

// One line of a record's history, oldest first: a price change (printed
// false) or a print (printed true).
struct RecordEvent {
  QString at;  // local time, "yyyy-MM-dd HH:mm:ss"
  bool printed = false;
  QString oldPrice, newPrice;  // a change
  int copies = 0;              // a print
  QString target, stock;       // a print
};
std::vector<RecordEvent> RecordHistory(platform::Connection &connection, qint64 id);

// The newest price history row (0 when none): a later change makes it grow.
qint64 LastPriceChange(platform::Connection &connection);

}  // namespace store
