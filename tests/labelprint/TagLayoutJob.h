#pragma once
// A label job drawn with a layout, as the label window runs it without
// preview, written to a PDF file device; warnings are kept, not shown.
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <memory>

#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/LabelStock.h"
#include "labelprint/TagLayout.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

// The warnings shown, and what the layout left out.
struct TagJobResult {
  QStringList warnings;
  QStringList leftOut;
};

inline TagJobResult PrintTagJob(const QString &pdf, int dpi, const QStringList &descriptors,
                                const labelprint::TagLayout &layout,
                                const labelprint::LabelJobOptions &options = {}) {
  struct Layout : labelprint::LabelLayout {};
  TagJobResult result;
  const platform::BoxHandler kept =
      platform::SetBoxHandler([&](const platform::BoxRequest &request) {
        result.warnings << request.text;
        return platform::BoxAnswer::Yes;
      });
  platform::InstallFontSubstitutions();
  platform::PdfFileDevice device(pdf, dpi, QMarginsF());
  TMWPrintObject printObject;
  printObject.SetDevice(&device);
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  labelprint::ConfigureLabelBarcode(control);
  control.SetTextPosition(barcode::tpBottomCenter);
  platform::Picture scratch;
  Layout job;
  job.MWPrintObject1 = &printObject;
  job.BarCode1 = &control;
  job.Image2 = &scratch;
  job.Fgongmi = QStringLiteral("小店");
  job.Options = options;
  job.aabb = descriptors;
  job.Tag = std::make_shared<labelprint::TagLayout>(layout);
  job.RunBatch();
  result.leftOut = job.TagLeftOut;
  platform::SetBoxHandler(kept);
  return result;
}
