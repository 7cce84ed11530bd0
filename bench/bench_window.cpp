// bench_window: the main window with a shop's catalogue. Start to an idle
// window (data module, window, shown, every pending event handled) with
// 2,000 and 20,000 records in 8 categories, and "导入…" of 6 and 2,000 rows
// into each (file read, preview dialog answered "确定", rows stored, tree and
// grid shown again). Prints the processor time of each (median of the
// runs; wall time beside it). Goals: a start under 1 s at 2,000 records and
// under 4 s at 20,000; an import of 6 rows under 0.2 s.
//   bench_window [--runs=N] [records ...]     (default: 3 runs; 2000 20000)
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/CsvImportDialog.h"
#include "app/ProgramSetup.h"
#include "app/labedemoUnit1.h"
#include "platform/MessageBoxes.h"
#include "store/LabelCsv.h"
#include "store/dataUnit1.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Cost {
  double cpu = 0, wall = 0;
};

Cost Measure(const std::function<void()> &work) {
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds();
  work();
  return {CpuSeconds() - cpu, static_cast<double>(clock.nsecsElapsed()) / 1e9};
}

// A shop's records: 8 categories, names and texts as a catalogue has them.
std::vector<store::LabelRecord> Catalogue(int count, int first) {
  static const char *const categories[] = {"成衣类", "童装类", "鞋帽类", "家电类",
                                           "电脑类", "食品类", "日用品", "文具类"};
  std::vector<store::LabelRecord> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    store::LabelRecord &r = records[static_cast<size_t>(i)];
    r.text[store::lcBintype] = QString::fromUtf8(categories[n % 8]);
    r.text[store::lcDemoName] = QStringLiteral("商品%1").arg(n, 4, 10, QLatin1Char('0'));
    r.text[store::lcBarcode] = QStringLiteral("69%1").arg(n, 10, 10, QLatin1Char('0'));
    r.text[store::lcLabdi] = QStringLiteral("-");
    r.text[store::lcCbiho] = QStringLiteral("编号:%1").arg(n);
    r.text[store::lcCName] = QStringLiteral("品名:商品%1").arg(n);
    r.text[store::lcCxinho] = QStringLiteral("型号:M");
    r.text[store::lcDanwei] = QStringLiteral("单位:件");
    r.text[store::lcCandi] = QStringLiteral("产地:本地");
    r.text[store::lcDanjain] = QStringLiteral("单价:%1.00").arg(10 + n % 90);
  }
  return records;
}

// A program folder holding a database of `records` records.
void FillFolder(const QString &folder, int records) {
  store::TDataModule2 dm(folder);
  dm.DataModuleCreate();
  dm.BenDataBase.Execute(QStringLiteral("delete from Labeldemo"));
  store::InsertLabelRecords(dm.BenDataBase, Catalogue(records, 0));
}

void Settle() {
  // Everything the start or the command left queued: layouts, paints, the
  // tree's width.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  std::vector<double> cpu, wall;
  void Add(const Cost &c) {
    cpu.push_back(c.cpu);
    wall.push_back(c.wall);
  }
};

void Report(const char *what, int records, const Figures &f, double goal) {
  const double cpu = Median(f.cpu);
  std::printf("bench_window: %-22s %6d records: %8.3f s CPU (%8.3f s wall)%s\n", what, records, cpu,
              Median(f.wall), goal > 0 ? (cpu < goal ? "  goal met" : "  GOAL MISSED") : "");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::SetUpProgram();
  // Messages ("已导入 6 条记录。") are answered at once.
  platform::SetBoxHandler([](const platform::BoxRequest &) { return platform::BoxAnswer::Ok; });

  std::vector<int> sizes;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg.startsWith("--runs="))
      runs = std::max(1, arg.mid(7).toInt());
    else
      sizes.push_back(arg.toInt());
  }
  if (sizes.empty()) sizes = {2000, 20000};

  bool met = true;
  for (int records : sizes) {
    QTemporaryDir base;
    const QString seeded = base.filePath(QStringLiteral("seeded/"));
    FillFolder(seeded, records);
    const QByteArray database = [&] {
      QFile f(seeded + store::kDatabaseFile);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (int rows : {6, 2000}) {
      QFile csv(base.filePath(QStringLiteral("import%1.csv").arg(rows)));
      if (!csv.open(QIODevice::WriteOnly)) return 2;
      csv.write(store::LabelCsvBytes(Catalogue(rows, records)));
    }

    Figures start, import6, import2000;
    for (int run = 0; run < runs; ++run) {
      // Each run on a fresh copy of the same database.
      QTemporaryDir dir;
      const QString folder = dir.path() + QStringLiteral("/");
      QDir().mkpath(folder + QStringLiteral("qvsdat"));
      QFile copy(folder + store::kDatabaseFile);
      if (!copy.open(QIODevice::WriteOnly) || copy.write(database) != database.size()) return 2;
      copy.close();

      std::unique_ptr<store::TDataModule2> dm;
      std::unique_ptr<app::TlabedemoForm1> window;
      start.Add(Measure([&] {
        dm = std::make_unique<store::TDataModule2>(folder);
        dm->DataModuleCreate();
        window = std::make_unique<app::TlabedemoForm1>(*dm);
        window->show();
        Settle();
      }));
      if (window->TreeView1->topLevelItem(0)->childCount() != 8) {
        std::fprintf(stderr, "bench_window: the tree does not show the 8 categories\n");
        return 2;
      }

      // The import's preview is answered "确定" as soon as it shows.
      QTimer answer;
      QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<app::TCsvImportDialog *>(QApplication::activeModalWidget()))
          d->OkButton->click();
      });
      answer.start(0);
      window->PageControl1->setCurrentIndex(1);
      Settle();
      import6.Add(Measure([&] {
        window->ImportCsvFile(base.filePath(QStringLiteral("import6.csv")));
        Settle();
      }));
      import2000.Add(Measure([&] {
        window->ImportCsvFile(base.filePath(QStringLiteral("import2000.csv")));
        Settle();
      }));
      answer.stop();
      platform::Query count(&dm->BenDataBase);
      count.SetSQL(QStringLiteral("select count(*) as n from Labeldemo"));
      count.Open();
      if (count.AsInteger(QStringLiteral("n")) != records + 2006) {
        std::fprintf(stderr, "bench_window: the imports did not store their rows\n");
        return 2;
      }
      window.reset();
      dm.reset();
    }
    const double startGoal = records <= 2000 ? 1.0 : records <= 20000 ? 4.0 : 0;
    Report("start to an idle window", records, start, startGoal);
    Report("import of 6 rows", records, import6, 0.2);
    Report("import of 2,000 rows", records, import2000, 0);
    met = met && (startGoal == 0 || Median(start.cpu) < startGoal) && Median(import6.cpu) < 0.2;
  }
  return met ? 0 : 1;
}
