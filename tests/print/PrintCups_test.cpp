// Real printing through CUPS, end to end: a private scheduler (PrivateCups.h)
// with its own configuration folder and socket, a queue whose backend writes
// each job to a file, made that scheduler's default; a job printed without
// preview goes through Qt's printer support to it, and the document that
// arrives is judged by poppler. The machine's own CUPS and its default
// printer are never used: the scheduler points CUPS_SERVER, CUPS_SERVERROOT
// and HOME into its folder before the first printer query of this
// (separate) test program.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "PdfJudge.h"
#include "PrintTestSupport.h"
#include "PrivateCups.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/Canvas.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDrv.h"

namespace {
const TFont kSans(QStringLiteral("DejaVu Sans"), 14, 0, clBlack);

bool WriteFile(const QString &path, const QString &text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}
}  // namespace

class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Only once it runs does anything in this program ask for printers.
    const QString why = cups_.Start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    socket_ = cups_.Socket();
    output_ = cups_.Output();
    previous_ = platform::SetPrinter(nullptr);
  }

  void TearDown() override {
    platform::SetPrinter(std::move(previous_));
    platform::SetSchedulerTimeoutMs(60000);
  }

  // Waits for the backend to hand over a whole job.
  bool WaitForOutput(int ms) { return cups_.WaitForOutput(ms); }
  // A CUPS administration tool run against the private scheduler.
  int Admin(const QString &program, QStringList args, QString *out = nullptr) {
    return cups_.Admin(program, std::move(args), out);
  }
  // A second queue on the private scheduler, writing its jobs to `file`;
  // `model` is "-m raw" or "-P file.ppd".
  void AddQueue(const QString &name, const QString &file, const QStringList &model) {
    QString out;
    ASSERT_EQ(Admin(QStringLiteral("lpadmin"),
                    QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"),
                                QStringLiteral("-v"), QStringLiteral("tarvelfile:") + file} +
                        model,
                    &out),
              0)
        << out.toStdString();
  }
  // Adds queue `name` of the PPD text, chooses it and prints the labels
  // through the label window without preview on the stock; the job's file
  // once it has arrived (within 30 s), empty if none did. The message boxes
  // shown go to `boxes`, the device's resolution while chosen to `dpi`.
  QString PrintOnNewQueue(const QString &name, const char *ppdText, const QString &stock,
                          const QStringList &labels, QStringList &boxes, int &dpi) {
    const QString ppd = dir_.filePath(name + QStringLiteral(".ppd"));
    const QString out = OutFile(name + QStringLiteral(".pdf"));
    if (!WriteFile(ppd, QString::fromLatin1(ppdText))) return QString();
    AddQueue(name, out, {QStringLiteral("-P"), ppd});
    if (HasFatalFailure()) return QString();
    auto handler = platform::SetBoxHandler([&boxes](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::Ok;
    });
    EXPECT_TRUE(labelprint::UseChosenPrinter(name, *labelprint::FindStock(stock)));
    EXPECT_EQ(platform::Printer().PrinterName(), name);
    dpi = platform::Printer().LogicalDpiX();
    {
      labelprint::TpribarcodeForm2 form;
      form.FPreview = false;
      form.Options.stock = *labelprint::FindStock(stock);
      form.aabb = labels;
      form.exec();
    }
    platform::SetBoxHandler(handler);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < 30000) QThread::msleep(100);
    return QFile::exists(out) ? out : QString();
  }
  // The queues the private scheduler has, as lpstat lists them.
  QString Printers() {
    QString out;
    Admin(QStringLiteral("lpstat"), {QStringLiteral("-p")}, &out);
    return out;
  }
  QString Jobs(const char *which) {
    QString jobs;
    Admin(QStringLiteral("lpstat"),
          {QStringLiteral("-W"), QString::fromLatin1(which), QStringLiteral("-o")}, &jobs);
    return jobs;
  }
  // A three-page job through the print object, without preview; `hook`
  // runs after the last page has gone to the device and before the
  // document ends. Quit's result; the messages shown in *boxes.
  bool PrintThreePages(const std::function<void()> &hook, QStringList *boxes) {
    auto handler = platform::SetBoxHandler([boxes](const platform::BoxRequest &r) {
      *boxes << r.text;
      return platform::BoxAnswer::Ok;
    });
    TMWPrintObject po;
    po.SetShowProgress(false);
    po.SetShowPrintDialog(false);
    po.SetPaperSize(PAPER_A4);
    po.SetTitle(QStringLiteral("tarvel labels"));
    if (hook) po.OnLastPage = [&](QObject *) { hook(); };
    bool result = false;
    if (po.Start()) {
      po.SetFontInfo(kSans);
      for (int i = 1; i <= 3; ++i) {
        if (i > 1) po.NewPage();
        po.WriteLine(1, 1, QStringLiteral("cups%1").arg(i));
      }
      result = po.Quit();
    }
    platform::SetBoxHandler(handler);
    return result;
  }
  void ExpectFaultReported(const std::function<void()> &during, const char *reason);
  void StopScheduler() { cups_.Stop(); }
  // The scheduler stops answering (it keeps its socket; requests queue up).
  void FreezeScheduler() { cups_.Freeze(); }
  void ThawScheduler() { cups_.Thaw(); }
  // A file in the scheduler's output folder, which its backend may write.
  QString OutFile(const QString &name) const { return cups_.Path(QStringLiteral("out/") + name); }

  QTemporaryDir dir_;  // the test's own files
  PrivateCups cups_;
  QString socket_, output_;
  std::unique_ptr<platform::PrinterDevice> previous_;
};

