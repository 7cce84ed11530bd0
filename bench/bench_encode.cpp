// Encodes per second of MakeBarPattern for EAN-13 and Code 128 data, and of
// libzint's ZBarcode_Encode on the same inputs, in one run. At the end the
// ratios are printed: how many times faster our encoder is.
//
// BadInputSweep times the encoder tests' bad-input sweep once per symbology
// (and for the values just outside the table): long, mixed and broken data
// under every check switch and odd ratios. Each sweep should stay well under
// kSweepBudgetMs; one that does not has lost its linear time somewhere.
//
// libzint stacks a new row onto a symbol that was encoded before, so each of
// its encodes needs ZBarcode_Clear first: "zint" counts the pair, the supported
// way to encode again; "zint_encode_only" resets only the row count, which is
// the encoding alone (its output is not kept, so stale bits do not matter).
#include <benchmark/benchmark.h>
#include <zint.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "barcode/HBarCode.h"
#include "platform/Exception.h"

namespace {

constexpr int kInputs = 64;

// Twelve-digit EAN-13 data (the check digit is added by both encoders).
std::vector<std::string> Ean13Data() {
  std::vector<std::string> data;
  unsigned long long x = 690102809588ULL;
  for (int i = 0; i < kInputs; ++i, x = (x * 6364136223846793005ULL + 1442695040888963407ULL)) {
    char digits[13];
    std::snprintf(digits, sizeof digits, "%012llu", x % 1000000000000ULL);
    data.emplace_back(digits);
  }
  return data;
}

// Shop-like Code 128 texts of 12 to 20 characters, set B.
std::vector<std::string> Code128Data() {
  std::vector<std::string> data;
  for (int i = 0; i < kInputs; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "Tarvel-%05d-%.*s", i * 7919 % 100000, i % 9, "abcXYZ-+/");
    data.emplace_back(text);
  }
  return data;
}

std::vector<QString> ToQStrings(const std::vector<std::string> &data) {
  std::vector<QString> out;
  for (const std::string &s : data) out.push_back(QString::fromStdString(s));
  return out;
}

