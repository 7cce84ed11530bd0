#include "platform/LabelConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "platform/SafeFile.h"

namespace platform {

LabelConnection::~LabelConnection() = default;

QByteArray LabelConnection::Ask(const QByteArray &, int,
                                const std::function<bool(const QByteArray &)> &) {
  return QByteArray();
}

bool LabelConnection::StopAsked() {
  // The windows and their cancel buttons live on the program's own thread;
  // a connection written from a streamed job's thread only waits.
  QCoreApplication *app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return stopped_;
  QCoreApplication::processEvents();
  if (Stop && Stop()) stopped_ = true;
  return stopped_;
}

namespace {

QString SystemError(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor the printer reads from (and, on a socket or device node, may
// answer on). Waits go in short steps, so that a cancel is heard and the
// windows stay alive.
class DescriptorConnection : public LabelConnection {
 public:
  DescriptorConnection(int fd, bool owned, bool twoWay, bool socket)
      : fd_(fd), owned_(owned), two_way_(twoWay), socket_(socket) {}
  ~DescriptorConnection() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }

  bool TwoWay() const override { return two_way_; }
  using LabelConnection::Write;

  bool Write(const char *data, qint64 size) override {
    qint64 done = 0;
    QElapsedTimer quiet;  // time since the printer last took a byte
    quiet.start();
    while (done < size) {
      const ssize_t n = socket_ ? ::send(fd_, data + done, size_t(size - done), MSG_NOSIGNAL)
                                : ::write(fd_, data + done, size_t(size - done));
      if (n > 0) {
        done += n;
        quiet.restart();
        continue;
      }
      if (n == 0) return Fail(QStringLiteral("数据没有全部写出"));
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        if (errno == EPIPE || errno == ECONNRESET) return Fail(QStringLiteral("打印机断开了连接"));
        return Fail(QStringLiteral("写入失败：%1").arg(SystemError(errno)));
      }
      if (!WaitFor(POLLOUT, quiet, kAnswerMs))
        return stopped_ ? Fail(QStringLiteral("打印已取消"))
                        : Fail(QStringLiteral("打印机 %1 秒没有接收数据").arg(kAnswerMs / 1000));
    }
    return true;
  }

  QByteArray Ask(const QByteArray &query, int ms,
                 const std::function<bool(const QByteArray &)> &complete) override {
    if (!two_way_) return QByteArray();
    // Whatever an earlier job left unread is not this answer (the
    // descriptor does not block: an empty one answers at once).
    char scratch[512];
    while (::read(fd_, scratch, sizeof scratch) > 0) {
    }
    if (!Write(query)) return QByteArray();
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!complete(answer)) {
      if (!WaitFor(POLLIN, clock, ms)) break;
      const ssize_t n = ::read(fd_, scratch, sizeof scratch);
      if (n > 0) {
        answer.append(scratch, n);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;
      }
    }
    return answer;
  }

 private:
  // Waits until the descriptor is ready for `events`; false when `clock`
  // passes `ms` first or a stop is asked for.
  bool WaitFor(short events, const QElapsedTimer &clock, int ms) {
    for (;;) {
      if (StopAsked()) return false;
      const qint64 left = ms - clock.elapsed();
      if (left <= 0) return false;
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, int(std::min<qint64>(left, 100)));
      if (r > 0) return true;  // ready, or an error the next call reports
      if (r < 0 && errno != EINTR) return true;
    }
  }

  int fd_;
  bool owned_, two_way_, socket_;
};

// A file to be sent later: it takes the target's place only when the job
// is complete.
class FileConnection : public LabelConnection {
 public:
  explicit FileConnection(std::unique_ptr<SafeFile> file) : file_(std::move(file)) {}
  using LabelConnection::Write;
  bool Write(const char *data, qint64 size) override {
    if (file_->write(data, size) != size || file_->Failed())
      return Fail(file_->Reason().isEmpty() ? file_->errorString() : file_->Reason());
    return true;
  }
  bool Finish() override {
    if (!file_->Commit())
      return Fail(file_->Reason().isEmpty() ? file_->errorString() : file_->Reason());
    return true;
  }
  void Drop() override { file_->Discard(); }

 private:
  std::unique_ptr<SafeFile> file_;
};

