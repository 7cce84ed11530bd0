// A job of 1,000 distinct roll-40x30 labels written for a thermal label
// printer, as TSPL and as ZPL II, to a file: labels per second of the print
// pass (each label drawn at 203 dpi, taken to dots and written), bytes per
// label and the peak memory of the whole run. The job is laid out once, by
// the label layout of the batch tool, before the passes.
//   build/bench/bench_thermal [LABELS]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/Picture.h"
#include "print/PrintDrv.h"

namespace {

// Keeps the recorded job instead of ending it, so that it can be printed
// on each device in turn.
class KeptLayout : public labelprint::LabelLayout {
 public:
  void FinishLabelJob() override {}
};

QString Ean(int n) {
  QString code = QStringLiteral("690102%1").arg(n, 6, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
  return code + QString::number((10 - sum % 10) % 10);
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int labels = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
  QTemporaryDir dir;

  platform::LabelPrinterProfile tspl;
  tspl.target = dir.filePath(QStringLiteral("job.tspl"));
  platform::LabelPrinterProfile zpl = tspl;
  zpl.language = platform::LabelLanguage::Zpl;
  zpl.target = dir.filePath(QStringLiteral("job.zpl"));
  platform::LabelPrinterDevice tsplDevice(tspl), zplDevice(zpl);

  TMWPrintObject printObject;
  printObject.SetDevice(&tsplDevice);
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  control.SetDrawOnly(true);
  labelprint::ConfigureLabelBarcode(control);
  platform::Picture scratch;
  KeptLayout layout;
  layout.MWPrintObject1 = &printObject;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.Fgongmi = QStringLiteral("小店");
  layout.FPreview = true;  // recorded, not printed
  layout.Options.stock = *labelprint::FindStock(QStringLiteral("roll-40x30"));
  for (int i = 0; i < labels; ++i)
    layout.aabb << QStringLiteral(
                       "%1;编号:%2;品名:衬衣;型号:xl-%3;单位:件;产地:本地服装厂;单价:%4.50")
                       .arg(Ean(i))
                       .arg(i, 5, 10, QLatin1Char('0'))
                       .arg(i)
                       .arg(i % 100);
  QElapsedTimer clock;
  clock.start();
  layout.RunBatch();
  const double recordSeconds = clock.elapsed() / 1000.0;
  // Recording ends, as the end of the job would end it.
  printObject.DryRun = false;
  printObject.Pages()->FirstPage = 1;
  printObject.Pages()->LastPage = printObject.Pages()->Count();
  std::printf("laid out %d labels in %.2f s (%.0f labels/s)\n", labels, recordSeconds,
              labels / std::max(recordSeconds, 1e-9));

  int status = 0;
  for (platform::LabelPrinterDevice *device : {&tsplDevice, &zplDevice}) {
    printObject.SetDevice(device);
    clock.restart();
    const std::clock_t cpuStart = std::clock();
    const bool printed = printObject.PrintPages();
    const double seconds = clock.elapsed() / 1000.0;
    // Processor time too: on a machine shared with others the clock on the
    // wall says more about them.
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const qint64 bytes = QFileInfo(device->Profile().target).size();
    const char *name = device == &tsplDevice ? "TSPL" : "ZPL ";
    if (!printed || device->LabelsSent() != labels) {
      std::printf("%s: not written (%s)\n", name, device->LastError().toUtf8().constData());
      status = 1;
      continue;
    }
    const double perSecond = labels / std::max(seconds, 1e-9);
    const double perLabel = double(bytes) / labels;
    std::printf(
        "%s: %d labels in %.3f s: %.0f labels/s (%.0f a processor second; target >= 2000), "
        "%.0f bytes/label (target <= 10240)\n",
        name, labels, seconds, perSecond, labels / std::max(cpuSeconds, 1e-9), perLabel);
  }
  std::printf("peak memory: %.1f MB\n", PeakMb());
  printObject.Abort();
  return status;
}
