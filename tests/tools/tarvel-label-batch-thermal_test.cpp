// tarvel-label-batch on a thermal label printer (--tspl, --zpl): the job
// read back by a reader of both languages written from the manuals, each
// label compared dot for dot with the same label of a 203 dpi PDF of the
// job, its barcode read by zbar; a printer played on a local socket (its
// state, a port nobody listens on, a printer that stops taking data); and a
// raw queue of a private print scheduler.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zbar.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <thread>

#include "LabelBatchToolFixture.h"
#include "LabelCommandReader.h"
#include "PdfJudge.h"
#include "PrivateCups.h"
#include "barcode/ZbarScan.h"

namespace {

using labelreader::Dots;

// Builds a twelve-digit code from the fixed prefix and n padded to four digits, then appends the
// EAN-13 check digit, weighting digits 1, 3, 1, 3 from the left. For n = 1 the weighted sum of
// 690102800001 is 53, so the check digit is (10 - 3) % 10 = 7, giving 6901028000017.
QString Ean(int n) {
  QString code = QStringLiteral("69010280%1").arg(n, 4, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
  return code + QString::number((10 - sum % 10) % 10);
}

// Labels numbered 1..count, each `copies[i]` times in a row (1 when not given).
QByteArray Labels(int count, const std::vector<int> &copies = {}) {
  QByteArray out;
  for (int i = 1; i <= count; ++i) {
    // A label with no entry in copies is printed once. For example, copies {1, 3, 1, 2, 1} with
    // count 5 gives 8 input lines.
    const int n = size_t(i - 1) < copies.size() ? copies[size_t(i - 1)] : 1;
    // The copies of a label are identical lines in a row. The first test expects the tool to send
    // such a run as one label with a count.
    for (int c = 0; c < n; ++c)
      out +=
          QStringLiteral("%1;名称%2;规格 500g 袋装;产地 上海;¥%2.50\n").arg(Ean(i)).arg(i).toUtf8();
  }
  return out;
}

// A file that cannot be opened reads as empty bytes, so a missing output compares equal only to an
// empty one.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages of a PDF rasterised by Ghostscript at 203 dpi (or `dpi`), ink where
// darker than mid-grey. (Poppler puts a baseline that falls on a whole dot
// one dot higher, through rounding: every line of text would be a dot off.)
QList<Dots> PdfDots(const QString &pdf, int dpi = 203) {
  // The directory and its PNGs are removed when the function returns, so every page is read into
  // Dots before then.
  QTemporaryDir raster;
  // Ghostscript writes one grey PNG per page. The four-digit page number makes name order page
  // order. The alpha bits give smoothed edges, which the threshold below turns back into whole
  // dots.
  pdfjudge::Run("gs",
                {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray",
                 QStringLiteral("-r%1").arg(dpi), "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                 "-sOutputFile=" + raster.filePath("p-%04d.png"), pdf});
  QList<Dots> pages;
  for (const QString &f : QDir(raster.path()).entryList({"*.png"}, QDir::Files, QDir::Name)) {
    // Grayscale8 makes each byte of a scan line one pixel's lightness.
    const QImage image = QImage(raster.filePath(f)).convertToFormat(QImage::Format_Grayscale8);
    Dots d(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
      const uchar *row = image.constScanLine(y);
      // Anything darker than 128 is ink (1) and everything else is paper (0).
      for (int x = 0; x < image.width(); ++x) d.At(x, y) = row[x] < 128 ? 1 : 0;
    }
    pages << d;
  }
  return pages;
}

// Ink dots of `a` with no ink of `b` within one dot (over the area both
// cover); the first of them in *where.
int DotsAstray(const Dots &a, const Dots &b, QString *where) {
  int astray = 0;
  // Only the area both images cover is compared, because a label and its PDF page may differ by a
  // dot in width or height.
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!a.At(x, y)) continue;
      bool near = false;
      // Searches the 3 by 3 neighbourhood in b and stops at the first ink dot. Inside keeps the
      // search within b's edges.
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = b.Inside(x + dx, y + dy) && b.At(x + dx, y + dy);
      // The post-increment records a position only for the first astray dot in row order. If none
      // is found, *where is left untouched.
      if (!near && astray++ == 0) *where = QStringLiteral("(%1,%2)").arg(x).arg(y);
    }
  return astray;
}

// Counts the dots that are 1, the value PdfDots and the readers use for ink.
int InkCount(const Dots &d) {
  return int(std::count(d.ink.begin(), d.ink.end(), 1));
}

std::string Zbar(const Dots &d) {
  // A white margin around the label, as the roll has.
  const int m = 20, w = d.width + 2 * m, h = d.height + 2 * m;
  // The image starts all white (255), and each ink dot is set to black (0) at its position shifted
  // by the margin.
  std::vector<unsigned char> grey(size_t(w) * size_t(h), 255);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (d.At(x, y)) grey[size_t(y + m) * size_t(w) + size_t(x + m)] = 0;
  return ZbarScan(grey, w, h, false);
}

// ------------------------------------------------------- a printer played

// A printer on a local port: it answers the status query as told, then
// takes the job, or stops taking data after `readLimit` bytes.
class PlayedPrinter {
 public:
  // Silent never answers the status query. The other states answer with the flags Answer sets for
  // them.
  enum class State { Ready, OutOfPaper, HeadOpen, Paused, Silent };
  PlayedPrinter(bool zpl, State state, qint64 readLimit = -1)
      : zpl_(zpl), state_(state), read_limit_(readLimit) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small window, so that a printer that stops reading is felt soon.
    if (readLimit >= 0) {
      // The small receive buffer is set on the listener before listen, so the accepted connection
      // starts with it. Writes from the tool then stall after a few kilobytes once the printer
      // stops reading.
      int size = 4096;
      ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in a{};
    // The port is left at zero, so the system picks a free loopback port. getsockname reads that
    // port back.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, once port_ and every other field it reads are set.
    thread_ = std::thread([this] { Serve(); });
  }
  // Setting done_ ends Serve's loops within one 50 ms poll. The join comes before the listener is
  // closed, so the thread never polls a closed descriptor.
  ~PlayedPrinter() {
    done_ = true;
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }
  QString Target() const { return QStringLiteral("socket://127.0.0.1:%1").arg(port_); }
  // What the printer took; call once the tool has ended.
  QByteArray Received() {
    // Serve appends under the same mutex, so the copy is never taken halfway through an append.
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  // For TSPL the answer is one byte picked by the state, zero for Ready. For ZPL it is three
  // framed lines: the paper-out and pause flags are the second and third fields of the first line,
  // the head flag is the third field of the second line, and every other field is fixed.
  QByteArray Answer() const {
    if (!zpl_) {
      const char byte = state_ == State::OutOfPaper ? 0x04
                        : state_ == State::HeadOpen ? 0x01
                        : state_ == State::Paused   ? 0x10
                                                    : 0x00;
      return QByteArray(1, byte);
    }
    const char *paper = state_ == State::OutOfPaper ? "1" : "0";
    const char *pause = state_ == State::Paused ? "1" : "0";
    const char *head = state_ == State::HeadOpen ? "1" : "0";
    return QByteArray("\x02") + "030," + paper + "," + pause + ",0240,000,0,0,0,000,0,0,0\x03\r\n" +
           "\x02" + "001,0," + head + ",0,0,2,4,0,00000000,1,000\x03\r\n" + "\x02" +
           "1234,0\x03\r\n";
  }
  void Serve() {
    // Waits for the tool's connection in polls of 50 ms, so a printer that nobody connects to
    // still ends when it is destroyed.
    int fd = -1;
    while (!done_ && fd < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) fd = ::accept(listener_, nullptr, nullptr);
    }
    if (fd < 0) return;
    // The query must open the received data. ZPL's query is matched as a prefix, so its trailing
    // CR LF still counts.
    const QByteArray query = zpl_ ? QByteArray("~HS") : QByteArray("\x1b!?");
    bool answered = false;
    char buffer[65536];
    while (!done_) {
      // Once the limit is reached, the printer keeps the connection but reads nothing more. The
      // tool's writes then back up, which is what the stalled-printer test relies on.
      if (read_limit_ >= 0 && Received().size() >= read_limit_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // takes no more
        continue;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      // Reads never go past the limit, so Received holds exactly read_limit_ bytes at most.
      const qint64 room =
          read_limit_ >= 0 ? read_limit_ - Received().size() : qint64(sizeof buffer);
      const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(room, sizeof buffer)));
      // A closed connection or a read error ends the serving.
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, n);
      // Answers at most once, and only if the bytes so far begin with the query. A job sent before
      // the query is never answered.
      if (!answered && received_.startsWith(query) && state_ != State::Silent) {
        answered = true;
        const QByteArray a = Answer();
        (void)!::write(fd, a.constData(), size_t(a.size()));
      }
    }
    ::close(fd);
  }