TEST_F(CupsPrinting, AJobWithoutPreviewArrivesAsOneDocumentWithASheetPerPage) {
  platform::PrinterDevice &printer = platform::Printer();
  ASSERT_EQ(printer.PrinterName(), QStringLiteral("tarvel"))
      << "the private scheduler's default printer, and nothing else, is used";
  EXPECT_EQ(printer.Printers(), QStringList{QStringLiteral("tarvel")});

  TPicture bars(192, 96, clWhite);
  bars.canvas().SetBrush({clBlack, platform::bsSolid});
  for (int x = 0; x < 192; x += 8) bars.canvas().FillRect(QRect(x, 0, 4, 96));
  bars.canvas().End();

  TMWPrintObject po;
  po.SetShowProgress(false);
  po.SetShowPrintDialog(false);
  po.SetPaperSize(PAPER_A4);
  po.SetTitle(QStringLiteral("tarvel labels"));
  ASSERT_TRUE(po.Start());
  po.SetFontInfo(kSans);
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) po.NewPage();
    po.WriteLine(1, 1, QStringLiteral("cups%1").arg(i));
  }
  po.PrintGraphic(1, 2, -1, -1, bars);  // on page 3: 2 x 1 in
  EXPECT_TRUE(po.Quit());

  ASSERT_TRUE(WaitForOutput(30000)) << "no job reached the queue";
  EXPECT_EQ(PdfInfo(output_, QStringLiteral("Pages")), QStringLiteral("3"));
  EXPECT_TRUE(PdfInfo(output_, QStringLiteral("Page size")).contains(QStringLiteral("595")))
      << "A4: " << PdfInfo(output_, QStringLiteral("Page size")).toStdString();
  const auto pages = PdfWords(output_);
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    QStringList words;
    for (const PdfWord &w : pages[i]) words << w.text;
    EXPECT_TRUE(words.contains(QStringLiteral("cups%1").arg(i + 1)))
        << words.join(' ').toStdString();
  }
  const QImage page3 = RenderPdfPage(output_, 3, 300, QSize(1200, 1200));
  const QRect picture = DarkBox(page3, QRect(0, 450, 1200, 750));
  EXPECT_NEAR(picture.left(), 300, 3) << "1 in from the sheet's left edge";
  EXPECT_NEAR(picture.top(), 600, 3) << "2 in from its top";
  EXPECT_NEAR(picture.width(), 600 - 300 / 96.0 * 4, 3) << "2 in, ending on a space";

  QString jobs;
  RunCupsTool(QStringLiteral("lpstat"),
              {QStringLiteral("-h"), socket_, QStringLiteral("-W"), QStringLiteral("completed"),
               QStringLiteral("-o")},
              &jobs);
  EXPECT_EQ(jobs.count(QStringLiteral("tarvel-")), 1) << "one job: " << jobs.toStdString();
}

// A fault of the printer: Quit is false, one message names the printer and
// the reason, nothing reaches the printer and no spool file is left in the
// temporary folder.
void CupsPrinting::ExpectFaultReported(const std::function<void()> &during, const char *reason) {
  QTemporaryDir tmp;
  const QByteArray keptTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toUtf8());
  QStringList boxes;
  EXPECT_FALSE(PrintThreePages(during, &boxes));
  qputenv("TMPDIR", keptTmp);
  ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("“tarvel”"))) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(reason))) << boxes[0].toStdString();
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_FALSE(WaitForOutput(1500)) << "nothing reaches the printer";
  if (cups_.Running()) {
    EXPECT_FALSE(Jobs("all").contains(QStringLiteral("tarvel-"))) << Jobs("all").toStdString();
  }
}

