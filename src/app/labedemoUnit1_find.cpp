// The main window's finding: the box "查找" over the whole catalogue (text,
// barcode, pinyin), the filter "变价未打印" with "全部标记", the tree nodes
// of what was found, and scans of a barcode scanner.
#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/labedemoUnit1.h"
#include "app/labelAdUnit1.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "platform/ScanCapture.h"
#include "store/PriceChange.h"
#include "store/RecordSearch.h"
#include "store/ShopTables.h"
#include "store/dataUnit1.h"
#include "store/myinifiles.h"

namespace app {

namespace {

// Caption of every message box raised from this file.
const QString kCaption = QStringLiteral("提示：");
// Tree nodes of single records keep their record ID under this role in column 0; the delegate and
// NodeOfRecord read it from there.
constexpr int kIdRole = Qt::UserRole;
// Settings of the scanner, in qvu.ini.
const QString kScanSection = QStringLiteral("scan");
// Read in SetUpShopCommands with capture defaulting to on and askcopies to off, and written back
// each time the matching menu action is toggled.
const QString kScanCaptureKey = QStringLiteral("capture");
const QString kScanAskKey = QStringLiteral("askcopies");
// Nodes of single records are marked in the tree up to this many hits;
// beyond, only their categories.
constexpr int kMostMarkedNodes = 1000;
// The grid shows at most this many finds (the first, in stored order): each
// key answers at once however many records hold what was typed so far.
constexpr size_t kMostShownFinds = 500;

// Puts the text returned by platform::SqlText between single quotes, so it can be spliced into SQL
// as a string literal.
QString Quoted(const QString &value) {
  return QLatin1Char('\'') + platform::SqlText(value) + QLatin1Char('\'');
}

// The tree's nodes of the finds are drawn in bold: drawn so, not set so,
// as every change of a node's data makes the tree measure all its nodes.
class FoundNodeDelegate : public QStyledItemDelegate {
 public:
  // Holds only pointers to the form's sets, so whatever MarkTreeHits puts in them shows at the
  // next repaint without the delegate being touched.
  FoundNodeDelegate(const QSet<qint64> *ids, const QSet<QString> *categories, QObject *parent)
      : QStyledItemDelegate(parent), ids_(ids), categories_(categories) {}

 protected:
  // Depth decides which set is asked. A node whose parent has a parent is a record node, looked up
  // by the ID under kIdRole. A node under a top-level node is a category, looked up by its text.
  // Top-level nodes are never bold.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QModelIndex parent = index.parent();
    const bool marked = parent.isValid() && (parent.parent().isValid()
                                                 ? ids_->contains(index.data(kIdRole).toLongLong())
                                                 : categories_->contains(index.data().toString()));
    if (marked) option->font.setBold(true);
  }

