// The shop tables beside Labeldemo: price history written by the statement
// that changes a price, the schema of a file of before, prices in price
// lines and their bulk changes, and the record search. The sqlcipher tool
// judges what the file holds.
#include "store/ShopTables.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>

#include "platform/DataAccess.h"
#include "platform/Pinyin.h"
#include "store/PriceChange.h"
#include "store/RecordSearch.h"
#include "store/dataUnit1.h"

namespace {

// What the sqlcipher tool prints for sql on the keyed file (rows as
// "a|b", one a line).
QString Sqlcipher(const QString &file, const QByteArray &sql) {
  QProcess p;
  p.start("sqlcipher", {file});
  p.write("PRAGMA key='8142';\n.headers off\n" + sql + "\n");
  // Closing the write channel ends the tool's input, so it exits after the last statement instead
  // of waiting until the 20-second timeout.
  p.closeWriteChannel();
  // The timeout text never equals an expected result, so the calling check fails instead of
  // hanging.
  if (!p.waitForFinished(20000)) return "sqlcipher did not finish";
  // Error output is appended to normal output, so any failing statement breaks the comparison; a
  // statement with no rows and no error yields "".
  return QString::fromUtf8(p.readAllStandardOutput()).remove("ok\n").trimmed() +
         QString::fromUtf8(p.readAllStandardError()).trimmed();
}

class ShopTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a new temporary folder and a newly created file with the six seed rows.
    dm = std::make_unique<store::TDataModule2>(dir.path());
    dm->DataModuleCreate();
    // The path is taken after DataModuleCreate, so it names the file the module actually opened.
    file = dm->DatabasePath();
  }
  QString Cli(const QByteArray &sql) { return Sqlcipher(file, sql); }
  QTemporaryDir dir;
  std::unique_ptr<store::TDataModule2> dm;
  QString file;
};

TEST_F(ShopTablesTest, ANewFileHasTheTablesAndItsSchemaVersionAndLabeldemoKeepsItsColumns) {
  EXPECT_EQ(Cli("select part, version from SchemaVersion;"), "shop|1");
  // Labeldemo is as the program has always made it.
  EXPECT_EQ(Cli("select sql from sqlite_master where name='Labeldemo';"), store::kCreateLabelTable);
  // The six seed rows were stored before the triggers: no history yet.
  EXPECT_EQ(Cli("select count(*) from PriceHistory;"), "0");
}

TEST_F(ShopTablesTest, AFileOfBeforeGetsTheTablesWhenOpenedAndKeepsItsRows) {
  // A file as an older program leaves it: Labeldemo only.
  dm.reset();
  // The path copies the qvsdat/qvsdat.qvy layout, so a module opened on the "old" folder finds
  // this file.
  const QString old = dir.filePath("old/qvsdat/qvsdat.qvy");
  QDir().mkpath(dir.filePath("old/qvsdat"));
  // The tool creates the file under the same key; the empty result shows that both the old-style
  // create and the insert ran without error.
  EXPECT_EQ(Sqlcipher(old,
                      "CREATE TABLE Labeldemo (ID INTEGER NOT NULL PRIMARY KEY,bintype "
                      "char(50) not null,labdi char(50) default '-',barcode CHAR(50) default "
                      "'-',cbiho char(50) default '-',cName char(50) default '-',cxinho "
                      "char(50) default '-',danwei char(50) default '-',candi char(50) default "
                      "'-',danjain char(50) default '-',demoName char(50) default '-',yesprn "
                      "boolean default 0,printzan integer default 0,wanlin char(15));"
                      "insert into Labeldemo(bintype,danjain,demoName) values "
                      "('类','单价:5','甲');"),
            "");
  // Opening through the module adds the shop tables next to the existing Labeldemo row.
  store::TDataModule2 opened(dir.filePath("old"));
  opened.DataModuleCreate();
  EXPECT_EQ(Sqlcipher(old, "select demoName, danjain from Labeldemo;"), "甲|单价:5");
  EXPECT_EQ(Sqlcipher(old, "select version from SchemaVersion where part='shop';"), "1");
  // Opened again: nothing doubled.
  opened.BenDataBase.Disconnect();
  // A second DataModuleCreate on the same file must still leave one SchemaVersion row.
  opened.DataModuleCreate();
  EXPECT_EQ(Sqlcipher(old, "select count(*) from SchemaVersion;"), "1");
  // A price changed by any program (here the sqlcipher tool) is recorded.
  Sqlcipher(old, "update Labeldemo set danjain='单价:6';");
  // The history row is written inside the file itself, so a change made by a separate process is
  // recorded as well.
  EXPECT_EQ(Sqlcipher(old, "select oldPrice, newPrice from PriceHistory;"), "单价:5|单价:6");
}

