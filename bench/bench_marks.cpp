// bench_marks: clearing the print marks after a job of 28,000 marked records,
// in a keyed database on disk (a folder under the current one, not /tmp):
// one row at a time through the grid's query, each row its own commit with
// its disk syncs (as the marks were cleared before), and all of them in one
// transaction (the main window's ClearPrintMarks). Prints milliseconds of
// each. The first takes minutes (a sync a row): it runs only with --before.
//
//   bench_marks [ROWS] [--before]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/labedemoUnit1.h"
#include "store/LabelCsv.h"
#include "store/dataUnit1.h"

namespace {
// A folder of the size asked for, every record marked.
void Fill(store::TDataModule2 &dm, int rows) {
  std::vector<store::LabelRecord> records(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    store::LabelRecord &r = records[static_cast<size_t>(i)];
    r.text[store::lcBintype] = QStringLiteral("成衣类");
    r.text[store::lcDemoName] = QStringLiteral("模板%1").arg(i);
    r.text[store::lcBarcode] = QStringLiteral("69010%1").arg(i, 8, 10, QLatin1Char('0'));
    r.text[store::lcDanjain] = QStringLiteral("单价:%1元").arg(i % 100);
    r.yesprn = true;
    r.printzan = 1;
  }
  store::InsertLabelRecords(dm.BenDataBase, records);
}

qint64 Marked(store::TDataModule2 &dm) {
  platform::Query q(&dm.BenDataBase);
  q.SetSQL(QStringLiteral("select count(*) as n from Labeldemo where yesprn='Y'"));
  q.Open();
  return q.AsInteger(QStringLiteral("n"));
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  int rows = 28000;
  bool afterOnly = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--before") == 0)
      afterOnly = false;
    else
      rows = std::atoi(argv[i]);
  }
  for (int way = afterOnly ? 1 : 0; way < 2; ++way) {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_marks-XXXXXX"));
    store::TDataModule2 dm(dir.path() + QStringLiteral("/"));
    dm.DataModuleCreate();
    // The window is made first: its start with a large catalogue is a
    // measure of its own.
    app::TlabedemoForm1 window(dm);
    Fill(dm, rows);
    platform::Query &q = dm.labelZQuery1;
    q.SetSQL(QStringLiteral("select * from Labeldemo"));
    q.Open();
    std::vector<app::TlabedemoForm1::MarkedRecord> marked;
    for (q.First(); !q.Eof(); q.Next())
      if (q.AsBoolean(QStringLiteral("yesprn")))
        marked.push_back({q.AsInteger(QStringLiteral("ID")), static_cast<int>(marked.size()) + 1});
    QElapsedTimer clock;
    clock.start();
    if (way == 0) {
      q.DisableControls();
      for (q.First(); !q.Eof(); q.Next()) {
        if (!q.AsBoolean(QStringLiteral("yesprn"))) continue;
        q.Edit();
        q.SetValue(QStringLiteral("yesprn"), false);
        q.Post();
      }
      q.EnableControls();
    } else {
      window.ClearPrintMarks(marked, static_cast<int>(marked.size()));
    }
    const qint64 ms = clock.elapsed();
    const qint64 left = Marked(dm);
    std::printf("bench_marks: %d marks cleared %s in %lld ms (%lld left marked)\n", rows,
                way == 0 ? "one row at a time, a commit each" : "in one transaction",
                static_cast<long long>(ms), static_cast<long long>(left));
    if (left != 0) return 1;
  }
  return 0;
}