 private:
  const QSet<qint64> *ids_;
  const QSet<QString> *categories_;
};

// The grid row of the record with this ID in the query; -1 when not shown.
int RowOfId(const platform::Query &q, qint64 id) {
  // This is a linear scan over the loaded rows. With no ID column the loop never runs and the
  // result is -1; with duplicate IDs the first row wins.
  const int field = q.FieldIndex(QStringLiteral("ID"));
  for (int r = 0; field >= 0 && r < q.RecordCount(); ++r)
    if (q.ValueAt(r, field).toLongLong() == id) return r;
  return -1;
}

// Puts the IDs into the temporary table the grid's query reads them from.
void FillFindHits(platform::Connection &db, const std::vector<qint64> &ids,
                  const QString &table = QStringLiteral("FindHits")) {
  // The table is created on first use and emptied on every call, so a previous find's IDs never
  // linger. The inserts run in one transaction through a single prepared statement, reset after
  // each step.
  db.Execute(
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY)").arg(table));
  sqlite3 *h = db.Handle();
  db.Execute(QStringLiteral("BEGIN"));
  try {
    db.Execute(QStringLiteral("DELETE FROM temp.%1").arg(table));
    sqlite3_stmt *s = nullptr;
    const QByteArray insert =
        QStringLiteral("INSERT INTO temp.%1(ID) VALUES (?)").arg(table).toUtf8();
    if (sqlite3_prepare_v2(h, insert.constData(), -1, &s, nullptr) == SQLITE_OK) {
      for (qint64 id : ids) {
        sqlite3_bind_int64(s, 1, id);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
    }
    sqlite3_finalize(s);
    db.Execute(QStringLiteral("COMMIT"));
  } catch (...) {
    // Rolls back only if the connection still reports an open transaction, then rethrows to the
    // caller.
    if (db.InTransaction()) db.Rollback();
    throw;
  }
}

}  // namespace

void TlabedemoForm1::SetUpShopCommands() {
  search_ = std::make_unique<store::RecordSearch>(dm_.BenDataBase);
  // The texts of every record are read while the user looks at the window.
  QTimer::singleShot(0, this, [this] {
    if (search_ && dm_.BenDataBase.Connected()) search_->StartReading();
    NodeOfRecord(0);  // and the tree's nodes are looked up once
  });
  // Nodes are all of one height: a category of thousands opens at once.
  TreeView1->setUniformRowHeights(true);
  // The delegate is parented to the tree, which owns it, and reads markedIds_ and
  // markedCategories_ through pointers to these members of the form.
  TreeView1->setItemDelegate(new FoundNodeDelegate(&markedIds_, &markedCategories_, TreeView1));
  // Copies sort as numbers, prices by the number in their line.
  {
    // The column list is read into a copy, changed, then set back as a whole.
    std::vector<platform::GridColumn> columns = FlatduDBGrid1->Model()->Columns();
    for (platform::GridColumn &c : columns) {
      if (c.field == QLatin1String("printzan")) c.sortAs = platform::GridColumn::SortAs::Number;
      if (c.field == QLatin1String("danjain")) c.sortAs = platform::GridColumn::SortAs::FirstNumber;
    }
    FlatduDBGrid1->Model()->SetColumns(columns);
  }
  // If the page's layout is not a QVBoxLayout, this is null: the bar is still built but never
  // inserted.
  QVBoxLayout *pageLayout = qobject_cast<QVBoxLayout *>(TabSheet2->layout());
  auto *bar = new QWidget(TabSheet2);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 1, 4, 1);
  auto *caption = new QLabel(QStringLiteral("查找："), bar);
  FindEdit = new QLineEdit(bar);
  FindEdit->setPlaceholderText(QStringLiteral("品名、条形码或拼音首字母（Ctrl+F）"));
  FindEdit->setClearButtonEnabled(true);
  FindEdit->setMinimumWidth(200);
  caption->setBuddy(FindEdit);
  FindCount = new QLabel(bar);
  ChangedFilter = new QCheckBox(QStringLiteral("变价未打印"), bar);
  ChangedFilter->setToolTip(QStringLiteral("只显示上次打印以后改过价格的记录"));
  MarkAllButton = new QPushButton(QStringLiteral("全部标记"), bar);
  MarkAllButton->setToolTip(QStringLiteral("把表格里的记录都勾上打印"));
  HistoryButton = new QPushButton(QStringLiteral("价格记录…"), bar);
  BulkPriceButton = new QPushButton(QStringLiteral("批量调价…"), bar);
  UndoPriceButton = new QPushButton(QStringLiteral("撤销调价"), bar);
  UndoPriceButton->setEnabled(false);
  row->addWidget(caption);
  row->addWidget(FindEdit, 1);
  row->addWidget(FindCount);
  row->addWidget(ChangedFilter);
  row->addWidget(MarkAllButton);
  row->addWidget(HistoryButton);
  row->addWidget(BulkPriceButton);
  row->addWidget(UndoPriceButton);
  // A narrow window scrolls the bar sideways, as the bar above it.
  auto *barScroll = new QScrollArea(TabSheet2);
  barScroll->setFrameShape(QFrame::NoFrame);
  barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  barScroll->setWidgetResizable(true);
  barScroll->setWidget(bar);
  // The height is fixed at the bar's size hint, so the scroll area never takes vertical room from
  // the grid.
  barScroll->setFixedHeight(bar->sizeHint().height());
  // Inserts the bar just above the grid in the page's layout.
  if (pageLayout) pageLayout->insertWidget(pageLayout->indexOf(FlatduDBGrid1), barScroll);

