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

#include "app/PrintSettings.h"
#include "app/labedemoUnit1.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/DataAccess.h"
#include "store/dataUnit1.h"

namespace app {

namespace {
// A "起始标签" box placed in the tool bar row right after `after`, its
// caption above it so that the row keeps its width.
QSpinBox *StartLabelBox(QWidget *after) {
  QWidget *bar = after->parentWidget();
  auto *row = qobject_cast<QHBoxLayout *>(bar->layout());
  auto *cell = new QWidget(bar);
  auto *stack = new QVBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(1);
  auto *box = new QSpinBox(cell);
  box->setRange(1, labelprint::kLabelsPerPage);
  box->setValue(1);
  box->setToolTip(QStringLiteral("第一页从第几个标签开始（先横后竖）"));
  auto *caption = new QLabel(QStringLiteral("起始标签："), cell);
  caption->setBuddy(box);
  stack->addWidget(caption);
  stack->addWidget(box);
  cell->setFixedWidth(std::max(caption->sizeHint().width(), box->sizeHint().width()));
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
  for (QSpinBox *box : {StartLabel1, StartLabel2})
    if (box) box->setMaximum(cells);  // a larger value comes down to the last cell
}

void TlabedemoForm1::ClearPrintMarks(const std::vector<MarkedRecord> &marked, int labelsPrinted) {
  QStringList ids;
  for (const MarkedRecord &record : marked)
    if (record.labelsEnd <= labelsPrinted) ids << QString::number(record.id);
  if (ids.isEmpty()) return;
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

bool TlabedemoForm1::ApplyPrintSettings(labelprint::TpribarcodeForm2 &form, int startLabel) {
  const PrintSettings settings = ReadPrintSettings(SettingsFile());
  form.Options = settings.JobOptions(startLabel);
  return labelprint::UseChosenPrinter(settings.printer, form.Options.stock);
}

}  // namespace app
