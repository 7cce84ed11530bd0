// A printer's calibration applied to a job: the offset moves every element
// of every label by its millimetres, and the pitch correction moves each
// label of a roll a share of the pitch more than the one before. Judged on
// the dots a 203 dpi label printer gets, read back by the reader of the
// printer languages.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "LabelCommandReader.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelLayout.h"
#include "platform/Fonts.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"

namespace {

using labelreader::Dots;

// Ten roll labels as the label window prints them, on a TSPL printer of
// 203 dpi writing into a file; the labels read back.
QList<labelreader::Label> PrintRoll(const QString &file, const labelprint::LabelJobOptions &o) {
  struct Layout : labelprint::LabelLayout {};
  platform::InstallFontSubstitutions();
  platform::LabelPrinterProfile profile;
  profile.target = file;
  platform::LabelPrinterDevice device(profile);
  TMWPrintObject printObject;
  printObject.SetDevice(&device);
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  labelprint::ConfigureLabelBarcode(control);
  platform::Picture scratch;
  Layout layout;
  layout.MWPrintObject1 = &printObject;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.Fgongmi = QStringLiteral("小店");
  layout.Options = o;
  for (int i = 1; i <= 10; ++i)
    layout.aabb << QStringLiteral("6901028095884;第%1张;规格 500g;¥%1.00").arg(i);
  layout.RunBatch();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const labelreader::Job job = labelreader::ReadTspl(f.readAll(), 203);
  EXPECT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  return job.labels;
}

// Ink dots of `moved` that are not within one dot of `base` shifted by
// (dx, dy), and the other way round, over the area both show.
int Astray(const Dots &base, const Dots &moved, int dx, int dy) {
  int astray = 0;
  auto near = [](const Dots &d, int x, int y) {
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if (d.Inside(x + i, y + j) && d.At(x + i, y + j)) return true;
    return false;
  };
  // What the shift pushed against an edge of the label is cut there (or kept
  // at the edge): a margin as wide as the shift keeps it out.
  const int m = 3 + std::max(std::abs(dx), std::abs(dy));
  for (int y = m; y < moved.height - m; ++y)
    for (int x = m; x < moved.width - m; ++x) {
      const int bx = x - dx, by = y - dy;
      if (bx < m || by < m || bx >= base.width - m || by >= base.height - m) continue;
      if (moved.At(x, y) && !near(base, bx, by)) ++astray;
      if (base.At(bx, by) && !near(moved, x, y)) ++astray;
    }
  return astray;
}

}  // namespace

TEST(LabelCalibration, OffsetAndPitchMoveEveryLabelByTheirDots) {
  QTemporaryDir dir;
  labelprint::LabelJobOptions plain;
  plain.stock = *labelprint::FindStock(QStringLiteral("roll-40x30"));
  const QList<labelreader::Label> base = PrintRoll(dir.filePath("base.tspl"), plain);
  ASSERT_EQ(base.size(), 10);

  struct Case {
    double xMm, yMm, pitch;
    const char *origin;
  };
  // Offsets to the left are left out here: a rule of dashes pushed over the
  // left edge starts again at the edge, its dashes not where they were.
  const Case cases[] = {
      {1.5, 0.8, 0.0, "an offset right and down"},
      {2.0, 1.2, 0.0, "a larger offset"},
      {0.0, 0.0, 1.5, "a pitch that grows along the roll"},
      {0.5, 0.0, -1.0, "an offset with a pitch that shrinks"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.origin);
    labelprint::LabelJobOptions o = plain;
    o.offsetXMm = c.xMm;
    o.offsetYMm = c.yMm;
    o.pitchPercent = c.pitch;
    const QList<labelreader::Label> labels = PrintRoll(dir.filePath("moved.tspl"), o);
    ASSERT_EQ(labels.size(), 10);
    for (int k = 0; k < 10; ++k) {
      // Label k+1 moves by the offset and k shares of the 30 mm pitch.
      const double yMm = c.yMm + k * 30.0 * c.pitch / 100.0;
      const int dx = int(std::lround(c.xMm * 203 / 25.4));
      const int dy = int(std::lround(yMm * 203 / 25.4));
      const int astray = Astray(base[k].dots, labels[k].dots, dx, dy);
      // Text drawn at another place may round a few glyph edges the other way.
      EXPECT_LE(astray, 6) << "label " << k + 1 << " moved by (" << dx << "," << dy << ")";
      // And not by a dot more or less: the shift one dot further is worse.
      EXPECT_GT(Astray(base[k].dots, labels[k].dots, dx, dy + 2), astray + 20) << "label " << k + 1;
      EXPECT_GT(Astray(base[k].dots, labels[k].dots, dx + 2, dy), astray + 20) << "label " << k + 1;
    }
  }
}

// The calibration page of a roll on a label printer: a run of ten labels,
// each with its cross at the label's centre, told as sent.
TEST(LabelCalibration, ARollsCalibrationPageIsARunOfTenLabelsWithCentreCrosses) {
  QTemporaryDir dir;
  QStringList boxes;
  const platform::BoxHandler previous = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
    boxes << r.text;
    return platform::BoxAnswer::Yes;
  });
  platform::LabelPrinterProfile profile;
  profile.name = QStringLiteral("柜台");
  profile.target = dir.filePath(QStringLiteral("cal.tspl"));
  platform::LabelPrinterDevice device(profile);
  labelprint::LabelJobOptions o;
  o.stock = *labelprint::FindStock(QStringLiteral("roll-40x30"));
  labelprint::RunCalibrationJob(o, false, &device);
  platform::SetBoxHandler(previous);
  EXPECT_EQ(boxes, QStringList{QStringLiteral("校准页已发送到打印机“柜台”。")});
  QFile f(profile.target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const labelreader::Job job = labelreader::ReadTspl(f.readAll(), 203);
  ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  // Ten labels, no two alike (each has its number).
  ASSERT_EQ(job.labels.size(), 10);
  EXPECT_EQ(job.TotalLabels(), 10);
  for (int k = 0; k < 10; ++k) {
    const Dots &d = job.labels[k].dots;
    const int cx = int(20.0 * 203 / 25.4), cy = int(15.0 * 203 / 25.4);
    auto inkNear = [&](int x, int y) {
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          if (d.Inside(x + i, y + j) && d.At(x + i, y + j)) return true;
      return false;
    };
    // The cross's arms reach 3 mm from the centre each way.
    for (const auto &[x, y] :
         {std::pair{cx, cy}, {cx - 16, cy}, {cx + 16, cy}, {cx, cy - 16}, {cx, cy + 16}})
      EXPECT_TRUE(inkNear(x, y)) << "label " << k + 1 << " at (" << x << "," << y << ")";
    // Light just off the arms.
    EXPECT_FALSE(inkNear(cx - 8, cy - 8)) << "label " << k + 1;
  }
}
