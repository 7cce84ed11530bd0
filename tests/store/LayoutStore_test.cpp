// The layouts' table, judged by the sqlcipher tool reading the keyed file.
#include "store/LayoutStore.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "store/dataUnit1.h"

namespace {

QString Sqlcipher(const QString &file, const QByteArray &sql) {
  QProcess p;
  p.start("sqlcipher", {file});
  p.write("PRAGMA key='8142';\n.headers off\n" + sql + "\n");
  p.closeWriteChannel();
  if (!p.waitForFinished(20000)) return "sqlcipher did not finish";
  return QString::fromUtf8(p.readAllStandardOutput()).remove("ok\n").trimmed() +
         QString::fromUtf8(p.readAllStandardError()).trimmed();
}

}  // namespace

// A new catalogue gets the table; layouts are stored, replaced in place,
// renamed (not onto a taken name) and deleted, as the tool reads them.
TEST(LayoutStore, RowsAsTheSqlcipherToolReadsThem) {
  QTemporaryDir dir;
  store::TDataModule2 dm(dir.path());
  dm.DataModuleCreate();
  const QString file = dm.DatabasePath();
  platform::Connection &db = dm.BenDataBase;
  EXPECT_EQ(Sqlcipher(file, "select count(*) from LabelLayouts;"), "0");

  store::StoreLayout(db, QStringLiteral("甲"), "{\"a\":1}");
  store::StoreLayout(db, QStringLiteral("乙's"), "{\"b\":2}");
  store::StoreLayout(db, QStringLiteral("甲"), "{\"a\":3}");
  EXPECT_EQ(Sqlcipher(file, "select name||'='||body from LabelLayouts order by ID;"),
            QStringLiteral("甲={\"a\":3}\n乙's={\"b\":2}"));
  EXPECT_EQ(store::StoredLayoutNames(db),
            (QStringList{QStringLiteral("甲"), QStringLiteral("乙's")}));
  EXPECT_EQ(store::StoredLayout(db, QStringLiteral("乙's")), QByteArray("{\"b\":2}"));
  EXPECT_TRUE(store::StoredLayout(db, QStringLiteral("丙")).isEmpty());

  EXPECT_FALSE(store::RenameStoredLayout(db, QStringLiteral("甲"), QStringLiteral("乙's"), "{}"));
  EXPECT_FALSE(store::RenameStoredLayout(db, QStringLiteral("丙"), QStringLiteral("丁"), "{}"));
  EXPECT_TRUE(
      store::RenameStoredLayout(db, QStringLiteral("甲"), QStringLiteral("丁"), "{\"d\":4}"));
  store::DeleteStoredLayout(db, QStringLiteral("乙's"));
  EXPECT_EQ(Sqlcipher(file, "select name||'='||body from LabelLayouts order by ID;"),
            QStringLiteral("丁={\"d\":4}"));
  // The label table is as it was.
  EXPECT_EQ(Sqlcipher(file, "select count(*) from Labeldemo;"), "6");
}

// A catalogue made before there were layouts gets the table on its next
// opening, its records untouched.
TEST(LayoutStore, OldCatalogueGetsTheTable) {
  QTemporaryDir dir;
  {
    store::TDataModule2 dm(dir.path());
    dm.DataModuleCreate();
    dm.BenDataBase.Execute(QStringLiteral("drop table LabelLayouts"));
  }
  const QString file = dir.filePath(store::kDatabaseFile);
  EXPECT_NE(Sqlcipher(file, "select count(*) from LabelLayouts;"), "0");
  store::TDataModule2 dm(dir.path());
  dm.DataModuleCreate();
  EXPECT_EQ(Sqlcipher(file, "select count(*) from LabelLayouts;"), "0");
  EXPECT_EQ(Sqlcipher(file, "select count(*) from Labeldemo;"), "6");
}
