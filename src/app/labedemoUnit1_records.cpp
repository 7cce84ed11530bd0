// The main window's record files and check digits: "导入…" and "导出…" of
// CSV files, the red barcodes whose check digit is wrong, "修正校验位", and
// the question before a job that holds such barcodes.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

#include "app/CsvImportDialog.h"
#include "app/labedemoUnit1.h"
#include "app/labelAdUnit1.h"
#include "barcode/CheckDigit.h"
#include "labelprint/LabelJob.h"
#include "platform/Exception.h"
#include "platform/FileQuestions.h"
#include "platform/MessageBoxes.h"
#include "store/LabelCsv.h"
#include "store/dataUnit1.h"

namespace app {

namespace {

// Caption of every message box shown from this file.
const QString kCaption = QStringLiteral("提示：");

// Tooltip text for a barcode whose check digit is wrong, naming the digit that
// barcode::ExpectedCheckDigit computes for it.
QString CheckDigitHint(const QString &code) {
  return QStringLiteral("校验位应为 %1，扫描枪可能读不出").arg(barcode::ExpectedCheckDigit(code));
}

// The barcode column: a code whose check digit is wrong shows in red, with
// the right digit in its tooltip; on the highlighted row in dark red on pale
// red, as red on the highlight's blue is hard to read.
class CheckDigitDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Styles the cell as the base delegate does, then recolours it only when the displayed code
  // fails the check. The text colour is set for every colour group, but the highlight pair only
  // for the active and inactive groups.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (barcode::HasWrongCheckDigit(index.data(Qt::DisplayRole).toString())) {
      option->palette.setColor(QPalette::Text, Qt::red);
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Highlight, QColor(255, 224, 224));
        option->palette.setColor(group, QPalette::HighlightedText, QColor(170, 0, 0));
      }
    }
  }
  // Answers tooltip requests for wrong codes itself and returns true, so the base delegate shows
  // nothing over it. Other events, and correct codes, go to the base delegate unchanged.
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override {
    const QString code = index.data(Qt::DisplayRole).toString();
    if (event->type() == QEvent::ToolTip && barcode::HasWrongCheckDigit(code)) {
      QToolTip::showText(event->globalPos(), CheckDigitHint(code), view);
      return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
};

// Finds a grid column by field name with a linear search over the model's columns. It returns -1
// when no column shows that field, and the caller then leaves the default delegate in place.
int GridColumnOf(const platform::DataGrid *grid, const QString &field) {
  const auto &columns = grid->Model()->Columns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Adds import and export to the record page's button row and the File menu, plus the grid's text
// check, colouring and context menu. Each call creates and connects new buttons and actions.
void TlabedemoForm1::SetUpRecordCommands() {
  ImportButton = new QPushButton(QStringLiteral("导入…"), BitBtn18->parentWidget());
  ExportButton = new QPushButton(QStringLiteral("导出…"), BitBtn18->parentWidget());
  if (QBoxLayout *row = RowOf(BitBtn18)) {
    const int after = row->indexOf(BitBtn18) + 1;
    // Both buttons go in at the same index, export first, so the row reads BitBtn18, 导入…, 导出….
    row->insertWidget(after, ExportButton);
    row->insertWidget(after, ImportButton);
  }
  ImportAction = new QAction(QStringLiteral("导入…"), this);
  ExportAction = new QAction(QStringLiteral("导出…"), this);
  // The File menu is taken to be the first object the exit action is attached to; when it has
  // none, or that object is not a QMenu, the actions exist but appear in no menu.
  if (QMenu *file = ExitAction->associatedObjects().isEmpty()
                        ? nullptr
                        : qobject_cast<QMenu *>(ExitAction->associatedObjects().first())) {
    file->insertAction(ExitAction, ImportAction);
    file->insertAction(ExitAction, ExportAction);
    // The separator lands between 导出… and the exit entry.
    file->insertSeparator(ExitAction);
  }
  // Turns a member handler into a slot that calls it through platform::RunGuarded, so every
  // command below runs the same way.
  auto guarded = [this](void (TlabedemoForm1::*handler)()) {
    return [this, handler] { platform::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  connect(ImportButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::ImportCsvClick));
  connect(ExportButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::ExportCsvClick));
  connect(ImportAction, &QAction::triggered, this, guarded(&TlabedemoForm1::ImportCsvClick));
  connect(ExportAction, &QAction::triggered, this, guarded(&TlabedemoForm1::ExportCsvClick));

  // The grid stores what an import would take, and the other way round.
  FlatduDBGrid1->Model()->SetTextCheck(&store::StoredTextProblem);
  // The record picture shows the highlighted record as it is stored now: a
  // cell edit or "修正校验位" draws it again.
  connect(FlatduDBGrid1->Model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &from, const QModelIndex &to) {
            // RecNo is the query's current row; the picture is redrawn only when that row lies in
            // the changed range and the record page is the one on show.
            const int row = dm_.labelZQuery1.RecNo();
            if (row >= from.row() && row <= to.row() && PageControl1->currentWidget() == TabSheet2)
              FlatduDBGrid1CellClick(0);
          });

  // The check-digit colouring needs the barcode column; a grid without one keeps its plain look.
  const int barcodeColumn = GridColumnOf(FlatduDBGrid1, QStringLiteral("barcode"));
  if (barcodeColumn >= 0)
    FlatduDBGrid1->setItemDelegateForColumn(barcodeColumn, new CheckDigitDelegate(FlatduDBGrid1));
  FixCheckDigitAction = new QAction(QStringLiteral("修正校验位"), FlatduDBGrid1);
  FlatduDBGrid1->addAction(FixCheckDigitAction);
  MakePriceCodeAction = new QAction(QStringLiteral("生成店内码"), FlatduDBGrid1);
  FlatduDBGrid1->addAction(MakePriceCodeAction);
  connect(MakePriceCodeAction, &QAction::triggered, this,
          guarded(&TlabedemoForm1::MakePriceCodesClick));
  // With ActionsContextMenu, the right-click menu lists the grid's actions in the order they were
  // added: 修正校验位, then 生成店内码.
  FlatduDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Several records may be selected (Shift, Ctrl, Ctrl+A) for "修正校验位".
  FlatduDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(FixCheckDigitAction, &QAction::triggered, this,
          guarded(&TlabedemoForm1::FixCheckDigitsClick));
}

// --- import -----------------------------------------------------------------

void TlabedemoForm1::ImportCsvClick() {
  // An empty path means the question was cancelled.
  const QString path = platform::AskFileName(
      this, {platform::FileQuestionKind::Open, QStringLiteral("导入记录"), QString(),
             QStringLiteral("CSV 文件 (*.csv *.txt);;所有文件 (*)")});
  if (!path.isEmpty()) ImportCsvFile(path);
}

void TlabedemoForm1::ImportCsvFile(const QString &path) {
  // Rows without a category go into the selected one.
  QString category;
  // A level-1 node gives its own text as the category and a level-2 node its parent's text; any
  // other node, or none, leaves the category empty.
  if (QTreeWidgetItem *node = TreeView1->currentItem()) {
    if (NodeLevel(node) == 1) category = node->text(0);
    if (NodeLevel(node) == 2) category = node->parent()->text(0);
  }
  store::LabelCsvResult result = store::ReadLabelCsvFile(path, category);
  // Reading is all or nothing: with any error nothing is inserted. Only the first 10 errors are
  // listed, so 14 errors show 10 lines and "……还有 4 处错误。".
  if (!result.errors.isEmpty()) {
    QStringList shown = result.errors.mid(0, 10);
    if (result.errors.size() > 10)
      shown << QStringLiteral("……还有 %1 处错误。").arg(result.errors.size() - 10);
    platform::ShowError(
        shown.join(QLatin1Char('\n')) + QStringLiteral("\n\n一条记录也没有导入。请改正后再导入。"),
        kCaption);
    return;
  }
  // When the result asks for a category, one name is asked for and given to every record whose
  // bintype is blank; cancelling or entering a blank name stops the import.
  if (result.needsCategory) {
    QString name;
    if (!AskText(this, QStringLiteral("请输入分类："), name) || name.trimmed().isEmpty()) return;
    for (store::LabelRecord &rec : result.records)
      if (rec.text[store::lcBintype].trimmed().isEmpty()) rec.text[store::lcBintype] = name;
  }
  TCsvImportDialog dialog(result.records, path, result.encoding, result.warnings, this);
  // Nothing is written unless the review dialog is accepted.
  if (dialog.exec() != QDialog::Accepted) return;

  // The largest id is read before the insert, so AddTemplateNodes is told where the new rows
  // begin.
  const qint64 lastId = LargestTemplateId();
  store::InsertLabelRecords(dm_.BenDataBase, result.records);

  // The tree and the grid show the new rows at once; the tree gets their
  // nodes only, as reading a large catalogue anew would take long.
  QStringList categories;
  for (const store::LabelRecord &rec : result.records)
    if (!categories.contains(rec[store::lcBintype])) categories << rec[store::lcBintype];
  AddTemplateNodes(lastId);
  QTreeWidgetItem *root = TreeView1->topLevelItem(0);
  QTreeWidgetItem *shown = root;
  // A single category is selected in the tree so the grid shows the new rows under it; several
  // categories leave the root selected.
  if (categories.size() == 1)
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == categories.first()) shown = root->child(i);
  TreeView1->setCurrentItem(shown);
  TreeView1Click();
  platform::ShowMessage(QStringLiteral("已导入 %1 条记录。").arg(result.records.size()), kCaption);
}