// Connects to a printer's raw port within kAnswerMs.
std::unique_ptr<LabelConnection> OpenSocket(const QString &target,
                                            const std::function<bool()> &stop, QString *error) {
  const QUrl url(target);
  const QString host = url.host();
  const int port = url.port(9100);
  if (!url.isValid() || host.isEmpty() || port <= 0 ||
      (!url.path().isEmpty() && url.path() != "/")) {
    *error = QStringLiteral("打印机地址“%1”不是 socket://主机[:端口] 的形式").arg(target);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  const QByteArray hostBytes = host.toUtf8();
  const QByteArray portBytes = QByteArray::number(port);
  if (::getaddrinfo(hostBytes.constData(), portBytes.constData(), &hints, &found) != 0 || !found) {
    *error = QStringLiteral("找不到主机 %1").arg(host);
    return nullptr;
  }
  QElapsedTimer clock;
  clock.start();
  QString cause = QStringLiteral("无法连接到 %1 端口 %2").arg(host).arg(port);
  int fd = -1;
  for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
    const int s =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    int r = ::connect(s, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      // Waits in short steps for the printer to take the connection.
      const bool mainThread = QCoreApplication::instance() &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
      for (;;) {
        if (mainThread) QCoreApplication::processEvents();
        if (mainThread && stop && stop()) {
          ::close(s);
          ::freeaddrinfo(found);
          *error = QStringLiteral("打印已取消");
          return nullptr;
        }
        const qint64 left = kAnswerMs - clock.elapsed();
        if (left <= 0) {
          cause = QStringLiteral("%1 端口 %2 超过 %3 秒没有回应")
                      .arg(host)
                      .arg(port)
                      .arg(kAnswerMs / 1000);
          break;
        }
        pollfd p{s, POLLOUT, 0};
        if (::poll(&p, 1, int(std::min<qint64>(left, 100))) > 0) {
          int soError = 0;
          socklen_t len = sizeof soError;
          ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len);
          r = soError == 0 ? 0 : -1;
          errno = soError;
          break;
        }
      }
    }
    if (r == 0) {
      fd = s;
    } else {
      if (errno == ECONNREFUSED)
        cause =
            QStringLiteral("%1 端口 %2 拒绝连接（打印机没有开机或地址不对）").arg(host).arg(port);
      else if (errno != 0 && errno != EINPROGRESS)
        cause =
            QStringLiteral("无法连接到 %1 端口 %2：%3").arg(host).arg(port).arg(SystemError(errno));
      ::close(s);
      if (clock.elapsed() >= kAnswerMs) break;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    *error = cause;
    return nullptr;
  }
  return std::make_unique<DescriptorConnection>(fd, true, true, true);
}

}  // namespace

std::unique_ptr<LabelConnection> OpenLabelConnection(const QString &target,
                                                     const std::function<bool()> &stop,
                                                     QString *error) {
  if (target.isEmpty()) {
    *error = QStringLiteral("没有给出打印机的连接");
    return nullptr;
  }
  if (target == QLatin1String("-"))
    return std::make_unique<DescriptorConnection>(STDOUT_FILENO, false, false, false);
  if (target.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive))
    return OpenSocket(target, stop, error);
  if (target.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
    const QString queue = target.mid(5);
    if (queue.isEmpty()) {
      *error = QStringLiteral("cups: 后面没有打印队列的名字");
      return nullptr;
    }
    return OpenRawQueue(queue, stop, error);
  }
  const QByteArray path = target.toLocal8Bit();
  struct stat st {};
  if (::stat(path.constData(), &st) == 0 && S_ISCHR(st.st_mode)) {
    // A printer's device node: written in place; a USB printer may answer
    // on it.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      const int e = errno;
      *error = e == EACCES ? QStringLiteral("没有写 %1 的权限（用户需要在 lp 组里）").arg(target)
                           : QStringLiteral("无法打开 %1：%2").arg(target, SystemError(e));
      return nullptr;
    }
    return std::make_unique<DescriptorConnection>(fd, true, true, false);
  }
  // A printer's device node that is not there is an unplugged printer, not
  // a file to be made in /dev.
  if (target.startsWith(QLatin1String("/dev/"))) {
    *error = QStringLiteral("找不到打印机设备 %1（打印机没有连接或没有开机）").arg(target);
    return nullptr;
  }
  auto file = std::make_unique<SafeFile>(target);
  if (!file->open(QIODevice::WriteOnly)) {
    *error = file->Reason().isEmpty() ? file->errorString() : file->Reason();
    return nullptr;
  }
  return std::make_unique<FileConnection>(std::move(file));
}

}  // namespace platform
