/*
 * Shows a Query's in-memory rows in a Qt table, with each GridColumn tying a grid column to a
 * field name. DataSetModel reads cells from the query and writes edits back one cell at a time by
 * moving the query, setting the value and posting it. It remembers the last stored cell so that
 * one edit can be undone. Sorting changes the order of the query's own rows through Reorder, and
 * the sort is applied again whenever the query's Generation shows that its rows were read anew.
 * DataGrid keeps the view's highlight and the query's current row in step in both directions, and
 * a syncing_ flag stops each side from echoing the other. A footer drawn in the bottom viewport
 * margin shows fixed texts or rounded column sums.
 */
#include "platform/DataGrid.h"

#include <QCollator>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/MessageBoxes.h"

namespace platform {

namespace {
// The footer row: painted under the rows, its cells aligned with the columns.
class FooterRow : public QWidget {
 public:
  // The widget keeps pointers to the grid's footer texts and color, not copies, so each paint
  // shows the grid's latest values and UpdateFooter only has to call update().
  FooterRow(QTableView *view, const QStringList *texts, const QColor *color)
      : QWidget(view), view_(view), texts_(texts), color_(color) {}

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), *color_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    // Column positions are relative to the viewport, so the vertical header's width is added when
    // it is shown: with a 12-pixel header, frame 1 and a column at viewport 0, the cell starts at
    // x = 13.
    const int origin = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    for (int c = 0; c < texts_->size(); ++c) {
      const int x = origin + view_->columnViewportPosition(c) + view_->frameWidth();
      const int w = view_->columnWidth(c);
      p.setPen(palette().color(QPalette::Mid));
      p.drawLine(x + w - 1, 0, x + w - 1, height());
      p.setPen(palette().color(QPalette::Text));
      // The text is inset 3 pixels on each side, so a 60-pixel column draws its text in a 54-pixel
      // box.
      p.drawText(QRect(x + 3, 0, w - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, texts_->at(c));
    }
  }

 private:
  QTableView *view_;
  const QStringList *texts_;
  const QColor *color_;
};
}  // namespace