void Tarvel(benchmark::State &state, barcode::TBarType type, barcode::TCheckSum check,
            const std::vector<std::string> &raw) {
  const std::vector<QString> data = ToQStrings(raw);
  barcode::BarPattern encoded;
  size_t i = 0;
  for (auto _ : state) {
    barcode::MakeBarPattern(type, data[i], 1, 2.0, check, encoded);
    benchmark::DoNotOptimize(encoded.pattern.data());
    benchmark::ClobberMemory();
    i = (i + 1) % data.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void Zint(benchmark::State &state, int symbology, bool clear,
          const std::vector<std::string> &data) {
  zint_symbol *symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  size_t i = 0;
  for (auto _ : state) {
    if (clear) {
      ZBarcode_Clear(symbol);
    } else {
      symbol->rows = 0;
      symbol->width = 0;
    }
    const int error = ZBarcode_Encode(
        symbol, reinterpret_cast<const unsigned char *>(data[i].data()), int(data[i].size()));
    if (error >= ZINT_ERROR) {
      state.SkipWithError(symbol->errtxt);
      break;
    }
    benchmark::DoNotOptimize(symbol->encoded_data);
    i = (i + 1) % data.size();
  }
  state.SetItemsProcessed(state.iterations());
  ZBarcode_Delete(symbol);
}

const std::vector<std::string> kEan13 = Ean13Data();
const std::vector<std::string> kCode128 = Code128Data();

void EAN13_tarvel(benchmark::State &s) {
  Tarvel(s, barcode::bcCodeEAN13, barcode::csModulo10, kEan13);
}
void EAN13_zint(benchmark::State &s) {
  Zint(s, BARCODE_EANX, true, kEan13);
}
void EAN13_zint_encode_only(benchmark::State &s) {
  Zint(s, BARCODE_EANX, false, kEan13);
}
void Code128_tarvel(benchmark::State &s) {
  Tarvel(s, barcode::bcCode128B, barcode::csNone, kCode128);
}
void Code128_zint(benchmark::State &s) {
  Zint(s, BARCODE_CODE128B, true, kCode128);
}
void Code128_zint_encode_only(benchmark::State &s) {
  Zint(s, BARCODE_CODE128B, false, kCode128);
}

// The inputs of the sweep: empty and blank data, 10,000 characters of digits,
// letters and lower case, Chinese, control characters, NUL, a surrogate pair,
// and 10,000 random code units of any value and of control values.
std::vector<QString> BadInputs() {
  std::mt19937 random(20240229);
  std::vector<QString> inputs = {
      QString(),
      QStringLiteral(""),
      QStringLiteral("   "),
      QString(10000, QLatin1Char('7')),
      QString(10000, QLatin1Char('Z')),
      QString(10000, QLatin1Char('a')),
      QString(10001, QLatin1Char('1')),
      QStringLiteral("中文标签 ÄÖÜ €"),
      QStringLiteral("\t\r\n\x01\x1f\x7f"),
      QString(QChar(0)),
      QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
      QString::fromUtf8("\xff\xfe broken utf-8"),
  };
  QString mixed;
  for (int i = 0; i < 10000; ++i) mixed += QChar(char16_t(random() % 0x10000));
  inputs.push_back(mixed);
  QString control;
  for (int i = 0; i < 10000; ++i) control += QChar(char16_t(random() % 32));
  inputs.push_back(control);
  return inputs;
}

constexpr double kSweepBudgetMs = 2000;

void BadInputSweep(benchmark::State &state) {
  static const std::vector<QString> inputs = BadInputs();
  const auto type = barcode::TBarType(state.range(0));
  barcode::BarPattern encoded;
  int refused = 0;
  for (auto _ : state) {
    refused = 0;
    for (const QString &data : inputs)
      for (barcode::TCheckSum check : {barcode::csNone, barcode::csModulo10, barcode::TCheckSum(7)})
        for (double ratio : {2.0, 0.0, -1.0, 7.5, std::numeric_limits<double>::quiet_NaN()}) {
          try {
            barcode::MakeBarPattern(type, data, 1, ratio, check, encoded);
            benchmark::DoNotOptimize(barcode::PatternWidth(encoded));
          } catch (const platform::Exception &) {
            ++refused;
          }
        }
  }
  state.counters["refused"] = refused;
}

BENCHMARK(EAN13_tarvel);
BENCHMARK(EAN13_zint);
BENCHMARK(EAN13_zint_encode_only);
BENCHMARK(Code128_tarvel);
BENCHMARK(Code128_zint);
BENCHMARK(Code128_zint_encode_only);
BENCHMARK(BadInputSweep)
    ->DenseRange(-1, barcode::kBarTypeCount + 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The console report, plus the encodes per second of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end() && !run.error_occurred)
        perSecond_[run.benchmark_name()] = it->second.value;
      if (run.run_name.function_name == "BadInputSweep" && !run.error_occurred) {
        // In the benchmark's unit, milliseconds.
        const double ms = run.GetAdjustedRealTime();
        if (ms > slowestSweepMs_) {
          slowestSweepMs_ = ms;
          slowestSweep_ = run.benchmark_name();
        }
      }
    }
  }
  void PrintRatios() const {
    std::printf("\nencodes per second and our speed-up over libzint:\n");
    for (const char *family : {"EAN13", "Code128"}) {
      const double ours = Get(std::string(family) + "_tarvel");
      std::printf("  %-8s tarvel %12.0f/s\n", family, ours);
      for (const char *variant : {"_zint", "_zint_encode_only"}) {
        const double theirs = Get(std::string(family) + variant);
        std::printf("  %-8s %-17s %12.0f/s   ratio %.2f\n", family, variant + 1, theirs,
                    theirs > 0 ? ours / theirs : 0.0);
      }
    }
    if (!slowestSweep_.empty())
      std::printf("\nslowest bad-input sweep: %s, %.0f ms (budget %.0f ms)%s\n",
                  slowestSweep_.c_str(), slowestSweepMs_, kSweepBudgetMs,
                  slowestSweepMs_ > kSweepBudgetMs ? "  OVER BUDGET" : "");
  }

 private:
  double Get(const std::string &name) const {
    const auto it = perSecond_.find(name);
    return it == perSecond_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> perSecond_;
  std::string slowestSweep_;
  double slowestSweepMs_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
