/*
 * Builds the bulk price dialog and keeps its preview current. Radio buttons pick one of the scopes
 * passed in, one combo box picks the operation, a line edit holds the amount and a second combo
 * box picks the rounding. Any change to these runs UpdatePlan, which rebuilds plan_ with one
 * store::PlanPriceChange row per record of the checked scope and then resets PriceChangeModel. The
 * model reads plan_ in place through a pointer, so the table always shows the current vector. The
 * OK button is enabled only while the plan changes at least one record.
 */
#include "app/BulkPriceDialog.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace app {

// The preview's rows: name, old line, new line, and why a record stays.
class PriceChangeModel : public QAbstractTableModel {
 public:
  // The model keeps only a pointer to the dialog's plan_ and copies nothing. The row count and
  // every cell are read from that vector when a view asks for them.
  explicit PriceChangeModel(const std::vector<store::PriceChangeRow> *plan, QObject *parent)
      : QAbstractTableModel(parent), plan_(plan) {}
  // An empty reset tells attached views that every row may have changed. Because plan_ is read in
  // place, this is the only way a rebuilt plan reaches the table, so it must follow every change
  // to plan_.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // The table is flat: only the invisible root has rows, one for each plan entry.
  int rowCount(const QModelIndex &parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(plan_->size());
  }
  int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }
  // Column 2 is blank for a record that has a problem. Column 3 shows "不变" when there is no
  // problem and the line stays the same; otherwise it shows the problem text. For example, old
  // "单价:28" and new "单价:30" with no problem give "单价:30" in column 2 and an empty column 3.
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    const store::PriceChangeRow &row = (*plan_)[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return row.name;
      case 1:
        return row.oldLine;
      case 2:
        return row.problem.isEmpty() ? row.newLine : QString();
      default:
        return row.problem.isEmpty() && row.oldLine == row.newLine ? QStringLiteral("不变")
                                                                   : row.problem;
    }
  }
  // The section number indexes titles directly, so it relies on columnCount staying at 4.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    static const char *const titles[] = {"模板名", "原单价", "新单价", "说明"};
    return QString::fromUtf8(titles[section]);
  }

 private:
  const std::vector<store::PriceChangeRow> *plan_;
};

// Each scope becomes a radio button whose group id is its index in scopes_. A scope with no
// records still gets a button, but it is disabled. Its caption reads like "选中的记录（3 条）".
TBulkPriceDialog::TBulkPriceDialog(std::vector<Scope> scopes, int chosenScope, QWidget *parent)
    : QDialog(parent), scopes_(std::move(scopes)) {
  setWindowTitle(QStringLiteral("批量调价"));
  resize(620, 480);
  auto *layout = new QVBoxLayout(this);
  auto *scopeRow = new QHBoxLayout;
  scopeRow->addWidget(new QLabel(QStringLiteral("调价范围："), this));
  auto *group = new QButtonGroup(this);
  for (size_t i = 0; i < scopes_.size(); ++i) {
    auto *b = new QRadioButton(
        QStringLiteral("%1（%2 条）").arg(scopes_[i].caption).arg(scopes_[i].records.size()), this);
    b->setEnabled(!scopes_[i].records.empty());
    group->addButton(b, static_cast<int>(i));
    scopeRow->addWidget(b);
    ScopeButtons.push_back(b);
  }
  scopeRow->addStretch(1);
  layout->addLayout(scopeRow);
  // If chosenScope is negative or past the end, no button is checked, and UpdatePlan shows
  // "请选择调价范围。" with OK disabled.
  if (chosenScope >= 0 && chosenScope < static_cast<int>(ScopeButtons.size()))
    ScopeButtons[size_t(chosenScope)]->setChecked(true);

  auto *rule = new QHBoxLayout;
  Operation = new QComboBox(this);
  Operation->addItems({QStringLiteral("加金额（元）"), QStringLiteral("减金额（元）"),
                       QStringLiteral("加百分比（%）"), QStringLiteral("减百分比（%）"),
                       QStringLiteral("设为（元）")});
  Amount = new QLineEdit(this);
  Amount->setPlaceholderText(QStringLiteral("例如 2 或 1.5"));
  Rounding = new QComboBox(this);
  Rounding->addItems({QStringLiteral("不取整"), QStringLiteral("取整到元"),
                      QStringLiteral("取整到 0.5 元"), QStringLiteral("尾数取 .9"),
                      QStringLiteral("尾数取 .8")});
  rule->addWidget(Operation);
  rule->addWidget(Amount);
  rule->addWidget(new QLabel(QStringLiteral("取整："), this));
  rule->addWidget(Rounding);
  rule->addStretch(1);
  layout->addLayout(rule);

  // The model, Summary and OkButton must all exist before the signals below are connected and
  // before the first UpdatePlan call, because UpdatePlan touches all three.
  model_ = new PriceChangeModel(&plan_, this);
  Preview = new QTableView(this);
  Preview->setModel(model_);
  Preview->verticalHeader()->setDefaultSectionSize(20);
  Preview->horizontalHeader()->setStretchLastSection(true);
  Preview->setColumnWidth(0, 150);
  Preview->setColumnWidth(1, 130);
  Preview->setColumnWidth(2, 130);
  layout->addWidget(Preview, 1);
  Summary = new QLabel(this);
  layout->addWidget(Summary);

  auto *buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // idToggled fires both for the button turning off and for the one turning on. Acting only when
  // on is true rebuilds the plan once per switch instead of twice.
  connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) UpdatePlan();
  });
  connect(Operation, &QComboBox::currentIndexChanged, this, &TBulkPriceDialog::UpdatePlan);
  connect(Rounding, &QComboBox::currentIndexChanged, this, &TBulkPriceDialog::UpdatePlan);
  // textChanged rebuilds the preview on every keystroke, so a half-typed number shows its parse
  // message right away.
  connect(Amount, &QLineEdit::textChanged, this, &TBulkPriceDialog::UpdatePlan);
  UpdatePlan();
}

