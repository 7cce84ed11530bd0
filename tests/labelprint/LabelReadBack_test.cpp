// One label's barcode read back from what the print object recorded: a
// label laid out by the layout code on a 203 dpi PDF device, then ink put
// beside its bars (a rule, a tall glyph) at so many modules from them, or
// over them. Ink inside a quiet zone is named with its side; ink beyond it
// is not; ink over the bars leaves nothing to read.
#include "labelprint/LabelReadBack.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "platform/Exception.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "print/PrintDrv.h"

using namespace labelprint;

namespace {

class KeptLayout : public LabelLayout {
 public:
  void FinishLabelJob() override {}  // the recorded pages stay for the test
};

// One recorded label and where its bars are.
struct Recorded {
  QTemporaryDir dir;
  std::unique_ptr<platform::PdfFileDevice> device;
  TMWPrintObject printObject;
  barcode::TBarCode control;
  platform::Picture scratch;
  KeptLayout layout;
  std::vector<const TMWPrintCommand *> commands;
  double barsLeft = 0, barsRight = 0, barsTop = 0, barsBottom = 0, module = 0;  // inches

  Recorded(const QString &descriptor, const LabelStock &stock, int dpi) {
    device = std::make_unique<platform::PdfFileDevice>(dir.filePath("x.pdf"), dpi);
    printObject.SetDevice(device.get());
    ConfigureLabelPrintObject(printObject);
    printObject.SetShowProgress(false);
    control.SetDrawOnly(true);
    ConfigureLabelBarcode(control);
    layout.MWPrintObject1 = &printObject;
    layout.BarCode1 = &control;
    layout.Image2 = &scratch;
    layout.FPreview = true;
    layout.Fbarformated = true;
    layout.Options.stock = stock;
    layout.aabb = QStringList{descriptor};
    layout.RunBatch();
    const TMWPageList *page = printObject.Pages()->Get(1);
    for (const auto &c : page->Items) {
      commands.push_back(c.get());
      if (c->Command() != commBarcode) continue;
      const auto &b = static_cast<const TMWBarcode &>(*c);
      const TBarcodeModules &m = b.Modules();
      const TBarcodePlace place =
          PlaceBarcode(b.X(), b.Y(), b.Scale(), b.Dots(), m.size, m.moduleDots);
      const double unit = place.w / m.size.width();
      int left = m.size.width(), right = 0, narrowest = m.size.width(), shortest = m.size.height();
      for (const QRect &r : m.ShownBars()) {
        left = std::min(left, r.left());
        right = std::max(right, r.right() + 1);
        narrowest = std::min(narrowest, r.width());
        shortest = std::min(shortest, r.bottom() + 1);
      }
      barsLeft = place.x + left * unit;
      barsRight = place.x + right * unit;
      barsTop = place.y;
      barsBottom = place.y + shortest * place.h / m.size.height();
      module = narrowest * unit;
    }
  }
  ~Recorded() {
    if (printObject.PrintingStatus()) printObject.Abort();
  }
};

}  // namespace

TEST(BarcodeReadBack, InkBesideTheBarsIsNamedInsideTheQuietZonesOnly) {
  Recorded label(QStringLiteral("6901028095884;品名:衬衣;单价:9.50"), DefaultStock(), 203);
  ASSERT_GT(label.module, 0);
  const QRectF page(0, 0, 8.27, 11.69);
  // EAN-13: 11 modules of quiet zone left, 7 right.
  struct Row {
    const char *what;
    double x;   // inches
    bool rule;  // a rule down the bars' height, else a tall glyph "|"
    std::optional<ReadBackFault> fault;
    const char *side;
  };
  const double m = label.module;
  const Row rows[] = {
      {"nothing added", -1, true, std::nullopt, ""},
      {"a rule 4 modules left of the bars", label.barsLeft - 4 * m, true,
       ReadBackFault::QuietZoneInk, "左边"},
      {"a rule 3 modules right of the bars", label.barsRight + 3 * m, true,
       ReadBackFault::QuietZoneInk, "右边"},
      {"a glyph 5 modules left of the bars", label.barsLeft - 5 * m, false,
       ReadBackFault::QuietZoneInk, "左边"},
      {"a rule 14 modules left: beyond the quiet zone", label.barsLeft - 14 * m, true, std::nullopt,
       ""},
      {"a rule 10 modules right: beyond the quiet zone", label.barsRight + 10 * m, true,
       std::nullopt, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<const TMWPrintCommand *> commands = label.commands;
    TMWFont font(QStringLiteral("Tahoma"), 28, 0, clBlack);
    TMWText glyph(float(row.x), float(label.barsTop - 0.05), QStringLiteral("|"), clWhite);
    TMWLine rule(float(row.x), float(label.barsTop), float(row.x), float(label.barsBottom), 3);
    if (row.x >= 0) {
      if (row.rule) {
        commands.push_back(&rule);
      } else {
        commands.push_back(&font);
        commands.push_back(&glyph);
      }
    }
    BarcodeReadBack reader(203);
    const std::optional<ReadBackProblem> p =
        reader.Check(commands, QStringLiteral("6901028095884"), barcode::bcCodeEAN13, page);
    ASSERT_EQ(p.has_value(), row.fault.has_value()) << (p ? p->Reason().toStdString() : "");
    if (!p) continue;
    EXPECT_EQ(p->fault, *row.fault) << p->Reason().toStdString();
    EXPECT_TRUE(p->Reason().contains(QString::fromUtf8(row.side))) << p->Reason().toStdString();
  }
}

TEST(BarcodeReadBack, WhatDoesNotReadAndWhatReadsAsOtherData) {
  Recorded label(QStringLiteral("6901028095884;品名:衬衣;单价:9.50"), DefaultStock(), 203);
  const QRectF page(0, 0, 8.27, 11.69);
  BarcodeReadBack reader(203);
  // Read, but not as the data the label should give.
  std::optional<ReadBackProblem> p =
      reader.Check(label.commands, QStringLiteral("6901028095877"), barcode::bcCodeEAN13, page);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->fault, ReadBackFault::WrongData);
  EXPECT_TRUE(p->Reason().contains("6901028095884")) << p->Reason().toStdString();
  // A rule across the middle of the bars: nothing reads.
  std::vector<const TMWPrintCommand *> commands = label.commands;
  const float mid = float((label.barsTop + label.barsBottom) / 2);
  // (a line's width is taken in device dots: 40 of 203 dpi; its ends stay
  // clear of the quiet zones)
  TMWLine across(float(label.barsLeft + 0.15), mid, float(label.barsRight - 0.15), mid, 40);
  commands.push_back(&across);
  p = reader.Check(commands, QStringLiteral("6901028095884"), barcode::bcCodeEAN13, page);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->fault, ReadBackFault::NoRead) << p->Reason().toStdString();
  p->label = 11;
  EXPECT_EQ(p->Message(QStringLiteral("模板7")).toStdString(), "第12个标签（模板7）的条码读不出");
}

