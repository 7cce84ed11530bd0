// tarvel-label-batch run as a script runs it: a copy of the tool in its own
// folder (so its settings file is a test's own), input from a file or
// standard input, output judged by pdfinfo, pdftotext and zbarimg.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "LabelBatchToolFixture.h"
#include "PdfJudge.h"
#include "SmallFileSystem.h"

namespace {

using Result = BatchResult;

class LabelBatchTool : public LabelBatchToolFixture {
 protected:
  void Write(const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString Text(const QString &pdf) { return pdfjudge::Text(pdf); }
};

}  // namespace

TEST_F(LabelBatchTool, PrintsDescriptorsFromAFileWithBomCrlfAndEmptyLines) {
  Write("in.txt",
        "\xEF\xBB\xBF"
        "6901028095884;\xE5\x93\x81\xE5\x90\x8D:shirt;\xE5\x8D\x95\xE4\xBB\xB7:28\r\n"
        "\r\n"
        "ABC123;model:ddd-98sw;-\n\n");
  const QString pdf = dir.filePath("out.pdf");
  const Result r =
      Run({"--pdf", pdf, "--dpi", "300", "--shop", "Shop=1;2", dir.filePath("in.txt")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), 1);
  const QString text = Text(pdf);
  EXPECT_TRUE(text.contains("品名:SHIRT")) << text.toStdString();
  EXPECT_TRUE(text.contains("MODEL:DDD-98SW"));
  EXPECT_EQ(text.count("Shop=1;2"), 2);
  QStringList codes = pdfjudge::Barcodes(pdf, 300);
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"CODE-128:ABC123", "EAN-13:6901028095884"}));
  EXPECT_TRUE(QDir(dir.path()).entryList({".out.pdf*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(LabelBatchTool, SettingsBesideTheToolGiveTheDefaults) {
  // qvu.ini as the program writes it: UTF-16 LE with BOM.
  QByteArray ini("\xFF\xFE", 2);
  const QString text = "[falbes]\r\ngongmi=设置里的店\r\nbardformat=0\r\n";
  for (QChar c : text) ini.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  Write("qvu.ini", ini);
  const QString pdf = dir.filePath("a.pdf");
  const Result r = Run({"--pdf", pdf, "-"}, "-;x1;-\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(Text(pdf).contains("设置里的店"));
  // Without a settings file: the built-in shop name.
  QFile::remove(dir.filePath("qvu.ini"));
  ASSERT_EQ(Run({"--pdf", pdf}, "-;x1;-\n").status, 0);
  EXPECT_TRUE(
      Text(pdf).contains(QString("Tarvel科技：5550123").normalized(QString::NormalizationForm_KC)));
  EXPECT_FALSE(QFile::exists(dir.filePath("qvu.ini")));  // reading never writes it
}

TEST_F(LabelBatchTool, RefusedBarcodeNamesItsLineAndKeepsTheOldFile) {
  const QString pdf = dir.filePath("keep.pdf");
  Write("keep.pdf", "old contents");
  const Result r = Run({"--pdf", pdf}, "6901028095884;a1;-\n\n12345A;a2;-\n-;a3;-\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("line 3: 12345A")) << r.err.toStdString();
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old contents");
  EXPECT_EQ(QDir(dir.path()).entryList({".keep.pdf*"}, QDir::Hidden | QDir::Files), QStringList{});
}

// A Code 128 of nine characters has 123 modules: at 1/100 in (a PDF for
// any printer) it fits the 2 in cell with its quiet zones; at 2 dots of a
// 150 dpi printer (1/75 in) it would run into the next label, so it is
// refused by name and nothing is written. The barcodes that fit are printed
// and read.
TEST_F(LabelBatchTool, ACodeWiderThanItsCellIsRefusedByName) {
  const QByteArray input = "6901028095884;品名:衬衣;单价:1.50\nW0E5NZ4K8;品名:裤子;单价:2.50\n";
  struct Case {
    const char *dpi;
    int status;
  } cases[] = {{"600", 0}, {"203", 0}, {"150", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dpi);
    const QString pdf = dir.filePath(QStringLiteral("w%1.pdf").arg(c.dpi));
    const Result r = Run({"--pdf", pdf, "--dpi", c.dpi}, input);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    if (c.status == 0) {
      EXPECT_EQ(pdfjudge::Pages(pdf), 1);
      continue;
    }
    EXPECT_TRUE(r.err.contains("line 2: 条码“W0E5NZ4K8”太长，标签太窄")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
  }
}

TEST_F(LabelBatchTool, BadArgumentsAndInputExitTwo) {
  const QString pdf = dir.filePath("x.pdf");
  const QStringList cases[] = {
      {},                                   // no target
      {"--pdf", pdf, "--default-printer"},  // two targets
      {"--pdf", pdf, "--dpi", "71"},
      {"--pdf", pdf, "--dpi", "2401"},
      {"--pdf", pdf, "--dpi", "abc"},
      {"--printer", "p", "--dpi", "300"},  // --dpi without --pdf
      {"--pdf", pdf, "--format", "three"},
      {"--pdf", pdf, "--bogus"},
      {"--pdf", pdf, dir.filePath("missing.txt")},
      {"--pdf", pdf, "a.txt", "b.txt"},
      {"--pdf"},
  };
  for (const QStringList &args : cases) {
    const Result r = Run(args, "-;x;-\n");
    EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  const Result bad = Run({"--pdf", pdf}, "-;ok;-\n-;ok;-\n-;\xff\xfe;-\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.contains("line 3")) << bad.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LabelBatchTool, DevicesThatCannotBeUsedExitThree) {
  Result r = Run({"--pdf", dir.filePath("no/such/folder/x.pdf")}, "-;x;-\n");
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  r = Run({"--default-printer"}, "-;x;-\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.err.contains("打印机没有安装.")) << r.err.toStdString();
  r = Run({"--printer", "nosuch"}, "-;x;-\n");
  EXPECT_EQ(r.status, 3);
}

TEST_F(LabelBatchTool, TwentyEightLabelsMakeOnePageAndTwentyNineTwo) {
  const QString pdf = dir.filePath("p.pdf");
  ASSERT_EQ(Run({"--pdf", pdf, "--dpi", "150"}, QByteArray("-;x;-\n").repeated(28)).status, 0);
  EXPECT_EQ(pdfjudge::Pages(pdf), 1);
  ASSERT_EQ(Run({"--pdf", pdf, "--dpi", "150"}, QByteArray("-;x;-\n").repeated(29)).status, 0);
  EXPECT_EQ(pdfjudge::Pages(pdf), 2);
}

TEST_F(LabelBatchTool, InputLimitsAndLineEnds) {
  const QString pdf = dir.filePath("limits.pdf");
  // Refused input: exit 2, a message naming the line, no file.
  QByteArray tooMany;
  tooMany += "\n\n";  // empty lines count as lines, not as labels
  tooMany += QByteArray("-;x;-\n").repeated(100001);
  QByteArray longLine = "-;a;-\n-;" + QByteArray(64 * 1024, 'b') + ";-\n";
  const struct {
    QByteArray input;
    QString message;
  } refused[] = {
      {QByteArray(), "tarvel-label-batch: no labels\n"},
      {"\n\r\n\r", "tarvel-label-batch: no labels\n"},
      {"\xEF\xBB\xBF\r\n\xEF\xBB\xBF\n", "tarvel-label-batch: no labels\n"},
      {tooMany, "tarvel-label-batch: line 100003: more than 100000 labels in one job\n"},
      {longLine, "tarvel-label-batch: line 2: longer than 64 KB\n"},
  };
  for (const auto &r : refused) {
    const Result result = Run({"--pdf", pdf}, r.input);
    EXPECT_EQ(result.status, 2) << r.message.toStdString();
    EXPECT_EQ(result.err, r.message);
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // An endless input without line ends is refused, not read until memory runs out.
  const Result zero = Run({"--pdf", pdf, "/dev/zero"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, "tarvel-label-batch: line 1: longer than 64 KB\n");

  // CR-only line ends are lines; a line of only a byte-order mark is empty.
  const Result cr =
      Run({"--pdf", pdf}, "\xEF\xBB\xBF-;one;-\r\xEF\xBB\xBF\r-;two;-\r\r\n-;three;-");
  ASSERT_EQ(cr.status, 0) << cr.err.toStdString();
  const QString text = Text(pdf);
  for (const char *word : {"ONE", "TWO", "THREE"})
    EXPECT_TRUE(text.contains(word)) << text.toStdString();
  EXPECT_EQ(text.count("Tarvel"), 3) << "three labels";
  // A line of exactly 64 KB is taken.
  ASSERT_EQ(Run({"--pdf", pdf}, "-;" + QByteArray(64 * 1024 - 4, 'c') + ";-\n").status, 0);
}

TEST_F(LabelBatchTool, MessagesQuoteInputOnOneLine) {
  // A NUL, a tab and a backslash in a refused barcode: escaped as
  // tarvel-barcode writes them, and the message goes on after the NUL.
  const Result r =
      Run({"--pdf", dir.filePath("m.pdf")}, QByteArray("-;ok;-\n12") + '\0' + "\t\\5a;x;-\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("line 2: 12\\x00\\x09\\\\5a")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("numeric")) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}

TEST_F(LabelBatchTool, ProgressEndsWithOneFinalLine) {
  const QString pdf = dir.filePath("progress.pdf");
  const Result r = Run({"--pdf", pdf, "--dpi", "150"}, QByteArray("-;x;-\n").repeated(30));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), "100% - 30 labels on 2 pages written to " + pdf);
  for (const QString &line : lines.mid(0, lines.size() - 1))
    EXPECT_TRUE(line.contains("labels recorded") && line.contains("pages written"))
        << line.toStdString();
}

TEST_F(LabelBatchTool, OutputIsReplacedOnlyByACompleteFileWithTheUsualMode) {
  const QByteArray labels = QByteArray("6901028095884;x;-\n").repeated(30);
  // New files: 0666 less the umask; a replaced file keeps its mode.
  const QString pdf = dir.filePath("new.pdf");
  const mode_t kept = ::umask(022);
  const Result made = Run({"--pdf", pdf, "--dpi", "150"}, labels);
  ::umask(kept);
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  EXPECT_EQ(QFileInfo(pdf).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadUser | QFile::WriteUser |
                                                       QFile::ReadGroup | QFile::ReadOther);
  ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
  ASSERT_EQ(Run({"--pdf", pdf, "--dpi", "150"}, labels).status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));

  // A link is followed: the file it names is replaced, the link stays. A
  // link to nothing is refused: it would make a file wherever it points.
  const QString link = dir.filePath("link.pdf");
  ASSERT_TRUE(QFile::link("new.pdf", link));
  QFile::remove(pdf);
  Write("new.pdf", "old");
  ASSERT_EQ(Run({"--pdf", link, "--dpi", "150"}, labels).status, 0);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(pdfjudge::Pages(pdf), 2);
  QFile::remove(pdf);
  const Result dangling = Run({"--pdf", link, "--dpi", "150"}, labels);
  EXPECT_EQ(dangling.status, 3) << dangling.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(pdf));

  // Targets that are not regular files are refused before any work.
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QStringList targets{fifo, dir.path()};
  // A device like /dev/null, made here (root only): /dev is only looked at.
  struct stat null {};
  const QString device = dir.filePath("null");
  if (::geteuid() == 0 && ::stat("/dev/null", &null) == 0 &&
      ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, null.st_rdev) == 0)
    targets << device;
  for (const QString &target : targets) {
    const Result r = Run({"--pdf", target}, labels);
    EXPECT_EQ(r.status, 3) << target.toStdString();
    EXPECT_TRUE(r.err.startsWith("cannot write " + target)) << r.err.toStdString();
  }
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());

  // A full file system: exit 3, the old file as it was, nothing left behind.
  const QString small = dir.filePath(QStringLiteral("small"));
  const SmallFileSystem fileSystem(small);
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  const QString full = small + "/labels.pdf";
  {
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
  }
  const Result r = Run({"--pdf", full, "--dpi", "600"}, labels.repeated(10));
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("cannot write") || r.err.contains("无法写入")) << r.err.toStdString();
  QFile f(full);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old contents");
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"labels.pdf"});
}

// Root writing into a shared folder with the sticky bit: a link that another
// user planted there as the PDF is not followed to root's own file.
TEST_F(LabelBatchTool, APdfLinkPlantedByAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
  const QString shared = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkdir(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  Write("secret", "root only");
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("secret")).constData(), 0600), 0);
  const QByteArray link = QFile::encodeName(shared + "/labels.pdf");
  ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("secret")).constData(), link.constData()), 0);
  ASSERT_EQ(::lchown(link.constData(), 65534, 65534), 0);  // nobody's
  const Result r = Run({"--pdf", shared + "/labels.pdf"}, "6901028095884;品名:衬衣;单价:28\n");
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith("cannot write " + shared + "/labels.pdf")) << r.err.toStdString();
  QFile f(dir.filePath("secret"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "root only");
  EXPECT_TRUE(QFileInfo(shared + "/labels.pdf").isSymLink());
}