TBulkPriceDialog::~TBulkPriceDialog() = default;

// A record counts when it has no problem and its new line differs from its old one. This is the
// same rule the model uses to leave column 3 empty.
int TBulkPriceDialog::Changing() const {
  int n = 0;
  for (const store::PriceChangeRow &row : plan_)
    if (row.problem.isEmpty() && row.oldLine != row.newLine) ++n;
  return n;
}

// plan_ is cleared first, so when no scope is checked or the amount cannot be parsed, the table
// ends up empty and OK disabled.
void TBulkPriceDialog::UpdatePlan() {
  plan_.clear();
  const Scope *scope = nullptr;
  for (size_t i = 0; i < ScopeButtons.size(); ++i)
    if (ScopeButtons[i]->isChecked()) scope = &scopes_[i];
  // An empty optional means the text did not parse. The message then tells an empty field apart
  // from text that is not a number.
  const std::optional<qint64> value = store::ParseHundredths(Amount->text());
  if (!scope) {
    Summary->setText(QStringLiteral("请选择调价范围。"));
  } else if (!value) {
    Summary->setText(Amount->text().trimmed().isEmpty()
                         ? QStringLiteral("请填写金额或百分比。")
                         : QStringLiteral("“%1”不是有效的数（例如 2、1.5 或 0.05）。")
                               .arg(Amount->text().trimmed()));
  } else {
    store::PriceRule rule;
    // Both combo indexes are cast straight to store enums, so the order of the combo items must
    // match the order of PriceOperation and PriceRounding.
    rule.operation = static_cast<store::PriceOperation>(Operation->currentIndex());
    rule.value = *value;
    rule.rounding = static_cast<store::PriceRounding>(Rounding->currentIndex());
    plan_.reserve(scope->records.size());
    for (const Record &r : scope->records)
      plan_.push_back(store::PlanPriceChange(r.id, r.name, r.price, rule));
    const int changing = Changing();
    Summary->setText(
        QStringLiteral("共 %1 条记录，%2 条要调价。按“确定”一次保存全部，之后可以“撤销调价”。")
            .arg(plan_.size())
            .arg(changing));
  }
  // The model is reset on every path, including the early-message ones, so a table showing a stale
  // plan is emptied too.
  model_->Reset();
  OkButton->setEnabled(Changing() > 0);
}

}  // namespace app