  // Wraps a member handler so that the signal runs it inside platform::RunGuarded; every button
  // and the find box are connected through it.
  auto guarded = [this](void (TlabedemoForm1::*handler)()) {
    return [this, handler] { platform::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  // Every key typed reruns the whole find, and so does toggling the filter.
  connect(FindEdit, &QLineEdit::textChanged, this, guarded(&TlabedemoForm1::ApplyRecordFilter));
  connect(ChangedFilter, &QCheckBox::toggled, this, guarded(&TlabedemoForm1::ApplyRecordFilter));
  connect(MarkAllButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::MarkAllClick));
  connect(HistoryButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::PriceHistoryClick));
  connect(BulkPriceButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BulkPriceClick));
  connect(UndoPriceButton, &QPushButton::clicked, this, guarded(&TlabedemoForm1::UndoPriceClick));

  auto *findAction = new QAction(QStringLiteral("查找"), this);
  findAction->setShortcut(QKeySequence::Find);
  addAction(findAction);
  // Ctrl+F switches to the record page even from another tab, then selects the box's text so
  // typing replaces the old find.
  connect(findAction, &QAction::triggered, this, [this] {
    PageControl1->setCurrentWidget(TabSheet2);
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
  });
  // Escape has WidgetShortcut context, so it clears the find only while the find box or the grid
  // itself has focus.
  for (QWidget *w : {static_cast<QWidget *>(FindEdit), static_cast<QWidget *>(FlatduDBGrid1)}) {
    auto *clear = new QAction(w);
    clear->setShortcut(Qt::Key_Escape);
    clear->setShortcutContext(Qt::WidgetShortcut);
    w->addAction(clear);
    connect(clear, &QAction::triggered, this,
            [this] { platform::RunGuarded([this] { ClearFind(); }); });
  }
  // The grid's context menu lists the grid's actions: the history is one.
  auto *historyAction = new QAction(QStringLiteral("价格记录…"), FlatduDBGrid1);
  FlatduDBGrid1->addAction(historyAction);
  connect(historyAction, &QAction::triggered, this, guarded(&TlabedemoForm1::PriceHistoryClick));

  // Found text in the cells.
  FlatduDBGrid1->Model()->SetCellMark(
      [this](const QString &, const QString &text) {
        // The column name is ignored: any cell whose text CellMatches the current terms is marked.
        // With no terms, no cell is marked.
        return !findTerms_.isEmpty() && store::RecordSearch::CellMatches(text, findTerms_);
      },
      QColor(255, 236, 140));
  // Selecting a found record selects its node in the tree.
  connect(FlatduDBGrid1, &platform::DataGrid::CurrentRowChanged, this, [this](int row) {
    // filtering_ is true while ApplyRecordFilter reloads the grid, so the row changes that the
    // reload causes do not move the tree; only the user's own moves do.
    if (row >= 0 && !filtering_ && RecordFilterActive()) SelectNodeOfCurrentRecord();
  });
  // A click in the tree leaves the search: the node's records are shown.
  connect(TreeView1, &QTreeWidget::itemPressed, this, [this] {
    if (!RecordFilterActive()) return;
    // Signals are blocked so that clearing the box and unchecking the filter do not run
    // ApplyRecordFilter. Emptying findTerms_ drops the cell marks, and MarkTreeHits, now seeing no
    // active find, clears the bold nodes.
    const QSignalBlocker a(FindEdit), b(ChangedFilter);
    FindEdit->clear();
    ChangedFilter->setChecked(false);
    findTerms_.clear();
    FindCount->clear();
    MarkTreeHits();
  });
  auto stale = [this] { nodeMapStale_ = true; };
  // A reset, a removal or an insertion only flags nodeOfId_ as stale; the map is rebuilt at the
  // next NodeOfRecord, so the node pointers it held are not used after the change.
  connect(TreeView1->model(), &QAbstractItemModel::modelAboutToBeReset, this, stale);
  connect(TreeView1->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, stale);
  connect(TreeView1->model(), &QAbstractItemModel::rowsInserted, this,
          [this] { nodeMapStale_ = true; });

  // Scans: on unless switched off; "add one" unless asked for the count.
  Scanner = new platform::ScanCapture(this);
  // The settings menu is the first object associated with SettingsAction, when that is a QMenu;
  // otherwise the two scan actions exist but appear in no menu.
  QMenu *settings = SettingsAction->associatedObjects().isEmpty()
                        ? nullptr
                        : qobject_cast<QMenu *>(SettingsAction->associatedObjects().first());
  ScanCaptureAction = new QAction(QStringLiteral("扫描枪录入"), this);
  ScanCaptureAction->setCheckable(true);
  ScanAskAction = new QAction(QStringLiteral("扫描后询问打印数量"), this);
  ScanAskAction->setCheckable(true);
  {
    store::TMyIniFile ini(SettingsFile());
    ScanCaptureAction->setChecked(ini.ReadBool(kScanSection, kScanCaptureKey, true));
    ScanAskAction->setChecked(ini.ReadBool(kScanSection, kScanAskKey, false));
  }
  Scanner->SetEnabled(ScanCaptureAction->isChecked());
  if (settings) {
    settings->addSeparator();
    settings->addAction(ScanCaptureAction);
    settings->addAction(ScanAskAction);
  }
  // Each toggle turns the scanner on or off and is saved to the ini at once.
  connect(ScanCaptureAction, &QAction::toggled, this, [this](bool on) {
    Scanner->SetEnabled(on);
    store::TMyIniFile ini(SettingsFile());
    ini.WriteBool(kScanSection, kScanCaptureKey, on);
  });
  connect(ScanAskAction, &QAction::toggled, this, [this](bool on) {
    store::TMyIniFile ini(SettingsFile());
    ini.WriteBool(kScanSection, kScanAskKey, on);
  });
  connect(Scanner, &platform::ScanCapture::Scanned, this, [this](const QString &code) {
    platform::RunGuarded([this, &code] { ScanReceived(code); });
  });
}