  bool zpl_;
  State state_;
  // A value of -1 means the printer reads without a limit.
  qint64 read_limit_;
  int listener_ = -1, port_ = 0;
  // Atomic because the destructor writes it on the test's thread while Serve reads it on its own
  // thread.
  std::atomic<bool> done_{false};
  // Guards received_, which Serve appends to and Received copies.
  std::mutex mutex_;
  QByteArray received_;
  std::thread thread_;
};

class ThermalTool : public LabelBatchToolFixture {};

struct Language {
  const char *option;
  bool zpl;
};
// Pairs each tool option with whether the reader and the played printer speak ZPL.
const Language kLanguages[] = {{"--tspl", false}, {"--zpl", true}};

// Chooses the reader of the job's language. ZPL takes the bytes alone, and TSPL also takes 203.
labelreader::Job ReadJob(const Language &l, const QByteArray &bytes) {
  return l.zpl ? labelreader::ReadZpl(bytes) : labelreader::ReadTspl(bytes, 203);
}

}  // namespace

TEST_F(ThermalTool, EveryLabelMatchesThePdfWithinOneDotAndItsBarcodeScans) {
  // Five labels, the second three times and the fourth twice in a row.
  const std::vector<int> copies = {1, 3, 1, 2, 1};
  const QByteArray input = Labels(5, copies);
  const QString pdf = dir.filePath("job.pdf");
  // The reference PDF has one 40 by 30 mm page per printed label, copies included.
  const BatchResult p = Run({"--pdf", pdf, "--stock", "roll-40x30", "--shop", "小店"}, input);
  ASSERT_EQ(p.status, 0) << p.err.toStdString();
  const QList<Dots> pages = PdfDots(pdf);
  // 1 + 3 + 1 + 2 + 1 = 8 pages.
  ASSERT_EQ(pages.size(), 8);
  for (const Language &l : kLanguages) {
    SCOPED_TRACE(l.option);
    // The option without its dashes names the output: tspl.out or zpl.out.
    const QString out = dir.filePath(QString::fromLatin1(l.option).mid(2) + ".out");
    // No --stock is given here. The default TSPL size in the settings test is 40 mm by 30 mm, the
    // size of the reference PDF.
    const BatchResult r = Run({l.option, out, "--shop", "小店"}, input);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bytes = ReadAll(out);
    const labelreader::Job job = ReadJob(l, bytes);
    ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
    EXPECT_TRUE(job.unknown.isEmpty()) << job.unknown.join(" | ").toStdString();
    // Copies go as the printer's count: one image per different label.
    ASSERT_EQ(job.labels.size(), 5);
    EXPECT_EQ(job.TotalLabels(), 8);
    // Indexes the PDF pages. It advances by each label's copies, so labels 1 to 5 are compared
    // with pages 0, 1, 4, 5 and 7, the first page of each run.
    int page = 0;
    for (int i = 0; i < job.labels.size(); ++i) {
      const labelreader::Label &label = job.labels[i];
      EXPECT_EQ(label.copies, copies[size_t(i)]) << "label " << i + 1;
      // Allows one dot either way, because millimetres rounded to dots can come out differently on
      // each side.
      EXPECT_NEAR(label.dots.width, pages[page].width, 1);
      EXPECT_NEAR(label.dots.height, pages[page].height, 1);
      // A label with little or no ink would pass the astray checks with almost nothing to compare,
      // so it is rejected here.
      EXPECT_GT(InkCount(label.dots), 1000) << "label " << i + 1;
      // Every dot within one dot of the PDF's. Glyphs are drawn by two
      // rasterisers (FreeType's monochrome glyphs here, Ghostscript's
      // outlines at half coverage there), which part on a few edge dots of
      // small characters: at most one dot in 200 of the ink may lie further.
      QString where;
      // The tolerance is taken from the PDF page: 6000 ink dots allow 30 astray dots each way.
      const int ink = InkCount(pages[page]);
      const int extra = DotsAstray(label.dots, pages[page], &where);
      EXPECT_LE(extra, ink / 200) << "label " << i + 1 << ": ink not in the PDF, first at "
                                  << where.toStdString();
      // With the arguments swapped, it counts PDF ink that the label lacks.
      const int missing = DotsAstray(pages[page], label.dots, &where);
      EXPECT_LE(missing, ink / 200)
          << "label " << i + 1 << ": PDF ink missing, first at " << where.toStdString();
      // Nor is it thickened or thinned as a whole (the bars of Ghostscript's
      // fills end a row lower: some 6 % more ink there).
      EXPECT_NEAR(InkCount(label.dots), ink, ink / 10) << "label " << i + 1;
      EXPECT_EQ(Zbar(label.dots), "EAN-13:" + Ean(i + 1).toStdString());
      // Skips the remaining copies of this label in the PDF.
      page += label.copies;
    }
    // At most 10 KB a label of 40 x 30 mm.
    EXPECT_LE(bytes.size(), 5 * 10 * 1024);
  }
}

