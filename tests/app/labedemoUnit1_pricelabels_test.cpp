// Price-change labels: records whose price changed since they were last
// printed show under "变价未打印", "全部标记" marks them, and a print that
// reached the printer writes the print log and empties the list, while a
// print the queue refused writes nothing and leaves them listed. A private
// print scheduler plays the printer; the sqlcipher tool reads the log. Its
// own program: the scheduler is set up before the first printer query.
#include <QProcess>

#include "MainWindowFixture.h"
#include "PrivateCups.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"

namespace {

class PriceLabelsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    const QString why = cups.Start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    MainWindowFixture::SetUp();
    ShowWindow();
    ClickNode(Find("成衣类"));
    ClickTab(1);
    // Two prices change in the grid.
    TypeIntoCell(GridRowOf(1), "danjain", "单价:26");
    TypeIntoCell(GridRowOf(2), "danjain", "单价:33");
  }
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
  QString Cli(const QByteArray &sql) {
    QProcess p;
    p.start("sqlcipher", {dm->DatabasePath()});
    p.write("PRAGMA key='8142';\n.headers off\n" + sql + "\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) return "sqlcipher did not finish";
    return QString::fromUtf8(p.readAllStandardOutput()).remove("ok\n").trimmed() +
           QString::fromUtf8(p.readAllStandardError()).trimmed();
  }
  QList<qint64> GridIds() {
    platform::Query &q = dm->labelZQuery1;
    QList<qint64> ids;
    for (int r = 0; r < q.RecordCount(); ++r) ids << q.ValueAt(r, q.FieldIndex("ID")).toLongLong();
    return ids;
  }
  // "变价未打印" on, then "全部标记".
  void ShowChangedAndMarkThem() {
    QTest::mouseClick(window->ChangedFilter, Qt::LeftButton);
    ASSERT_TRUE(window->ChangedFilter->isChecked());
    EXPECT_EQ(GridIds(), (QList<qint64>{1, 2}));
    QTest::mouseClick(window->MarkAllButton, Qt::LeftButton);
    EXPECT_EQ(Cli("select group_concat(ID || ':' || yesprn || ':' || printzan) from Labeldemo "
                  "where yesprn='Y';"),
              "1:Y:1,2:Y:1");
  }
  PrivateCups cups;
};

TEST_F(PriceLabelsTest, APrintThatReachedThePrinterIsLoggedAndEmptiesTheList) {
  ShowChangedAndMarkThem();
  const QString pdf = PrintToPdfByClick(window->BitBtn18, "changed.pdf");
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(Cli("select labelID, copies, target, barcode, price from PrintLog order by ID;"),
            "1|1|PDF|123456780|单价:26\n2|1|PDF|123456781|单价:33");
  EXPECT_TRUE(GridIds().isEmpty()) << "变价未打印 is empty after the print";
  EXPECT_TRUE(window->ChangedFilter->isChecked());
  // A new change brings its record back.
  QTest::mouseClick(window->ChangedFilter, Qt::LeftButton);
  TypeIntoCell(GridRowOf(2), "danjain", "单价:34");
  QTest::mouseClick(window->ChangedFilter, Qt::LeftButton);
  EXPECT_EQ(GridIds(), (QList<qint64>{2}));
}

TEST_F(PriceLabelsTest, APrintTheQueueRefusedLogsNothingAndTheRecordsStayListed) {
  ASSERT_EQ(cups.Admin("cupsreject", {"tarvel"}), 0);
  ShowChangedAndMarkThem();
  platform::SetPrinter(nullptr);  // the system's printer: the private queue
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto *w = qobject_cast<labelprint::TpribarcodeForm2 *>(QApplication::activeModalWidget()))
      if (!w->Running()) w->BitBtn2->click();
  });
  guard.start(200);
  QTest::mouseClick(window->BitBtn18, Qt::LeftButton);
  guard.stop();
  EXPECT_FALSE(boxes.filter("不接受").isEmpty()) << boxes.join('\n').toStdString();
  EXPECT_EQ(Cli("select count(*) from PrintLog;"), "0");
  EXPECT_EQ(GridIds(), (QList<qint64>{1, 2}));
  EXPECT_EQ(Cli("select count(*) from Labeldemo where yesprn='Y';"), "2");
}

}  // namespace
