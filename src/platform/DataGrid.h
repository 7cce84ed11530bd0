#pragma once
// The data-bound grid: a table view over a Query, with columns chosen by
// field name, boolean fields shown as check boxes, and in-place edits posted
// to the current row at once. It follows the query (new rows, edits, deletes)
// unless the query's controls are disabled. The highlighted row and the
// query's current row are one: moving the highlight (keys, clicks, header
// clicks) moves the query, and moving the query moves the highlight.
#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <vector>

#include "platform/DataAccess.h"

namespace platform {

struct GridColumn {
  QString title;
  QString field;
  int width = 64;
  bool checkBox = false;  // boolean field: shown and edited as a check box
  // A whole-number field: an edit is taken only when it is a whole number
  // from minimum to maximum; anything else is refused with a message and the
  // cell keeps its value.
  bool wholeNumber = false;
  qint64 minimum = 0;
  qint64 maximum = 0;
  // How a header click sorts the column: by text (in the order of Chinese
  // dictionaries, by pinyin), by the number the cell holds, or by the first
  // number in its text ("单价:28" sorts as 28).
  enum class SortAs { Text, Number, FirstNumber };
  SortAs sortAs = SortAs::Text;
};

class DataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataSetModel(Query *query, QObject *parent = nullptr);

  void SetColumns(std::vector<GridColumn> columns);
  const std::vector<GridColumn> &Columns() const { return columns_; }
  Query *DataSet() const { return query_; }
  void SetEvenRowColor(const QColor &color) { evenRowColor_ = color; }
  // The rule for edited texts: given the field and the text, an empty
  // answer lets it be stored; any other is shown and the cell keeps its value.
  using TextCheck = std::function<QString(const QString &field, const QString &text)>;
  void SetTextCheck(TextCheck check) { textCheck_ = std::move(check); }
  // Puts back the value the last stored cell edit replaced (once: the next
  // edit, or rows read anew, forget it). The row it stood on, or -1 when
  // there was nothing to undo.
  int UndoLastEdit();
  bool CanUndo() const { return lastEdit_.row >= 0; }

  // Rows sorted by a column (ascending or descending), or by none: back to
  // the stored order, the key's. Rows read anew are sorted the same way.
  // The current row stays on the same record.
  void SortRows(int column, Qt::SortOrder order);
  int SortColumn() const { return sortColumn_; }
  Qt::SortOrder SortOrder() const { return sortOrder_; }
  // Cells shown in the mark colour: given the field and the cell's text,
  // true for a cell to mark (found text). Empty: none.
  using CellMark = std::function<bool(const QString &field, const QString &text)>;
  void SetCellMark(CellMark mark, const QColor &color);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  int FieldColumn(int column) const;
  // Stores a value into a field of a row; false when the query refused it
  // (shown to the user).
  bool Store(int row, const QString &field, const QVariant &value);
  struct StoredEdit {
    int row = -1;
    QString field;
    QVariant before, after;
  };
  // The order of the rows for the sort chosen (see SortRows).
  std::vector<int> SortedOrder() const;
  StoredEdit lastEdit_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  quint64 sortedGeneration_ = 0;
  bool reordering_ = false;
  CellMark cellMark_;
  QColor markColor_;
  Query *query_;
  std::vector<GridColumn> columns_;
  QColor evenRowColor_;
  TextCheck textCheck_;
};

// One cell of the footer row: a fixed text, or the sum of a field over the
// rows shown, formatted as the number followed by suffix ("0 张" style).
struct FooterCell {
  QString text;
  QString sumField;
  QString suffix;
};

class DataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget *parent = nullptr);
  // Binds the grid to a query with these columns.
  void Bind(Query *query, std::vector<GridColumn> columns);
  DataSetModel *Model() const { return model_; }

  // A footer row under the rows, in its own colour; it follows the rows
  // shown and every edit.
  void SetFooter(std::vector<FooterCell> cells, const QColor &color);
  QString FooterText(int column) const;
  // A click on a column's header sorts by it: ascending, then descending,
  // then back to the stored order.
  void HeaderClicked(int column);
  // Colours of even rows (2nd, 4th, ...) and of the fixed cells (headers).
  void SetRowColors(const QColor &evenRows, const QColor &fixedCells);

 protected:
  void updateGeometries() override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // Ctrl+Z outside a cell editor undoes the last stored cell edit.
  void keyPressEvent(QKeyEvent *event) override;

 signals:
  // A cell was clicked; the query then stands on the clicked row.
  void CellClick(int column);
  // The query's current row moved with the highlight (any cause); -1 when
  // the grid shows no rows.
  void CurrentRowChanged(int row);

 private:
  void UpdateFooter();
  // The highlight follows the query's current row.
  void ShowQueryRow();
  bool syncing_ = false;
  DataSetModel *model_ = nullptr;
  std::vector<FooterCell> footerCells_;
  QWidget *footer_ = nullptr;
  QStringList footerTexts_;
  QColor footerColor_;
};

}  // namespace platform