// The other roll stocks, in the other language each, the same judges.
TEST_F(ThermalTool, OtherRollStocksMatchTheirPdfToo) {
  struct Case {
    const char *stock;
    Language language;
  };
  // The TSPL case gets the 60 by 40 stock and the ZPL case the 50 by 30 stock.
  const Case cases[] = {{"roll-60x40", kLanguages[0]}, {"roll-50x30", kLanguages[1]}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.stock) + " " + c.language.option);
    const QByteArray input = Labels(3);
    const QString pdf = dir.filePath("other.pdf");
    const BatchResult p = Run({"--pdf", pdf, "--stock", c.stock, "--shop", "小店"}, input);
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    const QList<Dots> pages = PdfDots(pdf);
    // Three input lines with no repeats give one page each.
    ASSERT_EQ(pages.size(), 3);
    const QString out = dir.filePath("other.out");
    const BatchResult r =
        Run({c.language.option, out, "--stock", c.stock, "--shop", "小店"}, input);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bytes = ReadAll(out);
    const labelreader::Job job =
        c.language.zpl ? labelreader::ReadZpl(bytes) : labelreader::ReadTspl(bytes, 203);
    ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
    ASSERT_EQ(job.labels.size(), 3);
    for (int i = 0; i < 3; ++i) {
      const Dots &label = job.labels[i].dots;
      EXPECT_NEAR(label.width, pages[i].width, 1);
      EXPECT_NEAR(label.height, pages[i].height, 1);
      QString where;
      const int ink = InkCount(pages[i]);
      EXPECT_LE(DotsAstray(label, pages[i], &where), ink / 200)
          << "label " << i + 1 << ", first at " << where.toStdString();
      EXPECT_LE(DotsAstray(pages[i], label, &where), ink / 200)
          << "label " << i + 1 << ", first at " << where.toStdString();
      EXPECT_NEAR(InkCount(label), ink, ink / 10) << "label " << i + 1;
      EXPECT_EQ(Zbar(label), "EAN-13:" + Ean(i + 1).toStdString());
    }
  }
}

