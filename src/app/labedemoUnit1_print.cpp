// The main window's print options: "起始标签" beside the print commands of
// both pages, and the printer, label stock and offset of the settings put on
// each label job.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NumberBoxes.h"
#include "app/PrintSettings.h"
#include "app/labedemoUnit1.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelStock.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/DataAccess.h"
#include "platform/LabelPrinterDevice.h"
#include "store/ShopTables.h"
#include "store/dataUnit1.h"

namespace app {

namespace {
// A "起始标签" box with its caption placed in the tool bar row right after
// `after`.
RangeSpinBox *StartLabelBox(QWidget *after) {
  QWidget *bar = after->parentWidget();
  QBoxLayout *row = TlabedemoForm1::RowOf(after);
  auto *cell = new QWidget(bar);
  auto *stack = new QHBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  auto *box = new RangeSpinBox(QStringLiteral("起始标签"), 1, labelprint::kLabelsPerPage, cell);
  // As wide as four digits need, not the typing limit.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 28);
  box->setToolTip(QStringLiteral("第一页从第几个标签开始（先横后竖）"));
  auto *caption = new QLabel(QStringLiteral("起始标签："), cell);
  caption->setBuddy(box);
  stack->addWidget(caption);
  stack->addWidget(box);
  if (row) row->insertWidget(row->indexOf(after) + 1, cell);
  return box;
}
}  // namespace

void TlabedemoForm1::SetUpPrintOptions() {
  StartLabel1 = StartLabelBox(prCheckBox9);
  StartLabel2 = StartLabelBox(BitBtn18);
  UpdateStartLabelRange();
}

void TlabedemoForm1::UpdateStartLabelRange() {
  const int cells = ReadPrintSettings(SettingsFile()).stock.CellsPerPage();
  for (RangeSpinBox *box : {StartLabel1, StartLabel2})
    if (box) box->SetAllowedRange(1, cells);  // a larger value is refused when it is used
}

void TlabedemoForm1::ClearPrintMarks(const std::vector<MarkedRecord> &marked, int labelsPrinted,
                                     const QString &target, const QString &stock) {
  QStringList ids;
  std::vector<store::PrintedRecord> printed;
  int labelsStart = 0;
  for (const MarkedRecord &record : marked) {
    if (record.labelsEnd <= labelsPrinted) ids << QString::number(record.id);
    // What reached the printer of this record's labels: all, some or none.
    const int copies = std::clamp(labelsPrinted, labelsStart, record.labelsEnd) - labelsStart;
    if (copies > 0) printed.push_back({record.id, copies, record.barcode, record.price});
    labelsStart = record.labelsEnd;
  }
  if (ids.isEmpty() && printed.empty()) return;
  // One transaction: one commit and its syncs for the whole job, not one a
  // record.
  platform::Connection &db = dm_.BenDataBase;
  db.StartTransaction();
  try {
    constexpr int kIdsPerStatement = 500;
    for (int at = 0; at < ids.size(); at += kIdsPerStatement)
      db.Execute(QStringLiteral("update Labeldemo set yesprn=%1 where ID in (%2)")
                     .arg(QStringLiteral("'") + platform::WriteBoolean(false) + QStringLiteral("'"),
                          ids.mid(at, kIdsPerStatement).join(QLatin1Char(','))));
    store::LogPrintedRecords(db, printed, target, stock);
    db.Commit();
  } catch (...) {
    if (db.InTransaction()) db.Rollback();
    throw;
  }
  // The grid shows the marks as they are stored now, from its first row.
  platform::Query &q = dm_.labelZQuery1;
  if (q.Active()) {
    q.Open();
    q.First();
  }
}

QString TlabedemoForm1::JobTarget(const labelprint::TpribarcodeForm2 &form) {
  const QString name = form.Device ? form.Device->PrinterName() : platform::Printer().PrinterName();
  return form.FPreview ? QStringLiteral("预览：") + name : name;
}

bool TlabedemoForm1::ApplyPrintSettings(labelprint::TpribarcodeForm2 &form, int startLabel) {
  const PrintSettings settings = ReadPrintSettings(SettingsFile());
  form.Options = settings.JobOptions(startLabel);
  if (const platform::LabelPrinterProfile *label = settings.ChosenLabelPrinter()) {
    // A label printer of the settings: the job gets a device of its own.
    if (!form.Options.stock.roll) {
      if (!labelprint::RollStockForLabelPrinter(label->name, form.Options.stock)) return false;
      form.Options.startCell = 1;
    }
    form.UseDevice(std::make_unique<platform::LabelPrinterDevice>(*label));
    return true;
  }
  return labelprint::UseChosenPrinter(settings.printer, form.Options.stock);
}

}  // namespace app
