// tarvel-barcode run as a script runs it: arguments in, lines and an exit
// status out. Every error is one line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "SmallFileSystem.h"
#include "barcode/HBarCode.h"

namespace {

// status keeps -1 when the run times out, and Tool sets -2 when the tool does not exit normally,
// so neither can be mistaken for the exit codes 0 to 3 the tests expect.
struct ToolRun {
  int status = -1;
  QString out, err;
};

// Runs the tool; `as` is a command put in front of it (another user's).
ToolRun Tool(const QStringList &args, const QStringList &as = {}) {
  QProcess p;
  // With `as`, its first element is the program started and the rest come before the tool's path
  // and args; {"setpriv", "--reuid=nobody", ...} starts setpriv with those options, then the tool
  // and its arguments.
  if (as.isEmpty())
    p.start(QStringLiteral(TARVEL_BARCODE_TOOL), args);
  else
    p.start(as.first(), as.mid(1) + QStringList{QStringLiteral(TARVEL_BARCODE_TOOL)} + args);
  // Standard input is closed at once, so the tool sees end of input instead of waiting on it.
  p.closeWriteChannel();
  ToolRun r;
  // A run longer than 20 s is killed and reaped, so a hung tool fails its checks rather than
  // stalling the suite.
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    r.err = QStringLiteral("(timed out)");
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

std::string Show(const QStringList &args) {
  // Joining with " | " keeps empty and space-holding arguments visible in failure messages:
  // {"pattern", "EAN13", ""} shows as "pattern | EAN13 | ".
  return args.join(QStringLiteral(" | ")).toStdString();
}

// Output has four lines: the pattern digits, the data as encoded, the ratio with one decimal, and
// a width. For Code128A "AB12" the width is 79: start, four data symbols and check are six symbols
// of 11 modules plus a 13-module stop. Set C pads "12345" to 012345, and EAN-13 reports 3.0 for
// --ratio 5.
TEST(TarvelBarcodeTool, PatternPrintsFourLines) {
  const struct {
    QStringList args;
    const char *out;
    const char *origin;
  } rows[] = {
      {{"pattern", "EAN13", "6901028095884"},
       "50525060517061605171516060705050715070515170515251525071505\n6901028095884\n2.0\n95\n",
       "the worked example"},
      {{"pattern", "Code128A", "AB12"},
       "6053515052625250625171606171506171506270506\nAB12\n2.0\n79\n",
       "start A, 33, 34, 17, 18, check 18"},
      {{"pattern", "Code128C", "12345"},
       "6051716160617060705070625150816270506\n012345\n2.0\n68\n",
       "odd set C data shows its 0"},
      {{"pattern", "EAN13", ""},
       "50526052605260526052605260505050715071507150715071507150505\n\n2.0\n95\n",
       "empty data: thirteen zeros"},
      {{"pattern", "EAN13", "6901028095884", "--ratio", "5"},
       "50525060517061605171516060705050715070515170515251525071505\n6901028095884\n3.0\n121\n",
       "EAN-13 holds the ratio at 3.0: classes 1, 3, 4, 6"},
      {{"pattern", "Code128B", "A", "--ratio=2.5", "--modul=3"},
       "6051535052625250626270506\nA\n2.5\n172\n",
       "Code 128 keeps any ratio: classes 3, 8, 12, 16"},
      {{"pattern", "Code39", "", "--check"},
       "51506060505051606050515060605\n\n2.0\n38\n",
       "start, check \"0\", stop"},
  };
  for (const auto &r : rows) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, 0) << r.origin << ": " << Show(r.args) << "\n" << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), r.out) << r.origin << ": " << Show(r.args);
    // A successful run must print nothing on standard error.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
}

