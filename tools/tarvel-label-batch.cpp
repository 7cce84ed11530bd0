// tarvel-label-batch: prints label descriptors exactly as the label print
// window does (same layout code, recorded at 96 pixels per inch), without a
// window: to a PDF file, a named printer or the default printer.
//
//   tarvel-label-batch [--shop TEXT] [--format one|two]
//                      [--stock NAME] [--start N] [--offset X,Y] [--layout NAME|FILE]
//                      (--pdf FILE [--dpi N] | --printer NAME | --default-printer |
//                       (--tspl|--zpl) TARGET [--dpi N] [--density N] [--speed N]
//                       [--media gap[:MM]|mark[:MM]|continuous])
//                      [FILE|-|--csv FILE]
//
// Exit status: 0 printed, 1 a barcode refused or not read back (nothing
// printed; --no-verify prints without reading back), 2 bad
// arguments or input (no labels, more than 100,000 labels, a line longer
// than 64 KB), 3 no printer, unknown printer, a printer that did not take
// the job, a printing service that did not answer within 60 s (the
// environment variable TARVEL_CUPS_TIMEOUT sets other whole seconds), a
// label printer that cannot be reached, does not take the job or reports
// that it cannot print, or a file not written.
//
// Progress goes to standard error over the whole job (labels recorded,
// pages written), at most once a second, and the job ends with one final
// line. Text quoted from the input is written as tarvel-barcode writes it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "OneLine.h"
#include "barcode/pBarCode.h"
#include "labelprint/Glyphs.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/LabelPrinters.h"
#include "labelprint/LabelReadBack.h"
#include "labelprint/TagLayout.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/MemIniFile.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "store/dataUnit1.h"
#include "tarvel-label-batch-csv.h"

