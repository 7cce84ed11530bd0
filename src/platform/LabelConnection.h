#pragma once
// Where the commands of a label printer go: a file (to be sent later),
// standard output, a network printer's raw port, a USB printer's device node
// or a raw queue of the printing system. Every write is checked; a printer
// that takes nothing for kAnswerMs is given up.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

// How long a printer may leave a connection or a write unanswered.
constexpr int kAnswerMs = 5000;
// How long a printer may take to answer a status query before its state is
// taken as unknown (many USB clones never answer).
constexpr int kStatusAnswerMs = 2000;

class LabelConnection {
 public:
  virtual ~LabelConnection();

  // Whether the printer can answer on this connection (a socket, a device
  // node); a file, standard output or a queue cannot.
  virtual bool TwoWay() const { return false; }
  // Writes every byte; false with Error() set when they did not all go.
  virtual bool Write(const char *data, qint64 size) = 0;
  bool Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
  // Writes the query and gathers what the printer answers until `complete`
  // says the answer is whole or `ms` have passed; empty when nothing came.
  virtual QByteArray Ask(const QByteArray &query, int ms,
                         const std::function<bool(const QByteArray &)> &complete);
  // The job is complete: a file takes the target's place, a queue's
  // document is closed. False with Error() set when it was not delivered.
  virtual bool Finish() { return true; }
  // The job is given up: a file leaves the target as it was, a queue's job
  // is cancelled. What a printer has already taken may still print.
  virtual void Drop() {}

  // The cause of the last failure, in Chinese, without the printer's name.
  const QString &Error() const { return error_; }
  // Whether the last failure was a stop asked for by Stop.
  bool Stopped() const { return stopped_; }
  // Asked while a write or an answer waits; true gives up the wait. May be
  // empty.
  std::function<bool()> Stop;

 protected:
  bool Fail(const QString &cause) {
    error_ = cause;
    return false;
  }
  // Whether Stop asks to give up (remembered in Stopped()).
  bool StopAsked();

  QString error_;
  bool stopped_ = false;
};

// Opens the connection a target names:
//   "-"                      standard output
//   socket://HOST[:PORT]     a printer's raw port (9100 when not given)
//   cups:QUEUE               a raw queue of the printing system
//   a character device       a USB printer's device node (/dev/usb/lp0)
//   any other path           a file, replaced only by a complete job
// nullptr with *error (in Chinese) when it cannot be opened. `stop` is
// asked while the opening waits.
std::unique_ptr<LabelConnection> OpenLabelConnection(const QString &target,
                                                     const std::function<bool()> &stop,
                                                     QString *error);

// A raw queue of the printing system (see PrinterDevice.cpp, where the rest
// of our talk with it lives): the queue is checked as a job for a system
// printer is, and the bytes go as one document of application/vnd.cups-raw.
std::unique_ptr<LabelConnection> OpenRawQueue(const QString &queue,
                                              const std::function<bool()> &stop, QString *error);

}  // namespace platform