DataSetModel::DataSetModel(Query *query, QObject *parent)
    : QAbstractTableModel(parent), query_(query) {
  connect(query_, &Query::DataSetChanged, this, [this] {
    // A DataSetChanged caused by this model's own Reorder is ignored here, because the caller
    // resets the model itself once Reorder returns.
    if (reordering_) return;
    lastEdit_ = StoredEdit();  // the rows it was made on are gone
    // Rows read anew come in the sort chosen.
    if (sortColumn_ >= 0 && query_->Generation() != sortedGeneration_) {
      // Recording the generation means later notices for the same read only reset the view and do
      // not sort the rows again.
      sortedGeneration_ = query_->Generation();
      reordering_ = true;
      query_->Reorder(SortedOrder());
      reordering_ = false;
    }
    beginResetModel();
    endResetModel();
  });
  // Rows the model does not yet have are ignored, so the dataChanged range always stays inside
  // rowCount().
  connect(query_, &Query::RowChanged, this, [this](int row) {
    if (row >= 0 && row < rowCount())
      emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
}

void DataSetModel::SetColumns(std::vector<GridColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

namespace {
// The first number in a text ("单价:4300元" gives 4300); none without one.
bool FirstNumberIn(const QString &text, double &number) {
  // Only a run of digits and dots counts: "-5" gives 5, because the sign is skipped. "v1.2.3"
  // fails as a whole, so the part before the first dot gives 1.
  int at = 0;
  while (at < text.size() && !text[at].isDigit()) ++at;
  if (at == text.size()) return false;
  int end = at;
  while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.'))) ++end;
  bool ok = false;
  number = text.mid(at, end - at).toDouble(&ok);
  if (!ok) number = text.mid(at, end - at).section(QLatin1Char('.'), 0, 0).toDouble(&ok);
  return ok;
}
}  // namespace

// Returns a permutation in the form Reorder takes. With no sort column, or a column whose field is
// missing, the rows go by ascending key, which is the stored order, and they stay as they are when
// there is no key column.
std::vector<int> DataSetModel::SortedOrder() const {
  const int n = query_->RecordCount();
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  const int key = query_->KeyColumn();
  std::vector<qint64> keys(static_cast<size_t>(n), 0);
  // Keys are read as integers and break ties in every sort mode, always ascending.
  for (int r = 0; key >= 0 && r < n; ++r) keys[size_t(r)] = query_->ValueAt(r, key).toLongLong();
  auto byKey = [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };
  const int field = sortColumn_ < 0 ? -1 : FieldColumn(sortColumn_);
  if (field < 0) {
    if (key >= 0) std::sort(order.begin(), order.end(), byKey);
    return order;
  }
  const GridColumn &column = columns_[size_t(sortColumn_)];
  const bool down = sortOrder_ == Qt::DescendingOrder;
  // Ties keep the stored order in either direction.
  if (column.checkBox || column.sortAs != GridColumn::SortAs::Text) {
    // Cells without a number come before every number.
    std::vector<double> numbers(size_t(n), 0);
    std::vector<char> has(size_t(n), 0);
    for (int r = 0; r < n; ++r) {
      const QVariant v = query_->ValueAt(r, field);
      double x = 0;
      bool ok = false;
      // A check box column gives every cell a number, 1 or 0, so no cell falls in the group
      // without a number.
      if (column.checkBox) {
        x = ReadBoolean(v) ? 1 : 0;
        ok = true;
      } else if (column.sortAs == GridColumn::SortAs::Number) {
        // In Number mode the whole trimmed text must parse: "12kg" counts as having no number
        // here, while the first-number mode reads it as 12.
        x = v.toString().trimmed().toDouble(&ok);
      } else {
        ok = FirstNumberIn(v.toString(), x);
      }
      numbers[size_t(r)] = x;
      has[size_t(r)] = ok;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const size_t i = size_t(a), j = size_t(b);
      // The comparison is reversed for descending order, so cells without a number come last in
      // that direction.
      if (has[i] != has[j]) return down ? has[i] > has[j] : has[i] < has[j];
      if (numbers[i] != numbers[j]) return down ? numbers[i] > numbers[j] : numbers[i] < numbers[j];
      return keys[i] < keys[j];
    });
    return order;
  }
  // Numeric mode compares runs of digits by their value, so "第2" sorts before "第10".
  QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
  collator.setNumericMode(true);
  // One key for each text: cells sharing a text (see Query) share its key.
  // Only texts the query holds are known by where they lie; a text made
  // from another value lives only for the moment.
  std::vector<QCollatorSortKey> sortKeys;
  std::vector<int> keyOfRow(static_cast<size_t>(n));
  // Equal texts kept in separate buffers each get their own key. That only costs one more sortKey
  // call and gives the same order.
  QHash<const QChar *, int> keyOfText;
  for (int r = 0; r < n; ++r) {
    const QVariant v = query_->ValueAt(r, field);
    const QString text = v.toString();
    if (v.typeId() == QMetaType::QString && !text.isEmpty()) {
      const auto known = keyOfText.constFind(text.constData());
      if (known != keyOfText.constEnd()) {
        keyOfRow[size_t(r)] = known.value();
        continue;
      }
      keyOfText.insert(text.constData(), int(sortKeys.size()));
    }
    keyOfRow[size_t(r)] = int(sortKeys.size());
    sortKeys.push_back(collator.sortKey(text));
  }
  // The address map is no longer needed once every row points at its sort key.
  keyOfText.clear();
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int c =
        sortKeys[size_t(keyOfRow[size_t(a)])].compare(sortKeys[size_t(keyOfRow[size_t(b)])]);
    if (c != 0) return down ? c > 0 : c < 0;
    return keys[size_t(a)] < keys[size_t(b)];
  });
  return order;
}