namespace {

enum Exit { kDone = 0, kRefused = 1, kUsage = 2, kDevice = 3 };

// Input limits: a job bigger than this is a mistake (or /dev/zero).
constexpr int kMaxLabels = 100000;
constexpr qsizetype kMaxLineBytes = 64 * 1024;

// One line on standard error; control characters (NUL included) are escaped.
void Say(const QString &text) {
  const QByteArray bytes = OneLine(text).toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fputc('\n', stderr);
}

const char kUsageText[] =
    "usage: tarvel-label-batch [--shop TEXT] [--format one|two]\n"
    "                          (--pdf FILE [--dpi N] | --printer NAME | --default-printer) "
    "[FILE|-]\n"
    "Prints one label per input line (label descriptors, UTF-8), as many to a page as\n"
    "the stock has cells (28 on the default A4 sheet, one on a roll).\n"
    "  --shop TEXT        shop name at the foot of every label (default: the settings file)\n"
    "  --format one|two   barcode format (default: the settings file)\n"
    "  --pdf FILE         write a PDF file; --dpi N sets its resolution (72 to 2400, default 600;\n"
    "                     203 for roll stocks, with the bars on whole dots of their printers;\n"
    "                     below 192 the bars go on whole dots too, for printers of 150 dpi)\n"
    "  --printer NAME     print on this printer\n"
    "  --default-printer  print on the system's default printer\n"
    "  --tspl TARGET      print on a TSPL label printer, --zpl TARGET on a ZPL II one; TARGET is\n"
    "                     a file, - (standard output), socket://HOST[:PORT] (port 9100 when\n"
    "                     not given), a USB printer's device node such as /dev/usb/lp0, or\n"
    "                     cups:QUEUE (a raw queue); roll stocks only (roll-40x30 by default);\n"
    "                     --dpi 203 by default\n"
    "  --density N        darkness of a label printer, 0 to 15 (default 8)\n"
    "  --speed N          speed of a label printer, 1 to 12 inches per second (default 4)\n"
    "  --media KIND       gap[:MM] (default, gap 2 mm), mark[:MM] (black mark, 3 mm) or\n"
    "                     continuous\n"
    "  --label-printer NAME  print on a label printer added in the settings (its\n"
    "                     connection, language, resolution, darkness, speed and media;\n"
    "                     --dpi, --density, --speed and --media go before them)\n"
    "  FILE|-             descriptors to print; standard input when absent or -\n"
    "  --csv FILE         print the records of a CSV file as the record grid prints them\n"
    "                     (a regular file of at most 64 MB)\n"
    "  --stock NAME       label stock (default a4-4x7); --stock list prints the names\n"
    "  --start N          the first page starts at cell N (across, then down; default 1)\n"
    "  --offset X,Y       move everything X mm right and Y mm down (-10 to 10 each)\n"
    "  --layout NAME|FILE the labels' layout: a ready-made one by name (default 经典) or\n"
    "                     a layout file exported from the layout editor; --layout list\n"
    "                     prints the ready-made names\n"
    "  --no-verify        print without reading every label's barcode back first\n"
    "Before anything is sent, every label's barcode is drawn at the output's resolution\n"
    "and read back; a label that does not read as its data (or has ink in its quiet\n"
    "zones) stops the job, named by its line.\n"
    "At most 100000 labels and 64 KB per line. Exit status: 0 printed, 1 a barcode\n"
    "refused or not read back, 2 bad arguments or input, 3 no printer or the job or file\n"
    "not written.\n";

struct Options {
  std::optional<QString> shop;
  std::optional<bool> formatOne;
  QString pdf, printer, input = QStringLiteral("-");
  QString csv;  // records to print instead of descriptors
  bool defaultPrinter = false;
  int dpi = 600;
  bool dpiGiven = false;
  labelprint::LabelJobOptions job;
  int start = 1;
  bool stockList = false;
  bool layoutList = false;
  std::shared_ptr<labelprint::TagLayout> layout;  // empty: the classic label
  bool stockGiven = false;
  // A label printer spoken to in its own language; empty target: none.
  platform::LabelPrinterProfile label;
  bool labelSettingGiven = false;
  QString labelPrinter;  // a label printer kept in the settings, by name
  QString phone;         // 价格监督电话, from the settings
  bool densityGiven = false, speedGiven = false, mediaGiven = false;
  bool verify = true;  // every label's barcode read back before anything is sent
};

int UsageError(const QString &message) {
  Say(QStringLiteral("tarvel-label-batch: ") + message);
  return kUsage;
}

// Parses the arguments; returns an exit status, or -1 to go on.
int Parse(const QStringList &args, Options &o) {
  bool inputGiven = false, endOfOptions = false;
  int targets = 0;
  for (int i = 1; i < args.size(); ++i) {
    const QString &a = args[i];
    auto value = [&](QString &out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (!endOfOptions && a == QLatin1String("--")) {
      endOfOptions = true;
    } else if (!endOfOptions && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
      std::fputs(kUsageText, stdout);
      return kDone;
    } else if (!endOfOptions && a == QLatin1String("--shop")) {
      QString v;
      if (!value(v)) return UsageError(QStringLiteral("--shop needs a text"));
      o.shop = v;
    } else if (!endOfOptions && a == QLatin1String("--format")) {
      QString v;
      if (!value(v) || (v != QLatin1String("one") && v != QLatin1String("two")))
        return UsageError(QStringLiteral("--format takes one or two"));
      o.formatOne = v == QLatin1String("one");
    } else if (!endOfOptions && a == QLatin1String("--pdf")) {
      if (!value(o.pdf) || o.pdf.isEmpty())
        return UsageError(QStringLiteral("--pdf needs a file name"));
      ++targets;
    } else if (!endOfOptions && a == QLatin1String("--dpi")) {
      QString v;
      bool ok = false;
      if (value(v)) o.dpi = v.toInt(&ok);
      if (!ok || o.dpi < 72 || o.dpi > 2400)
        return UsageError(QStringLiteral("--dpi takes a whole number from 72 to 2400"));
      o.dpiGiven = true;
    } else if (!endOfOptions && (a == QLatin1String("--tspl") || a == QLatin1String("--zpl"))) {
      if (!value(o.label.target) || o.label.target.isEmpty())
        return UsageError(QStringLiteral("%1 needs a target (a file, -, socket://HOST[:PORT], a "
                                         "device node or cups:QUEUE)")
                              .arg(a));
      o.label.language = a == QLatin1String("--tspl") ? platform::LabelLanguage::Tspl
                                                      : platform::LabelLanguage::Zpl;
      ++targets;
    } else if (!endOfOptions && a == QLatin1String("--density")) {
      QString v;
      bool ok = false;
      if (value(v)) o.label.density = v.toInt(&ok);
      if (!ok || o.label.density < 0 || o.label.density > 15)
        return UsageError(QStringLiteral("--density takes a whole number from 0 to 15"));
      o.labelSettingGiven = o.densityGiven = true;
    } else if (!endOfOptions && a == QLatin1String("--speed")) {
      QString v;
      bool ok = false;
      if (value(v)) o.label.speed = v.toInt(&ok);
      if (!ok || o.label.speed < 1 || o.label.speed > 12)
        return UsageError(QStringLiteral("--speed takes a whole number from 1 to 12"));
      o.labelSettingGiven = o.speedGiven = true;
    } else if (!endOfOptions && a == QLatin1String("--media")) {
      QString v;
      if (!value(v) || !labelprint::MediaFromText(v, o.label))
        return UsageError(
            QStringLiteral("--media takes gap[:MM], mark[:MM] or continuous (MM from 0 to 25)"));
      o.labelSettingGiven = o.mediaGiven = true;
    } else if (!endOfOptions && a == QLatin1String("--label-printer")) {
      if (!value(o.labelPrinter) || o.labelPrinter.isEmpty())
        return UsageError(
            QStringLiteral("--label-printer needs the name of a saved label printer"));
      ++targets;
    } else if (!endOfOptions && a == QLatin1String("--printer")) {
      if (!value(o.printer) || o.printer.isEmpty())
        return UsageError(QStringLiteral("--printer needs a printer name"));
      ++targets;
    } else if (!endOfOptions && a == QLatin1String("--csv")) {
      if (!value(o.csv) || o.csv.isEmpty())
        return UsageError(QStringLiteral("--csv needs a file name"));
    } else if (!endOfOptions && a == QLatin1String("--stock")) {
      QString v;
      if (!value(v) || v.isEmpty()) return UsageError(QStringLiteral("--stock needs a stock name"));
      if (v == QLatin1String("list")) {
        o.stockList = true;
      } else if (const labelprint::LabelStock *stock = labelprint::FindStock(v)) {
        o.job.stock = *stock;
        o.stockGiven = true;
      } else {
        return UsageError(
            QStringLiteral("unknown stock %1 (--stock list prints the names)").arg(v));
      }
    } else if (!endOfOptions && a == QLatin1String("--layout")) {
      QString v;
      if (!value(v) || v.isEmpty())
        return UsageError(QStringLiteral("--layout needs a layout name or file"));
      if (v == QLatin1String("list")) {
        o.layoutList = true;
      } else if (const labelprint::TagLayout *ready = labelprint::FindReadyMadeLayout(v)) {
        o.layout = std::make_shared<labelprint::TagLayout>(*ready);
      } else {
        QFile file(v);
        if (!file.exists())
          return UsageError(
              QStringLiteral("unknown layout %1 (--layout list prints the names)").arg(v));
        labelprint::TagLayout read;
        QString why;
        if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024 ||
            !labelprint::LayoutFromJson(file.readAll(), read, &why))
          return UsageError(QStringLiteral("layout file %1 not read: %2").arg(v, why));
        o.layout = std::make_shared<labelprint::TagLayout>(read);
      }
    } else if (!endOfOptions && a == QLatin1String("--start")) {
      QString v;
      bool ok = false;
      if (value(v)) o.start = v.toInt(&ok);
      if (!ok) return UsageError(QStringLiteral("--start takes a cell number"));
    } else if (!endOfOptions && a == QLatin1String("--offset")) {
      QString v;
      const QStringList xy = value(v) ? v.split(QLatin1Char(',')) : QStringList();
      bool okX = false, okY = false;
      if (xy.size() == 2) {
        o.job.offsetXMm = xy[0].trimmed().toDouble(&okX);
        o.job.offsetYMm = xy[1].trimmed().toDouble(&okY);
      }
      if (!okX || !okY || !(std::abs(o.job.offsetXMm) <= 10.0) ||
          !(std::abs(o.job.offsetYMm) <= 10.0))
        return UsageError(QStringLiteral("--offset takes X,Y in millimetres, each from -10 to 10"));
    } else if (!endOfOptions && a == QLatin1String("--no-verify")) {
      o.verify = false;
    } else if (!endOfOptions && a == QLatin1String("--default-printer")) {
      o.defaultPrinter = true;
      ++targets;
    } else if (!endOfOptions && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
      return UsageError(QStringLiteral("unknown option %1").arg(a));
    } else {
      if (inputGiven) return UsageError(QStringLiteral("more than one input file"));
      o.input = a;
      inputGiven = true;
    }
  }
  if (o.layoutList) {
    for (const labelprint::TagLayout &l : labelprint::ReadyMadeLayouts())
      std::printf("%s\n", l.name.toUtf8().constData());
    return kDone;
  }
  if (o.stockList) {
    for (const labelprint::LabelStock &s : labelprint::BuiltInStocks()) {
      const QByteArray line = QStringLiteral("%1\t%2").arg(s.name, s.caption).toUtf8();
      std::printf("%s\n", line.constData());
    }
    return kDone;
  }
  const bool labelPrinter = !o.label.target.isEmpty() || !o.labelPrinter.isEmpty();
  if (labelPrinter) {
    // A label printer takes one label a page, from a roll.
    if (!o.stockGiven) {
      o.job.stock = *labelprint::FindStock(QStringLiteral("roll-40x30"));
    } else if (!o.job.stock.roll) {
      return UsageError(
          QStringLiteral("stock %1 is a sheet: a label printer prints roll stocks only "
                         "(--stock list prints them)")
              .arg(o.job.stock.name));
    }
    o.label.dpi = o.dpiGiven ? o.dpi : 203;
  } else if (o.labelSettingGiven) {
    return UsageError(QStringLiteral("--density, --speed and --media go with --tspl or --zpl"));
  }
  // Checked once the stock is known, whatever the order of the options.
  if (o.start < 1 || o.start > o.job.stock.CellsPerPage())
    return UsageError(
        QStringLiteral("--start takes a cell from 1 to %1").arg(o.job.stock.CellsPerPage()));
  o.job.startCell = o.start;
  if (targets != 1)
    return UsageError(QStringLiteral(
        "give exactly one of --pdf, --printer, --default-printer, --tspl, --zpl, --label-printer"));
  if (inputGiven && !o.csv.isEmpty())
    return UsageError(QStringLiteral("give descriptors or --csv, not both"));
  if (o.dpiGiven && o.pdf.isEmpty() && !labelPrinter)
    return UsageError(QStringLiteral("--dpi goes with --pdf, --tspl or --zpl"));
  return -1;
}

struct Line {
  int number;
  QString text;
};

// One descriptor per non-empty line. Lines end with LF, CR LF or CR alone;
// a byte-order mark at the start of a line is dropped (a line of only a
// mark is empty). Invalid UTF-8, a line longer than 64 KB and more than
// 100,000 labels are errors naming their line; no label at all is an error.
int ReadDescriptors(const QString &input, std::vector<Line> &out) {
  QFile file;
  bool opened;
  if (input == QLatin1String("-")) {
    opened = file.open(stdin, QIODevice::ReadOnly);
  } else {
    file.setFileName(input);
    opened = file.open(QIODevice::ReadOnly);
  }
  if (!opened)
    return UsageError(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));