TEST_F(LabelBatchTool, AnInterruptedJobLeavesNothingBehind) {
  Write("keep.pdf", "old contents");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CUPS_SERVER", dir.filePath("no-cups.sock"));
  p.setProcessEnvironment(env);
  p.start(tool, {"--pdf", dir.filePath("keep.pdf")});
  p.write(QByteArray("6901028095884;x;-\n").repeated(20000));
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForStarted());
  // Stopped in the middle of the job: once its first progress line is out.
  p.setReadChannel(QProcess::StandardError);
  QByteArray err;
  while (!err.contains("% - ") && p.waitForReadyRead(30000)) err += p.readAll();
  ASSERT_TRUE(err.contains("% - ")) << err.toStdString();
  p.terminate();  // as a user's Ctrl+C or a stopped service does
  ASSERT_TRUE(p.waitForFinished(30000));
  QFile f(dir.filePath("keep.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old contents");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"keep.pdf", "tarvel-label-batch"}));
}

namespace {

// EAN-13 with its check digit, from twelve digits.
QString Ean13(const QString &twelve) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (twelve[i].unicode() - u'0') * (i % 2 ? 3 : 1);
  return twelve + QChar(u'0' + (10 - sum % 10) % 10);
}

// What zbar reads on one page, rendered in grey at 300 dpi.
QStringList PageBarcodes(const QString &pdf, int page) {
  QTemporaryDir tmp;
  const QString n = QString::number(page);
  pdfjudge::Run("pdftoppm",
                {"-f", n, "-l", n, "-r", "300", "-gray", "-singlefile", pdf, tmp.filePath("p")});
  return pdfjudge::Run("zbarimg", {"-q", tmp.filePath("p.pgm")}).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST_F(LabelBatchTool, CsvOf2800RowsPrints100PagesWhoseBarcodesScan) {
  QString text = QStringLiteral("模板名,条形码数据,品名(第三行),单价(最后行),打印数量,打印\r\n");
  for (int i = 0; i < 2800; ++i)
    text += QStringLiteral("t%1,%2,\"品名:衬衣,%1号\",单价:%1元,,Y\r\n")
                .arg(i)
                .arg(Ean13(QStringLiteral("690102%1").arg(i, 6, 10, QLatin1Char('0'))));
  text += QStringLiteral("skipped,6901028095884,x,y,5,N\r\n");  // "打印" N: not printed
  Write("records.csv", text.toUtf8());
  const QString pdf = dir.filePath("records.pdf");
  const Result r =
      Run({"--pdf", pdf, "--dpi", "200", "--shop", "S", "--csv", dir.filePath("records.csv")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(pdfjudge::Pages(pdf), 100);
  // The first and the last page read fully: 28 codes each, the right ones.
  for (int page : {1, 100}) {
    QStringList expected;
    for (int i = (page - 1) * 28; i < page * 28; ++i)
      expected << "EAN-13:" + Ean13(QStringLiteral("690102%1").arg(i, 6, 10, QLatin1Char('0')));
    QStringList got = PageBarcodes(pdf, page);
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected) << "page " << page;
  }
}

TEST_F(LabelBatchTool, CsvWithOneBadRowPrintsNothingAndNamesTheLine) {
  Write("bad.csv",
        "模板名,条形码数据,打印数量\n"
        "a,6901028095884,1\n"
        "b,6901028095884,lots\n");
  const QString pdf = dir.filePath("bad.pdf");
  const Result r = Run({"--pdf", pdf, "--csv", dir.filePath("bad.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.indexOf("第 3 行“打印数量”"), -1) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LabelBatchTool, CsvCopiesAndATwelveDigitCodeWithItsCheckComputed) {
  // Copies from "打印数量" when above 0, else 1; 036000291450 prints as the
  // UPC-A code with its right check digit.
  Write("copies.csv", "barcode,printzan,danjain\n036000291450,3,price:1\n6901028095884,0,-\n");
  const QString pdf = dir.filePath("copies.pdf");
  const Result r = Run({"--pdf", pdf, "--dpi", "200", "--csv", dir.filePath("copies.csv")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QStringList got = PageBarcodes(pdf, 1);
  got.sort();
  got.removeDuplicates();  // zbar reports a code once however often it is on the page
  EXPECT_EQ(got, (QStringList{"EAN-13:0036000291452", "EAN-13:6901028095884"}));
  EXPECT_EQ(Text(pdf).count("price:1"), 3) << "three copies of the first record";
}

TEST_F(LabelBatchTool, CsvFromADeviceOrAPipeIsRefusedAtOnce) {
  // /dev/zero grew without end and a pipe without a writer waited for ever.
  const QString fifo = dir.filePath("pipe.csv");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString pdf = dir.filePath("out.pdf");
  for (const QString &csv : {QStringLiteral("/dev/zero"), fifo}) {
    const Result r = Run({"--pdf", pdf, "--csv", csv});
    EXPECT_EQ(r.status, 2) << csv.toStdString() << ": " << r.err.toStdString();
    EXPECT_NE(r.err.indexOf("不是普通文件"), -1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

TEST_F(LabelBatchTool, CsvWithNoRowMarkedPrintsNothingAndExitsTwo) {
  Write("none.csv", "模板名,条形码数据,打印,打印数量\na,6901028095884,N,3\nb,6901028095884,N,\n");
  const QString pdf = dir.filePath("none.pdf");
  const Result r = Run({"--pdf", pdf, "--csv", dir.filePath("none.csv")});
  EXPECT_EQ(r.status, 2) << r.err.toStdString();
  EXPECT_NE(r.err.indexOf("no labels"), -1) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf)) << "no blank page";
}

TEST_F(LabelBatchTool, CsvSemicolonsStayInsideTheirCell) {
  // A ";" in a cell once split the label: the price printed "会员:25".
  Write("semi.csv",
        "条形码数据,品名(第三行),单价(最后行)\n"
        "6901028095884,品名:衬衣;童装,单价:28;会员:25\n"
        "69010280958,-,单价:5\n");
  const QString pdf = dir.filePath("semi.pdf");
  // The code that lost its leading 0 does not read back: nothing printed,
  // its line named; with --no-verify it prints.
  const Result refused = Run({"--pdf", pdf, "--dpi", "200", "--csv", dir.filePath("semi.csv")});
  EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
  EXPECT_NE(refused.err.indexOf("line 3: 第2个标签（69010280958）的条码读不出"), -1)
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  const Result r =
      Run({"--no-verify", "--pdf", pdf, "--dpi", "200", "--csv", dir.filePath("semi.csv")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Not normalised (that would make "；" a ";"); pdftotext parts glyph runs with blanks.
  const QString text = pdfjudge::Run("pdftotext", {"-layout", pdf, "-"}).remove(' ');
  EXPECT_TRUE(text.contains("单价:28；会员:25")) << text.toStdString();
  EXPECT_TRUE(text.contains("品名:衬衣；童装")) << text.toStdString();
  // A barcode that lost its leading 0 prints with --no-verify, with a
  // warning naming its row.
  EXPECT_NE(r.err.indexOf("注意：第 3 行“条形码数据”：“69010280958”有 11 位数字"), -1)
      << r.err.toStdString();

  Write("code.csv", "条形码数据,单价(最后行)\n6901;ABC,单价:1\n");
  QFile::remove(pdf);
  const Result code = Run({"--pdf", pdf, "--csv", dir.filePath("code.csv")});
  EXPECT_EQ(code.status, 2) << "the barcode is not 6901 with a line ABC";
  EXPECT_NE(code.err.indexOf("第 2 行：“条形码数据”里不能有分号"), -1) << code.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LabelBatchTool, CsvMangledBarcodeAndMixedEncodingsNameTheirLine) {
  Write("sci.csv", "模板名,条形码数据\na,6901028095884\nb,6.90103E+12\n");
  const QString pdf = dir.filePath("sci.pdf");
  Result r = Run({"--pdf", pdf, "--csv", dir.filePath("sci.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.indexOf("第 3 行“条形码数据”：“6.90103E+12”是表格软件改成科学计数法的数字"), -1)
      << r.err.toStdString();
  // Mostly UTF-8, one row saved as GBK: once printed as mojibake.
  Write("mixed.csv",
        "模板名,品名(第三行)\n衬衣,品名:衬衣\n裤子,品名:裤子\n"
        "\xD0\xAC\xD7\xD3,\xC6\xB7\xC3\xFB:\xD0\xAC\xD7\xD3\n帽子,品名:帽子\n");
  r = Run({"--pdf", pdf, "--csv", dir.filePath("mixed.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.indexOf("第 4 行的编码是 GB18030"), -1) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}