bool TlabedemoForm1::RecordFilterActive() const {
  // True when the box holds non-blank text or the filter is checked. It is false while the bar's
  // widgets do not exist yet, so signal handlers can call it at any time.
  return FindEdit && ChangedFilter &&
         (!FindEdit->text().trimmed().isEmpty() || ChangedFilter->isChecked());
}

void TlabedemoForm1::ApplyRecordFilter() {
  platform::Query &q = dm_.labelZQuery1;
  const int idField = q.FieldIndex(QStringLiteral("ID"));
  // The highlighted record's ID is taken before the reload, so the same record can be found again
  // by ID afterwards. It is -1 when nothing is highlighted or there is no ID column.
  const qint64 currentId =
      idField >= 0 && q.RecNo() >= 0 ? q.ValueAt(q.RecNo(), idField).toLongLong() : -1;
  const QString text = FindEdit->text().trimmed();
  findTerms_ = store::RecordSearch::Terms(text);
  // The tree follows the user's moves in the grid, not each key typed: a
  // category of thousands opened on every key would slow the typing.
  filtering_ = true;
  // The destructor clears filtering_ on every exit, including an exception from the search or the
  // SQL.
  struct Done {
    bool &flag;
    ~Done() { flag = false; }
  } done{filtering_};
  if (!RecordFilterActive()) {
    FindCount->clear();
    foundIds_.clear();
    // With no find, the grid goes back to showing the current tree node's records.
    ShowRecordsOf(TreeView1->currentItem());
  } else {
    QStringList where;
    const bool changed = ChangedFilter->isChecked();
    bool cut = false;
    if (!text.isEmpty()) {
      // foundIds_ keeps every hit, including those past the shown share; FindResultRecords later
      // uses the full list.
      foundIds_ = search_->Find(text);
      // Cut to the shown share only when nothing else narrows them down.
      cut = !changed && foundIds_.size() > kMostShownFinds;
      // For example, 1,800 hits with the filter off: the first 500 go into FindHits and the count
      // reads 找到 1800 条，显示前 500 条. With the filter on, all 1,800 go in.
      FillFindHits(dm_.BenDataBase,
                   cut ? std::vector<qint64>(foundIds_.begin(), foundIds_.begin() + kMostShownFinds)
                       : foundIds_);
      where << QStringLiteral("ID IN (SELECT ID FROM temp.FindHits)");
    }
    if (changed) where << store::ChangedSinceLastPrintCondition();
    // At least one condition always exists here, because the filter is active and the text was
    // trimmed the same way as in RecordFilterActive, so the where clause is never empty.
    Select(QStringLiteral("select * from Labeldemo where ") + where.join(QStringLiteral(" and ")));
    // The later texts overwrite this one: the cut message replaces the plain count, and 没有找到
    // replaces it when typed text found nothing.
    FindCount->setText(QStringLiteral("%1 条").arg(q.RecordCount()));
    if (cut)
      FindCount->setText(QStringLiteral("找到 %1 条，显示前 %2 条，再输入几个字可缩小范围")
                             .arg(foundIds_.size())
                             .arg(kMostShownFinds));
    if (q.RecordCount() == 0 && !text.isEmpty()) FindCount->setText(QStringLiteral("没有找到"));
  }
  // The highlighted record stays highlighted when it is still shown.
  const int row = currentId < 0 ? -1 : RowOfId(q, currentId);
  if (row >= 0) q.MoveTo(row);
  MarkTreeHits();
  // The viewport is repainted so the cell marks follow the new findTerms_.
  FlatduDBGrid1->viewport()->update();
}

