/*
 * Keeps user layouts as name/JSON rows in the LabelLayouts table, and every call creates that
 * table first when it is missing. Writes run through InTransaction, which joins a transaction the
 * caller already has open, or else opens one, commits it, and rolls it back on any exception.
 * Names are listed by ID, so StoreLayout updates an existing row rather than replacing it, and the
 * layout keeps its place.
 */
#include "store/LayoutStore.h"

namespace store {

// IF NOT EXISTS lets each call run this before touching the table, and the UNIQUE name allows at
// most one row per layout name.
const QString kCreateLayoutTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS LabelLayouts (ID INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL "
    "UNIQUE, body TEXT NOT NULL)");

namespace {
QString Quoted(const QString &text) {
  return QLatin1Char('\'') + platform::SqlText(text) + QLatin1Char('\'');
}

// Runs `work` in a transaction of its own, or in the caller's.
template <typename Work>
void InTransaction(platform::Connection &db, Work work) {
  // Inside the caller's transaction nothing is committed here, and an exception from work goes
  // straight to the caller, who decides whether to roll back.
  if (db.InTransaction()) {
    work();
    return;
  }
  db.StartTransaction();
  try {
    work();
    db.Commit();
  } catch (...) {
    // The rollback runs only while a transaction is still open, and the exception is then
    // rethrown.
    if (db.InTransaction()) db.Rollback();
    throw;
  }
}
}  // namespace

void EnsureLayoutTable(platform::Connection &db) {
  InTransaction(db, [&] { db.Execute(kCreateLayoutTable); });
}

QStringList StoredLayoutNames(platform::Connection &db) {
  EnsureLayoutTable(db);
  platform::Query q(&db);
  q.SetSQL(QStringLiteral("select name from LabelLayouts order by ID"));
  q.Open();
  QStringList names;
  for (q.First(); !q.Eof(); q.Next()) names << q.AsString(QStringLiteral("name"));
  return names;
}

QByteArray StoredLayout(platform::Connection &db, const QString &name) {
  EnsureLayoutTable(db);
  platform::Query q(&db);
  q.SetSQL(QStringLiteral("select body from LabelLayouts where name=") + Quoted(name));
  q.Open();
  // A missing name gives an empty array.
  if (q.RecordCount() == 0) return QByteArray();
  return q.AsString(QStringLiteral("body")).toUtf8();
}

void StoreLayout(platform::Connection &db, const QString &name, const QByteArray &json) {
  InTransaction(db, [&] {
    db.Execute(kCreateLayoutTable);
    // An update keeps the row's place in the list.
    platform::Query q(&db);
    q.SetSQL(QStringLiteral("select ID from LabelLayouts where name=") + Quoted(name));
    q.Open();
    // Reusing the row keeps its ID, the key StoredLayoutNames sorts on.
    if (q.RecordCount() > 0)
      db.Execute(QStringLiteral("update LabelLayouts set body=%1 where name=%2")
                     .arg(Quoted(QString::fromUtf8(json)), Quoted(name)));
    else
      db.Execute(QStringLiteral("insert into LabelLayouts(name,body) values (%1,%2)")
                     .arg(Quoted(name), Quoted(QString::fromUtf8(json))));
  });
}

bool RenameStoredLayout(platform::Connection &db, const QString &from, const QString &to,
                        const QByteArray &json) {
  // This stays false when the check below returns early; the transaction then commits with nothing
  // changed.
  bool done = false;
  InTransaction(db, [&] {
    db.Execute(kCreateLayoutTable);
    platform::Query q(&db);
    q.SetSQL(QStringLiteral("select name from LabelLayouts where name in (%1,%2)")
                 .arg(Quoted(from), Quoted(to)));
    q.Open();
    // The query returns the rows named from or to, and only one row named from passes. Two rows
    // mean to is taken, and zero rows, or one row named to, mean from is missing. When from equals
    // to, the single row passes and only the body is replaced.
    if (q.RecordCount() != 1 || q.AsString(QStringLiteral("name")) != from) return;
    db.Execute(QStringLiteral("update LabelLayouts set name=%1, body=%2 where name=%3")
                   .arg(Quoted(to), Quoted(QString::fromUtf8(json)), Quoted(from)));
    done = true;
  });
  return done;
}

void DeleteStoredLayout(platform::Connection &db, const QString &name) {
  InTransaction(db, [&] {
    db.Execute(kCreateLayoutTable);
    db.Execute(QStringLiteral("delete from LabelLayouts where name=") + Quoted(name));
  });
}

}  // namespace store