TEST_F(CupsPrinting, AQueueThatRejectsJobsIsReported) {
  ASSERT_EQ(
      Admin(QStringLiteral("cupsreject"),
            {QStringLiteral("-r"), QStringLiteral("out of labels"), QStringLiteral("tarvel")}),
      0);
  ExpectFaultReported(nullptr, "不接受");
}

TEST_F(CupsPrinting, AQueueDeletedBeforeTheJobEndsIsReported) {
  ExpectFaultReported(
      [&] {
        ASSERT_EQ(
            Admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("tarvel")}), 0);
      },
      "不存在");
}

TEST_F(CupsPrinting, ASchedulerStoppedDuringTheJobIsReported) {
  ExpectFaultReported([&] { StopScheduler(); }, "打印服务");
}

// A queue that does not take the job (rejecting, removed, or stopped and so
// holding jobs), through the label window printing without preview: a job
// of one page is reported like a longer one, nothing is printed and no page
// counts as delivered. The fault comes before the
// window starts, or while the first label is laid out (after any check the
// window could make first).
TEST_F(CupsPrinting, AJobOfAnyLengthThatTheQueueDoesNotTakeIsReported) {
  struct Case {
    int labels;
    bool during;
    const char *admin;  // the tool that takes the queue away
    const char *reason;
  };
  const Case cases[] = {
      {1, false, "cupsreject", "不接受"}, {29, false, "cupsreject", "不接受"},
      {1, true, "cupsreject", "不接受"},  {29, true, "cupsreject", "不接受"},
      {1, true, "lpadmin", "不存在"},     {29, true, "lpadmin", "不存在"},
      {1, false, "cupsdisable", "暂停"},  {29, true, "cupsdisable", "暂停"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 labels, %2 %3")
                     .arg(c.labels)
                     .arg(QLatin1String(c.admin))
                     .arg(c.during ? QStringLiteral("during") : QStringLiteral("before"))
                     .toStdString());
    if (!Printers().contains(QStringLiteral("tarvel"))) {
      ASSERT_NO_FATAL_FAILURE(AddQueue(QStringLiteral("tarvel"), output_,
                                       {QStringLiteral("-m"), QStringLiteral("raw")}));
    }
    ASSERT_EQ(Admin(QStringLiteral("cupsaccept"), {QStringLiteral("tarvel")}), 0);
    ASSERT_EQ(Admin(QStringLiteral("cupsenable"), {QStringLiteral("tarvel")}), 0);
    auto takeAway = [&] {
      const bool remove = qstrcmp(c.admin, "lpadmin") == 0;
      EXPECT_EQ(Admin(QString::fromLatin1(c.admin),
                      remove ? QStringList{QStringLiteral("-x"), QStringLiteral("tarvel")}
                             : QStringList{QStringLiteral("tarvel")}),
                0);
    };
    if (!c.during) takeAway();
    platform::SetPrinter(nullptr);
    QStringList boxes;
    auto handler = platform::SetBoxHandler([&boxes](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::Ok;
    });
    int delivered = -1;
    {
      labelprint::TpribarcodeForm2 form;
      form.FPreview = false;
      for (int i = 0; i < c.labels; ++i) form.aabb << QStringLiteral("6901028095884;品名:衣服;-");
      bool done = false;
      form.OnLabelDone = [&](int, int) {
        if (c.during && !done) takeAway();
        done = true;
      };
      form.exec();
      delivered = form.PrintObject->PagesDelivered();
    }
    platform::SetBoxHandler(handler);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("“tarvel”"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.reason))) << boxes[0].toStdString();
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(WaitForOutput(500)) << "nothing reaches the printer";
    EXPECT_FALSE(Jobs("all").contains(QStringLiteral("tarvel-"))) << Jobs("all").toStdString();
  }
}

