// Files written whole or not at all: new and replaced files, their modes,
// links, targets that are not files, a full file system (a small tmpfs the
// test mounts in its own folder), and the nameless scratch file.
#include "platform/SafeFile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "SmallFileSystem.h"

using platform::SafeFile;

namespace {

// A file that cannot be read gives a marker, so it never equals expected contents, empty ones
// included.
QByteArray Read(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  // Truncates any earlier contents, and the test fails when fewer bytes than given are written.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t ModeOf(const QString &path) {
  struct stat st {};
  // lstat reports a link's own mode, not its target's. Only permission and special bits are kept,
  // and a missing path gives 0.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList Entries(const QString &folder) {
  // Hidden and System list dot files, fifos and device nodes too, sorted by name, so any leftover
  // shows.
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes in 1000-byte pieces and ignores their results, so a failure must show up in Commit; an
// open that fails returns false first.
bool WriteThrough(SafeFile &file, const QByteArray &bytes) {
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (qsizetype at = 0; at < bytes.size(); at += 1000)
    file.write(bytes.constData() + at, std::min<qsizetype>(1000, bytes.size() - at));
  file.close();
  return file.Commit();
}

// Fills the file system of `folder` to the last byte.
void Fill(const QString &folder) {
  // Unbuffered writes reach the file system at once, so a short write ends each loop. 4 KB blocks
  // go first, then single bytes take up the last free space.
  QFile filler(folder + QStringLiteral("/filler"));
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const QByteArray block(4096, 'f');
  while (filler.write(block) == block.size()) {
  }
  while (filler.write("f", 1) == 1) {
  }
}

// Runs `work` in a child process as the user nobody and gives its exit
// status: for what root may do whatever the modes say. -1 when the test is
// not root or there is no such user.
int AsNobody(const std::function<int()> &work) {
  const passwd *nobody = ::getpwnam("nobody");
  // Gives -1 unless running as root and a nobody user exists.
  if (::geteuid() != 0 || !nobody) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child drops its extra groups, then sets the group before the user, since a process that
    // has given up root can no longer change its group. Exit code 99 marks a failed switch.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
    ::_exit(work());
  }
  int status = 0;
  // Gives -1 when fork or waitpid fails or the child did not exit normally; otherwise the child's
  // exit code, 99 included.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Sets a umask for one scope and puts the previous one back on destruction.
class UmaskGuard {
 public:
  // umask returns the mask it replaces, and that is what the destructor restores.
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
    // mode_t formats in decimal, so masks 022, 077 and 002 give the names new18, new63 and new2.
    const QString path = dir.filePath(QStringLiteral("new%1").arg(mask));
    SafeFile file(path);
    ASSERT_TRUE(WriteThrough(file, data)) << file.errorString().toStdString();
    EXPECT_EQ(Read(path), data);
    // A new file gets 0666 with the mask removed: 022 gives 0644, 077 gives 0600 and 002 gives
    // 0664.
    EXPECT_EQ(ModeOf(path), mode_t(0666 & ~mask)) << "umask " << std::oct << mask;
  }
  const QString old = dir.filePath(QStringLiteral("old.pdf"));
  Write(old, "old contents");
  // The replaced file must keep 0640 even though the umask below is 077.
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
    // While the data is written, the folder holds only the old name.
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
  // The relative target is resolved from the link's own folder.
  ASSERT_EQ(::symlink("real/labels.pdf", QFile::encodeName(link).constData()), 0);
  SafeFile file(link);
  ASSERT_TRUE(WriteThrough(file, "new"));
  // The link is still a link, the real file has the new data, and nothing extra sits beside it.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(Entries(dir.filePath(QStringLiteral("real"))), QStringList{"labels.pdf"});
}

// What is at the target, for the report and to see it left as it was.
QString Describe(const QString &path) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  // A path lstat cannot see is reported as "nothing".
  if (::lstat(name.constData(), &st) != 0) return QStringLiteral("nothing");
  if (S_ISLNK(st.st_mode)) {
    char to[256] = {};
    // readlink does not end the text with a zero, so one byte of the zeroed buffer is kept free; a
    // failed read gives an empty target.
    const ssize_t n = ::readlink(name.constData(), to, sizeof to - 1);
    return QStringLiteral("link to %1, uid %2")
        .arg(QString::fromLocal8Bit(to, int(std::max<ssize_t>(n, 0))))
        .arg(st.st_uid);
  }
  QString kind = S_ISREG(st.st_mode)    ? "file"
                 : S_ISDIR(st.st_mode)  ? "folder"
                 : S_ISFIFO(st.st_mode) ? "fifo"
                 : S_ISCHR(st.st_mode)  ? "char device"
                                        : "other";
  // Regular files add their contents, so any change to them shows in the comparison.
  if (S_ISREG(st.st_mode)) kind += " " + QString::fromLatin1(Read(path));
  // The mode is printed in octal, as the permission bits are written.
  return kind + QStringLiteral(" mode %1").arg(st.st_mode & 07777, 0, 8);
}

