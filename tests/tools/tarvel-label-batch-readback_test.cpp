// tarvel-label-batch reading every label's barcode back before anything is
// sent: a label that does not read stops the job, named by its line, before
// a byte reaches a PDF file, a queue of a private print scheduler or a label
// printer played on a local socket; with --no-verify the same job arrives.
// zbar is the judge of what is sent: no label leaves that it cannot read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "LabelBatchToolFixture.h"
#include "LabelCommandReader.h"
#include "PdfJudge.h"
#include "PrivateCups.h"
#include "barcode/ZbarScan.h"

namespace {

QString Ean13(const QString &twelve) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (twelve[i].unicode() - '0') * (i % 2 ? 3 : 1);
  return twelve + QString::number((10 - sum % 10) % 10);
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A label printer on a local port: it answers the TSPL status query as a
// ready printer and keeps every byte it is sent.
class ListeningPrinter {
 public:
  ListeningPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ListeningPrinter() {
    done_ = true;
    thread_.join();
    ::close(listener_);
  }
  QString Target() const { return QStringLiteral("socket://127.0.0.1:%1").arg(port_); }
  QByteArray Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  int Connections() const { return connections_; }

 private:
  void Serve() {
    while (!done_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      char buffer[65536];
      bool answered = false;
      while (!done_) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, n);
        if (!answered && received_.endsWith("\x1b!?")) {
          answered = true;
          (void)!::write(fd, "\0", 1);
        }
      }
      ::close(fd);
    }
  }
  int listener_ = -1, port_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  QByteArray received_;
  std::thread thread_;
};

// What zbar reads on a label's dots, with the white margin a roll has.
std::string Zbar(const labelreader::Dots &d) {
  const int m = 20, w = d.width + 2 * m, h = d.height + 2 * m;
  std::vector<unsigned char> grey(size_t(w) * size_t(h), 255);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (d.At(x, y)) grey[size_t(y + m) * size_t(w) + size_t(x + m)] = 0;
  return ZbarScan(grey, w, h, false);
}

// Each page of a PDF rasterised by Ghostscript at `dpi`, read by zbar.
QStringList PdfPagesRead(const QString &pdf, int dpi) {
  QTemporaryDir raster;
  pdfjudge::Run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray",
                       QStringLiteral("-r%1").arg(dpi),
                       "-sOutputFile=" + raster.filePath("p-%05d.png"), pdf});
  QStringList read;
  for (const QString &f : QDir(raster.path()).entryList({"*.png"}, QDir::Files, QDir::Name)) {
    const QImage image = QImage(raster.filePath(f)).convertToFormat(QImage::Format_Grayscale8);
    const int m = 20, w = image.width() + 2 * m, h = image.height() + 2 * m;
    std::vector<unsigned char> grey(size_t(w) * size_t(h), 255);
    for (int y = 0; y < image.height(); ++y)
      std::copy_n(image.constScanLine(y), image.width(), grey.begin() + size_t(y + m) * w + m);
    read << QString::fromStdString(ZbarScan(grey, w, h, false));
  }
  return read;
}

// Lines named "line N: …" on standard error.
std::set<int> NamedLines(const QString &err) {
  std::set<int> lines;
  QRegularExpressionMatchIterator it =
      QRegularExpression("^line (\\d+): ", QRegularExpression::MultilineOption).globalMatch(err);
  while (it.hasNext()) lines.insert(it.next().captured(1).toInt());
  return lines;
}

class ReadBackTool : public LabelBatchToolFixture {};

// A Code 128 too long for the 40 x 30 mm roll at 203 dpi: squeezed below
// two dots a module, a scanner reads it badly or not at all.
const QByteArray kTooNarrow = "ABCDEFGHIJKLMNOPQRSTUVWXYZAB;品名:衬衣;单价:9.50\n";
// An EAN-13 whose check digit is wrong: it reads nowhere.
const QByteArray kWrongCheck = "6901028095881;品名:衬衣;单价:9.50\n";
const QByteArray kGood = "6901028095884;品名:衬衣;单价:9.50\n";

}  // namespace

