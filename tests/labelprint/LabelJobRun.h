#pragma once
// One label job as the label window runs it without preview (its print
// object and barcode control settings), written to a PDF file device of
// `dpi` (with unprintable strips, inches, as a printer has them), for tests
// that judge the printed page.
#include <QMarginsF>
#include <QString>
#include <QStringList>

#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/LabelStock.h"
#include "platform/Fonts.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

inline void PrintLabelJob(const QString &pdf, int dpi, const QStringList &descriptors,
                          bool formatOne, const labelprint::LabelJobOptions &options = {},
                          QMarginsF unprintable = QMarginsF()) {
  struct Layout : labelprint::LabelLayout {};
  platform::InstallFontSubstitutions();
  platform::PdfFileDevice device(pdf, dpi, unprintable);
  TMWPrintObject printObject;
  printObject.SetDevice(&device);
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  labelprint::ConfigureLabelBarcode(control);
  control.SetTextPosition(formatOne ? barcode::tpBottomLeft : barcode::tpBottomCenter);
  platform::Picture scratch;
  Layout layout;
  layout.MWPrintObject1 = &printObject;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.Fgongmi = QStringLiteral("小店");
  layout.Fbarformated = formatOne;
  layout.Options = options;
  layout.aabb = descriptors;
  layout.RunBatch();
}