TEST_F(ShopTablesTest, EachPriceChangeIsRecordedWithTheStatementThatMakesItAndOnlyThen) {
  platform::Connection &db = dm->BenDataBase;
  // Row 1's seed price is 单价:28, so this makes the history row 28→29 expected below.
  db.Execute("update Labeldemo set danjain='单价:29' where ID=1");
  db.Execute("update Labeldemo set cName='品名:新衣服' where ID=1");  // no price change
  // Setting the same text again adds no row, so history needs an actual difference in danjain.
  db.Execute("update Labeldemo set danjain='单价:29' where ID=1");    // the same price
  // A rolled back change leaves no history either.
  db.StartTransaction();
  db.Execute("update Labeldemo set danjain='单价:1' where ID=2");
  // The rollback removes the history row along with the price change.
  db.Rollback();
  db.Execute("insert into Labeldemo(bintype,demoName,danjain) values ('类','新','单价:8')");
  // This row keeps the default '-' as its price and gets no history; the previous insert got ID 7
  // because six seed rows come before it.
  db.Execute("insert into Labeldemo(bintype,demoName) values ('类','无价')");  // danjain '-'
  EXPECT_EQ(
      Cli("select labelID, coalesce(oldPrice,'<none>'), newPrice from PriceHistory order by ID;"),
      "1|单价:28|单价:29\n7|<none>|单价:8");
  // A deleted record's history goes with it; its prints stay, without it.
  store::LogPrintedRecords(db, {{7, 2, "-", "单价:8"}}, "PDF", "A4");
  // Record 7 has one history row and one print entry before it is deleted.
  db.Execute("delete from Labeldemo where ID=7");
  EXPECT_EQ(Cli("select count(*) from PriceHistory where labelID=7;"), "0");
  // The print entry survives with a null labelID but keeps its copies and target.
  EXPECT_EQ(Cli("select coalesce(labelID,'<none>'), copies, target from PrintLog;"),
            "<none>|2|PDF");
}

TEST_F(ShopTablesTest, ChangedSincePrintedListsWhatWasChangedAfterItsLastPrint) {
  platform::Connection &db = dm->BenDataBase;
  // Builds the query from the shared condition and returns the matching IDs comma-joined in ID
  // order, or "" when none match.
  auto changed = [&] {
    return Cli(("select group_concat(ID) from (select ID from Labeldemo where " +
                store::ChangedSinceLastPrintCondition() + " order by ID);")
                   .toUtf8());
  };
  // The seed rows carry no history, so nothing counts as changed on a new file.
  EXPECT_EQ(changed(), "");
  db.Execute("update Labeldemo set danjain='单价:31' where ID in (2,3)");
  // Rows that were never printed count as changed once their price changes.
  EXPECT_EQ(changed(), "2,3");
  store::LogPrintedRecords(db, {{2, 1, "123456781", "单价:31"}}, "PDF", "A4");
  // Printing record 2 at its current price drops it from the list; record 3 stays.
  EXPECT_EQ(changed(), "3");
  db.Execute("update Labeldemo set danjain='单价:32' where ID=2");
  // A price change after the print brings record 2 back.
  EXPECT_EQ(changed(), "2,3");
  const std::vector<store::RecordEvent> history = store::RecordHistory(db, 2);
  // Record 2's events in order: the change to 31, the print, then the change to 32.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].newPrice, "单价:31");
  EXPECT_TRUE(history[1].printed);
  EXPECT_EQ(history[1].copies, 1);
  EXPECT_EQ(history[2].oldPrice, "单价:31");
}

