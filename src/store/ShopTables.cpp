#include "store/ShopTables.h"

#include <sqlite3.h>

#include "platform/DataAccess.h"
#include "platform/Exception.h"

namespace store {

namespace {

// Local time to the millisecond: a print and a change in the same second
// still come in their order.
#define SHOP_NOW "strftime('%Y-%m-%d %H:%M:%f','now','localtime')"

// The shop tables, in English as Labeldemo's newer columns are; labelID is
// Labeldemo's ID. Each statement is safe to run again.
const char *const kShopSchema[] = {
    "CREATE TABLE IF NOT EXISTS SchemaVersion (part TEXT NOT NULL PRIMARY KEY, version INTEGER NOT "
    "NULL)",
    "CREATE TABLE IF NOT EXISTS PriceHistory (ID INTEGER NOT NULL PRIMARY KEY, labelID INTEGER NOT "
    "NULL, changedAt TEXT NOT NULL, oldPrice TEXT, newPrice TEXT)",
    "CREATE INDEX IF NOT EXISTS PriceHistoryByLabel ON PriceHistory(labelID, changedAt)",
    "CREATE TABLE IF NOT EXISTS PrintLog (ID INTEGER NOT NULL PRIMARY KEY, labelID INTEGER, "
    "printedAt TEXT NOT NULL, copies INTEGER NOT NULL, target TEXT, stock TEXT, barcode TEXT, "
    "price TEXT)",
    "CREATE INDEX IF NOT EXISTS PrintLogByLabel ON PrintLog(labelID, printedAt)",
    // A price typed, imported, changed in bulk or by an older copy of the
    // program: recorded by the statement that stores it.
    "CREATE TRIGGER IF NOT EXISTS PriceHistoryOnUpdate AFTER UPDATE OF danjain ON Labeldemo "
    "WHEN old.danjain IS NOT new.danjain BEGIN "
    "INSERT INTO PriceHistory(labelID, changedAt, oldPrice, newPrice) VALUES (new.ID, " SHOP_NOW
    ", old.danjain, new.danjain); END",
    // A new record's price is a change from none: its labels are still to print.
    "CREATE TRIGGER IF NOT EXISTS PriceHistoryOnInsert AFTER INSERT ON Labeldemo "
    "WHEN new.danjain IS NOT NULL AND new.danjain <> '-' BEGIN "
    "INSERT INTO PriceHistory(labelID, changedAt, oldPrice, newPrice) VALUES (new.ID, " SHOP_NOW
    ", NULL, new.danjain); END",
    // IDs are given again after the last record is deleted: the history of a
    // record goes with it; its prints stay in the log without the record.
    "CREATE TRIGGER IF NOT EXISTS PriceHistoryOnDelete AFTER DELETE ON Labeldemo BEGIN "
    "DELETE FROM PriceHistory WHERE labelID = old.ID; "
    "UPDATE PrintLog SET labelID = NULL WHERE labelID = old.ID; END",
};

}  // namespace

void EnsureShopTables(platform::Connection &connection) {
  connection.StartTransaction();
  try {
    for (const char *statement : kShopSchema) connection.Execute(QString::fromUtf8(statement));
    connection.Execute(
        QStringLiteral("INSERT OR REPLACE INTO SchemaVersion(part, version) VALUES ('shop', %1)")
            .arg(kShopSchemaVersion));
    connection.Commit();
  } catch (...) {
    if (connection.InTransaction()) connection.Rollback();
    throw;
  }
}

void LogPrintedRecords(platform::Connection &connection, const std::vector<PrintedRecord> &records,
                       const QString &target, const QString &stock) {
  sqlite3 *db = connection.Handle();
  if (!db)
    throw platform::Exception(platform::ErrorKind::Database, QStringLiteral("数据库没有连接。"));
  sqlite3_stmt *s = nullptr;
  auto check = [&](int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    if (s) sqlite3_finalize(s);
    throw platform::Exception(platform::ErrorKind::Database,
                              QStringLiteral("打印记录没有保存（%1）。").arg(why));
  };
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO PrintLog(labelID, printedAt, copies, target, stock, "
                           "barcode, price) VALUES (?, " SHOP_NOW ", ?, ?, ?, ?, ?)",
                           -1, &s, nullptr));
  const QByteArray targetText = target.toUtf8(), stockText = stock.toUtf8();
  for (const PrintedRecord &r : records) {
    if (r.copies <= 0) continue;
    const QByteArray code = r.barcode.toUtf8(), price = r.price.toUtf8();
    check(sqlite3_bind_int64(s, 1, r.id));
    check(sqlite3_bind_int(s, 2, r.copies));
    check(sqlite3_bind_text(s, 3, targetText.constData(), targetText.size(), SQLITE_TRANSIENT));
    check(sqlite3_bind_text(s, 4, stockText.constData(), stockText.size(), SQLITE_TRANSIENT));
    check(sqlite3_bind_text(s, 5, code.constData(), code.size(), SQLITE_TRANSIENT));
    check(sqlite3_bind_text(s, 6, price.constData(), price.size(), SQLITE_TRANSIENT));
    check(sqlite3_step(s));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

QString ChangedSinceLastPrintCondition(const QString &alias) {
  return QStringLiteral(
             "EXISTS (SELECT 1 FROM PriceHistory h WHERE h.labelID = %1.ID AND h.changedAt > "
             "COALESCE((SELECT MAX(p.printedAt) FROM PrintLog p WHERE p.labelID = %1.ID), ''))")
      .arg(alias);
}

std::vector<RecordEvent> RecordHistory(platform::Connection &connection, qint64 id) {
  platform::Query q(&connection);
  q.SetSQL(
      QStringLiteral(
          "SELECT changedAt AS at, 0 AS printed, oldPrice, newPrice, 0 AS copies, '' AS target, "
          "'' AS stock FROM PriceHistory WHERE labelID = %1 UNION ALL "
          "SELECT printedAt, 1, '', price, copies, target, stock FROM PrintLog WHERE labelID = "
          "%1 ORDER BY 1")
          .arg(id));
  q.Open();
  std::vector<RecordEvent> events;
  for (q.First(); !q.Eof(); q.Next()) {
    RecordEvent e;
    e.at = q.AsString(QStringLiteral("at")).left(19);
    e.printed = q.AsInteger(QStringLiteral("printed")) != 0;
    e.oldPrice = q.AsString(QStringLiteral("oldPrice"));
    e.newPrice = q.AsString(QStringLiteral("newPrice"));
    e.copies = static_cast<int>(q.AsInteger(QStringLiteral("copies")));
    e.target = q.AsString(QStringLiteral("target"));
    e.stock = q.AsString(QStringLiteral("stock"));
    events.push_back(e);
  }
  return events;
}

qint64 LastPriceChange(platform::Connection &connection) {
  platform::Query q(&connection);
  q.SetSQL(QStringLiteral("SELECT COALESCE(MAX(ID), 0) AS last FROM PriceHistory"));
  q.Open();
  return q.AsInteger(QStringLiteral("last"));
}

}  // namespace store
