// Files written whole or not at all: new and replaced files, their modes,
// links, targets that are not files, a full file system (a small tmpfs the
// test mounts in its own folder), and the nameless scratch file.
#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "SmallFileSystem.h"

using platform::SafeFile;

namespace {

QByteArray Read(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t ModeOf(const QString &path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList Entries(const QString &folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool WriteThrough(SafeFile &file, const QByteArray &bytes) {
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (qsizetype at = 0; at < bytes.size(); at += 1000)
    file.write(bytes.constData() + at, std::min<qsizetype>(1000, bytes.size() - at));
  file.close();
  return file.Commit();
}

class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : kept_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(kept_); }

 private:
  mode_t kept_;
};

}  // namespace

TEST(SafeFile, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray data = QByteArray("label data ").repeated(20000);
  for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    UmaskGuard guard(mask);
    const QString path = dir.filePath(QStringLiteral("new%1").arg(mask));
    SafeFile file(path);
    ASSERT_TRUE(WriteThrough(file, data)) << file.errorString().toStdString();
    EXPECT_EQ(Read(path), data);
    EXPECT_EQ(ModeOf(path), mode_t(0666 & ~mask)) << "umask " << std::oct << mask;
  }
  const QString old = dir.filePath(QStringLiteral("old.pdf"));
  Write(old, "old contents");
  ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
  {
    UmaskGuard guard(077);
    SafeFile file(old);
    ASSERT_TRUE(WriteThrough(file, "new contents"));
  }
  EXPECT_EQ(Read(old), "new contents");
  EXPECT_EQ(ModeOf(old), mode_t(0640));
  EXPECT_EQ(Entries(dir.path()), (QStringList{"new18", "new2", "new63", "old.pdf"}))
      << "no file of the writer's own is left";
}

TEST(SafeFile, AFileDroppedOrFailedLeavesTheOldOneAndNothingElse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString old = dir.filePath(QStringLiteral("keep.pdf"));
  Write(old, "old contents");
  {
    SafeFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300000, 'x'));
    EXPECT_EQ(Entries(dir.path()), QStringList{"keep.pdf"}) << "nameless while written";
  }  // dropped without Commit
  EXPECT_EQ(Read(old), "old contents");
  EXPECT_EQ(Entries(dir.path()), QStringList{"keep.pdf"});
}

TEST(SafeFile, ALinkIsFollowedAndStays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
  const QString real = dir.filePath(QStringLiteral("real/labels.pdf"));
  Write(real, "old");
  const QString link = dir.filePath(QStringLiteral("link.pdf"));
  ASSERT_EQ(::symlink("real/labels.pdf", QFile::encodeName(link).constData()), 0);
  SafeFile file(link);
  ASSERT_TRUE(WriteThrough(file, "new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(Entries(dir.filePath(QStringLiteral("real"))), QStringList{"labels.pdf"});
  // A link to a file that does not exist yet: the file is made where it points.
  const QString dangling = dir.filePath(QStringLiteral("later.pdf"));
  ASSERT_EQ(::symlink("real/later.pdf", QFile::encodeName(dangling).constData()), 0);
  SafeFile later(dangling);
  ASSERT_TRUE(WriteThrough(later, "made"));
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
  EXPECT_EQ(Read(dir.filePath(QStringLiteral("real/later.pdf"))), "made");
}

TEST(SafeFile, TargetsThatAreNotRegularFilesAreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString linkToDevice = dir.filePath(QStringLiteral("null-link"));
  ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(linkToDevice).constData()), 0);
  for (const QString &target : {QStringLiteral("/dev/null"), fifo, folder, linkToDevice}) {
    SafeFile file(target);
    EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << target.toStdString();
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Reason(), QStringLiteral("不是普通文件")) << target.toStdString();
    EXPECT_TRUE(file.errorString().contains(target));
  }
  SafeFile missing(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
  EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
  EXPECT_FALSE(missing.Reason().isEmpty());
  EXPECT_EQ(Entries(dir.path()), (QStringList{"fifo", "folder", "null-link"}));
}

TEST(SafeFile, AFullFileSystemFailsTheFileAndKeepsTheOldOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mountPoint = dir.filePath(QStringLiteral("small"));
  const SmallFileSystem fileSystem(mountPoint);
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();

  const QString old = mountPoint + QStringLiteral("/labels.pdf");
  Write(old, "old contents");
  SafeFile file(old);
  EXPECT_FALSE(WriteThrough(file, QByteArray(200 * 1024, 'x')));
  EXPECT_TRUE(file.Failed());
  EXPECT_FALSE(file.Reason().isEmpty());
  EXPECT_EQ(Read(old), "old contents");
  EXPECT_EQ(Entries(mountPoint), QStringList{"labels.pdf"});
  // A file that fits is written.
  SafeFile small(old);
  EXPECT_TRUE(WriteThrough(small, QByteArray(8 * 1024, 'y'))) << small.errorString().toStdString();
  EXPECT_EQ(Read(old), QByteArray(8 * 1024, 'y'));
  EXPECT_EQ(Entries(mountPoint), QStringList{"labels.pdf"});
}

TEST(SafeFile, AScratchFileIsNamelessAndReadsBackWhatWasWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray kept = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(dir.path()));
  {
    auto scratch = SafeFile::Scratch();
    ASSERT_TRUE(scratch->open(QIODevice::WriteOnly));
    QByteArray data;
    for (int i = 0; i < 50000; ++i) data += QByteArray::number(i) + ' ';
    for (qsizetype at = 0; at < data.size(); at += 777)
      scratch->write(data.constData() + at, std::min<qsizetype>(777, data.size() - at));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
    QByteArray back;
    EXPECT_TRUE(scratch->ReadBack([&](const char *p, qint64 n) {
      back.append(p, n);
      return true;
    }));
    EXPECT_EQ(back, data);
  }
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
  if (kept.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", kept);
}
