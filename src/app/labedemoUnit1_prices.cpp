// The main window's prices: "价格记录…" (a record's price changes and
// prints), "批量调价…" with its preview, and "撤销调价".
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/BulkPriceDialog.h"
#include "app/labedemoUnit1.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "store/PriceChange.h"
#include "store/ShopTables.h"
#include "store/dataUnit1.h"

namespace app {

namespace {

const QString kCaption = QStringLiteral("提示：");

// Returns an empty list if any of the three columns is missing. Otherwise there is one entry per
// loaded row in the query's order, so index r matches grid row r.
std::vector<TBulkPriceDialog::Record> RecordsOf(platform::Query &q) {
  std::vector<TBulkPriceDialog::Record> records;
  const int id = q.FieldIndex(QStringLiteral("ID"));
  const int name = q.FieldIndex(QStringLiteral("demoName"));
  const int price = q.FieldIndex(QStringLiteral("danjain"));
  if (id < 0 || name < 0 || price < 0) return records;
  records.reserve(static_cast<size_t>(q.RecordCount()));
  for (int r = 0; r < q.RecordCount(); ++r)
    records.push_back({q.ValueAt(r, id).toLongLong(), q.ValueAt(r, name).toString(),
                       q.ValueAt(r, price).toString()});
  return records;
}

// Reads the grid's rows again, the same record highlighted.
void Reload(platform::Query &q) {
  const int id = q.FieldIndex(QStringLiteral("ID"));
  // The ID is taken before Open; -1 means nothing was highlighted, and the query then keeps the
  // row that Open leaves.
  const qint64 current = id >= 0 && q.RecNo() >= 0 ? q.ValueAt(q.RecNo(), id).toLongLong() : -1;
  q.Open();
  const int field = q.FieldIndex(QStringLiteral("ID"));
  for (int r = 0; field >= 0 && r < q.RecordCount(); ++r)
    if (q.ValueAt(r, field).toLongLong() == current) {
      q.MoveTo(r);
      break;
    }
}

}  // namespace

// Shows RecordHistory's events for the highlighted record in a read-only table. Print events show
// the copies and where they were printed; price events show the old and new lines, and one with no
// old price counts as 新记录.
void TlabedemoForm1::PriceHistoryClick() {
  platform::Query &q = dm_.labelZQuery1;
  if (q.RecNo() < 0 || q.FieldIndex(QStringLiteral("ID")) < 0) {
    platform::ShowMessage(QStringLiteral("请先在表格里选择一条记录。"), kCaption);
    return;
  }
  const qint64 id = q.AsInteger(QStringLiteral("ID"));
  const QString name = q.AsString(QStringLiteral("demoName"));
  const std::vector<store::RecordEvent> events = store::RecordHistory(dm_.BenDataBase, id);
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("价格记录 - %1").arg(name));
  dialog.resize(560, 360);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(
      QStringLiteral("“%1”（条形码 %2），现在的单价：%3")
          .arg(name, q.AsString(QStringLiteral("barcode")), q.AsString(QStringLiteral("danjain"))),
      &dialog));
  // Every widget is created with the dialog as parent, so all of them go with the dialog, which
  // lives on the stack, once exec returns.
  auto *table = new QTableWidget(static_cast<int>(events.size()), 4, &dialog);
  table->setHorizontalHeaderLabels({QStringLiteral("日期时间"), QStringLiteral("事项"),
                                    QStringLiteral("原单价 / 份数"),
                                    QStringLiteral("新单价 / 打印到")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < static_cast<int>(events.size()); ++r) {
    const store::RecordEvent &e = events[size_t(r)];
    const QStringList cells =
        e.printed
            ? QStringList{e.at, QStringLiteral("打印"), QStringLiteral("%1 张").arg(e.copies),
                          e.stock.isEmpty() ? e.target : e.target + QStringLiteral("，") + e.stock}
            : QStringList{e.at,
                          e.oldPrice.isNull() || e.oldPrice.isEmpty() ? QStringLiteral("新记录")
                                                                      : QStringLiteral("改价"),
                          e.oldPrice, e.newPrice};
    for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  table->resizeColumnsToContents();
  if (events.empty())
    layout->addWidget(new QLabel(QStringLiteral("这条记录还没有改价或打印的记录。"), &dialog));
  layout->addWidget(table, 1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.exec();
}

void TlabedemoForm1::BulkPriceClick() {
  platform::Query &q = dm_.labelZQuery1;
  // There are three scopes: 0 is the selected rows or the highlighted one, 1 is the tree's
  // category or the whole catalogue, and 2 is every find hit, which stays empty unless a find is
  // active.
  std::vector<TBulkPriceDialog::Scope> scopes(3);
  // The selected records (or the highlighted one).
  scopes[0].caption = QStringLiteral("选中的记录");
  {
    const std::vector<TBulkPriceDialog::Record> shown = RecordsOf(q);
    QList<int> rows;
    for (const QModelIndex &index : FlatduDBGrid1->selectionModel()->selectedRows())
      if (index.row() < static_cast<int>(shown.size())) rows << index.row();
    if (rows.isEmpty() && q.RecNo() >= 0 && q.RecNo() < static_cast<int>(shown.size()))
      rows << q.RecNo();
    std::sort(rows.begin(), rows.end());
    for (int r : rows) scopes[0].records.push_back(shown[size_t(r)]);
    if (RecordFilterActive()) {
      scopes[2].caption = QStringLiteral("查找结果");
      for (const PricedRecord &r : FindResultRecords())
        scopes[2].records.push_back({r.id, r.name, r.price});
    }
  }
  if (scopes[2].caption.isEmpty()) scopes[2].caption = QStringLiteral("查找结果");
  // The tree's node: a category, or the whole catalogue at the root.
  {
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (node && NodeLevel(node) == 2) node = node->parent();
    platform::Query all(&dm_.BenDataBase);
    if (node && NodeLevel(node) == 1) {
      scopes[1].caption = QStringLiteral("分类“%1”").arg(node->text(0));
      all.SetSQL(QStringLiteral("select ID, demoName, danjain from Labeldemo where bintype='") +
                 platform::SqlText(node->text(0)) + QStringLiteral("' order by ID"));
    } else {
      scopes[1].caption = QStringLiteral("全部记录");
      all.SetSQL(QStringLiteral("select ID, demoName, danjain from Labeldemo order by ID"));
    }
    all.Open();
    scopes[1].records = RecordsOf(all);
  }
  int chosen = 1;
  // The dialog opens on the selection when more than one row is selected, otherwise on the find
  // results if there are any, otherwise on the tree's scope. For example, one selected row with an
  // active find of 30 hits opens on the find results.
  if (scopes[0].records.size() > 1)
    chosen = 0;
  else if (!scopes[2].records.empty())
    chosen = 2;
  TBulkPriceDialog dialog(std::move(scopes), chosen, this);
  if (dialog.exec() != QDialog::Accepted || dialog.Changing() == 0) return;
  std::vector<store::PriceChangeRow> changes;
  for (const store::PriceChangeRow &row : dialog.Plan())
    if (row.problem.isEmpty() && row.oldLine != row.newLine) changes.push_back(row);
  store::StorePriceLines(dm_.BenDataBase, changes, true);
  lastBulk_ = std::move(changes);
  // The latest price change after storing is remembered; UndoPriceClick compares against it to
  // detect any later change.
  lastBulkHistory_ = store::LastPriceChange(dm_.BenDataBase);
  UndoPriceButton->setEnabled(true);
  Reload(q);
  StatusBar1->showMessage(
      QStringLiteral("已调价 %1 条记录。要改回去，请按“撤销调价”。").arg(lastBulk_.size()), 10000);
}

void TlabedemoForm1::UndoPriceClick() {
  if (lastBulk_.empty()) {
    platform::ShowMessage(QStringLiteral("没有可以撤销的调价。"), kCaption);
    UndoPriceButton->setEnabled(false);
    return;
  }
  // Only while no price has changed since: the next change ends the undo.
  if (store::LastPriceChange(dm_.BenDataBase) != lastBulkHistory_) {
    platform::ShowMessage(
        QStringLiteral("调价以后又有价格改过了，不能再撤销这次调价。请用“批量调价…”改回。"),
        kCaption);
    lastBulk_.clear();
    UndoPriceButton->setEnabled(false);
    return;
  }
  // The kept rows are stored again with false. The list is then cleared, so a second undo finds
  // nothing to do.
  store::StorePriceLines(dm_.BenDataBase, lastBulk_, false);
  const size_t n = lastBulk_.size();
  lastBulk_.clear();
  UndoPriceButton->setEnabled(false);
  Reload(dm_.labelZQuery1);
  StatusBar1->showMessage(QStringLiteral("已撤销调价，%1 条记录恢复原价。").arg(n), 10000);
}

}  // namespace app
