#include "app/setUnit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/NumberBoxes.h"
#include "labelprint/LabelDevice.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "store/myinifiles.h"

namespace app {

namespace {
const QString kCustomItem = QStringLiteral("自定义…");

QDoubleSpinBox *MmBox(const QString &caption, QWidget *parent, double min, double max,
                      double step = 0.1) {
  auto *box = new RangeMmBox(caption, min, max, parent);
  box->setDecimals(1);
  box->setSingleStep(step);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}
}  // namespace

// ------------------------------------------------------------- custom stock

TStockForm::TStockForm(const labelprint::LabelStock &start, QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("自定义标签纸"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  // The ranges of a stock that CheckStock takes.
  PageWidth = MmBox(QStringLiteral("纸宽"), this, 10, 1000, 1);
  PageHeight = MmBox(QStringLiteral("纸高"), this, 10, 2000, 1);
  Columns = new RangeSpinBox(QStringLiteral("列数"), 1, 20, this);
  Rows = new RangeSpinBox(QStringLiteral("行数"), 1, 50, this);
  CellWidth = MmBox(QStringLiteral("标签宽"), this, 10, 1000);
  CellHeight = MmBox(QStringLiteral("标签高"), this, 10, 2000);
  TopMargin = MmBox(QStringLiteral("上边距"), this, 0, 1000);
  LeftMargin = MmBox(QStringLiteral("左边距"), this, 0, 1000);
  GapX = MmBox(QStringLiteral("列间距"), this, 0, 100);
  GapY = MmBox(QStringLiteral("行间距"), this, 0, 100);
  // Sheets are measured to a hundredth of a millimetre (6.35 mm = 1/4 in).
  for (QDoubleSpinBox *box :
       {PageWidth, PageHeight, CellWidth, CellHeight, TopMargin, LeftMargin, GapX, GapY})
    box->setDecimals(2);
  Roll = new QCheckBox(QStringLiteral("卷筒标签（每页一个标签）"), this);
  const std::pair<const char *, QWidget *> rows[] = {
      {"纸宽：", PageWidth},   {"纸高：", PageHeight},   {"列数：", Columns},
      {"行数：", Rows},        {"标签宽：", CellWidth},  {"标签高：", CellHeight},
      {"上边距：", TopMargin}, {"左边距：", LeftMargin}, {"列间距：", GapX},
      {"行间距：", GapY}};
  int i = 0;
  for (const auto &[caption, box] : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 2, (i % 2) * 2,
                    Qt::AlignRight);
    grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  grid->addWidget(Roll, 5, 0, 1, 4);
  layout->addLayout(grid);
  auto *buttons = new QHBoxLayout;
  OkBtn = new QPushButton(QStringLiteral("确定"), this);
  CancelBtn = new QPushButton(QStringLiteral("取消"), this);
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TStockForm::OkClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  PageWidth->setValue(start.pageWidthMm);
  PageHeight->setValue(start.pageHeightMm);
  Columns->setValue(start.columns);
  Rows->setValue(start.rows);
  CellWidth->setValue(start.cellWidthMm);
  CellHeight->setValue(start.cellHeightMm);
  TopMargin->setValue(start.topMm);
  LeftMargin->setValue(start.leftMm);
  GapX->setValue(start.gapXMm);
  GapY->setValue(start.gapYMm);
  Roll->setChecked(start.roll);
}

labelprint::LabelStock TStockForm::Stock() const {
  labelprint::LabelStock s;
  s.name = QStringLiteral("custom");
  s.pageWidthMm = PageWidth->value();
  s.pageHeightMm = PageHeight->value();
  s.columns = Columns->value();
  s.rows = Rows->value();
  s.cellWidthMm = CellWidth->value();
  s.cellHeightMm = CellHeight->value();
  s.topMm = TopMargin->value();
  s.leftMm = LeftMargin->value();
  s.gapXMm = GapX->value();
  s.gapYMm = GapY->value();
  s.roll = Roll->isChecked();
  // The caption as the settings file gives it back.
  labelprint::StockFromSetting(labelprint::StockToSetting(s), s);
  return s;
}

void TStockForm::OkClick() {
  if (!BoxesInRange({PageWidth, PageHeight, Columns, Rows, CellWidth, CellHeight, TopMargin,
                     LeftMargin, GapX, GapY},
                    QStringLiteral("请改正后再确定。")))
    return;
  const QString problem = labelprint::CheckStock(Stock());
  if (!problem.isEmpty()) {
    platform::ShowMessage(problem, QStringLiteral("提示："));
    return;
  }
  accept();
}

// ---------------------------------------------------------------- settings

TsetForm2::TsetForm2(const QString &settingsFile, QWidget *parent)
    : QDialog(parent), settingsFile_(settingsFile) {
  setWindowTitle(QStringLiteral("设置系统"));
  setFixedSize(436, 301);
  auto *layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  form->setLabelAlignment(Qt::AlignRight);
  Edit1 = new QLineEdit(store::kDefaultShopName, page);
  Edit1->setFixedWidth(170);
  form->addRow(QStringLiteral("店名或色司名："), Edit1);
  PageControl1->addTab(page, QStringLiteral("系统设置"));

  auto *printPage = new QWidget;
  auto *printForm = new QFormLayout(printPage);
  printForm->setLabelAlignment(Qt::AlignRight);
  PrinterBox = new QComboBox(printPage);
  PrinterBox->setMinimumWidth(250);
  printForm->addRow(QStringLiteral("打印机："), PrinterBox);
  StockBox = new QComboBox(printPage);
  StockBox->setMinimumWidth(250);
  for (const labelprint::LabelStock &s : labelprint::BuiltInStocks())
    StockBox->addItem(s.caption, s.name);
  StockBox->addItem(kCustomItem, QStringLiteral("custom"));
  printForm->addRow(QStringLiteral("标签纸："), StockBox);
  OffsetXBox = MmBox(QStringLiteral("左右偏移"), printPage, -kMaxOffsetMm, kMaxOffsetMm);
  OffsetYBox = MmBox(QStringLiteral("上下偏移"), printPage, -kMaxOffsetMm, kMaxOffsetMm);
  printForm->addRow(QStringLiteral("左右偏移："), OffsetXBox);
  printForm->addRow(QStringLiteral("上下偏移："), OffsetYBox);
  CalibrateBtn = new QPushButton(QStringLiteral("打印校准页"), printPage);
  CalibrateBtn->setAutoDefault(false);
  printForm->addRow(QString(), CalibrateBtn);
  PageControl1->addTab(printPage, QStringLiteral("打印设置"));

  layout->addWidget(PageControl1, 1);
  auto *buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
  BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TsetForm2::OkClick);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(StockBox, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { platform::RunGuarded([this, index] { StockChosen(index); }); });
  connect(CalibrateBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { CalibrateClick(); }); });
}

