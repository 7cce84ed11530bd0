// Data access over the keyed engine: booleans, edit/post/delete touching one
// row only, nasty values, and files that must not be opened or damaged.
#include "platform/DataAccess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/Exception.h"

using platform::Connection;
using platform::Query;

namespace {

// Returns an empty array when the file cannot be opened, so a test comparing contents before and
// after must first check that the first read is not empty.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataAccessTest : public ::testing::Test {
 protected:
  // Each test starts from a new encrypted file in its own temporary directory, holding three rows
  // whose IDs come from the integer key as 1, 2 and 3, in that order.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("t.db");
    db.SetDatabase(path);
    db.SetPassword("pw");
    db.Properties() << "encrypted=YES";
    db.Connect();
    // The flag column defaults to 0, which is why a row whose flag was never set reads back as "0"
    // and not as "N".
    db.Execute(
        "create table t (ID integer not null primary key, a text, b text, flag boolean default 0)");
    db.Execute("insert into t(a,b) values ('one','x')");
    db.Execute("insert into t(a,b) values ('two','y')");
    db.Execute("insert into t(a,b) values ('three','z')");
  }
  // Reads through a separate query, so it shows what the database holds rather than the edited
  // query's buffer; nulls become "<null>" so they differ from empty text.
  QStringList Column(const QString &name) {
    Query q(&db);
    q.SetSQL("select * from t order by ID");
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << (q.IsNull(name) ? "<null>" : q.AsString(name));
    return out;
  }
  // Members are destroyed in reverse order, so the connection closes before the temporary
  // directory removes the file.
  QTemporaryDir dir;
  QString path;
  Connection db;
};

}  // namespace