// A column outside the grid, such as -1, goes back to the stored order. The new generation is
// recorded so that the DataSetChanged handler does not sort the same rows a second time.
void DataSetModel::SortRows(int column, Qt::SortOrder order) {
  sortColumn_ = column >= 0 && column < columnCount() ? column : -1;
  sortOrder_ = order;
  sortedGeneration_ = query_->Generation();
  // A pending edit belongs to the current row, so it is posted before the rows change places.
  if (query_->Editing()) query_->Post();
  reordering_ = true;
  try {
    query_->Reorder(SortedOrder());
  } catch (...) {
    // The flag is cleared before the error is passed on; otherwise every later DataSetChanged
    // would be ignored.
    reordering_ = false;
    throw;
  }
  reordering_ = false;
  // The stored edit names a row by its position, and that position no longer holds the same record
  // after the reorder.
  lastEdit_ = StoredEdit();
  beginResetModel();
  endResetModel();
}

void DataSetModel::SetCellMark(CellMark mark, const QColor &color) {
  cellMark_ = std::move(mark);
  markColor_ = color;
  // The mark can change the color of any cell, so the whole grid is repainted.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : query_->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int DataSetModel::FieldColumn(int column) const {
  return query_->FieldIndex(columns_.at(column).field);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return QVariant();
  const int field = FieldColumn(index.column());
  if (field < 0) return QVariant();
  if (role == Qt::BackgroundRole) {
    // The mark callback gets the field name and the cell text, and it is not asked about check box
    // columns.
    if (cellMark_ && !columns_[index.column()].checkBox &&
        cellMark_(columns_[index.column()].field, query_->ValueAt(index.row(), field).toString()))
      return markColor_;
    // Row index 1 is the second row shown, so the even rows, counted from 1, get the color.
    return index.row() % 2 == 1 && evenRowColor_.isValid() ? QVariant(evenRowColor_) : QVariant();
  }
  const QVariant value = query_->ValueAt(index.row(), field);
  const bool check = columns_[index.column()].checkBox;
  // Check box columns answer only CheckStateRole and show no text.
  if (check && role == Qt::CheckStateRole) return ReadBoolean(value) ? Qt::Checked : Qt::Unchecked;
  if (check) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return value.isNull() ? QVariant(QString()) : value.toString();
  return QVariant();
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid()) return false;
  const GridColumn &column = columns_[index.column()];
  QVariant stored;
  if (column.checkBox && role == Qt::CheckStateRole) {
    stored = QVariant(value.toInt() == Qt::Checked);
  } else if (!column.checkBox && role == Qt::EditRole && column.wholeNumber) {
    bool isNumber = false;
    const qint64 n = value.toString().trimmed().toLongLong(&isNumber);
    // Both bounds are inclusive: with a range of 0 to 100, " 42 " is stored as 42, while "101" or
    // "4.5" is refused and the cell keeps its old value.
    if (!isNumber || n < column.minimum || n > column.maximum) {
      ShowError(QStringLiteral("“%1”只能填写 %2 到 %3 之间的整数，%4没有保存，原来的值保留不变。")
                    .arg(column.title, QString::number(column.minimum),
                         QString::number(column.maximum), QuoteForMessage(value.toString())),
                QStringLiteral("提示："));
      return false;
    }
    stored = QVariant(n);
  } else if (!column.checkBox && role == Qt::EditRole) {
    // The text check returns the reason for refusing a value, and an empty reason lets the value
    // through.
    const QString problem = textCheck_ ? textCheck_(column.field, value.toString()) : QString();
    if (!problem.isEmpty()) {
      ShowError(problem + QStringLiteral("没有保存，原来的值保留不变。"), QStringLiteral("提示："));
      return false;
    }
    stored = value.toString().isEmpty() ? QVariant() : value;  // a cleared cell becomes null
  } else {
    return false;
  }
  const int field = FieldColumn(index.column());
  // The old value is captured before the write. The new value is read back from the query after
  // the post, so UndoLastEdit compares against what the query holds rather than what was typed.
  const QVariant before = field < 0 ? QVariant() : query_->ValueAt(index.row(), field);
  if (!Store(index.row(), column.field, stored)) return false;
  lastEdit_ = StoredEdit{index.row(), column.field, before,
                         field < 0 ? stored : query_->ValueAt(index.row(), field)};
  return true;
}

bool DataSetModel::Store(int row, const QString &field, const QVariant &value) {
  bool ok = false;
  // ok becomes true only after Post returns, so any exception leaves it false. Cancel drops the
  // half-set edit before the exception is passed on.
  RunGuarded([&] {
    query_->MoveTo(row);
    try {
      query_->SetValue(field, value);
      query_->Post();
      ok = true;
    } catch (...) {
      query_->Cancel();
      throw;
    }
  });
  return ok;
}