TEST(SafeFile, TargetsThatMustNotBeWrittenAreRefusedAndLeftAsTheyWere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
  const auto link = [&](const char *to, const char *name) {
    return ::symlink(to, QFile::encodeName(at(name)).constData()) == 0;
  };
  const bool root = ::geteuid() == 0;
  // A device like /dev/null, made here: /dev itself is only looked at.
  struct stat null {};
  // Only root can make the device node, which copies the device number of /dev/null.
  const bool device =
      root && ::stat("/dev/null", &null) == 0 &&
      ::mknod(QFile::encodeName(at("null")).constData(), S_IFCHR | 0666, null.st_rdev) == 0;
  if (device) {
    ASSERT_TRUE(link("null", "null-link"));
  }
  ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(at("folder")));
  Write(at("readonly.csv"), "kept");
  ASSERT_EQ(::chmod(QFile::encodeName(at("readonly.csv")).constData(), 0444), 0);
  ASSERT_TRUE(link("fifo", "fifo-link"));
  ASSERT_TRUE(link("nowhere/labels.pdf", "dangling"));
  ASSERT_TRUE(link("loop-b", "loop-a"));
  ASSERT_TRUE(link("loop-a", "loop-b"));
  // Planted by another user: a link owned by someone who is neither this
  // user nor root (only root can give a link away).
  Write(at("secret"), "root only");
  ASSERT_TRUE(link("secret", "planted"));
  const passwd *daemon = ::getpwnam("daemon");
  // Only root can give the link away with lchown, so the planted case runs only then.
  const bool planted =
      root && daemon &&
      ::lchown(QFile::encodeName(at("planted")).constData(), daemon->pw_uid, daemon->pw_gid) == 0;

  struct Case {
    const char *target;
    const char *reason;  // empty: a system error
    bool runs;
  };
  // The reasons are compared exactly; an empty one accepts any reason, for failures the system
  // reports, such as a link loop.
  const Case cases[] = {
      {"null", "不是普通文件", device},
      {"null-link", "不是普通文件", device},
      {"fifo", "不是普通文件", true},
      {"fifo-link", "不是普通文件", true},
      {"folder", "不是普通文件", true},
      {"readonly.csv", "文件是只读的", true},
      {"dangling", "链接指向的文件不存在", true},
      {"loop-a", "", true},
      {"planted", "这是别的用户建立的链接，不会跟随", planted},
  };
  // A snapshot of every entry: its kind, contents, mode, link target and owner.
  const auto states = [&] {
    QStringList out;
    for (const QString &e : Entries(dir.path())) out << e + ": " + Describe(dir.filePath(e));
    return out;
  };
  for (const Case &c : cases) {
    if (!c.runs) continue;
    const QString target = at(c.target);
    const QStringList before = states();
    SafeFile file(target);
    // Each target must be refused and Failed must be set. A reason must be given, the error text
    // must name the path, and the folder must stay as it was.
    EXPECT_FALSE(WriteThrough(file, "new")) << c.target;
    EXPECT_TRUE(file.Failed()) << c.target;
    if (*c.reason) {
      EXPECT_EQ(file.Reason(), QString::fromUtf8(c.reason)) << c.target;
    }
    EXPECT_FALSE(file.Reason().isEmpty()) << c.target;
    EXPECT_TRUE(file.errorString().contains(target)) << file.errorString().toStdString();
    EXPECT_EQ(states(), before) << c.target << ": everything as it was";
  }
  // A path under missing folders fails when opened, and the reason is already set.
  SafeFile missing(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
  EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
  EXPECT_FALSE(missing.Reason().isEmpty());
}

