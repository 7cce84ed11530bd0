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

#include "platform/ProgramFolder.h"
#include "store/dataUnit1.h"

namespace {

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
  EXPECT_EQ(platform::DataFolderFor(prog, &notice), prog);
  EXPECT_TRUE(notice.isEmpty());
  EXPECT_EQ(Rows(prog), 1);
}

TEST_F(DataFolderTest, AReadOnlyDatabaseIsCopiedOnceWithItsSettings) {
  ASSERT_TRUE(Command({"mount", "-o", "remount,ro", prog + "qvsdat"}));
  const QByteArray database = ReadAll(prog + "qvsdat/qvsdat.qvy");
  QString notice;
  const QString own = platform::DataFolderFor(prog, &notice);
  ASSERT_NE(own, prog);
  EXPECT_TRUE(own.startsWith(dir.path() + "/home/")) << own.toStdString();
  EXPECT_TRUE(notice.contains("已把其中的标签数据库和设置复制到")) << notice.toStdString();
  EXPECT_EQ(ReadAll(own + "qvsdat/qvsdat.qvy"), database);
  EXPECT_EQ(ReadAll(own + "qvu.ini"), ReadAll(prog + "qvu.ini"));
  EXPECT_EQ(Rows(own), 1);  // the shop's catalogue, not a fresh sample

  // Later starts use the copy and say nothing.
  notice.clear();
  EXPECT_EQ(platform::DataFolderFor(prog, &notice), own);
  EXPECT_TRUE(notice.isEmpty());
}