// A scheduler that stops answering (stopped with SIGSTOP) before the job or
// after its last page: the job gives up after the time limit with one
// message, nothing is printed, and the event loop is served while it waits.
TEST_F(CupsPrinting, ASchedulerThatStopsAnsweringIsGivenUpWithAMessage) {
  platform::SetSchedulerTimeoutMs(2000);
  struct Case {
    const char *when;
    bool beforeJob;
    const char *said;
  };
  const Case cases[] = {
      {"before the job", true, "打印服务 2 秒没有响应"},
      {"after the last page", false, "打印机“tarvel”无法打印：打印服务 2 秒没有响应"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.when);
    platform::SetPrinter(nullptr);
    if (c.beforeJob) FreezeScheduler();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QStringList boxes;
    EXPECT_FALSE(PrintThreePages(
        c.beforeJob ? std::function<void()>() : [&] { FreezeScheduler(); }, &boxes));
    ticker.stop();
    ThawScheduler();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.said))) << boxes[0].toStdString();
    EXPECT_GT(ticks, 5) << "the event loop was served while the job waited";
    EXPECT_FALSE(WaitForOutput(1000)) << "nothing reaches the printer";
  }
  // Once it answers again, printing works as before.
  platform::SetPrinter(nullptr);
  QStringList boxes;
  EXPECT_TRUE(PrintThreePages(nullptr, &boxes)) << boxes.join('|').toStdString();
  EXPECT_TRUE(WaitForOutput(30000));
}

TEST_F(CupsPrinting, CopiesChosenInTheDialogArePrintedOnce) {
  QPrinter *dialogPrinter = platform::Printer().DialogPrinter();
  ASSERT_NE(dialogPrinter, nullptr) << "a system printer";
  dialogPrinter->setCopyCount(2);
  QStringList boxes;
  EXPECT_TRUE(PrintThreePages(nullptr, &boxes)) << boxes.join('|').toStdString();
  ASSERT_TRUE(WaitForOutput(30000));
  EXPECT_EQ(PdfInfo(output_, QStringLiteral("Pages")), QStringLiteral("3")) << "the document once";
  QFile copies(output_ + QStringLiteral(".copies"));
  ASSERT_TRUE(copies.open(QIODevice::ReadOnly));
  EXPECT_EQ(copies.readAll().trimmed(), "2") << "the queue makes the copies";
}