// A shared folder with the sticky bit (as /tmp): a link there is followed
// only for the folder's owner. Root plants the link; nobody writes.
TEST(SafeFile, LinksInASharedStickyFolderAreNotFollowedForOthers) {
  const passwd *nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to plant links for another user";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The parent is 0755, so nobody may pass through it but not write in it.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString shared = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkdir(shared));
  // 01777 is world-writable with the sticky bit, as /tmp is.
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  // nobody's own file, named by a link of root's in the shared folder.
  const QString own = dir.filePath("own");
  ASSERT_TRUE(QDir().mkdir(own));
  ASSERT_EQ(::chown(QFile::encodeName(own).constData(), nobody->pw_uid, nobody->pw_gid), 0);
  Write(own + "/labels.pdf", "old");
  ASSERT_EQ(
      ::chown(QFile::encodeName(own + "/labels.pdf").constData(), nobody->pw_uid, nobody->pw_gid),
      0);
  // root's link in the shared folder points at nobody's own file.
  ASSERT_EQ(::symlink(QFile::encodeName(own + "/labels.pdf").constData(),
                      QFile::encodeName(shared + "/labels.pdf").constData()),
            0);
  // Exit 0 means written, 1 means refused with the expected reason, and 2 means refused for
  // another reason.
  const int status = AsNobody([&] {
    SafeFile file(shared + "/labels.pdf");
    if (WriteThrough(file, "new")) return 0;
    return file.Reason() == QStringLiteral("这个链接在别人的公共文件夹中，不会跟随") ? 1 : 2;
  });
  // -1 means the child could not be run as nobody.
  ASSERT_GE(status, 0) << "cannot run as nobody here";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Read(own + "/labels.pdf"), "old");
  EXPECT_TRUE(QFileInfo(shared + "/labels.pdf").isSymLink());
  // A link of nobody's own in its own folder is followed.
  ASSERT_EQ(::symlink("labels.pdf", QFile::encodeName(own + "/link.pdf").constData()), 0);
  // lchown makes the link nobody's own, in nobody's own folder.
  ASSERT_EQ(
      ::lchown(QFile::encodeName(own + "/link.pdf").constData(), nobody->pw_uid, nobody->pw_gid),
      0);
  EXPECT_EQ(AsNobody([&] {
              SafeFile file(own + "/link.pdf");
              return WriteThrough(file, "new") ? 0 : 1;
            }),
            0);
  EXPECT_EQ(Read(own + "/labels.pdf"), "new");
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
  // 200 KB is more than the small file system takes, while 8 KB below fits.
  EXPECT_FALSE(WriteThrough(file, QByteArray(200 * 1024, 'x')));
  EXPECT_TRUE(file.Failed());
  EXPECT_FALSE(file.Reason().isEmpty());
  EXPECT_EQ(Read(old), "old contents");
  // The failed write leaves no file of its own behind.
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
  // TMPDIR points at the empty folder, so a named scratch file would show up there.
  qputenv("TMPDIR", QFile::encodeName(dir.path()));
  {
    auto scratch = SafeFile::Scratch();
    ASSERT_TRUE(scratch->open(QIODevice::WriteOnly));
    QByteArray data;
    for (int i = 0; i < 50000; ++i) data += QByteArray::number(i) + ' ';
    // Pieces of 777 bytes do not divide the data evenly, so the last write is short.
    for (qsizetype at = 0; at < data.size(); at += 777)
      scratch->write(data.constData() + at, std::min<qsizetype>(777, data.size() - at));
    // While the scratch file is open, the folder still shows nothing.
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
    QByteArray back;
    EXPECT_TRUE(scratch->ReadBack([&](const char *p, qint64 n) {
      back.append(p, n);
      return true;
    }));
    EXPECT_EQ(back, data);
  }
  EXPECT_TRUE(Entries(dir.path()).isEmpty());
  // TMPDIR is restored afterwards, and an empty saved value is treated as unset.
  if (kept.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", kept);
}

