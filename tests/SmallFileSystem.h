#pragma once
// A full disk, built privately: a small tmpfs mounted on a folder inside the
// test's own temporary folder, unmounted when the test ends. Mounting needs
// root; a test that cannot mount skips.
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

class SmallFileSystem {
 public:
  // Makes `folder` and mounts a tmpfs of `size` ("64k") on it.
  SmallFileSystem(const QString &folder, const char *size = "64k")
      : path_(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    const QByteArray options = QByteArray("size=") + size + ",mode=0755";
    if (::mount("tarvel-test", path_.constData(), "tmpfs", 0, options.constData()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem &) = delete;
  SmallFileSystem &operator=(const SmallFileSystem &) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount was refused.
  const char *Error() const { return error_; }

 private:
  QByteArray path_;
  bool mounted_ = false;
  const char *error_ = "";
};