#ifdef TARVEL_LABEL_BATCH_TOOL
TEST_F(CupsPrinting, TheBatchToolExitsThreeWhenThePrinterDoesNotTakeTheJob) {
  auto run = [&](const QStringList &args, QString *err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket_);
    env.insert(QStringLiteral("TMPDIR"), dir_.filePath(QStringLiteral("tooltmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVEL_LABEL_BATCH_TOOL), args);
    p.write("6901028095884;x;-\n-;y;-\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("tooltmp")));
  ASSERT_TRUE(QDir(dir_.path())
                  .mkdir(QStringLiteral("runtime"),
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QString err;
  ASSERT_EQ(Admin(QStringLiteral("cupsreject"), {QStringLiteral("tarvel")}), 0);
  EXPECT_EQ(run({QStringLiteral("--default-printer")}, &err), 3);
  EXPECT_TRUE(err.contains(QStringLiteral("“tarvel”")) && err.contains(QStringLiteral("不接受")))
      << err.toStdString();
  EXPECT_EQ(run({QStringLiteral("--printer"), QStringLiteral("tarvel")}, &err), 3);
  EXPECT_FALSE(WaitForOutput(1000));

  ASSERT_EQ(Admin(QStringLiteral("cupsaccept"), {QStringLiteral("tarvel")}), 0);
  // A stopped queue would hold the job: refused too.
  ASSERT_EQ(Admin(QStringLiteral("cupsdisable"), {QStringLiteral("tarvel")}), 0);
  EXPECT_EQ(run({QStringLiteral("--default-printer")}, &err), 3);
  EXPECT_TRUE(err.contains(QStringLiteral("“tarvel”")) && err.contains(QStringLiteral("暂停")))
      << err.toStdString();
  ASSERT_EQ(Admin(QStringLiteral("cupsenable"), {QStringLiteral("tarvel")}), 0);
  EXPECT_EQ(run({QStringLiteral("--default-printer")}, &err), 0) << err.toStdString();
  EXPECT_TRUE(err.endsWith(QStringLiteral("2 labels on 1 page sent to the printer\n")))
      << err.toStdString();
  ASSERT_TRUE(WaitForOutput(30000));
  EXPECT_EQ(PdfInfo(output_, QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("tooltmp")))
                  .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      << QDir(dir_.filePath(QStringLiteral("tooltmp")))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
             .join(' ')
             .toStdString();
}

// The tool gives up on a scheduler that does not answer, exit 3 with the
// reason; TARVEL_CUPS_TIMEOUT shortens the wait of 60 s for the test.
TEST_F(CupsPrinting, TheBatchToolGivesUpOnASchedulerThatDoesNotAnswer) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("tooltmp")));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CUPS_SERVER"), socket_);
  env.insert(QStringLiteral("TMPDIR"), dir_.filePath(QStringLiteral("tooltmp")));
  env.insert(QStringLiteral("TARVEL_CUPS_TIMEOUT"), QStringLiteral("2"));
  p.setProcessEnvironment(env);
  FreezeScheduler();
  p.start(QStringLiteral(TARVEL_LABEL_BATCH_TOOL), {QStringLiteral("--default-printer")});
  p.write("6901028095884;x;-\n");
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(70000);
  ThawScheduler();
  ASSERT_TRUE(finished) << "the tool waits for the scheduler without end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 3);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("打印服务 2 秒没有响应"))) << err.toStdString();
  EXPECT_FALSE(WaitForOutput(1000));
}
#endif

// ------------------------------------------------ chosen printer, roll printer

namespace {
// A thermal roll printer: 203 dpi, one page size of 40 x 30 mm, taking PDF
// as it comes.
const char kRollPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ROLL.PPD\"\n"
    "*Manufacturer: \"Test\"\n*Product: \"(Roll)\"\n*ModelName: \"Test roll 203\"\n"
    "*ShortNickName: \"Test roll 203\"\n*NickName: \"Test roll 203 dpi\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
    "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: w113h85\n"
    "*PageSize w113h85/40 x 30 mm: \"<</PageSize[113.39 85.04]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: w113h85\n"
    "*PageRegion w113h85/40 x 30 mm: \"<</PageSize[113.39 85.04]>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: w113h85\n*ImageableArea w113h85/40 x 30 mm: \"0 0 113.39 85.04\"\n"
    "*DefaultPaperDimension: w113h85\n*PaperDimension w113h85/40 x 30 mm: \"113.39 85.04\"\n"
    "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
    "*DefaultResolution: 203dpi\n"
    "*Resolution 203dpi/203 dpi: \"<</HWResolution[203 203]>>setpagedevice\"\n"
    "*CloseUI: *Resolution\n";

// An office printer of 150 dpi on A4: fewer than two dots to a module of
// 1/96 in.
const char kOffice150Ppd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"OFFICE.PPD\"\n"
    "*Manufacturer: \"Test\"\n*Product: \"(Office)\"\n*ModelName: \"Test office 150\"\n"
    "*ShortNickName: \"Test office 150\"\n*NickName: \"Test office 150 dpi\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
    "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
    "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
    "*DefaultResolution: 150dpi\n"
    "*Resolution 150dpi/150 dpi: \"<</HWResolution[150 150]>>setpagedevice\"\n"
    "*CloseUI: *Resolution\n";

QStringList Codes(int n) {
  QStringList codes;
  for (int i = 0; i < n; ++i) {
    // Twelve digits and their check digit.
    QString code = QStringLiteral("690102809%1").arg(100 + i, 3, 10, QLatin1Char('0'));
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (code[k].digitValue()) * (k % 2 ? 3 : 1);
    codes << code + QString::number((10 - sum % 10) % 10);
  }
  return codes;
}
}  // namespace

// A chosen queue that has gone: the user is asked, and either prints on the
// default printer or cancels (nothing printed anywhere).
TEST_F(CupsPrinting, AChosenQueueThatHasGoneAsksToPrintOnTheDefaultOrCancel) {
  const QString other = OutFile(QStringLiteral("other.pdf"));
  ASSERT_NO_FATAL_FAILURE(
      AddQueue(QStringLiteral("second"), other, {QStringLiteral("-m"), QStringLiteral("raw")}));
  QStringList boxes;
  platform::BoxAnswer answer = platform::BoxAnswer::Yes;
  auto handler = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
    boxes << r.text;
    return answer;
  });
  EXPECT_TRUE(labelprint::UseChosenPrinter(QStringLiteral("second")));
  EXPECT_EQ(platform::Printer().PrinterName(), QStringLiteral("second"));
  EXPECT_TRUE(labelprint::UseChosenPrinter(QString()));
  EXPECT_EQ(platform::Printer().PrinterName(), QStringLiteral("tarvel")) << "系统默认打印机";
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
  ASSERT_EQ(Admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("second")}), 0);

  // 取消: no job.
  answer = platform::BoxAnswer::No;
  EXPECT_FALSE(labelprint::UseChosenPrinter(QStringLiteral("second")));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("“second”")) &&
              boxes[0].contains(QStringLiteral("默认打印机“tarvel”")))
      << boxes[0].toStdString();

  // Print on the default printer: the label window prints there.
  answer = platform::BoxAnswer::Yes;
  EXPECT_TRUE(labelprint::UseChosenPrinter(QStringLiteral("second")));
  EXPECT_EQ(platform::Printer().PrinterName(), QStringLiteral("tarvel"));
  EXPECT_EQ(boxes.size(), 2);
  {
    labelprint::TpribarcodeForm2 form;
    form.FPreview = false;
    form.aabb << QStringLiteral("6901028095884;品名:衣服;-");
    form.exec();
  }
  platform::SetBoxHandler(handler);
  EXPECT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
  ASSERT_TRUE(WaitForOutput(30000));
  EXPECT_EQ(pdfjudge::Barcodes(output_), QStringList{QStringLiteral("EAN-13:6901028095884")});
  EXPECT_FALSE(QFile::exists(other));
}

