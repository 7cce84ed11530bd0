#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr qint64 kBufferSize = 64 * 1024;

QByteArray FolderOf(const QByteArray &path) {
  const int slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray NameOf(const QByteArray &path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

QString SystemText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// The mode a new file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A name beside `path` that is not taken yet when it is made; of a long name
// only the start, so that it stays within the longest name of a folder.
QByteArray TemporaryNameFor(const QByteArray &path) {
  return FolderOf(path) + "/." + NameOf(path).left(200) + "." +
         QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The longest name a file may have in `folder`.
qsizetype LongestName(const QByteArray &folder) {
  const long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
  return longest > 0 ? qsizetype(longest) : 255;
}

}  // namespace

LinkEnd FollowLinks(const QByteArray &start) {
  LinkEnd end;
  end.path = start;
  bool followed = false;
  for (int hops = 0;; ++hops) {
    if (hops > 40) {
      end.error = ELOOP;
      return end;
    }
    if (::lstat(end.path.constData(), &end.st) != 0) {
      if (errno != ENOENT) end.error = errno;
      // A link to nothing would make a file wherever it points.
      else if (followed)
        end.refusal = QStringLiteral("链接指向的文件不存在");
      return end;
    }
    if (!S_ISLNK(end.st.st_mode)) {
      end.exists = true;
      return end;
    }
    // Only links of the user's own (or root's) are followed, and none in a
    // sticky folder of someone else (a shared /tmp): a link planted there
    // would let this program write wherever its planter chose.
    const QByteArray folder = FolderOf(end.path);
    struct stat folderStat {};
    if (end.st.st_uid != ::geteuid() && end.st.st_uid != 0) {
      end.refusal = QStringLiteral("这是别的用户建立的链接，不会跟随");
      return end;
    }
    if (::stat(folder.constData(), &folderStat) != 0 ||
        ((folderStat.st_mode & S_ISVTX) && folderStat.st_uid != ::geteuid())) {
      end.refusal = QStringLiteral("这个链接在别人的公共文件夹中，不会跟随");
      return end;
    }
    QByteArray link(4096, '\0');
    const ssize_t n = ::readlink(end.path.constData(), link.data(), size_t(link.size()));
    if (n < 0 || n >= link.size()) {
      end.error = n < 0 ? errno : ENAMETOOLONG;
      return end;
    }
    link.truncate(int(n));
    end.path = link.startsWith('/') ? link : folder + "/" + link;
    followed = true;
  }
}

QString LinkRefusal(const QString &path) {
  // The file and the folder that holds it: a folder planted as a link
  // ("qvsdat" in a shared program folder) leads the file elsewhere as well.
  const QByteArray name = QFile::encodeName(path);
  for (const QByteArray &step : {name, FolderOf(name)}) {
    const LinkEnd end = FollowLinks(step);
    if (!end.refusal.isEmpty()) return end.refusal;
    if (end.error == ELOOP) return SystemText(ELOOP);
  }
  return QString();
}

SafeFile::SafeFile(QString target) : target_(std::move(target)) {}

SafeFile::~SafeFile() {
  Release();
}

std::unique_ptr<SafeFile> SafeFile::Scratch() {
  auto file = std::make_unique<SafeFile>(QString());
  file->scratch_ = true;
  return file;
}

void SafeFile::Fail(const QString &message, const QString &reason) {
  if (failed_) return;
  failed_ = true;
  reason_ = reason;
  setErrorString(message);
}

void SafeFile::Fail(int error) {
  const QString reason = SystemText(error);
  Fail(QStringLiteral("无法写入“%1”：%2").arg(scratch_ ? QDir::tempPath() : target_, reason),
       reason);
}

bool SafeFile::open(OpenMode) {
  if (isOpen() || fd_ >= 0) return false;
  failed_ = false;
  reason_.clear();
  if (scratch_) {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      // No nameless files here: a named one, unlinked at once.
      QByteArray name = folder + "/.tarvel-spool.XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.constData());
    }
    if (fd_ < 0) {
      Fail(errno);
      return false;
    }
    return QIODevice::open(ReadWrite | Unbuffered);
  }

  const LinkEnd end = FollowLinks(QFile::encodeName(target_));
  if (!end.refusal.isEmpty()) {
    Fail(QStringLiteral("无法写入“%1”：%2").arg(target_, end.refusal), end.refusal);
    return false;
  }
  if (end.error != 0) {
    Fail(end.error);
    return false;
  }
  const QByteArray &path = end.path;
  const struct stat &old = end.st;
  const bool exists = end.exists;
  resolved_ = QFile::decodeName(path);
  QString refusal;
  if (exists && !S_ISREG(old.st_mode))
    refusal = QStringLiteral("不是普通文件");
  else if (exists && ((old.st_mode & 0222) == 0 ||
                      ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0))
    refusal = QStringLiteral("文件是只读的");
  if (!refusal.isEmpty()) {
    Fail(QStringLiteral("无法写入“%1”：%2").arg(target_, refusal), refusal);
    return false;
  }

  const QByteArray folder = FolderOf(path);
  // A name too long is refused now, not when the finished file is put there.
  if (NameOf(path).size() > LongestName(folder)) {
    Fail(ENAMETOOLONG);
    return false;
  }
  fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno != ENOENT && errno != EACCES && errno != EROFS && errno != ENOSPC &&
      errno != EDQUOT && errno != ENOTDIR) {
    // The file system has no nameless files: a named one beside the target.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      named_temporary_ = TemporaryNameFor(path);
      fd_ = ::open(named_temporary_.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) named_temporary_.clear();
  }
  if (fd_ < 0 && (errno == EACCES || errno == EPERM) && in_place_allowed_ && exists) {
    const int refused = errno;
    fd_ = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
      errno = refused;
    else
      in_place_ = true;
  }
  if (fd_ < 0) {
    Fail(errno);
    return false;
  }
  if (in_place_) return QIODevice::open(WriteOnly | Unbuffered);
  const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd_, mode) != 0) {
    Fail(errno);
    Release();
    return false;
  }
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Whoever owned the file keeps it where that is allowed (as root).
    [[maybe_unused]] const int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
  }
  return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SafeFile::writeData(const char *data, qint64 size) {
  if (fd_ < 0 || failed_) return -1;
  if (in_place_ || buffer_.size() + size < kBufferSize) {
    buffer_.append(data, size);
    return size;
  }
  if (!Flush() || !WriteOut(data, size)) return -1;
  return size;
}