TEST(TarvelBarcodeTool, TypeByNameOrEnumerationInAnyCase) {
  // The output of "EAN13" is the reference that every other spelling of the same type must
  // reproduce exactly.
  const ToolRun reference = Tool({"pattern", "EAN13", "123"});
  for (const char *type : {"ean13", "EAN13", "bcCodeEAN13", "BCCODEEAN13", "bccodeean13"})
    EXPECT_EQ(Tool({"pattern", type, "123"}).out, reference.out) << type;
  // Both tables are read with the same index t, and every type must be accepted under its display
  // name and under its enumeration name in capitals.
  for (int t = 0; t < barcode::kBarTypeCount; ++t) {
    EXPECT_EQ(Tool({"pattern", barcode::BCdata[t].Name, "12"}).status, 0)
        << barcode::BCdata[t].Name;
    EXPECT_EQ(Tool({"pattern", QString(barcode::kBarTypeEnumNames[t]).toUpper(), "12"}).status, 0)
        << barcode::kBarTypeEnumNames[t];
  }
  // "codebar" and "code25 INTERLEAVED" show that names are matched regardless of case, even when
  // they contain a space.
  EXPECT_EQ(Tool({"pattern", "codebar", "1"}).status, 0);
  EXPECT_EQ(Tool({"pattern", "code25 INTERLEAVED", "12"}).status, 0);
}

TEST(TarvelBarcodeTool, OptionsBeforeOrAfterAndDoubleDash) {
  // Options last is the reference; options first, options between positional arguments and the
  // "--modul=2" form must all give the same output.
  const QString expected = Tool({"pattern", "Code39", "ABC", "--check", "--modul", "2"}).out;
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(Tool({"--check", "--modul", "2", "pattern", "Code39", "ABC"}).out, expected);
  EXPECT_EQ(Tool({"pattern", "--modul=2", "Code39", "--check", "ABC"}).out, expected);
  // After "--" a leading minus is data: EAN-13 refuses it as not numeric.
  const ToolRun run = Tool({"pattern", "EAN13", "--modul", "2", "--", "-12"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.toStdString(), "-12 : Barcode must be numeric.\n");
  const ToolRun data = Tool({"pattern", "Code128B", "--", "--check"});
  EXPECT_EQ(data.status, 0);
  // value(1) yields an empty string when fewer than two lines came out, so a short output fails
  // the comparison without an index error.
  EXPECT_EQ(data.out.split('\n').value(1), QStringLiteral("--check"));
}

TEST(TarvelBarcodeTool, HelpListsAllTypes) {
  const ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.status, 0);
  for (int t = 0; t < barcode::kBarTypeCount; ++t) {
    EXPECT_TRUE(run.out.contains(QLatin1String(barcode::BCdata[t].Name)))
        << barcode::BCdata[t].Name;
    EXPECT_TRUE(run.out.contains(QLatin1String(barcode::kBarTypeEnumNames[t])));
  }
  // --help after a complete pattern request still exits 0.
  EXPECT_EQ(Tool({"pattern", "EAN13", "1", "--help"}).status, 0);
}

// A refusal by the encoder exits 1 with exactly its message and no output. The data is echoed as
// given: spaces in " 123 " remain, and a newline in the data shows as \x0A. A huge ratio reaches
// the encoder, while 0, -2, nan and inf in the next test stop as usage errors.
TEST(TarvelBarcodeTool, RefusalsExitOneWithTheEncodersMessage) {
  const struct {
    QStringList args;
    const char *err;
  } rows[] = {
      {{"pattern", "EAN13", "12a"}, "12a : Barcode must be numeric.\n"},
      {{"pattern", "EAN13", " 123 "}, " 123  : Barcode must be numeric.\n"},
      {{"pattern", "Code93", "abc"}, "abc : Code_93 bad data.\n"},
      {{"pattern", "EAN8", "123456789"},
       "EAN8 : Invalid barcode length. (lib\\\\barcode\\\\BarDef, line 169)\n"},
      {{"pattern", "EAN13", "6901028095884", "--check"},
       "EAN13 : Invalid barcode length. (lib\\\\barcode\\\\BarDef, line 213)\n"},
      {{"pattern", "Codebar", "12x"}, "12x : Codabar bad data.\n"},
      {{"pattern", "EAN128C", "1a", "--check"}, "'a' is not a valid integer value\n"},
      {{"pattern", "Code128B", "1", "--ratio", "1e300"}, "Bar width out of range.\n"},
      {{"pattern", "Code93", "a\nb"}, "a\\x0Ab : Code_93 bad data.\n"},
  };
  for (const auto &r : rows) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, 1) << Show(r.args);
    EXPECT_EQ(run.err.toStdString(), r.err) << Show(r.args);
    EXPECT_TRUE(run.out.isEmpty()) << Show(r.args);
  }
}

