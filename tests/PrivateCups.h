#pragma once
// A print scheduler of the test's own: cupsd with its configuration, spool
// and socket in a folder the test owns, one queue "tarvel" (its default)
// whose backend writes each job's document to out/job.pdf (and the copies
// asked for to out/job.pdf.copies); other queues may write into out/ too. Start it before
// anything in the test program asks for printers: it points CUPS_SERVER,
// CUPS_SERVERROOT and HOME into its folder. The machine's own scheduler and
// printers are never used.
#include <cups/cups.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// Runs a CUPS command-line tool; its exit code (-1 when it did not finish
// within 20 s or crashed), its output in *out.
inline int RunCupsTool(const QString &program, const QStringList &args, QString *out = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (out) *out = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class PrivateCups {
 public:
  ~PrivateCups() {
    if (!running_ || !Running()) return;
    Thaw();
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
    cupsd_.waitForFinished(2000);
  }

  // Starts the scheduler and adds the queue; an empty string, or why it
  // could not (no cups package here).
  QString Start() {
    if (!dir_.isValid()) return QStringLiteral("no temporary folder");
    const QString root = dir_.path();
    // The backend runs as the scheduler's unprivileged user.
    QFile::setPermissions(root, QFile::Permissions(0x7755));
    QDir d(root);
    for (const char *sub : {"spool", "cache", "state", "tmp", "log", "out", "home", "bin/backend"})
      d.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(d.filePath(QStringLiteral("out")), QFile::Permissions(0x7777));
    QFile::setPermissions(d.filePath(QStringLiteral("tmp")), QFile::Permissions(0x7777));
    for (const char *sub : {"daemon", "filter", "monitor", "notifier", "driver", "cgi-bin"})
      QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub),
                  d.filePath(QStringLiteral("bin/") + QString::fromLatin1(sub)));
    const QString backend = d.filePath(QStringLiteral("bin/backend/tarvelfile"));
    Write(backend, QStringLiteral("#!/bin/sh\n"
                                  "if [ $# -eq 0 ]; then echo 'file tarvelfile \"Unknown\" "
                                  "\"File\"'; exit 0; fi\n"
                                  "out=\"${DEVICE_URI#tarvelfile:}\"\n"
                                  "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; "
                                  "else cat > \"$out.part\"; fi\n"
                                  "echo \"$4\" > \"$out.copies\"\n"
                                  "mv \"$out.part\" \"$out\"\n"));
    QFile::setPermissions(backend, QFile::Permissions(0x7755));
    socket_ = d.filePath(QStringLiteral("cups.sock"));
    output_ = d.filePath(QStringLiteral("out/job.pdf"));
    Write(d.filePath(QStringLiteral("cupsd.conf")),
          QStringLiteral("Listen %1\nWebInterface No\nBrowsing Off\nLogLevel info\n"
                         "DefaultPolicy open\n<Location />\n  Order allow,deny\n  Allow all\n"
                         "</Location>\n<Policy open>\n  JobPrivateAccess all\n"
                         "  JobPrivateValues none\n  SubscriptionPrivateAccess all\n"
                         "  SubscriptionPrivateValues none\n  <Limit All>\n"
                         "    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
              .arg(socket_));
    Write(d.filePath(QStringLiteral("cups-files.conf")),
          QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                         "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                         "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                         "PageLog %1/log/page_log\nPrintcap %1/printcap\n")
              .arg(root));
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.setWorkingDirectory(root);
    cupsd_.start(
        QStringLiteral("/usr/sbin/cupsd"),
        {QStringLiteral("-f"), QStringLiteral("-c"), d.filePath(QStringLiteral("cupsd.conf")),
         QStringLiteral("-s"), d.filePath(QStringLiteral("cups-files.conf"))});
    if (!cupsd_.waitForStarted(5000)) return QStringLiteral("cupsd could not start here");
    running_ = true;
    QElapsedTimer clock;
    clock.start();
    QString status;
    while (Admin(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status) != 0 ||
           !status.contains(QStringLiteral("scheduler is running"))) {
      if (cupsd_.state() == QProcess::NotRunning || clock.elapsed() > 10000)
        return QStringLiteral("the private cupsd did not come up");
      QThread::msleep(100);
    }
    QString out;
    if (Admin(QStringLiteral("lpadmin"),
              {QStringLiteral("-p"), QStringLiteral("tarvel"), QStringLiteral("-E"),
               QStringLiteral("-v"), QStringLiteral("tarvelfile:") + output_, QStringLiteral("-m"),
               QStringLiteral("raw")},
              &out) != 0 ||
        Admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("tarvel")}, &out) !=
            0)
      return QStringLiteral("no queue: ") + out;
    qputenv("CUPS_SERVER", socket_.toUtf8());
    qputenv("CUPS_SERVERROOT", root.toUtf8());
    qputenv("HOME", d.filePath(QStringLiteral("home")).toUtf8());
    cupsSetServer(nullptr);
    return QString();
  }

  // A CUPS tool run against this scheduler; its exit code, output in *out.
  int Admin(const QString &program, QStringList args, QString *out = nullptr) {
    args.prepend(socket_);
    args.prepend(QStringLiteral("-h"));
    return RunCupsTool(program, args, out);
  }
  // Jobs as lpstat lists them: "completed", "not-completed" or "all".
  QString Jobs(const char *which) {
    QString jobs;
    Admin(QStringLiteral("lpstat"),
          {QStringLiteral("-W"), QString::fromLatin1(which), QStringLiteral("-o")}, &jobs);
    return jobs;
  }
  // Waits up to ms for the backend to hand over a whole job.
  bool WaitForOutput(int ms) const {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(output_)) {
      if (clock.elapsed() > ms) return false;
      QThread::msleep(100);
    }
    return true;
  }
  // Ends the scheduler (a scheduler that has gone).
  void Stop() {
    Thaw();
    cupsd_.terminate();
    cupsd_.waitForFinished(5000);
  }
  bool Running() const { return cupsd_.state() == QProcess::Running; }
  // A path in the scheduler's folder.
  QString Path(const QString &relative) const { return dir_.filePath(relative); }
  // The scheduler stops answering (SIGSTOP) and goes on again.
  void Freeze() { ::kill(pid_t(cupsd_.processId()), SIGSTOP); }
  void Thaw() { ::kill(pid_t(cupsd_.processId()), SIGCONT); }

  const QString &Output() const { return output_; }
  const QString &Socket() const { return socket_; }

 private:
  static void Write(const QString &path, const QString &text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
  }

  QTemporaryDir dir_;
  QString socket_, output_;
  QProcess cupsd_;
  bool running_ = false;
};
