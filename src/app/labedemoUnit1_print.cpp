// The main window's print options: "起始标签" beside the print commands of
// both pages, and the printer, label stock and offset of the settings put on
// each label job.
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/LayoutEditor.h"
#include "app/Layouts.h"
#include "app/NumberBoxes.h"
#include "app/PrintSettings.h"
#include "app/labedemoUnit1.h"
#include "labelprint/Glyphs.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelStock.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/DataAccess.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/MessageBoxes.h"
#include "store/ShopTables.h"
#include "store/dataUnit1.h"

namespace app {

namespace {
// Puts box, with its caption before it, in the tool bar row right after
// `after`.
void PlaceCaptioned(QWidget *after, const QString &captionText, QWidget *box) {
  QWidget *bar = after->parentWidget();
  QBoxLayout *row = TlabedemoForm1::RowOf(after);
  auto *cell = new QWidget(bar);
  auto *stack = new QHBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  box->setParent(cell);
  auto *caption = new QLabel(captionText, cell);
  caption->setBuddy(box);
  stack->addWidget(caption);
  stack->addWidget(box);
  if (row) row->insertWidget(row->indexOf(after) + 1, cell);
}

// A "起始标签" box in the tool bar row right after `after`.
RangeSpinBox *StartLabelBox(QWidget *after) {
  auto *box = new RangeSpinBox(QStringLiteral("起始标签"), 1, labelprint::kLabelsPerPage);
  box->setToolTip(QStringLiteral("第一页从第几个标签开始（先横后竖）"));
  PlaceCaptioned(after, QStringLiteral("起始标签："), box);
  // As wide as four digits need in the bar's font, not the typing limit.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 28);
  return box;
}

// A "版式" box in the tool bar row right after `after`.
QComboBox *LayoutBox(QWidget *after) {
  auto *box = new QComboBox;
  // Narrow: the tool bar rows fit an 800 pixel window; the list opens as
  // wide as its names.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(2);
  box->setToolTip(QStringLiteral("这一次打印用的版式；“按设置”用设置里为标签纸选的版式"));
  PlaceCaptioned(after, QStringLiteral("版式"), box);
  return box;
}
}  // namespace

void TlabedemoForm1::SetUpPrintOptions() {
  StartLabel1 = StartLabelBox(prCheckBox9);
  StartLabel2 = StartLabelBox(BitBtn18);
  // The design page's one-row bar has no room left in an 800 pixel
  // window: its 打印标签 prints with the stock's layout of the settings.
  LayoutChoice2 = LayoutBox(StartLabel2->parentWidget());
  UpdateStartLabelRange();
}

platform::Connection *TlabedemoForm1::Catalogue() {
  return dm_.BenDataBase.Connected() ? &dm_.BenDataBase : nullptr;
}

void TlabedemoForm1::DesignLayoutClick() {
  // The marked records as the editor's samples, the current one when none is.
  QStringList samples;
  platform::Query &q = dm_.labelZQuery1;
  if (q.Active()) {
    const int kept = q.RecNo();
    q.DisableControls();
    try {
      q.First();
      CollectGridLabels(samples, 1);
    } catch (...) {
    }
    if (kept >= 0) q.MoveTo(kept);
    q.EnableControls();
  }
  TLayoutEditor editor(Catalogue(), ReadPrintSettings(SettingsFile()).stock, samples.mid(0, 8),
                       this);
  editor.exec();
  FillLayoutChoices();
}

void TlabedemoForm1::FillLayoutChoices() {
  const QStringList names = LayoutNames(Catalogue());
  for (QComboBox *box : {LayoutChoice1, LayoutChoice2}) {
    if (!box) continue;
    const QString kept = box->currentData().toString();
    box->clear();
    box->addItem(QStringLiteral("按设置"), QString());
    for (const QString &name : names) box->addItem(name, name);
    box->setCurrentIndex(std::max(0, box->findData(kept)));
  }
}

void TlabedemoForm1::UpdateStartLabelRange() {
  const int cells = ReadPrintSettings(SettingsFile()).stock.CellsPerPage();
  for (RangeSpinBox *box : {StartLabel1, StartLabel2})
    if (box) box->SetAllowedRange(1, cells);  // a larger value is refused when it is used
  FillLayoutChoices();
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

bool TlabedemoForm1::ApplyPrintSettings(labelprint::TpribarcodeForm2 &form, int startLabel,
                                        QComboBox *layoutBox, const QStringList &names) {
  const PrintSettings settings = ReadPrintSettings(SettingsFile());
  form.Options = settings.JobOptions(startLabel);
  form.PriceTelephone = settings.pricePhone;
  const QString chosen = layoutBox ? layoutBox->currentData().toString() : QString();
  const QString layoutName = chosen.isEmpty() ? settings.LayoutName() : chosen;
  QString why;
  form.Tag = FindLayout(Catalogue(), layoutName, &why);
  if (!form.Tag) {
    platform::ShowError(why + QStringLiteral("请在设置里另选一个版式。"), QStringLiteral("提示："));
    return false;
  }
  // Characters no font draws would print as empty boxes.
  const QStringList undrawable = labelprint::UndrawableReport(form.aabb, names);
  if (!undrawable.isEmpty()) {
    constexpr int kLinesShown = 12;
    QString list = undrawable.mid(0, kLinesShown).join(QLatin1Char('\n'));
    if (undrawable.size() > kLinesShown) list += QStringLiteral("\n……");
    if (!platform::Confirm(
            QStringLiteral("这些记录里有没有字体能印出来的字，印出来会是空框：\n%1\n\n仍然打印吗？")
                .arg(list),
            QStringLiteral("提示：")))
      return false;
  }
  const QStringList missing = labelprint::MissingFieldReport(*form.Tag, form.aabb, names);
  if (!missing.isEmpty()) {
    constexpr int kLinesShown = 12;
    QString list = missing.mid(0, kLinesShown).join(QLatin1Char('\n'));
    if (missing.size() > kLinesShown) list += QStringLiteral("\n……");
    if (!platform::Confirm(QStringLiteral("版式“%1”要求的内容有些记录没有：\n%2\n\n仍然打印吗？")
                               .arg(layoutName, list),
                           QStringLiteral("提示：")))
      return false;
  }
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