TEST_F(CupsPrinting, ARollJobArrivesOnFortyByThirtyPagesThatScanAt203Dpi) {
  const QStringList codes = Codes(10);
  QStringList labels, boxes;
  for (const QString &c : codes) labels << c + QStringLiteral(";品名:衣服;¥12.50");
  int dpi = 0;
  const QString rollOut = PrintOnNewQueue(QStringLiteral("roll"), kRollPpd,
                                          QStringLiteral("roll-40x30"), labels, boxes, dpi);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
  EXPECT_EQ(dpi, 203);
  ASSERT_FALSE(rollOut.isEmpty()) << "no job reached the roll queue";
  EXPECT_EQ(PdfInfo(rollOut, QStringLiteral("Pages")), QStringLiteral("10"));
  const QString size = PdfInfo(rollOut, QStringLiteral("Page size"));
  const QStringList parts = size.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_GE(parts.size(), 3) << size.toStdString();
  // The queue's own page size, which the printing system gives in whole
  // points (113 x 85): within two dots of 40 x 30 mm.
  EXPECT_NEAR(parts[0].toDouble() * 25.4 / 72, 40.0, 0.25) << size.toStdString();
  EXPECT_NEAR(parts[2].toDouble() * 25.4 / 72, 30.0, 0.25) << size.toStdString();
  // Every page scanned from a 1-bit raster at the printer's resolution.
  QTemporaryDir raster;
  pdfjudge::Run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-mono"), QStringLiteral("-r"), QStringLiteral("203"), rollOut,
                 raster.filePath(QStringLiteral("p"))});
  QStringList found;
  const QStringList pages =
      QDir(raster.path()).entryList({QStringLiteral("*.pbm")}, QDir::Files, QDir::Name);
  EXPECT_EQ(pages.size(), 10);
  for (const QString &page : pages) {
    const QString got =
        pdfjudge::Run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), raster.filePath(page)})
            .trimmed();
    found << got;
  }
  QStringList expected;
  for (const QString &c : codes) expected << QStringLiteral("EAN-13:") + c;
  EXPECT_EQ(found, expected);
}

// A printer of 150 dpi cannot print a module of 1/96 in (1.56 dots): the
// bars go on whole dots of it, and a full page scans from its one-bit and
// grey rasters at that resolution.
TEST_F(CupsPrinting, AFullPageOnA150DpiPrinterScansInBlackAndWhiteAndGrey) {
  const QStringList codes = Codes(28);
  QStringList labels, boxes;
  for (const QString &c : codes) labels << c + QStringLiteral(";品名:衣服;型号:XL;¥12.50");
  int dpi = 0;
  const QString out = PrintOnNewQueue(QStringLiteral("office"), kOffice150Ppd,
                                      QStringLiteral("a4-4x7"), labels, boxes, dpi);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
  EXPECT_EQ(dpi, 150);
  ASSERT_FALSE(out.isEmpty()) << "no job reached the office queue";
  EXPECT_EQ(PdfInfo(out, QStringLiteral("Pages")), QStringLiteral("1"));
  QStringList expected;
  for (const QString &c : codes) expected << QStringLiteral("EAN-13:") + c;
  expected.sort();
  for (const char *mode : {"-mono", "-gray"}) {
    SCOPED_TRACE(mode);
    QTemporaryDir raster;
    pdfjudge::Run(QStringLiteral("pdftoppm"),
                  {QLatin1String(mode), QStringLiteral("-r"), QStringLiteral("150"),
                   QStringLiteral("-singlefile"), out, raster.filePath(QStringLiteral("p"))});
    const QStringList files = QDir(raster.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QStringList found =
        pdfjudge::Run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), raster.filePath(files[0])})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    found.sort();
    EXPECT_EQ(found, expected);
  }
}