// --- export -----------------------------------------------------------------

void TlabedemoForm1::ExportCsvClick() {
  if (dm_.labelZQuery1.RecordCount() == 0) {
    platform::ShowMessage(QStringLiteral("表格里没有记录可导出。请先在左边的树中选择分类。"),
                          kCaption);
    return;
  }
  QString path = platform::AskFileName(
      this, {platform::FileQuestionKind::Save, QStringLiteral("导出记录"),
             QStringLiteral("标签记录.csv"), QStringLiteral("CSV 文件 (*.csv)")});
  if (path.isEmpty()) return;
  // A name without a suffix gets ".csv", so "标签记录" becomes "标签记录.csv"; a name with another suffix,
  // such as ".txt", is kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  ExportCsvFile(path);
}

// Reads every row of the query by index, without moving the current record, and writes the file in
// one piece. It returns false, after an error message, when writing fails.
bool TlabedemoForm1::ExportCsvFile(const QString &path) {
  const platform::Query &q = dm_.labelZQuery1;
  std::vector<store::LabelRecord> records;
  records.reserve(static_cast<size_t>(q.RecordCount()));
  for (int r = 0; r < q.RecordCount(); ++r) records.push_back(store::RecordOfRow(q, r));
  QString error;
  if (!store::SaveWhole(path, store::LabelCsvBytes(records), &error)) {
    platform::ShowError(QStringLiteral("导出失败，文件“%1”没有写出：%2").arg(path, error),
                        kCaption);
    return false;
  }
  platform::ShowMessage(QStringLiteral("已导出 %1 条记录到“%2”。").arg(records.size()).arg(path),
                        kCaption);
  return true;
}

