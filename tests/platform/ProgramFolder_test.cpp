// Where the program keeps its data: beside itself when it may write there,
// in the user's data folder otherwise.
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

TEST(DataFolder, BesideTheProgramWhenWritableElseTheUsersOwn) {
  QStandardPaths::setTestModeEnabled(true);  // never the real home folder
  QTemporaryDir dir;
  const QString writable = dir.path() + "/";
  EXPECT_EQ(platform::DataFolderFor(writable), writable);

  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString notAFolder = dir.filePath("file") + "/";
  const QString own = platform::DataFolderFor(notAFolder);
  EXPECT_NE(own, notAFolder);
  EXPECT_TRUE(own.endsWith('/'));
  EXPECT_TRUE(own.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)))
      << own.toStdString();
}

// A program under a system folder (a fake one here, standing for /usr) keeps
// no data beside itself, even when it may write there (root may), and takes
// nothing over from there: a database a root run left behind stays where it
// is, and every user starts on a catalogue of the user's own.
TEST(DataFolder, NeverUnderASystemFolderAlsoWhenItIsWritable) {
  QStandardPaths::setTestModeEnabled(true);  // never the real home folder
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("usr/lib/tarvel-label") + "/";
  ASSERT_TRUE(QDir().mkpath(program + "qvsdat"));
  QFile left(program + "qvsdat/qvsdat.qvy");
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.write("root's catalogue");
  left.close();
  ASSERT_TRUE(QFileInfo(program).isWritable());
  EXPECT_EQ(platform::DataFolderFor(program), program) << "an ordinary folder that may be written";

  const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/";
  QDir(own).removeRecursively();
  struct Case {
    QString system, program;
  };
  const Case cases[] = {
      {dir.filePath("usr"), program},
      {dir.filePath("usr") + "/", program},
      {dir.filePath("usr"), dir.filePath("usr/lib/../lib/tarvel-label") + "/"},
  };
  for (const Case &c : cases) {
    platform::SetSystemFolders({c.system});
    QString notice;
    EXPECT_EQ(platform::DataFolderFor(c.program, &notice), own) << c.program.toStdString();
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
    EXPECT_FALSE(QFileInfo::exists(own + "qvsdat/qvsdat.qvy")) << "nothing taken over";
  }
  // A folder beside the system folder whose name merely begins the same.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("usrlocal")));
  platform::SetSystemFolders({dir.filePath("usr")});
  EXPECT_EQ(platform::DataFolderFor(dir.filePath("usrlocal") + "/"),
            dir.filePath("usrlocal") + "/");
  platform::SetSystemFolders({});
}