int DataSetModel::UndoLastEdit() {
  // The stored edit is cleared before it is checked, so undo goes back one step only and a second
  // undo does nothing.
  const StoredEdit edit = lastEdit_;
  lastEdit_ = StoredEdit();
  if (edit.row < 0 || edit.row >= rowCount()) return -1;
  // Only while the cell still holds what the edit stored.
  const int field = query_->FieldIndex(edit.field);
  // A cell changed since then, or a field that has gone missing, is left as it is.
  if (field < 0 || query_->ValueAt(edit.row, field) != edit.after) return -1;
  return Store(edit.row, edit.field, edit.before) ? edit.row : -1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Check box columns can be ticked but not edited as text, and every other column can be edited.
  f |= columns_[index.column()].checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Horizontal && section >= 0 && section < columnCount())
    return columns_[section].title;
  return QVariant();
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent) {
  // Rows are 20 pixels high, and the 12-pixel vertical header serves only as a row marker. The
  // highlight is always one whole row.
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setFixedWidth(12);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  horizontalHeader()->setSortIndicatorShown(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunGuarded([&] { HeaderClicked(column); }); });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
    if (!model_ || !index.isValid()) return;
    RunGuarded([&] {
      // The query moves to the clicked row before CellClick is emitted, so handlers read the
      // clicked row.
      model_->DataSet()->MoveTo(index.row());
      emit CellClick(index.column());
    });
  });
}

void DataGrid::Bind(Query *query, std::vector<GridColumn> columns) {
  // The connections from the old query to this grid are removed, and then the old model is
  // deleted.
  if (model_) disconnect(model_->DataSet(), nullptr, this, nullptr);
  delete model_;
  model_ = new DataSetModel(query, this);
  model_->SetColumns(std::move(columns));
  setModel(model_);
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::UpdateFooter);
  connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::UpdateFooter);
  // The highlight moves the query: keys, clicks on cells or row headers, and
  // in-place edits that move on all end up here.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current, const QModelIndex &) {
            // The handler ignores moves made by ShowQueryRow itself, and it ignores all moves
            // while the query's controls are disabled.
            if (syncing_ || !model_ || !current.isValid()) return;
            Query *q = model_->DataSet();
            if (q->ControlsDisabled()) return;
            if (current.row() != q->RecNo()) {
              RunGuarded([&] { q->MoveTo(current.row()); });
              // A move the query refused (a pending edit that could not be
              // saved) puts the highlight back on the query's row.
              if (current.row() != q->RecNo()) {
                ShowQueryRow();
                return;
              }
            }
            emit CurrentRowChanged(q->RecNo());
          });
  // The query moves the highlight: a reload, a delete, First/Next.
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::ShowQueryRow);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &DataGrid::ShowQueryRow);
  connect(query, &Query::CurrentChanged, this, &DataGrid::ShowQueryRow);
  for (int i = 0; i < model_->columnCount(); ++i)
    setColumnWidth(i, model_->Columns()[static_cast<size_t>(i)].width);
  UpdateFooter();
  ShowQueryRow();
}