TEST(PriceChange, PricesAreFoundInTheirLinesAndChangedByTheRule) {
  using store::PriceOperation;
  using store::PriceRounding;
  struct Case {
    const char *line;
    PriceOperation op;
    // Amounts are in hundredths, so 200 adds 2 (28→30); percents are in hundredths of a percent,
    // so 1000 is 10% (12.5→13.75) and 333 is 3.33% (10→10.33).
    qint64 value;
    PriceRounding rounding;
    const char *expected;  // the new line, or the reason it stays
  };
  // Rounding cases: WholeYuan and HalfYuan round ties up (28.5→29, 28.75→29); EndingNine picks the
  // nearer x.9, going up on a tie (28.3→27.9, 28.4→28.9); EndingEight takes 30 down to 29.8.
  // Trailing zeros are dropped, as in 4.995→"5". A line with no number, a result below zero, or
  // three decimals each yield a reason text instead.
  const Case cases[] = {
      {"单价:28", PriceOperation::AddAmount, 200, PriceRounding::None, "单价:30"},
      {"单价:4300元", PriceOperation::SubtractAmount, 5000, PriceRounding::None, "单价:4250元"},
      {"12.5", PriceOperation::AddPercent, 1000, PriceRounding::None, "13.75"},
      {"单价:10", PriceOperation::AddPercent, 333, PriceRounding::None, "单价:10.33"},
      {"单价:9.99", PriceOperation::SubtractPercent, 5000, PriceRounding::None, "单价:5"},
      {"单价:28.34", PriceOperation::AddAmount, 0, PriceRounding::WholeYuan, "单价:28"},
      {"单价:28.5", PriceOperation::AddAmount, 0, PriceRounding::WholeYuan, "单价:29"},
      {"单价:28.74", PriceOperation::AddAmount, 0, PriceRounding::HalfYuan, "单价:28.5"},
      {"单价:28.75", PriceOperation::AddAmount, 0, PriceRounding::HalfYuan, "单价:29"},
      {"单价:28.3", PriceOperation::AddAmount, 0, PriceRounding::EndingNine, "单价:27.9"},
      {"单价:28.4", PriceOperation::AddAmount, 0, PriceRounding::EndingNine, "单价:28.9"},
      {"单价:0.2", PriceOperation::AddAmount, 0, PriceRounding::EndingNine, "单价:0.9"},
      {"单价:30", PriceOperation::AddAmount, 0, PriceRounding::EndingEight, "单价:29.8"},
      {"单价:28", PriceOperation::SetPrice, 1990, PriceRounding::None, "单价:19.9"},
      {"单价:", PriceOperation::SetPrice, 500, PriceRounding::None, "单价:5"},
      {"-", PriceOperation::SetPrice, 500, PriceRounding::None, "5"},
      {"单价:面议", PriceOperation::AddAmount, 100, PriceRounding::None, "单价里没有数字，不调"},
      {"单价:3", PriceOperation::SubtractAmount, 500, PriceRounding::None, "调后小于 0，不调"},
      {"单价:1.234", PriceOperation::AddAmount, 100, PriceRounding::None, "单价里没有数字，不调"},
  };
  for (const Case &c : cases) {
    store::PriceRule rule{c.op, c.value, c.rounding};
    // The id 1 and name "x" do not change any expected line here; only the line and the rule do.
    const store::PriceChangeRow row =
        store::PlanPriceChange(1, "x", QString::fromUtf8(c.line), rule);
    // Taking the problem when there is one lets a single expected string cover both outcomes.
    const QString got = row.problem.isEmpty() ? row.newLine : row.problem;
    EXPECT_EQ(got, QString::fromUtf8(c.expected))
        << c.line << " op " << int(c.op) << " value " << c.value << " rounding " << int(c.rounding);
  }
  // Spaces are trimmed (" 10 "→1000) and "0.05" gives 5; a comma decimal, an empty string or
  // letters give no value, which value_or turns into -1.
  for (const auto &[text, fen] : std::vector<std::pair<const char *, qint64>>{{"2", 200},
                                                                              {"1.5", 150},
                                                                              {"0.05", 5},
                                                                              {" 10 ", 1000},
                                                                              {"1,5", -1},
                                                                              {"", -1},
                                                                              {"a", -1}}) {
    const std::optional<qint64> got = store::ParseHundredths(QString::fromUtf8(text));
    EXPECT_EQ(got.value_or(-1), fen) << text;
  }
}