  int number = 0;
  QByteArray raw;
  auto endLine = [&]() -> int {
    ++number;
    if (raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
    if (raw.isEmpty()) return -1;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(raw);
    if (decoder.hasError()) return UsageError(QStringLiteral("line %1: invalid UTF-8").arg(number));
    if (static_cast<int>(out.size()) >= kMaxLabels)
      return UsageError(
          QStringLiteral("line %1: more than %2 labels in one job").arg(number).arg(kMaxLabels));
    out.push_back(Line{number, text});
    raw.clear();
    return -1;
  };
  char chunk[65536];
  bool afterCr = false;
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    if (n < 0)
      return UsageError(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));
    if (n == 0) break;
    for (qint64 i = 0; i < n; ++i) {
      const char c = chunk[i];
      if (c == '\n' || c == '\r') {
        const bool crLf = c == '\n' && afterCr;
        afterCr = c == '\r';
        if (crLf) continue;
        if (int status = endLine(); status >= 0) return status;
        raw.clear();
        continue;
      }
      afterCr = false;
      raw.append(c);
      if (raw.size() > kMaxLineBytes)
        return UsageError(QStringLiteral("line %1: longer than 64 KB").arg(number + 1));
    }
  }
  if (!raw.isEmpty())
    if (int status = endLine(); status >= 0) return status;
  if (out.empty()) return UsageError(QStringLiteral("no labels"));
  return -1;
}