// Applies the grid's conditions to every hit, without the 500 cut, through its own temp table
// FindAll, so the grid's FindHits is left untouched. Rows come ordered by ID. The result is empty
// when no find is active.
std::vector<TlabedemoForm1::PricedRecord> TlabedemoForm1::FindResultRecords() {
  std::vector<PricedRecord> records;
  if (!RecordFilterActive()) return records;
  QStringList where;
  if (!FindEdit->text().trimmed().isEmpty()) {
    FillFindHits(dm_.BenDataBase, foundIds_, QStringLiteral("FindAll"));
    where << QStringLiteral("ID IN (SELECT ID FROM temp.FindAll)");
  }
  if (ChangedFilter->isChecked()) where << store::ChangedSinceLastPrintCondition();
  platform::Query q(&dm_.BenDataBase);
  q.SetSQL(QStringLiteral("select ID, demoName, danjain from Labeldemo where ") +
           where.join(QStringLiteral(" and ")) + QStringLiteral(" order by ID"));
  q.Open();
  records.reserve(static_cast<size_t>(q.RecordCount()));
  for (int r = 0; r < q.RecordCount(); ++r)
    records.push_back(
        {q.ValueAt(r, 0).toLongLong(), q.ValueAt(r, 1).toString(), q.ValueAt(r, 2).toString()});
  return records;
}

void TlabedemoForm1::ClearFind() {
  if (!RecordFilterActive()) return;
  {
    const QSignalBlocker a(FindEdit), b(ChangedFilter);
    FindEdit->clear();
    ChangedFilter->setChecked(false);
  }
  // The grid goes back to the node of the record that was highlighted.
  ApplyRecordFilter();
}

QTreeWidgetItem *TlabedemoForm1::NodeOfRecord(qint64 id) {
  // Walks only the categories under the first top-level node and their direct children; other
  // top-level nodes and deeper nodes are not indexed. For a duplicate ID the node seen last wins,
  // and an unknown ID gives null.
  if (nodeMapStale_) {
    nodeOfId_.clear();
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
      QTreeWidgetItem *category = root->child(i);
      for (int j = 0; j < category->childCount(); ++j)
        nodeOfId_.insert(category->child(j)->data(0, kIdRole).toLongLong(), category->child(j));
    }
    nodeMapStale_ = false;
  }
  return nodeOfId_.value(id, nullptr);
}

// For example, with 1,200 rows shown only their categories turn bold; with 800 rows, the
// categories and each of the 800 record nodes do. With no active find, both sets end up empty.
void TlabedemoForm1::MarkTreeHits() {
  // The categories of the records shown, and the records themselves when
  // there are not too many.
  QSet<qint64> ids;
  QSet<QString> categories;
  const platform::Query &q = dm_.labelZQuery1;
  const int idField = q.FieldIndex(QStringLiteral("ID"));
  const int typeField = q.FieldIndex(QStringLiteral("bintype"));
  if (RecordFilterActive() && idField >= 0 && typeField >= 0) {
    const bool single = q.RecordCount() <= kMostMarkedNodes;
    for (int r = 0; r < q.RecordCount(); ++r) {
      categories.insert(q.ValueAt(r, typeField).toString());
      if (single) ids.insert(q.ValueAt(r, idField).toLongLong());
    }
  }
  // When the hits are unchanged the repaint is skipped, so typing that keeps the same hits does
  // not redraw the tree on every key.
  if (ids == markedIds_ && categories == markedCategories_) return;
  markedIds_ = std::move(ids);
  markedCategories_ = std::move(categories);
  TreeView1->viewport()->update();
}

bool TlabedemoForm1::NodeMarked(const QTreeWidgetItem *node) const {
  // Follows the same depth rule as FoundNodeDelegate, for callers that hold an item rather than a
  // model index.
  if (!node || !node->parent()) return false;
  return node->parent()->parent() ? markedIds_.contains(NodeId(node))
                                  : markedCategories_.contains(node->text(0));
}