TEST(SafeFile, AFileInAClosedFolderIsWrittenInPlaceOnlyWhenItsRoomIsThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The parent is opened to 0755, so nobody can reach the mount point.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  // The small file system's top folder is root's, 0755: closed to nobody.
  const QString mountPoint = dir.filePath(QStringLiteral("small"));
  const SmallFileSystem fileSystem(mountPoint);
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  const passwd *nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  const QString ini = mountPoint + QStringLiteral("/qvu.ini");
  // 13 characters repeated 1000 times gives 13000 bytes.
  const QByteArray old = QByteArray("old settings ").repeated(1000);  // 13 KB
  struct Case {
    const char *what;
    bool inPlace, full;
    QByteArray data;
    int status;  // 0 written, 1 refused
  };
  // Unless AllowWritingInPlace is called, nobody cannot replace the file in the closed folder.
  // With it, 20000 bytes fit while there is room. On a full disk, "short" fits in the old file's
  // room, but 40000 bytes need more and are refused.
  const Case cases[] = {
      {"not allowed in place", false, false, "new", 1},
      {"in place, room enough", true, false, QByteArray(20000, 'n'), 0},
      {"in place, shorter, disk full", true, true, "short", 0},
      {"in place, longer, disk full", true, true, QByteArray(40000, 'l'), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the filler from the previous case, so each case starts with free space.
    QFile::remove(mountPoint + QStringLiteral("/filler"));
    Write(ini, old);
    // The file is nobody's, but the folder is not, so nobody may write only into the file itself.
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    if (c.full) Fill(mountPoint);
    const int status = AsNobody([&] {
      SafeFile file(ini);
      if (c.inPlace) file.AllowWritingInPlace();
      return WriteThrough(file, c.data) ? 0 : 1;
    });
    if (status < 0) GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Read(ini), c.status == 0 ? c.data : old);
    // In the full cases the filler stays beside the file; nothing else may.
    EXPECT_EQ(Entries(mountPoint),
              c.full ? (QStringList{"filler", "qvu.ini"}) : QStringList{"qvu.ini"});
  }
}

// Names up to the longest a folder takes (255 bytes here) are written; a name
// longer is refused when the file is opened, before any work is done.
TEST(SafeFile, LongNamesAreWrittenOrRefusedAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char *what;
    QString name;
    bool written;
  };
  // 246 + 4 = 250 bytes and 251 + 4 = 255. U+6807 takes 3 bytes in UTF-8, so 85 copies make 255
  // bytes and 86 make 258.
  const Case cases[] = {
      {"250 letters", QString(246, 'a') + ".pdf", true},
      {"255 bytes", QString(251, 'b') + ".csv", true},
      {"85 Chinese characters (255 bytes)", QString(85, QChar(0x6807)), true},
      {"256 bytes", QString(252, 'c') + ".csv", false},
      {"86 Chinese characters (258 bytes)", QString(86, QChar(0x6807)), false},
  };
  for (const Case &c : cases) {
    const QString path = dir.filePath(c.name);
    SafeFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    EXPECT_EQ(opened, c.written) << c.what << ": " << file.errorString().toStdString();
    if (!opened) continue;
    file.write("labels");
    EXPECT_TRUE(file.Commit()) << c.what << ": " << file.errorString().toStdString();
    EXPECT_EQ(Read(path), "labels") << c.what;
  }
  // Only the three names that fit were written.
  EXPECT_EQ(Entries(dir.path()).size(), 3) << "nothing else left behind";
}