// A stock whose page is not the queue's paper is printed only when the user
// says so: a roll on an A4 queue, an A4 sheet on a roll queue. A queue that
// does not say its paper (raw) and a matching one are not asked about.
TEST_F(CupsPrinting, AStockOnOtherPaperIsPrintedOnlyWhenTheUserSaysSo) {
  for (const auto &[name, ppd] :
       {std::pair{"roll", kRollPpd}, std::pair{"office", kOffice150Ppd}}) {
    const QString file = dir_.filePath(QString::fromLatin1(name) + QStringLiteral(".ppd"));
    ASSERT_TRUE(WriteFile(file, QString::fromLatin1(ppd)));
    ASSERT_NO_FATAL_FAILURE(AddQueue(QString::fromLatin1(name),
                                     OutFile(QStringLiteral("%1.pdf").arg(QLatin1String(name))),
                                     {QStringLiteral("-P"), file}));
  }
  struct Case {
    const char *queue, *stock;
    bool asked;
  };
  const Case cases[] = {
      {"roll", "roll-40x30", false},  {"office", "a4-4x7", false}, {"tarvel", "roll-40x30", false},
      {"office", "roll-40x30", true}, {"roll", "a4-4x7", true},    {"roll", "roll-50x30", true},
  };
  for (const Case &c : cases) {
    for (platform::BoxAnswer answer : {platform::BoxAnswer::No, platform::BoxAnswer::Yes}) {
      SCOPED_TRACE(QStringLiteral("%1 on %2, %3")
                       .arg(QLatin1String(c.stock), QLatin1String(c.queue))
                       .arg(answer == platform::BoxAnswer::Yes ? "仍然打印" : "取消")
                       .toStdString());
      const labelprint::LabelStock *stock = labelprint::FindStock(QString::fromLatin1(c.stock));
      ASSERT_NE(stock, nullptr);
      QStringList boxes;
      auto handler = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
        boxes << r.text;
        return answer;
      });
      const bool goOn = labelprint::UseChosenPrinter(QString::fromLatin1(c.queue), *stock);
      platform::SetBoxHandler(handler);
      EXPECT_EQ(platform::Printer().PrinterName(), QString::fromLatin1(c.queue));
      EXPECT_EQ(boxes.size(), c.asked ? 1 : 0) << boxes.join('|').toStdString();
      EXPECT_EQ(goOn, !c.asked || answer == platform::BoxAnswer::Yes);
      if (c.asked && !boxes.isEmpty()) {
        EXPECT_TRUE(boxes[0].contains(labelprint::StockDisplayName(*stock)) &&
                    !boxes[0].contains(QString::fromLatin1(c.stock)))
            << "the stock by the name the user sees: " << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("“%1”").arg(QLatin1String(c.queue))))
            << boxes[0].toStdString();
      }
    }
  }
}