void TlabedemoForm1::SelectNodeOfCurrentRecord() {
  const platform::Query &q = dm_.labelZQuery1;
  const int idField = q.FieldIndex(QStringLiteral("ID"));
  if (idField < 0 || q.RecNo() < 0) return;
  QTreeWidgetItem *node = NodeOfRecord(q.ValueAt(q.RecNo(), idField).toLongLong());
  if (!node || TreeView1->currentItem() == node) return;
  // Opens every ancestor so the node is visible before it becomes current and is scrolled to.
  // setCurrentItem does not emit itemPressed, so selecting the node this way does not leave the
  // search.
  for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) p->setExpanded(true);
  TreeView1->setCurrentItem(node);
  TreeView1->scrollToItem(node);
}

void TlabedemoForm1::MarkAllClick() {
  platform::Query &q = dm_.labelZQuery1;
  const int idField = q.FieldIndex(QStringLiteral("ID"));
  if (idField < 0 || q.RecordCount() == 0) {
    platform::ShowMessage(QStringLiteral("表格里没有记录可标记。"), kCaption);
    return;
  }
  // Each record one copy, or the copies it had; all in one transaction.
  QStringList ids;
  for (int r = 0; r < q.RecordCount(); ++r)
    ids << QString::number(q.ValueAt(r, idField).toLongLong());
  platform::Connection &db = dm_.BenDataBase;
  db.StartTransaction();
  try {
    // IDs are sent 500 per update to keep each IN list bounded. For example, 1,203 rows make three
    // statements of 500, 500 and 203 IDs.
    constexpr int kIdsPerStatement = 500;
    for (int at = 0; at < ids.size(); at += kIdsPerStatement)
      db.Execute(QStringLiteral("update Labeldemo set yesprn=%1, printzan=CASE WHEN "
                                "coalesce(printzan,0)>0 THEN printzan ELSE 1 END where ID in (%2)")
                     .arg(Quoted(platform::WriteBoolean(true)),
                          ids.mid(at, kIdsPerStatement).join(QLatin1Char(','))));
    db.Commit();
  } catch (...) {
    if (db.InTransaction()) db.Rollback();
    throw;
  }
  // The query is reopened so the grid shows the new values, then the same record is highlighted
  // again by ID.
  const qint64 currentId = q.RecNo() >= 0 ? q.ValueAt(q.RecNo(), idField).toLongLong() : -1;
  q.Open();
  const int row = RowOfId(q, currentId);
  if (row >= 0) q.MoveTo(row);
  StatusBar1->showMessage(QStringLiteral("已标记 %1 条记录").arg(ids.size()), 5000);
}