// Each row is a usage error: arguments missing or in excess, an unknown subcommand or type (EAN14,
// a part of an enumeration name), unknown options, data with a leading minus but no "--", --modul
// values such as 0, 50, 2.5, empty or absent, a ratio that is not positive or not finite, a value
// given to --check, --height on pattern, and png options with bad values.
TEST(TarvelBarcodeTool, UsageErrorsExitTwoWithOneLine) {
  const QStringList rows[] = {
      {},
      {"pattern"},
      {"pattern", "EAN13"},
      {"pattern", "EAN13", "1", "2"},
      {"print", "EAN13", "1"},
      {"pattern", "EAN14", "1"},
      {"pattern", "bcCodeEAN", "1"},
      {"pattern", "EAN13", "1", "--nope"},
      {"pattern", "EAN13", "1", "-x"},
      {"pattern", "EAN13", "-12"},
      {"pattern", "EAN13", "1", "--modul", "0"},
      {"pattern", "EAN13", "1", "--modul", "50"},
      {"pattern", "EAN13", "1", "--modul", "2.5"},
      {"pattern", "EAN13", "1", "--modul", ""},
      {"pattern", "EAN13", "1", "--modul"},
      {"pattern", "EAN13", "1", "--ratio", "0"},
      {"pattern", "EAN13", "1", "--ratio", "-2"},
      {"pattern", "EAN13", "1", "--ratio", "nan"},
      {"pattern", "EAN13", "1", "--ratio", "inf"},
      {"pattern", "EAN13", "1", "--ratio", "2x"},
      {"pattern", "EAN13", "1", "--check=yes"},
      {"pattern", "EAN13", "1", "--height", "30"},
      {"png", "EAN13", "1"},
      {"png", "EAN13", "1", "/tmp/x.png", "--angle", "nan"},
      {"png", "EAN13", "1", "/tmp/x.png", "--angle", "inf"},
      {"png", "EAN13", "1", "/tmp/x.png", "--height", "0"},
      {"png", "EAN13", "1", "/tmp/x.png", "--height", "tall"},
      {"png", "EAN13", "1", "/tmp/x.png", "--text", "all"},
      {"png", "EAN13", "1", "/tmp/x.png", "--position", "middle"},
      {"png", "EAN13", "1", "/tmp/x.png", "--modul", "99"},
      {"png", "NoSuchType", "1", "/tmp/x.png"},
  };
  for (const QStringList &args : rows) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 2) << Show(args) << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("tarvel-barcode: "))) << run.err.toStdString();
    // One '\n' in total, together with the endsWith check below, means exactly one finished line.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith('\n'));
    EXPECT_TRUE(run.out.isEmpty());
  }
}

TEST(TarvelBarcodeTool, PngOptionsThatAreValidPassParsing) {
  // Drawing is the png subcommand's own business; here only: a valid request is
  // not a usage error.
  const QStringList args = {
      "png",      "EAN13", "6901028095884", QDir::tempPath() + "/tarvel-tool-test.png",
      "--height", "60",    "--angle",       "-90.5",
      "--text",   "both",  "--position",    "bottom-left",
      "--modul",  "2",     "--ratio",       "2.5",
      "--check"};
  // The only check is that parsing passes; whether the file is drawn is left to other tests.
  EXPECT_NE(Tool(args).status, 2) << Tool(args).err.toStdString();
}

