// Sorting the grid's rows by a column of texts: cells sharing one text, texts
// made from numbers and empty cells each sort by what they show, ties in the
// stored order, in both directions.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/DataAccess.h"
#include "platform/DataGrid.h"

using platform::Connection;
using platform::DataSetModel;
using platform::Query;

TEST(DataGridSort, TextColumnOfSharedTextsNumbersAndEmptyCells) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Connection db;
  db.SetDatabase(dir.filePath("t.db"));
  db.Connect();
  // "a" has no type: numbers stay numbers, texts stay texts.
  db.Execute("create table t (ID integer not null primary key, a)");
  const char *const values[] = {"'b'", "10", "'a'", "2", "'b'", "''",   "33",
                                "'a'", "7",  "'b'", "2", "'c'", "null", "10"};
  int id = 0;
  for (const char *v : values)
    db.Execute(QString("insert into t(ID,a) values (%1,%2)").arg(++id).arg(QLatin1String(v)));
  Query q(&db);
  q.SetSQL("select * from t");
  q.Open();
  DataSetModel model(&q);
  model.SetColumns({{"a", "a"}});
  auto ids = [&] {
    QList<qint64> out;
    for (int r = 0; r < q.RecordCount(); ++r) out << q.ValueAt(r, 0).toLongLong();
    return out;
  };
  // Empty and null first, then numbers as numbers (numeric collation), then texts.
  model.SortRows(0, Qt::AscendingOrder);
  EXPECT_EQ(ids(), (QList<qint64>{6, 13, 4, 11, 9, 2, 14, 7, 3, 8, 1, 5, 10, 12}));
  model.SortRows(0, Qt::DescendingOrder);
  EXPECT_EQ(ids(), (QList<qint64>{12, 1, 5, 10, 3, 8, 7, 2, 14, 9, 4, 11, 6, 13}));
  model.SortRows(-1, Qt::AscendingOrder);
  EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}