// The cases show that letter case is ignored ("tRuE", "yes"), that any nonzero number is true
// ("-3", "2.5", 7), and that empty, null, "0.0" and unrecognised text are false.
TEST(ReadBoolean, FollowsTheStoredTextRule) {
  struct Case {
    QVariant value;
    bool expected;
  } cases[] = {
      {"Y", true},    {"y", true},         {"YES", true},      {"yes", true},  {"T", true},
      {"tRuE", true}, {"1", true},         {"-3", true},       {"2.5", true},  {qint64(7), true},
      {"N", false},   {"no", false},       {"0", false},       {"", false},    {"abc", false},
      {"F", false},   {QVariant(), false}, {qint64(0), false}, {"0.0", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(platform::ReadBoolean(c.value), c.expected) << c.value.toString().toStdString();
  // These are the texts that BooleansAreWrittenAsYAndN expects to find stored in the column.
  EXPECT_EQ(platform::WriteBoolean(true), "Y");
  EXPECT_EQ(platform::WriteBoolean(false), "N");
}

TEST_F(DataAccessTest, NavigationAndFieldAccess) {
  Query q(&db);
  q.SetSQL("select * from t order by ID");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  QStringList seen;
  for (q.First(); !q.Eof(); q.Next()) seen << q.AsString("A");  // names ignore case
  EXPECT_EQ(seen, (QStringList{"one", "two", "three"}));
  // An unknown field name throws rather than reading as null.
  EXPECT_THROW(q.Value("nosuch"), platform::Exception);
  // Reopening with new SQL replaces the old rows; an empty result is at Eof at once with a count
  // of 0.
  q.SetSQL("select * from t where 1=0");
  q.Open();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(DataAccessTest, StatementWithoutResultLeavesNoRows) {
  Query q(&db);
  q.SetSQL("select * from t");
  q.Open();
  // ExecSQL on a query that still holds rows from Open must drop them.
  q.SetSQL("update t set b='w' where ID=2");
  q.ExecSQL();
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_TRUE(q.Eof());
  q.SetSQL("update t set b='v'");
  EXPECT_THROW(q.Open(), platform::Exception);
  EXPECT_EQ(Column("b"), (QStringList{"v", "v", "v"}));  // the statement still ran once
}

// Every pass edits the same row, so the expected list only holds the latest value; column b is
// checked to show that no other field was written.
TEST_F(DataAccessTest, PostWritesOnlyTheEditedFieldOfTheCurrentRow) {
  const QString nasty[] = {
      "it's",          "a''b",
      "back\\slash\\", "x'); drop table t; --",
      "' or 1=1 --",   QString(10000, QChar(u'条')),
      "line\nbreak",   "\"double\"",
  };
  for (const QString &value : nasty) {
    Query q(&db);
    q.SetSQL("select * from t order by ID");
    q.Open();
    // Positions are zero-based, so 1 is the second row ("two"), as the expected list shows.
    q.MoveTo(1);
    q.SetValue("a", value);
    q.Post();
    EXPECT_EQ(Column("a"), (QStringList{"one", value, "three"})) << value.left(40).toStdString();
    EXPECT_EQ(Column("b"), (QStringList{"x", "y", "z"}));
  }
}

// Without SqlText, the quote inside the value would end the literal and ", b='hacked" would become
// a second assignment; with it, the whole text lands in a of row 3 and b is unchanged.
TEST_F(DataAccessTest, SqlTextKeepsQuotedValuesInsideTheirLiteral) {
  const QString value = "x', b='hacked";
  Query q(&db);
  q.SetSQL("update t set a='" + platform::SqlText(value) + "' where ID=3");
  q.ExecSQL();
  EXPECT_EQ(Column("a"), (QStringList{"one", "two", value}));
  EXPECT_EQ(Column("b"), (QStringList{"x", "y", "z"}));
}

TEST_F(DataAccessTest, BooleansAreWrittenAsYAndN) {
  Query q(&db);
  q.SetSQL("select * from t order by ID");
  q.Open();
  // After Open the cursor is on the first row; row 1 gets true and row 2 gets false, and row 3
  // keeps its default of 0.
  q.SetValue("flag", true);
  q.Post();
  q.Next();
  q.SetValue("flag", false);
  q.Post();
  EXPECT_EQ(Column("flag"), (QStringList{"Y", "N", "0"}));
  // Reopening reads back the stored "Y" and "N", which AsBoolean turns into true and false.
  q.Open();
  EXPECT_TRUE(q.AsBoolean("flag"));
  q.Next();
  EXPECT_FALSE(q.AsBoolean("flag"));
}

TEST_F(DataAccessTest, NullsReadAsNullAndCanBeWritten) {
  Query q(&db);
  q.SetSQL("select * from t order by ID");
  q.Open();
  // An invalid QVariant is written as SQL null, not as empty text.
  q.SetValue("b", QVariant());
  q.Post();
  EXPECT_EQ(Column("b"), (QStringList{"<null>", "y", "z"}));
}

// Texts repeated down a column are kept once and shared by the cells; each
// cell still reads as its own value, an edit changes its row alone, and a
// column of ever new texts (more than are shared) reads whole.
TEST_F(DataAccessTest, RepeatedTextsReadAndEditAsTheirOwnCells) {
  // The second entry is empty text and the third is null, and both must stay distinct; the last
  // entry differs from the first only by a trailing space. Row n gets entry n % 5.
  const QVariant repeated[] = {"单位:件", "", QVariant(), "产地:本地", "单位:件 "};
  constexpr int kRows = 6000;
  db.Execute("delete from t");
  // The 6000 inserts run inside one transaction.
  db.Execute("begin");
  for (int n = 0; n < kRows; ++n) {
    const QVariant &b = repeated[n % 5];
    db.Execute(QString("insert into t(ID,a,b) values (%1,'名称%1',%2)")
                   .arg(n + 1)
                   .arg(b.isNull() ? "null" : "'" + platform::SqlText(b.toString()) + "'"));
  }
  db.Execute("commit");
  // Reads every cell by index without moving the cursor; edited is the row index that should hold
  // the new text, and -1 means no row was edited.
  auto check = [&](const Query &q, int edited) {
    ASSERT_EQ(q.RecordCount(), kRows);
    const int a = q.FieldIndex("a"), b = q.FieldIndex("b");
    for (int n = 0; n < kRows; ++n) {
      const QVariant cellA = q.ValueAt(n, a), cellB = q.ValueAt(n, b);
      ASSERT_EQ(cellA.typeId(), QMetaType::QString) << n;
      ASSERT_EQ(cellA.toString(), QString("名称%1").arg(n + 1)) << n;
      const QVariant expected = n == edited ? QVariant("单位:套") : repeated[n % 5];
      ASSERT_EQ(cellB.isNull(), expected.isNull()) << n;
      if (!expected.isNull()) {
        ASSERT_EQ(cellB.typeId(), QMetaType::QString) << n;
        ASSERT_EQ(cellB.toString(), expected.toString()) << n;
      }
    }
  };
  Query q(&db);
  q.SetSQL("select * from t order by ID");
  q.Open();
  check(q, -1);
  q.MoveTo(10);  // "单位:件", as every fifth row
  q.SetValue("b", "单位:套");
  q.Post();
  // Checked once on the edited buffer and again after reopening, so both the in-memory cells and
  // the stored rows must show the edit in row 10 alone.
  check(q, 10);
  q.Open();
  check(q, 10);
}

TEST_F(DataAccessTest, DeleteRemovesTheCurrentRowOnly) {
  Query q(&db);
  q.SetSQL("select * from t order by ID");
  q.Open();
  q.MoveTo(1);
  // After the delete, the cursor moves to the row that followed, here "three".
  q.Delete();
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.AsString("a"), "three");
  EXPECT_EQ(Column("a"), (QStringList{"one", "three"}));
}

TEST_F(DataAccessTest, RowsWithoutKeyAreNotWrittenBack) {
  Query q(&db);
  // The selection has no ID, so the rows have no key to write back by.
  q.SetSQL("select a, b from t");
  q.Open();
  q.SetValue("a", "changed");
  EXPECT_THROW(q.Post(), platform::Exception);
  EXPECT_THROW(q.Delete(), platform::Exception);
  EXPECT_EQ(Column("a"), (QStringList{"one", "two", "three"}));
}

TEST_F(DataAccessTest, LastInsertRowIdThroughSql) {
  Query q(&db);
  q.SetSQL("insert into t(a) values ('four')");
  q.ExecSQL();
  // The query returns one row for each row of t, all with the same value; AsInteger reads the
  // first, which is 4 because the new row took the next ID after 3.
  q.SetSQL("select last_insert_rowid() as bb1 from t");
  q.Open();
  EXPECT_EQ(q.AsInteger("bb1"), 4);
  EXPECT_EQ(db.LastInsertRowId(), 4);
}

TEST_F(DataAccessTest, DisabledControlsHearNothingUntilEnabled) {
  Query q(&db);
  QSignalSpy reset(&q, &Query::DataSetChanged);
  // While controls are disabled, neither Open nor Next may emit DataSetChanged; EnableControls
  // then emits it exactly once.
  q.DisableControls();
  q.SetSQL("select * from t");
  q.Open();
  q.Next();
  EXPECT_EQ(reset.count(), 0);
  q.EnableControls();
  EXPECT_EQ(reset.count(), 1);
}

TEST_F(DataAccessTest, FileIsEncryptedAndWrongKeysLeaveItUntouched) {
  // The file is read only after Disconnect; it must not start with the plain SQLite header and
  // must not contain the text "three" inserted in SetUp.
  db.Disconnect();
  const QByteArray before = ReadAll(path);
  ASSERT_FALSE(before.isEmpty());
  EXPECT_FALSE(before.startsWith("SQLite format 3"));
  EXPECT_FALSE(before.contains("three"));

  // One attempt uses a wrong key with encryption turned on and the other uses no key and no
  // encryption property; each must throw, stay disconnected and leave the file byte for byte as it
  // was.
  for (const QString &key : {QString("wrong"), QString()}) {
    Connection other;
    other.SetDatabase(path);
    other.SetPassword(key);
    if (!key.isEmpty()) other.Properties() << "encrypted=YES";
    EXPECT_THROW(other.Connect(), platform::Exception) << key.toStdString();
    EXPECT_FALSE(other.Connected());
  }
  EXPECT_EQ(ReadAll(path), before);
}

TEST_F(DataAccessTest, FileThatIsNoDatabaseIsRefusedAndKept) {
  const QString junk = dir.filePath("junk.db");
  // 5000 bytes of 'q', which is not a database under any key.
  QByteArray bytes(5000, 'q');
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  Connection other;
  other.SetDatabase(junk);
  other.SetPassword("pw");
  other.Properties() << "encrypted=YES";
  try {
    other.Connect();
    FAIL() << "a file of junk opened as a database";
  } catch (const platform::Exception &e) {
    // The error message must name the file path.
    EXPECT_TRUE(e.Message().contains(junk)) << e.Message().toStdString();
  }
  EXPECT_EQ(ReadAll(junk), bytes);
}