TEST(TarvelBarcodeTool, BadDataStaysOnItsLines) {
  // Control characters are written as \xNN, so the four lines stay four.
  ToolRun run = Tool({"pattern", "Code128B", "a\nb\tc"});
  EXPECT_EQ(run.status, 0);
  // A line feed comes out as \x0A and a tab as \x09, two uppercase hex digits each.
  EXPECT_EQ(run.out.split('\n').value(1), QStringLiteral("a\\x0Ab\\x09c"));
  // Four newlines: the escaped data has not split the output into more lines.
  EXPECT_EQ(run.out.count('\n'), 4);
  // A backslash is written as \\, so data "\x01" and the character U+0001
  // come out differently.
  run = Tool({"pattern", "Code128B", "\\x01"});
  EXPECT_EQ(run.status, 0);
  // The expected text is two backslashes followed by x01: the data's own backslash is doubled.
  EXPECT_EQ(run.out.split('\n').value(1), QStringLiteral("\\\\x01"));
  run = Tool({"pattern", "Code128A", QStringLiteral("A\u0001")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.split('\n').value(1), QStringLiteral("A\\x01"));
  // --help documents the backslash escape.
  EXPECT_TRUE(Tool({"--help"}).out.contains(QStringLiteral("a backslash as\n\\\\")));
  // Non-ASCII passes through as UTF-8 (and is drawn as spaces in set B).
  run = Tool({"pattern", "Code128B", "价签"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.split('\n').value(1), QStringLiteral("价签"));
  // Long data.
  run = Tool({"pattern", "Code128C", QString(10000, '9')});
  EXPECT_EQ(run.status, 0);
  // 10000 nines are 5000 set C pairs; with start and check they make 5002 symbols of 11 modules,
  // plus the 13-module stop: 55035.
  EXPECT_EQ(run.out.split('\n').value(3), QString::number(11 * 5002 + 13));
}

// png: a request the encoder refuses exits 1 with the engine's message; a
// valid barcode too large to draw exits 3 as a file not written. Neither
// leaves a file.
TEST(TarvelBarcodeTool, PngFailuresExitByTheirKind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The same path serves every row; none may create it.
  const QString png = dir.filePath("bar.png");
  const struct {
    QStringList args;
    int status;
    QString err;
  } rows[] = {
      {{"png", "EAN13", "12a", png}, 1, "12a : Barcode must be numeric.\n"},
      {{"png", "Code128B", "x", png, "--ratio", "1e300"}, 1, "Bar width out of range.\n"},
      {{"png", "Code128B", QString(3000, 'x'), png, "--modul", "49"},
       3,
       "tarvel-barcode: cannot write " + png + ": Barcode image too large.\n"},
  };
  for (const auto &r : rows) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, r.status) << Show(r.args).substr(0, 60);
    EXPECT_EQ(run.err, r.err);
    EXPECT_FALSE(QFile::exists(png));
  }
}

