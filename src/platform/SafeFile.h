#pragma once
// Files that are written whole or not at all.
//
// A SafeFile writes into a file of its own beside the target (nameless while
// it is written where the file system allows it) and replaces the target only
// in Commit, after every write has succeeded and the data is on the disk. A
// failure anywhere, a file dropped without Commit, or a program that is stopped
// leaves the target as it was and no file behind. A target that is a
// symbolic link is followed: the file it names is replaced, the link stays.
// A target that exists and is not a regular file (a device, a FIFO, a
// folder) is refused. A new file gets the usual mode (0666 less the umask);
// a replaced file keeps the mode of the file it replaces.
//
// A file in a folder that may not be written to, the file itself writable
// (the settings of a shop's program folder), can be allowed to be written in
// place: the data is gathered and written only in Commit, after the room for
// it is reserved, so that a full disk leaves the old file as it was.
//
// Scratch() gives a nameless file in the temporary folder that is gone when
// it is dropped, whatever happens: a spool for data read back once written.
#include <sys/stat.h>

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

// Where the symbolic links of a path lead, by the rule above: the path at
// the end of them and what is there, or why they are not followed.
struct LinkEnd {
  QByteArray path;
  struct stat st {};
  bool exists = false;
  int error = 0;    // a system error (a loop is ELOOP)
  QString refusal;  // a link that is not followed, for the user
};
LinkEnd FollowLinks(const QByteArray &path);
// Empty when a program may use the file at `path` (links of the file and of
// its folder followed by the rule above); otherwise why not, for the user.
// For files opened by other means (the database engine).
QString LinkRefusal(const QString &path);

class SafeFile : public QIODevice {
 public:
  explicit SafeFile(QString target);
  ~SafeFile() override;

  static std::unique_ptr<SafeFile> Scratch();

  // Before open: a target whose folder refuses new files is written in place.
  void AllowWritingInPlace() { in_place_allowed_ = true; }

  // Opens for writing (the mode is taken as WriteOnly). False with
  // errorString() set when the target cannot be written.
  bool open(OpenMode mode = WriteOnly) override;
  // Flushes, syncs and puts the file in the target's place. False with
  // errorString() set when any write failed or the file could not be put
  // there; the target is then as it was. The file is closed either way.
  bool Commit();
  // Ends writing (a writer closing its device); the data stays for Commit or
  // ReadBack.
  void close() override;
  // Drops the file, replacing nothing (also what the destructor does).
  void Discard();

  // True once a write has failed; the error is in errorString(), a sentence
  // naming the file, and in Reason(), the cause alone.
  bool Failed() const { return failed_; }
  const QString &Reason() const { return reason_; }
  // The name given, and the file that is replaced (links followed).
  const QString &Target() const { return target_; }
  const QString &ResolvedTarget() const { return resolved_; }

  // Scratch files: hands the data written so far to `sink` in pieces, from
  // the start; false when reading fails or `sink` returns false.
  bool ReadBack(const std::function<bool(const char *, qint64)> &sink);

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 size) override;

 private:
  void Fail(const QString &message, const QString &reason);
  void Fail(int error);
  void Release();
  bool Flush();
  bool WriteOut(const char *data, qint64 size);
  bool CommitInPlace();

  QString target_, resolved_, reason_;
  QByteArray buffer_;           // small writes, gathered
  QByteArray named_temporary_;  // when the file system has no nameless files
  int fd_ = -1;
  bool scratch_ = false;
  bool failed_ = false;
  bool in_place_allowed_ = false;
  bool in_place_ = false;  // fd_ is the target itself; buffer_ holds everything
};

}  // namespace platform