// The bulk change of 1,000 records rounded to .9 is one transaction: a
// process killed in the middle of it leaves every old price; one that
// finishes is undone exactly.
TEST_F(ShopTablesTest, ABulkChangeKilledHalfwayLeavesEveryOldPriceAndAFinishedOneIsUndoneExactly) {
  platform::Connection &db = dm->BenDataBase;
  db.StartTransaction();
  // Prices run 10–99 with a two-digit fraction; for example i=123 gives 单价:43.23元, because
  // 10+123%90=43 and 123%100=23.
  for (int i = 0; i < 1000; ++i)
    db.Execute(QStringLiteral("insert into Labeldemo(bintype,demoName,danjain) values "
                              "('批量','品%1','单价:%2.%3元')")
                   .arg(i)
                   .arg(10 + i % 90)
                   .arg(i % 100, 2, 10, QLatin1Char('0')));
  db.Commit();
  // Joining every batch price in ID order makes any change to any row show up in one string
  // comparison.
  const QByteArray prices =
      "select group_concat(danjain, ';') from (select danjain from Labeldemo "
      "where bintype='批量' order by ID);";
  const QString before = Cli(prices);
  const QString historyBefore = Cli("select count(*) from PriceHistory;");
  std::vector<store::PriceChangeRow> plan;
  {
    platform::Query q(&db);
    q.SetSQL("select ID, demoName, danjain from Labeldemo where bintype='批量' order by ID");
    q.Open();
    // 1000 is 10%, rounded so that each price ends in .9.
    const store::PriceRule rule{store::PriceOperation::AddPercent, 1000,
                                store::PriceRounding::EndingNine};
    for (q.First(); !q.Eof(); q.Next())
      plan.push_back(store::PlanPriceChange(q.AsInteger("ID"), q.AsString("demoName"),
                                            q.AsString("danjain"), rule));
  }
  ASSERT_EQ(plan.size(), 1000u);

  // A process of its own, killed after 500 records are written.
  dm->BenDataBase.Disconnect();
  // The parent's connection is closed before the fork, so the child opens its own connection
  // instead of inheriting one.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's connection repeats the module's settings: the same file, password and encrypted
    // property.
    platform::Connection own;
    own.SetDatabase(file);
    own.SetPassword(store::kDatabasePassword);
    own.Properties() << "encrypted=YES";
    own.Connect();
    // true applies the new lines; the callback gets the count written so far, and at 500 the child
    // kills itself, so no rollback or cleanup code runs.
    store::StorePriceLines(own, plan, true, [](int written) {
      if (written == 500) raise(SIGKILL);
    });
    // _exit leaves without running the test framework's exit handlers in the child.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A normal exit would mean the kill was never reached, which would prove nothing about the
  // half-written change.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  // Unchanged prices and history show that the 500 written rows were never committed.
  EXPECT_EQ(Cli(prices), before);
  EXPECT_EQ(Cli("select count(*) from PriceHistory;"), historyBefore);

  // Done in full, then undone.
  dm->BenDataBase.Connect();
  store::StorePriceLines(dm->BenDataBase, plan, true);
  const QString after = Cli(prices);
  EXPECT_NE(after, before);
  // Every price ends in .9元, so the rule kept the 元 suffix after the number.
  for (const QString &price : after.split(';'))
    EXPECT_TRUE(price.endsWith(".9元")) << price.toStdString();
  // false writes the old lines back, and the result must match the original string exactly.
  store::StorePriceLines(dm->BenDataBase, plan, false);
  EXPECT_EQ(Cli(prices), before);

  // A record changed meanwhile stops the whole change: nothing is stored.
  dm->BenDataBase.Execute(
      QStringLiteral("update Labeldemo set danjain='单价:1' where ID=%1").arg(plan[700].id));
  const QString changedOne = Cli(prices);
  // Record 700's text no longer matches its planned old line, so the call throws and the 700
  // earlier rows are not stored either.
  EXPECT_THROW(store::StorePriceLines(dm->BenDataBase, plan, true), platform::Exception);
  EXPECT_EQ(Cli(prices), changedOne);
}