// Pages 2-3 chosen in the print dialog of a four-page job: the queue gets a
// document of exactly those pages, and the job carries no page list of its
// own for the printing system to pick pages from again.
TEST_F(CupsPrinting, PagesChosenInTheDialogArriveAloneWithNoPageListOnTheJob) {
  struct Case {
    const char *how;
    bool pageList;  // "2-3" typed as a page list, or from 2 to 3
  };
  for (const Case &c : {Case{"from-to", false}, Case{"page list", true}}) {
    SCOPED_TRACE(c.how);
    QFile::remove(output_);
    SetPrintDialogRunner([&](QPrintDialog &d) {
      d.setPrintRange(QAbstractPrintDialog::PageRange);
      if (c.pageList) {
        QPageRanges ranges;
        ranges.addRange(2, 3);
        d.printer()->setPageRanges(ranges);
      } else {
        d.setFromTo(2, 3);
      }
      return int(QDialog::Accepted);
    });
    QStringList boxes;
    auto handler = platform::SetBoxHandler([&boxes](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::Ok;
    });
    {
      TMWPrintObject po;
      po.SetShowProgress(false);
      po.SetShowPrintDialog(true);
      po.SetPaperSize(PAPER_A4);
      ASSERT_TRUE(po.Start());
      po.SetFontInfo(kSans);
      for (int i = 1; i <= 4; ++i) {
        if (i > 1) po.NewPage();
        po.WriteLine(1, 1, QStringLiteral("cups%1").arg(i));
      }
      EXPECT_TRUE(po.Quit());
    }
    platform::SetBoxHandler(handler);
    SetPrintDialogRunner(nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_TRUE(WaitForOutput(30000));
    EXPECT_EQ(PdfInfo(output_, QStringLiteral("Pages")), QStringLiteral("2"));
    const auto pages = PdfWords(output_);
    ASSERT_EQ(pages.size(), 2u);
    QStringList words;
    for (const auto &page : pages)
      for (const PdfWord &w : page) words << w.text;
    EXPECT_EQ(words, (QStringList{QStringLiteral("cups2"), QStringLiteral("cups3")}));
    // The job as the scheduler keeps it.
    QString jobs;
    Admin(QStringLiteral("lpstat"),
          {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")}, &jobs);
    const QString id = jobs.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                           .last()
                           .section(QLatin1Char(' '), 0, 0)
                           .section(QLatin1Char('-'), -1);
    const QString test = dir_.filePath(QStringLiteral("job.test"));
    ASSERT_TRUE(WriteFile(
        test, QStringLiteral("{ OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                             " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage "
                             "attributes-natural-language en\n"
                             " ATTR uri printer-uri $uri\n ATTR integer job-id %1\n"
                             " ATTR keyword requested-attributes all\n}\n")
                  .arg(id)));
    QString attributes;
    EXPECT_EQ(RunCupsTool(QStringLiteral("ipptool"),
                          {QStringLiteral("-tv"),
                           QStringLiteral("ipp://%1/printers/tarvel")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(socket_))),
                           test},
                          &attributes),
              0)
        << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QStringLiteral("job-id (integer) = ") + id))
        << attributes.toStdString();
    EXPECT_FALSE(attributes.contains(QStringLiteral("page-ranges"))) << attributes.toStdString();
  }
}

// A calibration page printed straight away: the user is told it was sent.
TEST_F(CupsPrinting, TheCalibrationPageIsSaidToBeSent) {
  QStringList boxes;
  auto handler = platform::SetBoxHandler([&boxes](const platform::BoxRequest &r) {
    boxes << r.text;
    return platform::BoxAnswer::Ok;
  });
  labelprint::RunCalibrationJob(labelprint::LabelJobOptions(), false);
  platform::SetBoxHandler(handler);
  EXPECT_EQ(boxes, QStringList{QStringLiteral("校准页已发送到打印机“tarvel”。")});
  ASSERT_TRUE(WaitForOutput(30000));
  EXPECT_EQ(PdfInfo(output_, QStringLiteral("Pages")), QStringLiteral("1"));
}

// A cancel while the document goes to the printing service: the job the
// scheduler already holds is cancelled there, and nothing is printed.
TEST_F(CupsPrinting, ACancelWhileTheDocumentIsSentCancelsTheJobTheSchedulerHolds) {
  platform::PrinterDevice &printer = platform::Printer();
  ASSERT_TRUE(printer.BeginDoc(QStringLiteral("tarvel labels")));
  printer.Canvas()->TextOut(100, 100, QStringLiteral("cancelled"));
  printer.CancelRequested = [] { return true; };  // 取消 as the first piece goes out
  EXPECT_FALSE(printer.EndDoc());
  printer.CancelRequested = nullptr;
  EXPECT_TRUE(printer.Cancelled());
  EXPECT_EQ(printer.LastError(), QStringLiteral("打印已取消。"));
  EXPECT_FALSE(WaitForOutput(1500)) << "nothing printed";
  // The scheduler lists the job as done with, cancelled.
  const QString jobs = Jobs("completed");
  ASSERT_EQ(jobs.count(QStringLiteral("tarvel-")), 1) << jobs.toStdString();
  const QString id = jobs.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), -1);
  const QString test = dir_.filePath(QStringLiteral("state.test"));
  ASSERT_TRUE(WriteFile(
      test, QStringLiteral("{ OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                           " ATTR charset attributes-charset utf-8\n"
                           " ATTR naturalLanguage attributes-natural-language en\n"
                           " ATTR uri printer-uri $uri\n ATTR integer job-id %1\n"
                           " ATTR keyword requested-attributes job-state\n}\n")
                .arg(id)));
  QString state;
  RunCupsTool(QStringLiteral("ipptool"),
              {QStringLiteral("-tv"),
               QStringLiteral("ipp://%1/printers/tarvel")
                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(socket_))),
               test},
              &state);
  EXPECT_TRUE(state.contains(QStringLiteral("job-state (enum) = canceled"))) << state.toStdString();
}
