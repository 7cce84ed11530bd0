// Data beside a program in a folder the user may not write to: a database
// that may be written is used in place; one that may not is copied once, with
// the settings, into the user's data folder, and the user is told. The
// read-only folders are small tmpfs mounts of the test's own, unmounted at
// the end (skipped where mounting is refused).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "platform/ProgramFolder.h"
#include "store/dataUnit1.h"

namespace {

// What the sqlcipher tool reads from a keyed database file.
QString Sqlcipher(const QString &file, const QByteArray &sql) {
  QProcess p;
  p.start("sqlcipher", {file});
  p.write("PRAGMA key='8142';\n.headers off\n" + sql + "\n");
  p.closeWriteChannel();
  if (!p.waitForFinished(20000)) return "sqlcipher did not finish";
  return QString::fromUtf8(p.readAllStandardOutput()).remove("ok\n").trimmed() +
         QString::fromUtf8(p.readAllStandardError()).trimmed();
}

bool Command(const QStringList &args) {
  return QProcess::execute(args.first(), args.mid(1)) == 0;
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldHome = qgetenv("HOME");
    qputenv("HOME", (dir.path() + "/home").toUtf8());  // the user's folder of this test
    QStandardPaths::setTestModeEnabled(true);
    prog = dir.path() + "/prog/";
    QDir().mkpath(prog);
    if (!Command({"mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", prog}))
      GTEST_SKIP() << "mounting a tmpfs is refused here";
    mounts << prog;
    QDir().mkpath(prog + "qvsdat");
    ASSERT_TRUE(Command({"mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", prog + "qvsdat"}));
    mounts.prepend(prog + "qvsdat");
    {  // a catalogue of the shop's own, and its settings
      store::TDataModule2 dm(prog);
      dm.DataModuleCreate();
      dm.BenDataBase.Execute("insert into Labeldemo(bintype,demoName) values ('店里','自己的')");
    }
    QFile ini(prog + "qvu.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("\xFF\xFE") +
              QByteArray::fromRawData(
                  reinterpret_cast<const char *>(u"[falbes]\r\ngongmi=小店\r\n"), 40));
    ini.close();
    ASSERT_TRUE(Command({"mount", "-o", "remount,ro", prog}));
  }
  void TearDown() override {
    for (const QString &m : mounts) Command({"umount", "-l", m});
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", oldHome);
  }
  int Rows(const QString &folder) {
    store::TDataModule2 dm(folder);
    dm.DataModuleCreate();
    platform::Query q(&dm.BenDataBase);
    q.SetSQL("select count(*) as n from Labeldemo where demoName='自己的'");
    q.Open();
    return static_cast<int>(q.AsInteger("n"));
  }

  QTemporaryDir dir;
  QByteArray oldHome;
  QString prog;
  QStringList mounts;
};

}  // namespace

TEST_F(DataFolderTest, AWritableDatabaseIsUsedInPlace) {
  QString notice;
  EXPECT_EQ(platform::DataFolderFor(prog, &notice, store::kDatabasePassword), prog);
  EXPECT_TRUE(notice.isEmpty());
  EXPECT_EQ(Rows(prog), 1);
}

TEST_F(DataFolderTest, AReadOnlyDatabaseIsCopiedOnceWithItsSettings) {
  ASSERT_TRUE(Command({"mount", "-o", "remount,ro", prog + "qvsdat"}));
  QString notice;
  const QString own = platform::DataFolderFor(prog, &notice, store::kDatabasePassword);
  ASSERT_NE(own, prog);
  EXPECT_TRUE(own.startsWith(dir.path() + "/home/")) << own.toStdString();
  EXPECT_TRUE(notice.contains("已把其中的标签数据库和设置复制到")) << notice.toStdString();
  EXPECT_EQ(ReadAll(own + "qvu.ini"), ReadAll(prog + "qvu.ini"));
  EXPECT_EQ(Rows(own), 1);  // the shop's catalogue, not a fresh sample

  // Later starts use the copy and say nothing.
  notice.clear();
  EXPECT_EQ(platform::DataFolderFor(prog, &notice, store::kDatabasePassword), own);
  EXPECT_TRUE(notice.isEmpty());
}

// Another copy of the program is in the middle of a large change (its pages
// already spilled into the file) when the first start copies the database:
// the copy holds the committed rows only, as the sqlcipher tool reads them.
TEST_F(DataFolderTest, TheCopySeesOnlyCommittedData) {
  // The writer reaches the same file through a writable mount of its own.
  const QString writable = dir.path() + "/writable";
  QDir().mkpath(writable);
  ASSERT_TRUE(Command({"mount", "--bind", prog + "qvsdat", writable}));
  mounts.prepend(writable);
  ASSERT_TRUE(Command({"mount", "-o", "remount,bind,ro", prog + "qvsdat"}));
  const QString shared = writable + "/qvsdat.qvy";
  ASSERT_EQ(Sqlcipher(shared,
                      "with recursive n(i) as (select 1 union all select i+1 from n where i<500) "
                      "insert into Labeldemo(bintype,demoName) select '批量', '商品'||i from n;"
                      "select count(*) from Labeldemo;"),
            "507");
  QProcess writer;
  writer.start("sqlcipher", {shared});
  ASSERT_TRUE(writer.waitForStarted());
  // A cache of two pages makes the engine write the changed pages into the
  // file before the transaction ends, under its exclusive lock.
  writer.write(
      "PRAGMA key='8142';\nPRAGMA cache_size=2;\nbegin;\n"
      "update Labeldemo set demoName='回滚的'||hex(randomblob(300));\nselect 'changed';\n");
  while (!writer.readAllStandardOutput().contains("changed"))
    ASSERT_TRUE(writer.waitForReadyRead(20000)) << writer.readAllStandardError().toStdString();

  QString notice, own;
  std::thread copy([&] { own = platform::DataFolderFor(prog, &notice, store::kDatabasePassword); });
  // The copy waits for the writer's lock; the writer then takes its change back.
  QThread::msleep(300);
  writer.write("rollback;\n.quit\n");
  writer.closeWriteChannel();
  ASSERT_TRUE(writer.waitForFinished(20000));
  copy.join();
  ASSERT_NE(own, prog);
  EXPECT_TRUE(notice.contains("已把其中的标签数据库和设置复制到")) << notice.toStdString();
  EXPECT_EQ(Sqlcipher(own + "qvsdat/qvsdat.qvy",
                      "select count(*), sum(demoName like '回滚的%'), sum(demoName like '商品%') "
                      "from Labeldemo;"),
            "507|0|500");
  EXPECT_EQ(QDir(own + "qvsdat").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"qvsdat.qvy"});
}