TEST(Pinyin, ChineseTextIsSpeltInFullAndByInitials) {
  struct Case {
    const char *text, *full, *initials;
  };
  const Case cases[] = {
      {"衬衣", "chenyi", "cy"},
      {"品名:衬衣 M", "pinming:chenyi m", "pm:cy m"},
      {"台试机", "taishiji", "tsj"},
      {"ABC-12", "", ""},  // no Chinese: nothing spelt
  };
  for (const Case &c : cases) {
    // Text that is not Chinese is kept, with letters lowercased ("M"→"m"); input with no Chinese
    // at all spells to empty strings.
    const platform::PinyinSpelling s = platform::SpellPinyin(QString::fromUtf8(c.text));
    EXPECT_EQ(s.full, QString::fromUtf8(c.full)) << c.text;
    EXPECT_EQ(s.initials, QString::fromUtf8(c.initials)) << c.text;
  }
}

TEST_F(ShopTablesTest, TheSearchFindsByTextBarcodeAndPinyinAndFollowsTheTable) {
  // The search is built once and is expected to follow later table changes without being rebuilt.
  store::RecordSearch search(dm->BenDataBase);
  struct Case {
    const char *text;
    std::vector<qint64> ids;
  };
  // Seed rows: 1 衣服, 2 裤子, 3 衬衣, 4 台试机, 5 笔记本, 6 电视机.
  const Case cases[] = {
      {"cy", {1, 2, 3}},  // 成衣类 (category) and 衬衣
      {"chenyi", {3}},   {"衬衣", {3}},  {"123456784", {5}},
      {"BJB", {5}},      {"cy cf", {3}},  // 成衣类 and 成份
      {"xyz", {}},       {"  ", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(search.Find(QString::fromUtf8(c.text)), c.ids) << c.text;
  // Changes of this connection, and of another program, are followed.
  dm->BenDataBase.Execute("update Labeldemo set cName='品名:长袖衬衣' where ID=5");
  // Record 5 now matches by its new cName.
  EXPECT_EQ(search.Find("chenyi"), (std::vector<qint64>{3, 5}));
  dm->BenDataBase.Execute("delete from Labeldemo where ID=3");
  // A deleted record leaves the results.
  EXPECT_EQ(search.Find("chenyi"), (std::vector<qint64>{5}));
  // A change made by another process is followed too.
  Cli("update Labeldemo set cName='品名:衬衣' where ID=6;");
  EXPECT_EQ(search.Find("chenyi"), (std::vector<qint64>{5, 6}));
}

}  // namespace