TEST_F(ThermalTool, SettingsLinesCarryTheOptions) {
  struct Case {
    QStringList args;
    const char *option;
    QMap<QString, QString> expected;
    const char *origin;
  };
  // Each case lists only the settings it checks, keyed by the command as the reader names it. The
  // density cases show ZPL's ~SD as twice the density in two digits: 15 gives 30, 0 gives 00.
  const Case cases[] = {
      {{},
       "--tspl",
       {{"SIZE", "40 mm,30 mm"},
        {"GAP", "2 mm,0 mm"},
        {"DENSITY", "8"},
        {"SPEED", "4"},
        {"DIRECTION", "1"},
        {"REFERENCE", "0,0"}},
       "defaults"},
      {{"--density", "15", "--speed", "2", "--media", "gap:3.5", "--stock", "roll-60x40"},
       "--tspl",
       {{"SIZE", "60 mm,40 mm"}, {"GAP", "3.5 mm,0 mm"}, {"DENSITY", "15"}, {"SPEED", "2"}},
       "gap size, other stock"},
      {{"--media", "mark"}, "--tspl", {{"BLINE", "3 mm,0 mm"}}, "black mark"},
      {{"--media", "mark:5"}, "--tspl", {{"BLINE", "5 mm,0 mm"}}, "black mark with its size"},
      {{"--media", "continuous"}, "--tspl", {{"GAP", "0,0"}}, "continuous"},
      {{}, "--zpl", {{"~SD", "16"}, {"^MN", "Y"}, {"^PR", "4"}}, "defaults"},
      {{"--density", "0", "--speed", "6", "--media", "mark"},
       "--zpl",
       {{"~SD", "00"}, {"^MN", "M"}, {"^PR", "6"}},
       "black mark"},
      {{"--density", "15", "--media", "continuous"},
       "--zpl",
       {{"~SD", "30"}, {"^MN", "N"}},
       "continuous"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.origin);
    const QString out = dir.filePath("settings.out");
    // The option and its target come first, then the case's arguments.
    const BatchResult r = Run(QStringList{c.option, out} + c.args, Labels(2));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bytes = ReadAll(out);
    const labelreader::Job job = std::string(c.option) == "--zpl"
                                     ? labelreader::ReadZpl(bytes)
                                     : labelreader::ReadTspl(bytes, 203);
    ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
    // Settings not listed in the case are not looked at.
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
      EXPECT_EQ(job.settings.value(it.key()).toStdString(), it.value().toStdString())
          << it.key().toStdString();
    EXPECT_EQ(job.TotalLabels(), 2);
    // A gap line and a mark line never both.
    EXPECT_FALSE(job.settings.contains("GAP") && job.settings.contains("BLINE"));
  }
}

