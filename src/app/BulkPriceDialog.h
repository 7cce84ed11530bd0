#pragma once
// "批量调价…": for the selected records, the records of a tree node or the
// search result, add or subtract an amount or a percentage, or set a price,
// then round. The preview lists every record's old and new price line; "确定"
// is the only way to store them, and stores them all or none.
#include <QDialog>
#include <vector>

#include "store/PriceChange.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace app {

class PriceChangeModel;

class TBulkPriceDialog : public QDialog {
  Q_OBJECT
 public:
  struct Record {
    qint64 id;
    QString name, price;
  };
  // A set of records to choose from; an empty one is offered but disabled.
  struct Scope {
    QString caption;
    std::vector<Record> records;
  };
  TBulkPriceDialog(std::vector<Scope> scopes, int chosenScope, QWidget *parent = nullptr);
  ~TBulkPriceDialog() override;

  // The change as the preview shows it now (records left as they are carry
  // their reason).
  const std::vector<store::PriceChangeRow> &Plan() const { return plan_; }
  // Records the plan changes.
  int Changing() const;

  std::vector<QRadioButton *> ScopeButtons;
  QComboBox *Operation = nullptr;  // 加金额, 减金额, 加百分比, 减百分比, 设为
  QLineEdit *Amount = nullptr;
  QComboBox *Rounding = nullptr;  // 不取整, 整元, 0.5 元, 尾数 .9, 尾数 .8
  QTableView *Preview = nullptr;
  QLabel *Summary = nullptr;
  QPushButton *OkButton = nullptr, *CancelButton = nullptr;

 private:
  void UpdatePlan();
  std::vector<Scope> scopes_;
  std::vector<store::PriceChangeRow> plan_;
  PriceChangeModel *model_ = nullptr;
};

}  // namespace app
