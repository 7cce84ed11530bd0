#pragma once
// The one failure type of the program: an exception that carries what kind
// of failure it is and a message text for the user. Whoever catches it shows
// Message() in an error box; whoever must act on it (a tool choosing its
// exit status) looks at Kind(), never at the text.
#include <QString>
#include <exception>
#include <string>

namespace platform {

enum class ErrorKind {
  BadInput,   // data or a request refused: a barcode that cannot be encoded, a count out of range
  Device,     // the printer, the printing system or the page being printed
  File,       // a file that cannot be read or written, or an output too large to make
  Database,   // the label database
  Cancelled,  // stopped by the user
};

class Exception : public std::exception {
 public:
  Exception(ErrorKind kind, QString message)
      : kind_(kind), message_(std::move(message)), utf8_(message_.toStdString()) {}
  ErrorKind Kind() const { return kind_; }
  const QString &Message() const { return message_; }
  const char *what() const noexcept override { return utf8_.c_str(); }

 private:
  ErrorKind kind_;
  QString message_;
  std::string utf8_;
};

// Text of any exception, for error boxes.
QString ExceptionText(const std::exception &e);

}  // namespace platform