// --- check digits -----------------------------------------------------------

void TlabedemoForm1::FixCheckDigitsClick() {
  platform::Query &q = dm_.labelZQuery1;
  const int field = q.FieldIndex(QStringLiteral("barcode"));
  if (field < 0) return;
  QList<int> rows;
  // Selected rows are used first; with none, only the current row. Sorting puts the edits in row
  // order.
  for (const QModelIndex &index : FlatduDBGrid1->selectionModel()->selectedRows())
    rows << index.row();
  if (rows.isEmpty() && FlatduDBGrid1->currentIndex().isValid())
    rows << FlatduDBGrid1->currentIndex().row();
  std::sort(rows.begin(), rows.end());
  const int current = q.RecNo();
  int fixed = 0;
  for (int row : rows) {
    // ValueAt reads without moving, so only rows that need a change are visited, edited and
    // posted.
    const QString code = q.ValueAt(row, field).toString();
    if (!barcode::HasWrongCheckDigit(code)) continue;
    q.MoveTo(row);
    q.Edit();
    q.SetValue(QStringLiteral("barcode"), barcode::WithCheckDigitFixed(code));
    q.Post();
    ++fixed;
  }
  // The record that was current is made current again if its row still exists.
  if (current >= 0 && current < q.RecordCount()) q.MoveTo(current);
  platform::ShowMessage(fixed ? QStringLiteral("已修正 %1 个条形码的校验位。").arg(fixed)
                              : QStringLiteral("选中的记录里没有校验位不对的条形码。"),
                        kCaption);
}

// Counts records marked for printing (yesprn true) whose upper-cased barcode fails the check; the
// count is 0 when the query lacks either field.
int TlabedemoForm1::MarkedWrongCheckDigits() const {
  const platform::Query &q = dm_.labelZQuery1;
  const int mark = q.FieldIndex(QStringLiteral("yesprn"));
  const int code = q.FieldIndex(QStringLiteral("barcode"));
  if (mark < 0 || code < 0) return 0;
  int n = 0;
  for (int r = 0; r < q.RecordCount(); ++r)
    if (platform::ReadBoolean(q.ValueAt(r, mark)) &&
        barcode::HasWrongCheckDigit(q.ValueAt(r, code).toString().toUpper()))
      ++n;
  return n;
}

bool TlabedemoForm1::ConfirmCheckDigits(int wrong) {
  // There is no question when nothing is wrong: a count of 0 or less prints straight away.
  if (wrong <= 0) return true;
  return platform::Confirm(
      QStringLiteral("有 %1 个条形码的校验位不对，扫描枪可能读不出。继续打印吗？").arg(wrong),
      kCaption);
}

// Only the first template line holds the barcode, so the count is 0 or 1, and an empty template
// gives 0.
int TlabedemoForm1::TemplateWrongCheckDigits(const QStringList &templateLines) {
  if (templateLines.isEmpty()) return 0;
  return barcode::HasWrongCheckDigit(labelprint::TemplateLineValue(templateLines.first())) ? 1 : 0;
}

}  // namespace app
