// Wrapping of text without blanks: Chinese text of 1,000 to 10,000
// characters broken into 2 in lines (time per call and characters per second;
// the time is to grow with the length, not with its square).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "print/PrintDrv.h"

// A job needs a printer: a PDF file stands in.
static std::unique_ptr<platform::PdfFileDevice> pdfPrinter;

static void BM_WrapChinese(benchmark::State &state) {
  TMWPrintObject po;
  po.SetDevice(pdfPrinter.get());
  po.SetShowProgress(false);
  po.SetMeasurement(mtInches);
  po.Start();
  po.SetFontInfo(TFont(QStringLiteral("Noto Sans CJK SC"), 10, 0, clBlack));
  QString text;
  for (int i = 0; i < state.range(0); ++i) text += QChar(0x4E00 + (i * 37) % 20000);
  for (auto _ : state) {
    QStringList lines;
    po.WrapText(text, lines, 1, 3);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["chars/s"] =
      benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
  po.Abort();
}
BENCHMARK(BM_WrapChinese)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  pdfPrinter =
      std::make_unique<platform::PdfFileDevice>(dir.filePath(QStringLiteral("wrap.pdf")), 600);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  pdfPrinter.reset();
  return 0;
}