bool SafeFile::Flush() {
  const bool ok = WriteOut(buffer_.constData(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool SafeFile::WriteOut(const char *data, qint64 size) {
  if (fd_ < 0 || failed_) return false;
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size_t(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    if (n == 0) {
      Fail(ENOSPC);
      return false;
    }
    done += n;
  }
  return true;
}

qint64 SafeFile::readData(char *, qint64) {
  return -1;
}

bool SafeFile::ReadBack(const std::function<bool(const char *, qint64)> &sink) {
  if (!Flush()) return false;
  QByteArray buffer(int(kBufferSize), '\0');
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), size_t(buffer.size()), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    if (n == 0) return true;
    if (!sink(buffer.constData(), n)) return false;
    at += n;
  }
}

bool SafeFile::Commit() {
  if (scratch_ || fd_ < 0) {
    Release();
    return false;
  }
  if (in_place_) return CommitInPlace();
  const QByteArray path = QFile::encodeName(resolved_);
  Flush();
  if (!failed_ && ::fsync(fd_) != 0) Fail(errno);
  QByteArray placed = named_temporary_;
  if (!failed_ && placed.isEmpty()) {
    // Gives the nameless file a name beside the target, then moves it over.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QByteArray name = TemporaryNameFor(path);
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
              0 ||
          ::linkat(fd_, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
        placed = name;
        break;
      }
      if (errno != EEXIST) {
        Fail(errno);
        break;
      }
    }
    if (!failed_ && placed.isEmpty()) Fail(EEXIST);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !failed_) Fail(errno);
  if (!failed_ && ::rename(placed.constData(), path.constData()) != 0) Fail(errno);
  if (failed_) {
    if (!placed.isEmpty()) ::unlink(placed.constData());
    named_temporary_.clear();
    QIODevice::close();
    return false;
  }
  named_temporary_.clear();
  const int folder = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  QIODevice::close();
  return true;
}

bool SafeFile::CommitInPlace() {
  // The room is reserved before the first byte of the old file is touched.
  const qint64 size = buffer_.size();
  if (!failed_ && size > 0) {
    const int error = ::posix_fallocate(fd_, 0, off_t(size));
    if (error != 0) Fail(error);
  }
  for (qint64 done = 0; !failed_ && done < size;) {
    const ssize_t n = ::pwrite(fd_, buffer_.constData() + done, size_t(size - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      Fail(n < 0 ? errno : ENOSPC);
    else
      done += n;
  }
  if (!failed_ && ::ftruncate(fd_, off_t(size)) != 0) Fail(errno);
  if (!failed_ && ::fsync(fd_) != 0) Fail(errno);
  buffer_.clear();
  const int fd = fd_;
  fd_ = -1;
  in_place_ = false;
  if (::close(fd) != 0 && !failed_) Fail(errno);
  QIODevice::close();
  return !failed_;
}

void SafeFile::close() {
  if (isOpen()) QIODevice::close();
}

void SafeFile::Discard() {
  Release();
}

void SafeFile::Release() {
  buffer_.clear();
  in_place_ = false;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!named_temporary_.isEmpty()) {
    ::unlink(named_temporary_.constData());
    named_temporary_.clear();
  }
  if (isOpen()) QIODevice::close();
}

}  // namespace platform