void TsetForm2::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  {
    store::TMyIniFile ini(settingsFile_);
    Edit1->setText(
        ini.ReadString(store::kSettingsSection, store::kShopNameKey, store::kDefaultShopName));
  }
  print_ = ReadPrintSettings(settingsFile_);
  ShowPrintSettings(print_);
}

void TsetForm2::ShowPrintSettings(const PrintSettings &s) {
  PrinterBox->clear();
  PrinterBox->addItem(QStringLiteral("系统默认打印机"), QString());
  const QStringList queues = platform::Printer().Printers();
  for (const QString &q : queues) PrinterBox->addItem(q, q);
  if (!s.printer.isEmpty() && !queues.contains(s.printer))
    // Kept as chosen: the queue may come back; printing falls back meanwhile.
    PrinterBox->addItem(QStringLiteral("%1（未找到）").arg(s.printer), s.printer);
  PrinterBox->setCurrentIndex(std::max(0, PrinterBox->findData(s.printer)));

  const int custom = StockBox->count() - 1;
  StockBox->setItemText(custom, s.hasCustomStock ? s.customStock.caption : kCustomItem);
  const int at =
      s.stock.name == QLatin1String("custom") ? custom : StockBox->findData(s.stock.name);
  StockBox->setCurrentIndex(std::max(0, at));
  stockIndex_ = StockBox->currentIndex();
  OffsetXBox->setValue(s.offsetXMm);
  OffsetYBox->setValue(s.offsetYMm);
}

void TsetForm2::StockChosen(int index) {
  const int custom = StockBox->count() - 1;
  if (index != custom) {
    stockIndex_ = index;
    return;
  }
  TStockForm form(print_.hasCustomStock ? print_.customStock : print_.stock, this);
  if (form.exec() != QDialog::Accepted) {
    StockBox->setCurrentIndex(stockIndex_);
    return;
  }
  print_.customStock = form.Stock();
  print_.hasCustomStock = true;
  StockBox->setItemText(custom, print_.customStock.caption);
  stockIndex_ = custom;
}

PrintSettings TsetForm2::ChosenPrintSettings() const {
  PrintSettings s = print_;
  s.printer = PrinterBox->currentData().toString();
  const QString name = StockBox->currentData().toString();
  if (name == QLatin1String("custom") && print_.hasCustomStock)
    s.stock = print_.customStock;
  else if (const labelprint::LabelStock *builtIn = labelprint::FindStock(name))
    s.stock = *builtIn;
  s.offsetXMm = std::round(OffsetXBox->value() * 10.0) / 10.0;
  s.offsetYMm = std::round(OffsetYBox->value() * 10.0) / 10.0;
  return s;
}

void TsetForm2::CalibrateClick() {
  // The page goes to the printer chosen here, with the stock and offset
  // shown here, so that a new offset can be tried before it is kept.
  if (!BoxesInRange({OffsetXBox, OffsetYBox}, QStringLiteral("请改正后再打印校准页。"))) return;
  const PrintSettings s = ChosenPrintSettings();
  if (!labelprint::UseChosenPrinter(s.printer, s.JobOptions().stock)) return;
  labelprint::RunCalibrationJob(s.JobOptions(), false);
}

void TsetForm2::OkClick() {
  if (!BoxesInRange({OffsetXBox, OffsetYBox}, QStringLiteral("请改正后再确定。"))) return;
  {
    store::TMyIniFile ini(settingsFile_);
    ini.WriteString(store::kSettingsSection, store::kShopNameKey, Edit1->text());
  }
  WritePrintSettings(settingsFile_, ChosenPrintSettings());
  accept();
}

}  // namespace app
