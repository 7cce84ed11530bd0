// The printing settings in qvu.ini: a file of before keeps its offset for
// the queue it was kept with; each printer and stock keeps its own
// calibration; "offsetx"/"offsety" keep meaning the chosen queue's offset.
#include "app/PrintSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "store/myinifiles.h"

namespace {

QString WriteIni(const QTemporaryDir &dir, const QString &text) {
  const QString path = dir.filePath("qvu.ini");
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text.toUtf8());
  return path;
}

}  // namespace

TEST(PrintSettings, AnOffsetOfBeforeBelongsToTheQueueItWasKeptWith) {
  QTemporaryDir dir;
  struct Case {
    const char *printer;
    const char *origin;
  };
  for (const Case &c : {Case{"", "the default printer"}, Case{"柜台A4", "a queue chosen"}}) {
    SCOPED_TRACE(c.origin);
    const QString path = WriteIni(dir, QStringLiteral("[falbes]\nprinter=%1\nstock=a4-3x8\n"
                                                      "offsetx=1.5\noffsety=-0.5\n")
                                           .arg(QString::fromUtf8(c.printer)));
    const app::PrintSettings s = app::ReadPrintSettings(path);
    EXPECT_EQ(s.offsetXMm, 1.5);
    EXPECT_EQ(s.offsetYMm, -0.5);
    EXPECT_EQ(s.JobOptions().offsetXMm, 1.5);
    // The same queue on another stock, and another queue: their own (none yet).
    EXPECT_EQ(s.CalibrationOf(QString::fromUtf8(c.printer), QString(), "a4-4x7").offsetXMm, 1.5);
    EXPECT_EQ(s.CalibrationOf("其他", QString(), "a4-3x8").offsetXMm, 0.0);
    EXPECT_EQ(s.CalibrationOf(QString(), "标签机", "a4-3x8").offsetXMm, 0.0);
  }
}

TEST(PrintSettings, EachPrinterAndStockKeepsItsCalibration) {
  QTemporaryDir dir;
  const QString path = WriteIni(dir, "[falbes]\noffsetx=1.0\n");
  app::PrintSettings s = app::ReadPrintSettings(path);
  platform::LabelPrinterProfile label;
  label.name = "标签机";
  label.target = "socket://10.0.0.9";
  s.labelPrinters.push_back(label);
  s.labelPrinter = "标签机";
  s.stock = *labelprint::FindStock("roll-40x30");
  s.offsetXMm = -2.5;
  s.offsetYMm = 0.3;
  s.pitchPercent = 0.75;
  app::WritePrintSettings(path, s);

  const app::PrintSettings back = app::ReadPrintSettings(path);
  EXPECT_EQ(back.offsetXMm, -2.5);
  EXPECT_EQ(back.offsetYMm, 0.3);
  EXPECT_EQ(back.pitchPercent, 0.75);
  EXPECT_EQ(back.JobOptions().pitchPercent, 0.75);
  // The queue keeps its offset of before: a label printer chosen leaves it.
  EXPECT_EQ(back.CalibrationOf(QString(), QString(), "roll-40x30").offsetXMm, 1.0);
  store::TMyIniFile ini(path);
  EXPECT_EQ(ini.ReadString("falbes", "offsetx", ""), "1.0");
  EXPECT_EQ(ini.ReadString("calibration", "label:标签机/roll-40x30", ""), "-2.5;0.3;0.750");
}

TEST(PrintSettings, CalibrationValuesPastTheLimitsAreNotTaken) {
  QTemporaryDir dir;
  const QString path = WriteIni(dir,
                                "[falbes]\nstock=roll-40x30\n[calibration]\n"
                                "queue:/roll-40x30=12.0;0;0\nqueue:/a4-4x7=1;1;2.5\n"
                                "queue:/a4-3x8=1;1\nqueue:/a4-5x13=1;x;0\n");
  const app::PrintSettings s = app::ReadPrintSettings(path);
  EXPECT_TRUE(s.calibrations.empty());
  EXPECT_EQ(s.offsetXMm, 0.0);
}
