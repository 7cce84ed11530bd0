// bench_shop: a shop's catalogue of 100,000 records in the main window.
// Start to an idle window (data module, window, shown, every pending event
// handled); "查找" typed one key at a time (pinyin initials, full pinyin,
// Chinese, a barcode), each key's answer timed from the key to the grid
// showing the hits; header clicks sorting all records (price, copies,
// name); and the process's peak memory. Prints wall and processor time.
// Goals: start under 2 s, each key under 0.1 s, each sort under 1 s, peak
// memory under 300 MB.
//   bench_shop [records]     (default 100000)
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// Peak and present resident memory in MB, as the kernel counts them.
std::pair<double, double> MemoryMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  double peak = 0, now = 0;
  if (!f.open(QIODevice::ReadOnly)) return {0, 0};
  for (const QByteArray &line : f.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    if (line.startsWith("VmRSS:")) now = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return {peak, now};
}

// A shop's goods: 12 categories, names of everyday goods with who they are
// for and a size, barcodes of 13 digits, prices from 1 to 500 yuan.
std::vector<store::LabelRecord> Catalogue(int count) {
  static const char *const categories[] = {"成衣类", "童装类", "鞋帽类", "家电类",
                                           "电脑类", "食品类", "日用品", "文具类",
                                           "饮料类", "五金类", "化妆品", "玩具类"};
  static const char *const goods[] = {"衬衣",   "长裤", "袜子",   "毛巾", "牙膏", "洗发水", "饼干",
                                      "矿泉水", "铅笔", "笔记本", "电池", "台灯", "拖鞋",   "雨伞",
                                      "茶杯",   "酱油", "大米",   "面条", "围巾", "手套"};
  static const char *const who[] = {"男士", "女士", "儿童", "家用", "精品"};
  std::vector<store::LabelRecord> records(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    store::LabelRecord &r = records[static_cast<size_t>(n)];
    const QString name = QString::fromUtf8(who[n % 5]) + QString::fromUtf8(goods[(n / 5) % 20]);
    r.text[store::lcBintype] = QString::fromUtf8(categories[n % 12]);
    r.text[store::lcDemoName] = name + QString::number(n);
    r.text[store::lcBarcode] = QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'));
    r.text[store::lcLabdi] = QStringLiteral("-");
    r.text[store::lcCbiho] = QStringLiteral("编号:%1").arg(n);
    r.text[store::lcCName] = QStringLiteral("品名:") + name;
    r.text[store::lcCxinho] = QStringLiteral("型号:%1").arg(QLatin1Char("SMLX"[n % 4]));
    r.text[store::lcDanwei] = QStringLiteral("单位:件");
    r.text[store::lcCandi] = QStringLiteral("产地:本地");
    r.text[store::lcDanjain] = QStringLiteral("单价:%1.%2").arg(1 + n % 500).arg(n % 10 * 10);
    r.printzan = n % 7;
  }
  return records;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

bool verdict = true;
void Line(const char *what, const Cost &c, double goal, const QString &note = QString()) {
  const bool met = goal <= 0 || c.wall < goal;
  verdict = verdict && met;
  std::printf("bench_shop: %-34s %8.3f s wall (%8.3f s CPU)%s %s\n", what, c.wall, c.cpu,
              goal > 0 ? (met ? "  goal met" : "  GOAL MISSED") : "", note.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::SetUpProgram();
  platform::SetBoxHandler([](const platform::BoxRequest &) { return platform::BoxAnswer::Ok; });
  // "--make FOLDER N" makes the file: in a process of its own, so that the
  // memory of the window's process is the window's.
  if (argc == 4 && QByteArray(argv[1]) == "--make") {
    store::TDataModule2 dm(QString::fromLocal8Bit(argv[2]));
    dm.DataModuleCreate();
    dm.BenDataBase.Execute(QStringLiteral("delete from Labeldemo"));
    store::InsertLabelRecords(dm.BenDataBase, Catalogue(atoi(argv[3])));
    return 0;
  }
  const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/");
  const Cost making = Measure([&] {
    QProcess::execute(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--make"), folder, QString::number(records)});
  });
  if (!QFile::exists(folder + store::kDatabaseFile)) {
    std::fprintf(stderr, "bench_shop: the catalogue was not made\n");
    return 2;
  }
  std::printf("bench_shop: %d records made in %.1f s\n", records, making.wall);

  std::unique_ptr<store::TDataModule2> dm;
  std::unique_ptr<app::TlabedemoForm1> window;
  Line("start to an idle window", Measure([&] {
         dm = std::make_unique<store::TDataModule2>(folder);
         dm->DataModuleCreate();
         window = std::make_unique<app::TlabedemoForm1>(*dm);
         window->show();
         Settle();
       }),
       2.0);
  window->PageControl1->setCurrentIndex(1);
  Settle();
  // The record texts are read on a thread of their own meanwhile: a user
  // takes a second or two to reach the find box.
  QThread::msleep(2000);
  std::printf("bench_shop: memory after the start: %.0f MB\n", MemoryMb().second);
  if (getenv("BENCH_SHOP_START_ONLY")) return 0;

  // The user is on a category, as after a click in the tree (Esc goes back
  // to it between the texts).
  window->TreeView1->setCurrentItem(window->TreeView1->topLevelItem(0)->child(0));
  window->TreeView1Click();
  Settle();
  // Each key of each text, timed from the key to the grid showing the hits.
  const char *const typed[] = {"chenyi", "cy", "衬衣", "69000000", "6900000012345", "nstx"};
  for (const char *text : typed) {
    const QString whole = QString::fromUtf8(text);
    window->FindEdit->clear();
    Settle();
    double worst = 0, worstCpu = 0;
    int hits = 0;
    for (int k = 1; k <= whole.size(); ++k) {
      Cost shown;
      const Cost c = Measure([&] {
        const Cost found = Measure([&] { window->FindEdit->setText(whole.left(k)); });
        shown = Measure(Settle);
        shown.cpu = found.cpu;  // the find's share, the rest is drawing
      });
      if (getenv("BENCH_SHOP_SPLIT"))
        std::printf("bench_shop:     key %d: %.3f s CPU to find, %.3f s wall to draw\n", k,
                    shown.cpu, shown.wall);
      if (c.wall > worst) {
        worst = c.wall;
        worstCpu = c.cpu;
      }
      hits = window->FlatduDBGrid1->model()->rowCount();
      if (k == 1)
        std::printf("bench_shop:   first key \"%s\": %.3f s wall, %d hits\n",
                    whole.left(1).toUtf8().constData(), c.wall, hits);
    }
    Line(QStringLiteral("slowest key typing \"%1\"").arg(whole).toUtf8().constData(),
         {worstCpu, worst}, 0.1, QStringLiteral("(%1 hits at the end)").arg(hits));
  }
  window->FindEdit->clear();
  Settle();
  std::printf("bench_shop: memory after the searches: %.0f MB\n", MemoryMb().second);

  // Sorting the whole catalogue: the root node shows every record.
  window->TreeView1->setCurrentItem(window->TreeView1->topLevelItem(0));
  window->TreeView1Click();
  Settle();
  std::printf("bench_shop: the grid shows %d records\n",
              window->FlatduDBGrid1->model()->rowCount());
  for (const char *field : {"danjain", "printzan", "cName"}) {
    int column = -1;
    const auto &columns = window->FlatduDBGrid1->Model()->Columns();
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].field == QLatin1String(field)) column = static_cast<int>(i);
    for (const char *direction : {"ascending", "descending", "back to stored"}) {
      Line(QStringLiteral("sort by %1, %2")
               .arg(QLatin1String(field), QLatin1String(direction))
               .toUtf8()
               .constData(),
           Measure([&] {
             window->FlatduDBGrid1->HeaderClicked(column);
             Settle();
           }),
           1.0);
    }
  }
  const auto [peak, now] = MemoryMb();
  std::printf("bench_shop: memory: %.0f MB peak, %.0f MB now%s\n", peak, now,
              peak < 300 ? "  goal met" : "  GOAL MISSED");
  verdict = verdict && peak < 300;
  window.reset();
  dm.reset();
  return verdict ? 0 : 1;
}