TEST_F(ReadBackTool, ALabelThatDoesNotReadStopsTheJobBeforeAnyByteAndNoVerifyPrintsIt) {
  PrivateCups cups;
  const QString why = cups.Start();
  const bool haveCups = why.isEmpty();
  if (haveCups) cupsServer = cups.Socket();
  struct Row {
    const char *what;
    QStringList target;  // the device's options; the file is the test's
    QByteArray bad;
    const char *said;
  };
  const QString pdf = dir.filePath("out.pdf"), tspl = dir.filePath("out.tspl");
  ListeningPrinter printer;
  const Row rows[] = {
      {"PDF, too narrow",
       {"--stock", "roll-40x30", "--pdf", pdf},
       kTooNarrow,
       "条码太长，标签太窄"},
      {"PDF, wrong check digit", {"--pdf", pdf}, kWrongCheck, "条码读不出"},
      {"label printer socket, too narrow",
       {"--tspl", printer.Target()},
       kTooNarrow,
       "条码太长，标签太窄"},
      {"label printer file, too narrow", {"--tspl", tspl}, kTooNarrow, "条码太长，标签太窄"},
      {"print queue, wrong check digit", {"--printer", "tarvel"}, kWrongCheck, "条码读不出"},
      {"raw queue of a label printer, too narrow",
       {"--tspl", "cups:tarvel"},
       kTooNarrow,
       "条码太长，标签太窄"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    const bool queue = row.target.contains("tarvel") || row.target.contains("cups:tarvel");
    if (queue && !haveCups) {
      ADD_FAILURE() << "no private scheduler: " << why.toStdString();
      continue;
    }
    QFile::remove(pdf);
    QFile::remove(tspl);
    QFile::remove(cups.Output());
    const QByteArray before = printer.Received();
    const QString jobsBefore = haveCups ? cups.Jobs("all") : QString();
    // The bad label third, between good ones: nothing at all is sent.
    const QByteArray job = kGood + kGood + row.bad + kGood;
    const BatchResult r = Run(row.target, job);
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 3: 第3个标签（"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(row.said))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(tspl));
    EXPECT_EQ(printer.Received(), before) << "bytes reached the label printer";
    if (queue) {
      EXPECT_EQ(cups.Jobs("all"), jobsBefore) << "a job reached the queue";
      EXPECT_FALSE(QFile::exists(cups.Output()));
    }

    // Printed anyway: it arrives whole.
    const BatchResult anyway = Run(QStringList{"--no-verify"} + row.target, job);
    EXPECT_EQ(anyway.status, 0) << anyway.err.toStdString();
    if (row.target.contains(pdf)) {
      EXPECT_EQ(pdfjudge::Pages(pdf), row.target.contains("roll-40x30") ? 4 : 1);
    } else if (row.target.contains(tspl)) {
      EXPECT_EQ(labelreader::ReadTspl(ReadAll(tspl), 203).TotalLabels(), 4);
    } else if (row.target.contains(printer.Target())) {
      EXPECT_GT(printer.Received().size(), before.size());
    } else if (queue) {
      EXPECT_TRUE(cups.WaitForOutput(20000));
    }
  }
}

TEST_F(ReadBackTool, TheReadyMadeLayoutsKeepTheQuietZonesClear) {
  // At 203 dpi a ten-character Code 128 on the sheet reaches the label's
  // right dotted edge, and an EAN-13 in format two its left one: the dots
  // beside the bars are left out, the labels read back and zbar reads them.
  const struct {
    QStringList options;
    const char *code, *read;
  } rows[] = {
      {{"--dpi", "203"}, "ABCDEFGHIJ", "CODE-128:ABCDEFGHIJ"},
      {{"--dpi", "203", "--format", "two"}, "6901028095884", "EAN-13:6901028095884"},
      {{"--dpi", "203", "--format", "one"}, "6901028095884", "EAN-13:6901028095884"},
      {{"--stock", "roll-40x30"}, "ABCDEFGH", "CODE-128:ABCDEFGH"},
      {{"--stock", "roll-50x30"}, "6901028095884", "EAN-13:6901028095884"},
  };
  const QString pdf = dir.filePath("clear.pdf");
  for (const auto &row : rows) {
    SCOPED_TRACE(row.options.join(' ').toStdString() + " " + row.code);
    const BatchResult r = Run(row.options + QStringList{"--pdf", pdf},
                              QByteArray(row.code) + ";品名:衬衣;单价:9.50\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(PdfPagesRead(pdf, 300).value(0).toStdString(), row.read);
  }
}

TEST_F(ReadBackTool, NoLabelOfARollJobOfCode128LeavesThatZbarCannotRead) {
  // 280 Code 128 A labels of 4 to 30 characters on the 40 x 30 mm roll:
  // each either reads back and is read by zbar from the job as sent, or is
  // named before anything is sent.
  QRandomGenerator random(280);
  QStringList codes;
  QByteArray input;
  for (int i = 0; i < 280; ++i) {
    QString code;
    const int length = 4 + int(random.bounded(27));
    for (int k = 0; k < length; ++k)
      code += QChar(k == 0 ? 'A' + int(random.bounded(26))
                           : (random.bounded(2) ? 'A' + int(random.bounded(26))
                                                : '0' + int(random.bounded(10))));
    codes << code;
    input += (code + QStringLiteral(";品名:衬衣;单价:%1.50\n").arg(i)).toUtf8();
  }
  const QString file = dir.filePath("roll.tspl");
  // The label printer's job is read back whole first: every label that
  // does not read is named.
  const BatchResult checked = Run({"--tspl", file}, input);
  const std::set<int> named = NamedLines(checked.err);
  if (checked.status == 0) {
    EXPECT_TRUE(named.empty());
  } else {
    EXPECT_EQ(checked.status, 1) << checked.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
  }
  // The whole job as sent, printed anyway, read label by label by zbar.
  ASSERT_EQ(Run({"--no-verify", "--tspl", file}, input).status, 0);
  const labelreader::Job job = labelreader::ReadTspl(ReadAll(file), 203);
  ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  ASSERT_EQ(job.TotalLabels(), 280);
  int label = 0, unreadable = 0;
  for (const labelreader::Label &l : job.labels)
    for (int c = 0; c < l.copies; ++c, ++label) {
      const std::string read = Zbar(l.dots);
      if (read == "CODE-128:" + codes[label].toStdString()) continue;
      ++unreadable;
      EXPECT_TRUE(named.count(label + 1))
          << "line " << label + 1 << " (" << codes[label].toStdString()
          << ") left unnamed, zbar read '" << read << "'";
    }
  // The same job without the named labels prints whole.
  QByteArray kept;
  const QList<QByteArray> lines = input.split('\n');
  for (int i = 0; i < 280; ++i)
    if (!named.count(i + 1)) kept += lines[i] + '\n';
  const BatchResult rest = Run({"--tspl", file}, kept);
  EXPECT_EQ(rest.status, 0) << rest.err.toStdString();
  // As a PDF for the roll's printer, each label read back as the job lays
  // it out: the first named label stops it, and zbar reads every label of
  // the rest.
  const QString pdf = dir.filePath("roll.pdf");
  const BatchResult asPdf = Run({"--stock", "roll-40x30", "--pdf", pdf}, kept);
  ASSERT_EQ(asPdf.status, 0) << asPdf.err.toStdString();
  const QStringList pages = PdfPagesRead(pdf, 600);
  int page = 0;
  for (int i = 0; i < 280; ++i) {
    if (named.count(i + 1)) continue;
    ASSERT_LT(page, pages.size());
    EXPECT_EQ(pages[page].toStdString(), "CODE-128:" + codes[i].toStdString()) << "line " << i + 1;
    ++page;
  }
  std::cout << "[          ] " << named.size() << " of 280 named before printing, " << unreadable
            << " of them unreadable by zbar as sent\n";
}

TEST_F(ReadBackTool, EveryLabelOfTheBenchmarkJobReadsBackAndScans) {
  // bench/label_batch.sh's labels: distinct EAN-13 codes, five text lines
  // and a price, on the A4 sheet at 600 dpi.
  QByteArray input;
  QStringList codes;
  for (int i = 0; i < 280; ++i) {
    const QString code = Ean13(QStringLiteral("690102%1").arg(i, 6, 10, QLatin1Char('0')));
    codes << "EAN-13:" + code;
    input += QStringLiteral("%1;编号:%2;品名:衬衣;型号:xl-%3;单位:件;产地:本地服装厂;单价:%4.50\n")
                 .arg(code)
                 .arg(i, 5, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(i % 100)
                 .toUtf8();
  }
  const QString pdf = dir.filePath("bench.pdf");
  const BatchResult r = Run({"--dpi", "600", "--pdf", pdf}, input);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  ASSERT_EQ(pdfjudge::Pages(pdf), 10);
  QStringList read;
  for (const QString &page : PdfPagesRead(pdf, 300)) read += page.split('|', Qt::SkipEmptyParts);
  read.sort();
  codes.sort();
  EXPECT_EQ(read, codes);
}