TEST_F(ThermalTool, StandardOutputCarriesTheSameBytesAsAFile) {
  const QString out = dir.filePath("job.tspl");
  ASSERT_EQ(Run({"--tspl", out}, Labels(3)).status, 0);
  // The target "-" sends the job to standard output.
  const BatchResult r = Run({"--tspl", "-"}, Labels(3));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Run hands back output as text, so here it only checks that something came out. The exact bytes
  // are compared through the raw process below.
  EXPECT_EQ(r.out.toLatin1().size() > 0, true);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Points the print server at a socket path under the test directory that nothing here creates.
  env.insert("CUPS_SERVER", dir.filePath("no-cups.sock"));
  p.setProcessEnvironment(env);
  p.start(tool, {"--tspl", "-"});
  p.write(Labels(3));
  p.closeWriteChannel();
  // Allows up to 60 seconds before the run counts as hung.
  ASSERT_TRUE(p.waitForFinished(60000));
  // Standard output must match the file written by the first run, byte for byte.
  EXPECT_EQ(p.readAllStandardOutput(), ReadAll(out));
}

TEST_F(ThermalTool, BadOptionsExitTwoWithAMessage) {
  struct Case {
    QStringList args;
    const char *said;
  };
  const Case cases[] = {
      {{"--tspl", "x.out", "--stock", "a4-4x7"}, "roll stocks only"},
      {{"--zpl", "x.out", "--stock", "a4-3x8"}, "roll stocks only"},
      {{"--tspl", "x.out", "--density", "16"}, "--density"},
      {{"--tspl", "x.out", "--speed", "0"}, "--speed"},
      {{"--tspl", "x.out", "--media", "hole"}, "--media"},
      {{"--tspl", "x.out", "--media", "continuous:3"}, "--media"},
      {{"--tspl", "x.out", "--media", "gap:30"}, "--media"},
      {{"--pdf", "x.pdf", "--density", "3"}, "go with --tspl or --zpl"},
      {{"--tspl", "x.out", "--zpl", "y.out"}, "exactly one"},
      {{"--tspl"}, "needs a target"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const BatchResult r = Run(c.args, Labels(1));
    // Exit status 2 is for bad options. The printer failures in the later tests give 3.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    // The path is relative, so this checks the working directory.
    EXPECT_FALSE(QFile::exists("x.out"));
  }
}

TEST_F(ThermalTool, APrinterThatCannotPrintReceivesNothingButTheQuery) {
  using State = PlayedPrinter::State;
  struct Case {
    State state;
    const char *said;
  };
  const Case cases[] = {
      {State::OutOfPaper, "缺纸"}, {State::HeadOpen, "打印头打开"}, {State::Paused, "暂停"}};
  for (const Language &l : kLanguages) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(l.option) + " " + c.said);
      // Each case gets a fresh printer on a new port.
      PlayedPrinter printer(l.zpl, c.state);
      const BatchResult r = Run({l.option, printer.Target()}, Labels(3));
      EXPECT_EQ(r.status, 3) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(printer.Target())) << r.err.toStdString();
      // The "100%" line is the final success line, so it must not appear.
      EXPECT_FALSE(r.err.contains("100%")) << r.err.toStdString();
      const QByteArray received = printer.Received();
      // Only the status query arrived. Nothing of the job was sent once the state said the printer
      // could not print.
      EXPECT_EQ(received, l.zpl ? QByteArray("~HS\r\n") : QByteArray("\x1b!?"));
    }
  }
}