class BatchLayout : public labelprint::LabelLayout {
 public:
  // Whether the print object delivered the job (to the printer or file).
  bool Delivered = false;
  void FinishLabelJob() override { Delivered = MWPrintObject1->Quit(); }
};

}  // namespace

int main(int argc, char **argv) {
  // No window is ever shown; without a display Qt runs on its offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own diagnostics would break the one-line-per-error rule of stderr.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  QApplication app(argc, argv);
  // The program's name, so that an installed tool finds the program's own
  // data folder and settings.
  QApplication::setApplicationName(QStringLiteral("tarvel-label"));
  platform::InstallFontSubstitutions();

  Options options;
  if (int status = Parse(QCoreApplication::arguments(), options); status >= 0) return status;
  std::vector<Line> lines;
  if (!options.csv.isEmpty()) {
    std::vector<CsvLabel> labels;
    QStringList errors, warnings;
    const bool read = ReadCsvLabels(options.csv, kMaxLabels, labels, errors, warnings);
    for (const QString &w : warnings) Say(QStringLiteral("tarvel-label-batch: 注意：") + w);
    if (!read) {
      for (const QString &e : errors) Say(QStringLiteral("tarvel-label-batch: ") + e);
      return kUsage;
    }
    for (CsvLabel &label : labels) lines.push_back(Line{label.line, std::move(label.descriptor)});
  } else if (int status = ReadDescriptors(options.input, lines); status >= 0) {
    return status;
  }

  // Defaults as the main window reads them, without rewriting the file.
  {
    platform::MemIniFile ini(
        platform::DataFolderFor(platform::ProgramFolder(), nullptr, store::kDatabasePassword) +
        QStringLiteral("qvu.ini"));
    if (!options.shop)
      options.shop = ini.ReadString(QStringLiteral("falbes"), QStringLiteral("gongmi"),
                                    QStringLiteral("Tarvel科技：5550123"));
    options.phone = ini.ReadString(QStringLiteral("falbes"), labelprint::kPricePhoneKey,
                                   labelprint::kDefaultPricePhone);
    if (!options.formatOne)
      options.formatOne =
          ini.ReadBool(QStringLiteral("falbes"), QStringLiteral("bardformat"), true);
    if (!options.labelPrinter.isEmpty()) {
      const auto saved = labelprint::ReadLabelPrinters(ini);
      const auto found = std::find_if(
          saved.begin(), saved.end(),
          [&](const platform::LabelPrinterProfile &p) { return p.name == options.labelPrinter; });
      if (found == saved.end()) {
        Say(QStringLiteral("unknown label printer: %1").arg(options.labelPrinter));
        return kDevice;
      }
      // What the command line says goes before what was saved.
      platform::LabelPrinterProfile profile = *found;
      if (options.dpiGiven) profile.dpi = options.dpi;
      if (options.densityGiven) profile.density = options.label.density;
      if (options.speedGiven) profile.speed = options.label.speed;
      if (options.mediaGiven) {
        profile.media = options.label.media;
        profile.mediaMm = options.label.mediaMm;
      }
      options.label = profile;
    }
  }

  // Every message the engine would show in a box goes to standard error.
  platform::SetBoxHandler([](const platform::BoxRequest &r) {
    Say(r.text);
    return platform::BoxAnswer::No;
  });

  // The output device. A PDF file is replaced only by a complete document;
  // a target that cannot be written is refused before any work is done.
  std::unique_ptr<platform::PrinterDevice> output;
  if (!options.pdf.isEmpty()) {
    platform::SafeFile probe(options.pdf);
    if (!probe.open(QIODevice::WriteOnly)) {
      Say(QStringLiteral("cannot write %1: %2").arg(options.pdf, probe.Reason()));
      return kDevice;
    }
    probe.Discard();
    // A roll stock's PDF is made for its thermal printer: at that printer's
    // resolution, with the bars on its dots.
    if (!options.dpiGiven && labelprint::StockPrinterDpi(options.job.stock) > 0) {
      options.dpi = labelprint::StockPrinterDpi(options.job.stock);
      options.job.dotsPerInch = options.dpi;
    }
    output = std::make_unique<platform::PdfFileDevice>(options.pdf, options.dpi);
  } else if (!options.label.target.isEmpty()) {
    // Standard output that is closed early is a failed write, not the end
    // of the program.
    std::signal(SIGPIPE, SIG_IGN);
    output = std::make_unique<platform::LabelPrinterDevice>(options.label);
  } else {
    auto device = std::make_unique<platform::SystemPrinterDevice>();
    if (device->Printers().isEmpty()) {
      // Also a printing service that does not answer (see SchedulerTimeoutMs).
      const QString reason = device->NoPrinterReason();
      Say(reason.isEmpty() ? QStringLiteral("打印机没有安装.") : reason);
      return kDevice;
    }
    if (!options.printer.isEmpty() && !device->SelectPrinter(options.printer)) {
      Say(QStringLiteral("unknown printer: %1").arg(options.printer));
      return kDevice;
    }
    // A queue that is gone or takes no jobs is reported before any work.
    if (!device->CheckQueue()) {
      Say(device->LastError());
      return kDevice;
    }
    output = std::move(device);
  }

  TMWPrintObject printObject;
  printObject.SetDevice(output.get());
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);  // no window: progress goes to standard error
  barcode::TBarCode control;
  control.SetDrawOnly(true);
  labelprint::ConfigureLabelBarcode(control);
  control.SetTextPosition(*options.formatOne ? barcode::tpBottomLeft : barcode::tpBottomCenter);
  platform::Picture scratch;

  BatchLayout layout;
  layout.MWPrintObject1 = &printObject;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.Fgongmi = *options.shop;
  layout.FPreview = false;
  layout.Fbarformated = *options.formatOne;
  layout.Options = options.job;
  layout.Tag = options.layout;
  layout.PriceTelephone = options.phone;
  for (const Line &line : lines) layout.aabb << line.text;
  // Records that lack a field the layout requires are named; they print
  // all the same.
  {
    QStringList names;
    for (const Line &line : lines) names << QStringLiteral("第 %1 行").arg(line.number);
    // Characters no font draws print as empty boxes: named, printed all
    // the same.
    for (const QString &line : labelprint::UndrawableReport(layout.aabb, names))
      Say(line + QStringLiteral(" 没有字体能印出来"));
    if (options.layout)
      for (const QString &missing :
           labelprint::MissingFieldReport(*options.layout, layout.aabb, names))
        Say(missing);
  }

  // Progress over the whole job: recording the labels is the first half,
  // writing the pages the second (with pages written as they finish, both
  // advance together).
  // Pages as the stock lays them out: its own cells a page, the first page
  // beginning at the start cell.
  const int labels = static_cast<int>(lines.size());
  const int perPage = std::max(1, options.job.stock.CellsPerPage());
  const int pages = (labels + options.job.startCell - 1 + perPage - 1) / perPage;
  int labelsDone = 0, pagesDone = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 lastReport = 0;
  auto report = [&] {
    if (clock.elapsed() - lastReport < 1000) return;
    lastReport = clock.elapsed();
    const int percent =
        (labelsDone * 50 / std::max(1, labels)) + (pagesDone * 50 / std::max(1, pages));
    Say(QStringLiteral("%1% - %2/%3 labels recorded, %4/%5 pages written")
            .arg(percent)
            .arg(labelsDone)
            .arg(labels)
            .arg(pagesDone)
            .arg(pages));
  };
  layout.OnLabelDone = [&](int done, int) {
    labelsDone = done;
    report();
  };
  output->OnPageDone = [&](int done) {
    pagesDone = std::min(done, pages);
    report();
  };

  // Nothing half-done: a failed job leaves no output and an existing file of
  // that name as it was.
  auto fail = [&](int status) {
    if (printObject.PrintingStatus()) printObject.Abort();
    return status;
  };
  // Every label's barcode read back before anything is sent; one that
  // does not read stops the job, named by its line. A label printer is
  // sent each label as it is printed, so its job is read back whole first;
  // a file or a queue takes the document whole at its end, so each label
  // is read back as the job lays it out.
  std::unique_ptr<labelprint::LabelReadBackStep> readBack;
  if (options.verify && labelprint::SendsAsItPrints(*output)) {
    const labelprint::ReadBackResult check = labelprint::ReadBackJob(layout, *output);
    if (!check.problems.empty()) {
      for (const labelprint::ReadBackProblem &p : check.problems)
        Say(QStringLiteral("line %1: %2").arg(lines[size_t(p.label)].number).arg(p.Message()));
      Say(QStringLiteral("nothing printed: %1 of %2 labels do not read back (--no-verify prints "
                         "them anyway)")
              .arg(check.problems.size())
              .arg(labels));
      return kRefused;
    }
  } else if (options.verify) {
    readBack = std::make_unique<labelprint::LabelReadBackStep>(layout);
  }
  try {
    layout.RunBatch();
  } catch (const std::exception &e) {
    const int index = layout.CurrentLabel;
    const int number =
        index >= 0 && index < static_cast<int>(lines.size()) ? lines[index].number : 0;
    Say(QStringLiteral("line %1: %2").arg(number).arg(platform::ExceptionText(e)));
    if (readBack && !readBack->Problems().empty())
      Say(QStringLiteral("nothing printed (--no-verify prints it anyway)"));
    return fail(kRefused);
  }
  // The engine has said why (no printer, a printer or file that did not
  // take the document).
  if (!layout.JobStarted || !layout.Delivered) return fail(kDevice);
  Say(QStringLiteral("100% - %1 label%2 on %3 page%4 %5")
          .arg(labels)
          .arg(labels == 1 ? QString() : QStringLiteral("s"))
          .arg(pages)
          .arg(pages == 1 ? QString() : QStringLiteral("s"))
          .arg(!options.pdf.isEmpty() ? QStringLiteral("written to ") + options.pdf
               : !options.label.target.isEmpty()
                   ? QStringLiteral("sent to ") + output->PrinterName()
                   : QStringLiteral("sent to the printer")));
  return kDone;
}