// syncing_ is set around the selection change so that the currentRowChanged handler does not call
// MoveTo on the query again. CurrentRowChanged is emitted only when the highlight really moved or
// was cleared.
void DataGrid::ShowQueryRow() {
  if (!model_ || syncing_) return;
  Query *q = model_->DataSet();
  if (q->ControlsDisabled()) return;
  const int row = q->RecNo();
  const QModelIndex current = currentIndex();
  syncing_ = true;
  if (row < 0 || row >= model_->rowCount()) {
    if (current.isValid()) selectionModel()->clear();
    syncing_ = false;
    emit CurrentRowChanged(-1);
    return;
  }
  // The highlight keeps the column it was on, and uses column 0 when there was none.
  const bool moved = !current.isValid() || current.row() != row;
  if (moved)
    selectionModel()->setCurrentIndex(
        model_->index(row, current.isValid() ? current.column() : 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  syncing_ = false;
  if (moved) emit CurrentRowChanged(row);
}

void DataGrid::HeaderClicked(int column) {
  if (!model_) return;
  // Ascending, descending, then the stored order again.
  if (model_->SortColumn() != column) {
    model_->SortRows(column, Qt::AscendingOrder);
  } else if (model_->SortOrder() == Qt::AscendingOrder) {
    model_->SortRows(column, Qt::DescendingOrder);
  } else {
    model_->SortRows(-1, Qt::AscendingOrder);
  }
  if (model_->SortColumn() >= 0) {
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(model_->SortColumn(), model_->SortOrder());
  } else {
    horizontalHeader()->setSortIndicatorShown(false);
  }
  // After the reorder, the view scrolls so the record under the highlight stays in sight.
  if (currentIndex().isValid()) scrollTo(currentIndex());
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Home and End go to the first and last record, as the highlight is a row.
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

void DataGrid::keyPressEvent(QKeyEvent *event) {
  // While a cell editor is open, the undo key is left to the editor. Otherwise the query moves to
  // the row that was restored.
  if (model_ && event->matches(QKeySequence::Undo) && state() != EditingState) {
    const int row = model_->UndoLastEdit();
    if (row >= 0) model_->DataSet()->MoveTo(row);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::SetFooter(std::vector<FooterCell> cells, const QColor &color) {
  footerCells_ = std::move(cells);
  footerColor_ = color;
  // The footer widget is made once. It repaints on horizontal scrolling and column resizing
  // because its cells follow the column positions.
  if (!footer_) {
    footer_ = new FooterRow(this, &footerTexts_, &footerColor_);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_,
            qOverload<>(&QWidget::update));
  }
  UpdateFooter();
  // This makes room for the footer in the bottom margin right away.
  updateGeometries();
}

void DataGrid::SetRowColors(const QColor &evenRows, const QColor &fixedCells) {
  // The row color only reaches a model that is already bound, so this must be called after Bind.
  if (model_) model_->SetEvenRowColor(evenRows);
  setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid #a0a0c0; }"
                     "QTableCornerButton::section { background-color: %1; }")
          .arg(fixedCells.name()));
}

void DataGrid::UpdateFooter() {
  footerTexts_.clear();
  // The texts are rebuilt on every model reset and every dataChanged. Grid columns beyond the
  // footer cells get empty text.
  if (!model_ || footerCells_.empty()) return;
  Query *q = model_->DataSet();
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (c >= static_cast<int>(footerCells_.size())) {
      footerTexts_ << QString();
      continue;
    }
    const FooterCell &cell = footerCells_[static_cast<size_t>(c)];
    if (cell.sumField.isEmpty()) {
      footerTexts_ << cell.text;
      continue;
    }
    double sum = 0;
    const int field = q->FieldIndex(cell.sumField);
    for (int r = 0; field >= 0 && r < q->RecordCount(); ++r) sum += q->ValueAt(r, field).toDouble();
    // Cells that do not convert to a number count as 0, and a missing field sums to 0. The sum is
    // rounded half away from zero: 12.5 and 3.25 give 15.75, which shows as "16" followed by the
    // suffix.
    footerTexts_ << QString::number(static_cast<qint64>(std::llround(sum))) + cell.suffix;
  }
  if (footer_) footer_->update();
}

QString DataGrid::FooterText(int column) const {
  // Out-of-range columns give empty text.
  return column >= 0 && column < footerTexts_.size() ? footerTexts_[column] : QString();
}

void DataGrid::updateGeometries() {
  QTableView::updateGeometries();  // sets the header margins
  if (footer_) {
    // The footer is one row high, and the viewport margin reserves that height below the rows.
    const int footerHeight = verticalHeader()->defaultSectionSize();
    QMargins margins = viewportMargins();
    // The margins are set only when they differ, so repeated layout passes do not set them again
    // each time.
    if (margins.bottom() != footerHeight) {
      margins.setBottom(footerHeight);
      setViewportMargins(margins);
    }
    const QRect vp = viewport()->geometry();
    // The footer sits just below the viewport and spans the widget inside its frame.
    footer_->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), footerHeight);
  }
}

}  // namespace platform