TEST(TarvelBarcodeTool, PngReplacesAFileOnlyWithACompletePicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList draw = {"png", "EAN13", "6901028095884"};
  // A new file has the usual mode; a replaced one keeps its mode.
  const QString png = dir.filePath("bar.png");
  // With umask 027 a new file gets 0666 & ~027 = 0640, which the mode check below expects; the old
  // umask is restored at once.
  const mode_t kept = ::umask(027);
  ToolRun run = Tool(QStringList(draw) << png);
  ::umask(kept);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_FALSE(QImage(png).isNull());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(png).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
  // After a chmod to 0604 the file is drawn again; its mode stays 0604, so the replacement keeps
  // the old file's mode.
  ASSERT_EQ(::chmod(QFile::encodeName(png).constData(), 0604), 0);
  ASSERT_EQ(Tool(QStringList(draw) << png).status, 0);
  ASSERT_EQ(::stat(QFile::encodeName(png).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0604));

  // Not regular files: refused with exit 3.
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A FIFO and the directory itself are both targets; opening a FIFO for writing with no reader
  // blocks, which Tool's timeout would turn into -1 rather than 3.
  QStringList targets{fifo, dir.path()};
  // A device like /dev/null, made here (root only): /dev is only looked at.
  struct stat null {};
  const QString device = dir.filePath("null");
  // Only root can mknod; the new node reuses /dev/null's device number, so nothing under /dev is
  // ever written. Without root this target is dropped and the rest still runs.
  if (::geteuid() == 0 && ::stat("/dev/null", &null) == 0 &&
      ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, null.st_rdev) == 0)
    targets << device;
  for (const QString &target : targets) {
    run = Tool(QStringList(draw) << target);
    EXPECT_EQ(run.status, 3) << target.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  }

  // A full file system: exit 3, the old file as it was, nothing left behind.
  const QString small = dir.filePath(QStringLiteral("small"));
  const SmallFileSystem fileSystem(small);
  // The full-disk part is skipped where the small tmpfs cannot be mounted.
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  const QString old = small + "/bar.png";
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("old contents"), 12);
    f.close();
    QFile filler(small + "/filler");  // takes the rest of the space
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(128 * 1024, 'f'));
  }
  // Drawing onto the full file system must exit 3, name the path, leave "old contents" as they
  // were, and leave no other entry, hidden ones included.
  run = Tool(QStringList(draw) << old);
  EXPECT_EQ(run.status, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.startsWith("tarvel-barcode: cannot write " + old)) << run.err.toStdString();
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old contents");
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"bar.png", "filler"}));
}

}  // namespace

// A shared folder with the sticky bit, as /tmp: a link planted there by
// another user is not followed by root, and a link of root's there is not
// followed by another user (who runs the tool through setpriv).
TEST(TarvelBarcodeTool, LinksInASharedStickyFolderAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 0755 lets the user nobody pass through the test directory to reach shared.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString shared = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkdir(shared));
  // 01777 makes shared writable by everyone with the sticky bit, as /tmp is.
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  // Writes the bytes, then gives the file to owner as both user and group number and sets mode;
  // any failure returns false.
  const auto write = [](const QString &path, const QByteArray &bytes, uid_t owner, mode_t mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    f.close();
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
  };
  const auto read = [](const QString &path) {
    QFile f(path);
    // A file that cannot be read compares as "(unreadable)", so the check fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  };
  const QStringList draw = {"png", "EAN13", "6901028095884"};

  // Root's own file, named by a link that nobody planted.
  ASSERT_TRUE(write(dir.filePath("secret"), "root only", 0, 0600));
  const QByteArray planted = QFile::encodeName(shared + "/labels.png");
  ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("secret")).constData(), planted.constData()),
            0);
  // lchown gives the link itself to uid 65534 while the target stays root's file; root drawing
  // through it must get exit 3 and the secret must stay "root only".
  ASSERT_EQ(::lchown(planted.constData(), 65534, 65534), 0);
  ToolRun run = Tool(QStringList(draw) << shared + "/labels.png");
  EXPECT_EQ(run.status, 3) << run.err.toStdString();
  EXPECT_EQ(read(dir.filePath("secret")), "root only");

  // nobody's own file, named by a link of root's in the shared folder.
  ASSERT_TRUE(QDir().mkdir(dir.filePath("own")));
  ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("own")).constData(), 65534, 65534), 0);
  ASSERT_TRUE(write(dir.filePath("own/bar.png"), "old", 65534, 0644));
  ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("own/bar.png")).constData(),
                      QFile::encodeName(shared + "/bar.png").constData()),
            0);
  // setpriv runs the tool as nobody and nogroup with no extra groups; drawing into nobody's own
  // directory first shows whether that works here at all, and skips the test if not.
  const QStringList asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  run = Tool(QStringList(draw) << dir.filePath("own/new.png"), asNobody);
  if (run.status != 0)
    GTEST_SKIP() << "cannot run the tool as nobody here: " << run.err.toStdString();
  // The link in shared was made by root; nobody drawing through it gets exit 3, its own file keeps
  // "old", and the link remains a link.
  run = Tool(QStringList(draw) << shared + "/bar.png", asNobody);
  EXPECT_EQ(run.status, 3) << run.err.toStdString();
  EXPECT_EQ(read(dir.filePath("own/bar.png")), "old");
  EXPECT_TRUE(QFileInfo(shared + "/bar.png").isSymLink());
}