TEST_F(ThermalTool, AReadyPrinterReceivesTheWholeJobAndASilentOneIsPrintedToWithAWarning) {
  using State = PlayedPrinter::State;
  for (const Language &l : kLanguages) {
    const QString file = dir.filePath("job.out");
    // The job written to a file is the reference for the bytes the printer should take.
    ASSERT_EQ(Run({l.option, file}, Labels(4)).status, 0);
    const QByteArray job = ReadAll(file);
    const QByteArray query = l.zpl ? QByteArray("~HS\r\n") : QByteArray("\x1b!?");
    for (State state : {State::Ready, State::Silent}) {
      SCOPED_TRACE(std::string(l.option) + (state == State::Ready ? " ready" : " silent"));
      PlayedPrinter printer(l.zpl, state);
      const BatchResult r = Run({l.option, printer.Target()}, Labels(4));
      EXPECT_EQ(r.status, 0) << r.err.toStdString();
      // Both printers take the query followed by exactly the file's bytes. A printer that never
      // answers still receives the job.
      EXPECT_EQ(printer.Received(), query + job);
      // The warning that the status is unknown appears only for the silent printer.
      EXPECT_EQ(r.err.contains("状态未知"), state == State::Silent) << r.err.toStdString();
    }
  }
}

TEST_F(ThermalTool, APortNobodyListensOnFailsQuickly) {
  int port = 0;
  {
    // A port that was free a moment ago and is closed now.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    ::close(s);
  }
  const QString target = QStringLiteral("socket://127.0.0.1:%1").arg(port);
  for (const Language &l : kLanguages) {
    SCOPED_TRACE(l.option);
    QElapsedTimer clock;
    clock.start();
    const BatchResult r = Run({l.option, target}, Labels(2));
    // Allows six seconds, so the refusal has to be reported without a long connection wait.
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(target)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("拒绝连接")) << r.err.toStdString();
  }
}

TEST_F(ThermalTool, APrinterThatStopsTakingDataFailsNamingTheLabelsSent) {
  const int labels = 2000;
  // A TSPL printer that stops reading after 20000 bytes. The test expects the tool to give up
  // before all 2000 labels are sent.
  PlayedPrinter printer(false, PlayedPrinter::State::Ready, 20000);
  const BatchResult r = Run({"--tspl", printer.Target()}, Labels(labels));
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  // Reads the count of labels sent from the tool's message. It must be above zero and below the
  // total.
  const auto m = QRegularExpression("已发送 (\\d+) 张标签").match(r.err);
  ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
  const int sent = m.captured(1).toInt();
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, labels);
  EXPECT_TRUE(r.err.contains("没有接收数据")) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("100%")) << r.err.toStdString();
}