void TlabedemoForm1::ScanReceived(const QString &code) {
  // An unknown code offers to create a record in the current tree node's category. A known code
  // adds copies to the first record with that barcode in ID order.
  if (!dm_.BenDataBase.Connected()) return;
  platform::Query found(&dm_.BenDataBase);
  found.SetSQL(QStringLiteral("select ID from Labeldemo where barcode=") + Quoted(code) +
               QStringLiteral(" order by ID"));
  found.Open();
  if (found.RecordCount() == 0) {
    QTreeWidgetItem *node = TreeView1->currentItem();
    QString category;
    // A level-1 node is the category itself; for a level-2 record node, its parent is used.
    if (node && NodeLevel(node) == 1) category = node->text(0);
    if (node && NodeLevel(node) == 2) category = node->parent()->text(0);
    if (category.isEmpty()) {
      platform::ShowMessage(
          QStringLiteral("条形码“%1”不在记录里。要把它加为新记录，请先在左边的树中选择一个分类，"
                         "再扫描一次。")
              .arg(code),
          kCaption);
      return;
    }
    if (!platform::Confirm(
            QStringLiteral("条形码“%1”不在记录里。要在分类“%2”里新建一条这个条形码的记录吗？")
                .arg(code, category),
            kCaption))
      return;
    QString name = code;
    // The name defaults to the scanned code. Cancelling or leaving it blank stops before anything
    // is written.
    if (!AskText(this, QStringLiteral("请输入模板名："), name) || name.trimmed().isEmpty()) return;
    // Both texts are checked by StoredTextProblem before the insert; the first problem found stops
    // it.
    for (const auto &[field, value] : {std::pair{QStringLiteral("demoName"), name.trimmed()},
                                       std::pair{QStringLiteral("barcode"), code}}) {
      const QString problem = store::StoredTextProblem(field, value);
      if (!problem.isEmpty()) {
        platform::ShowMessage(problem + QStringLiteral("没有新建记录。"), kCaption);
        return;
      }
    }
    // The largest ID is taken before the insert and passed to AddTemplateNodes afterwards.
    const qint64 lastId = LargestTemplateId();
    dm_.BenDataBase.Execute(
        QStringLiteral("insert into Labeldemo(bintype,barcode,demoName,yesprn,printzan) values "
                       "(%1,%2,%3,%4,1)")
            .arg(Quoted(category), Quoted(code), Quoted(name.trimmed()),
                 Quoted(platform::WriteBoolean(true))));
    const qint64 id = dm_.BenDataBase.LastInsertRowId();
    AddTemplateNodes(lastId);
    PageControl1->setCurrentWidget(TabSheet2);
    {
      // Signals are blocked so the find runs once, by the explicit call below, rather than once
      // per change.
      const QSignalBlocker a(FindEdit), b(ChangedFilter);
      FindEdit->setText(code);
      ChangedFilter->setChecked(false);
    }
    ApplyRecordFilter();
    const int row = RowOfId(dm_.labelZQuery1, id);
    if (row >= 0) dm_.labelZQuery1.MoveTo(row);
    StatusBar1->showMessage(
        QStringLiteral("新建记录“%1”（%2），已标记打印 1 张").arg(name.trimmed(), code), 8000);
    return;
  }
  qint64 copies = 1;
  if (ScanAskAction->isChecked()) {
    QString typed = QStringLiteral("1");
    if (!AskText(this, QStringLiteral("条形码“%1”要打印几张？").arg(code), typed)) return;
    bool ok = false;
    copies = typed.trimmed().toLongLong(&ok);
    // Text that is not a whole number, 0, or anything above kMaxCopiesPerRecord is refused, and
    // nothing is marked.
    if (!ok || copies < 1 || copies > kMaxCopiesPerRecord) {
      platform::ShowError(
          QStringLiteral("“%1”不是有效的张数，请填写 1 到 %2 之间的整数。没有标记。")
              .arg(typed)
              .arg(kMaxCopiesPerRecord),
          kCaption);
      return;
    }
  }
  const qint64 id = found.AsInteger(QStringLiteral("ID"));
  platform::Query &q = dm_.labelZQuery1;
  if (PageControl1->currentWidget() != TabSheet2) PageControl1->setCurrentWidget(TabSheet2);
  // The grid is searched first; only when the current view does not show the record does the find
  // switch to the scanned code.
  int row = RowOfId(q, id);
  if (row < 0) {
    // Not in the grid: found in the whole catalogue, whatever the filter.
    {
      const QSignalBlocker a(FindEdit), b(ChangedFilter);
      FindEdit->setText(code);
      ChangedFilter->setChecked(false);
    }
    ApplyRecordFilter();
    row = RowOfId(q, id);
  }
  if (row < 0) return;
  q.MoveTo(row);
  // printzan is read as text, so an empty or non-numeric value counts as 0. For example, 3 held
  // plus 2 scanned gives 5, capped at kMaxCopiesPerRecord.
  const qint64 before = q.Value(QStringLiteral("printzan")).toString().trimmed().toLongLong();
  const qint64 after = std::min(before + copies, kMaxCopiesPerRecord);
  q.Edit();
  q.SetValue(QStringLiteral("yesprn"), true);
  q.SetValue(QStringLiteral("printzan"), after);
  q.Post();
  FlatduDBGrid1->scrollTo(FlatduDBGrid1->model()->index(row, 0));
  QString more;
  // When several records share the barcode, the status line says so, since only the first one was
  // marked.
  if (found.RecordCount() > 1)
    more = QStringLiteral("（有 %1 条记录是这个条形码，标记的是第一条）").arg(found.RecordCount());
  StatusBar1->showMessage(QStringLiteral("扫描 %1：%2，打印数量 %3%4")
                              .arg(code, q.AsString(QStringLiteral("demoName")))
                              .arg(after)
                              .arg(more),
                          8000);
}

}  // namespace app