TEST(BarcodeReadBack, ModulesUnderTwoDotsAreTooNarrow) {
  // A Code 128 that fits the 40 x 30 mm roll only at one dot a module.
  const LabelStock *roll = FindStock(QStringLiteral("roll-40x30"));
  ASSERT_NE(roll, nullptr);
  for (const auto &[code, narrow] :
       {std::pair{"ABCDEFGH", false}, std::pair{"ABCDEFGHIJKLMNOP", true}}) {
    SCOPED_TRACE(code);
    Recorded label(QString::fromLatin1(code) + QStringLiteral(";品名:衬衣;单价:9.50"), *roll, 203);
    BarcodeReadBack reader(203);
    const std::optional<ReadBackProblem> p =
        reader.Check(label.commands, QString::fromLatin1(code), barcode::bcCode128A,
                     QRectF(0, 0, 40 / 25.4, 30 / 25.4));
    EXPECT_EQ(p.has_value(), narrow) << (p ? p->Reason().toStdString() : "");
    if (p) {
      EXPECT_EQ(p->Reason().toStdString(), "条码读不出：条码太长，标签太窄");
    }
  }
}

TEST(LabelReadBackStep, InkInAQuietZoneStopsTheJobAndNoFileIsWritten) {
  // Three labels printed straight to a 203 dpi PDF; after the second one's
  // bars, a glyph in its left quiet zone.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("job.pdf");
  platform::PdfFileDevice device(pdf, 203);
  TMWPrintObject p;
  p.SetDevice(&device);
  ConfigureLabelPrintObject(p);
  p.SetShowProgress(false);
  barcode::TBarCode control;
  control.SetDrawOnly(true);
  ConfigureLabelBarcode(control);
  platform::Picture scratch;
  KeptLayout layout;
  layout.MWPrintObject1 = &p;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.Fbarformated = true;
  const QString code = QStringLiteral("6901028095884");
  layout.aabb = QStringList(3, code + QStringLiteral(";品名:衬衣;单价:9.50"));
  ASSERT_TRUE(layout.StartLabelJob());
  QString stopped;
  {
    LabelReadBackStep step(layout);
    try {
      for (int k = 0; k < 3; ++k) {
        layout.CurrentLabel = k;
        layout.DrawBarcode(code);
        layout.WriteLabel({QStringLiteral("品名:衬衣")}, k, 0);
        if (k == 1) {
          const TMWPageList *page = p.Pages()->Get(p.Pages()->Count());
          const auto *bar = static_cast<const TMWBarcode *>(page->Items.back().get());
          for (const auto &c : page->Items)
            if (c->Command() == commBarcode) bar = static_cast<const TMWBarcode *>(c.get());
          p.SetFontSize(28);
          p.WriteLine(bar->X() + 0.02f, bar->Y() - 0.05f, QStringLiteral("|"));
        }
        layout.OnLabelDone(k + 1, 3);
      }
    } catch (const platform::Exception &e) {
      stopped = e.Message();
      EXPECT_EQ(e.Kind(), platform::ErrorKind::BadInput);
    }
    EXPECT_EQ(step.LabelsChecked(), 2);
  }
  p.Abort();
  EXPECT_EQ(stopped.toStdString(),
            "第2个标签（6901028095884）的条码左边的空白区里有墨迹，扫描枪可能读不出");
  EXPECT_FALSE(QFile::exists(pdf)) << "nothing written";
}