// A picture larger than the writer's own buffer onto a full disk: one line
// of the tool's own on standard error, none of the PNG library's.
TEST(TarvelBarcodeTool, AFullDiskGivesOneLineOfOurOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString small = dir.filePath(QStringLiteral("small"));
  const SmallFileSystem fileSystem(small);
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  // Turned bars compress badly: about 120 KB of PNG.
  const QStringList big = {"png",
                           "CODE128B",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij",
                           small + "/big.png",
                           "--modul",
                           "3",
                           "--height",
                           "1000",
                           "--angle",
                           "45"};
  // The picture does not fit on the small tmpfs, so writing fails partway.
  const ToolRun run = Tool(big);
  EXPECT_EQ(run.status, 3) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.startsWith("tarvel-barcode: cannot write " + small + "/big.png"))
      << run.err.toStdString();
  // No libpng text may reach standard error: the one line is the tool's own.
  EXPECT_FALSE(run.err.contains("libpng")) << run.err.toStdString();
  // Nothing may stay in the folder, neither a partial big.png nor a hidden temporary file.
  EXPECT_TRUE(
      QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(TarvelBarcodeTool, PriceCodePrintsThirteenDigitsOrNamesTheLimit) {
  // Prefix 20, five item digits, four price digits and two decimals; with --price-check one more
  // digit goes between item and price, so 2+5+1+4 and the EAN check digit make thirteen.
  const QStringList common = {"price-code", "--prefix",       "20", "--item-digits",
                              "5",          "--price-digits", "4",  "--decimals",
                              "2"};
  const struct {
    QStringList args;
    int status;
    const char *out;
    const char *err;  // a part of the one line on standard error
  } rows[] = {
      {common + QStringList{"--price-check", "12345", "28.75"}, 0, "2012345928756\n", ""},
      {common + QStringList{"12345", "28.75", "--price-check"}, 0, "2012345928756\n", ""},
      {{"price-code", "--prefix", "21", "--item-digits", "6", "--price-digits", "4", "--decimals",
        "3", "777", "1.234"},
       0,
       "2100077712344\n",
       ""},
      {common + QStringList{"--price-check", "12345", "128.75"}, 1, "", "最大是 99.99"},
      {common + QStringList{"--price-check", "123456", "1"}, 1, "", "超过 5 位"},
      {common + QStringList{"12345", "1"}, 1, "", "= 12 位"},
      {common + QStringList{"--price-check", "12345"}, 2, "", "ITEM PRICE"},
      {{"price-code", "--prefix", "19", "--item-digits", "5", "--price-digits", "4", "--decimals",
        "2", "1", "1"},
       2,
       "",
       "from 20 to 29"},
      {{"price-code", "--item-digits", "5", "--price-digits", "4", "--decimals", "2", "1", "1"},
       2,
       "",
       "needs --prefix"},
  };
  for (const auto &r : rows) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, r.status) << Show(r.args) << ": " << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), r.out) << Show(r.args);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.err)))
        << Show(r.args) << ": " << run.err.toStdString();
    // At most one line on standard error, and none on success.
    EXPECT_LE(run.err.count(QLatin1Char('\n')), 1) << Show(r.args);
  }
}
