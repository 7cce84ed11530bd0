// bench_import: "导入…" of 10,000 records, the whole road the window takes
// after the preview: read the CSV file (GB18030, quoted fields), check every
// row, insert them all in one transaction into a keyed database. Prints the
// median of five runs in milliseconds; the goal is under 2,000 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "store/LabelCsv.h"
#include "store/dataUnit1.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  QString text = QStringLiteral(
      "分类,模板名,条形码数据,标题(第一行),编号(第二行),品名(第三行),型号(第四行),"
      "单位(第五行),产地(第六行),单价(最后行),打印数量,打印\r\n");
  for (int i = 0; i < rows; ++i)
    text += QStringLiteral(
                "成衣类,模板%1,69010%2,标题,编号:%1,\"品名:衬衣,棉\",型号:小号,单位:件,"
                "\"产地:本地\r\n服装厂\",单价:%1元,%3,Y\r\n")
                .arg(i)
                .arg(i, 8, 10, QLatin1Char('0'))
                .arg(i % 5);
  const QByteArray bytes = QStringEncoder("GB18030").encode(text);

  std::vector<qint64> times;
  for (int run = 0; run < 5; ++run) {
    QTemporaryDir dir;
    store::TDataModule2 dm(dir.path() + QStringLiteral("/"));
    dm.DataModuleCreate();
    QElapsedTimer clock;
    clock.start();
    const store::LabelCsvResult result = store::ReadLabelCsv(bytes, QString());
    if (!result.errors.isEmpty() || static_cast<int>(result.records.size()) != rows) {
      std::fprintf(stderr, "bench_import: the file did not read back whole\n");
      return 1;
    }
    store::InsertLabelRecords(dm.BenDataBase, result.records);
    times.push_back(clock.elapsed());
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "bench_import: %d records (%lld KB GB18030) read, checked and stored in %lld ms "
      "(median of 5; fastest %lld ms, slowest %lld ms; goal under 2000 ms)\n",
      rows, static_cast<long long>(bytes.size() / 1024), static_cast<long long>(times[2]),
      static_cast<long long>(times.front()), static_cast<long long>(times.back()));
  return times[2] < 2000 ? 0 : 1;
}