TEST_F(ThermalTool, ARawQueueReceivesTheExactBytes) {
  PrivateCups cups;
  const QString why = cups.Start();
  // Skips the test with the given reason when the private scheduler cannot start.
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  // Later runs of the fixture use the private scheduler's socket.
  cupsServer = cups.Socket();
  for (const Language &l : kLanguages) {
    SCOPED_TRACE(l.option);
    // The previous language's output is removed, so the wait below is for this job's bytes.
    QFile::remove(cups.Output());
    const QString file = dir.filePath("job.out");
    ASSERT_EQ(Run({l.option, file}, Labels(3)).status, 0);
    const BatchResult r = Run({l.option, "cups:tarvel"}, Labels(3));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_TRUE(cups.WaitForOutput(20000));
    EXPECT_EQ(ReadAll(cups.Output()), ReadAll(file));
  }
  // A queue that takes no jobs, and one that is not there, are said so.
  ASSERT_EQ(cups.Admin("cupsreject", {"tarvel"}), 0);
  const BatchResult rejected = Run({"--tspl", "cups:tarvel"}, Labels(1));
  EXPECT_EQ(rejected.status, 3);
  EXPECT_TRUE(rejected.err.contains("不接受")) << rejected.err.toStdString();
  const BatchResult gone = Run({"--zpl", "cups:nosuchqueue"}, Labels(1));
  EXPECT_EQ(gone.status, 3);
  EXPECT_TRUE(gone.err.contains("不存在")) << gone.err.toStdString();
}

TEST_F(ThermalTool, ALabelPrinterOfTheSettingsIsUsedByName) {
  const QString target = dir.filePath("saved.zpl");
  {
    // The settings beside the tool, as the program keeps them.
    QFile ini(dir.filePath("qvu.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The saved entry gives the name, language, resolution, density, speed, media and target.
    // Density 5 and speed 3 are expected back as ~SD 10 and ^PR 3. The file is closed at the end
    // of the block, so it is written before the runs.
    ini.write(("[labelprinters]\r\n柜台=zpl;203;5;3;mark:4;" + target + "\r\n").toUtf8());
  }
  struct Case {
    QStringList extra;
    QMap<QString, QString> expected;
    const char *origin;
  };
  const Case cases[] = {
      {{}, {{"~SD", "10"}, {"^MN", "M"}, {"^PR", "3"}}, "as saved"},
      {{"--density", "2", "--media", "continuous"},
       {{"~SD", "04"}, {"^MN", "N"}, {"^PR", "3"}},
       "the command line goes first"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.origin);
    QFile::remove(target);
    // No --zpl or target is given. The language and target come from the saved entry.
    const BatchResult r = Run(QStringList{"--label-printer", "柜台"} + c.extra, Labels(2));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("sent to 柜台")) << r.err.toStdString();
    const labelreader::Job job = labelreader::ReadZpl(ReadAll(target));
    ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
    EXPECT_EQ(job.TotalLabels(), 2);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
      EXPECT_EQ(job.settings.value(it.key()).toStdString(), it.value().toStdString())
          << it.key().toStdString();
  }
  // An unknown name exits with 3 and names itself in the message.
  const BatchResult unknown = Run({"--label-printer", "后台"}, Labels(1));
  EXPECT_EQ(unknown.status, 3);
  EXPECT_TRUE(unknown.err.contains("unknown label printer: 后台")) << unknown.err.toStdString();
}

TEST_F(ThermalTool, ADeviceNodeThatIsNotThereIsAPrinterNotConnected) {
  // Only looked at: nothing is made or written under /dev.
  const QString node =
      QStringLiteral("/dev/usb/lp-tarvel-%1").arg(QCoreApplication::applicationPid());
  ASSERT_FALSE(QFile::exists(node));
  const BatchResult r = Run({"--tspl", node}, Labels(1));
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.err.contains("找不到打印机设备 " + node)) << r.err.toStdString();
  // The tool left no file at that path.
  EXPECT_FALSE(QFile::exists(node));
}
