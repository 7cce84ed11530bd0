// Reading a settings file of many keys: time to parse a file of 10,000,
// 20,000, 40,000 and 80,000 keys in one section, and to read every key back
// once. Reading must grow in step with the size of the file.
#include <benchmark/benchmark.h>

#include <QString>

#include "platform/MemIniFile.h"

namespace {

QString ManyKeys(int keys) {
  QString text = QStringLiteral("[falbes]\r\n");
  for (int i = 0; i < keys; ++i) text += QStringLiteral("Key%1=店名%1\r\n").arg(i);
  return text;
}

void BM_ParseSettings(benchmark::State &state) {
  const QString text = ManyKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::MemIniFile ini(QStringLiteral("/nonexistent/qvu.ini"));
    ini.SetText(text);
    benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("falbes"), QStringLiteral("key0"), {}));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseSettings)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ReadEveryKey(benchmark::State &state) {
  const int keys = static_cast<int>(state.range(0));
  platform::MemIniFile ini(QStringLiteral("/nonexistent/qvu.ini"));
  ini.SetText(ManyKeys(keys));
  for (auto _ : state)
    for (int i = 0; i < keys; ++i)
      benchmark::DoNotOptimize(
          ini.ReadString(QStringLiteral("FALBES"), QStringLiteral("KEY%1").arg(i), {}));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadEveryKey)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
