/*
 * Builds the settings dialog and three small dialogs it opens for a custom label stock, a label
 * printer's profile and calibration measurements. Each time the settings dialog is shown it
 * rereads the settings file into print_ and fills its boxes; changes stay in print_ and the boxes
 * until OkClick checks them and writes what ChosenPrintSettings merges from both. layout_stock_
 * records which stock the layout box speaks for, and shown_key_ which printer and stock the offset
 * boxes hold, so switching either first stores the shown values under the old choice. The small
 * dialogs run modally and are read back through Stock, Profile or Result once accepted.
 */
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
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Layouts.h"
#include "app/NumberBoxes.h"
#include "app/PriceCodeSettings.h"
#include "app/RetailSizePage.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelPrinters.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "store/myinifiles.h"

namespace app {

namespace {
const QString kCustomItem = QStringLiteral("自定义…");
// The role of the printer list that holds a label printer's name.
constexpr int kLabelRole = Qt::UserRole + 1;

// A dialog's 确定 and 取消 at the right of a row of their own at the foot of
// `layout`; 取消 closes the dialog unanswered.
void AddOkCancel(QDialog &dialog, QBoxLayout &layout, QPushButton *&ok, QPushButton *&cancel) {
  auto *buttons = new QHBoxLayout;
  ok = new QPushButton(QStringLiteral("确定"), &dialog);
  cancel = new QPushButton(QStringLiteral("取消"), &dialog);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout.addLayout(buttons);
  // Only 取消 is wired here; each dialog connects 确定 to its own OkClick, which checks the input
  // before calling accept.
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QDoubleSpinBox *MmBox(const QString &caption, QWidget *parent, double min, double max,
                      double step = 0.1) {
  // One decimal and a 0.1 mm step by default; callers may change the decimals afterwards, as
  // TStockForm does.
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
  // Captions and boxes go in pairs, two pairs to a grid row: pair i goes to row i/2, its caption
  // in column (i%2)*2 and its box just right of it, so 行数 (i=3) sits in row 1, columns 2 and 3.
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
  // Row 5 is the first free row after the five rows of pairs.
  grid->addWidget(Roll, 5, 0, 1, 4);
  layout->addLayout(grid);
  AddOkCancel(*this, *layout, OkBtn, CancelBtn);
  connect(OkBtn, &QPushButton::clicked, this, &TStockForm::OkClick);

  // The boxes start from the stock given, which StockChosen passes as the stored custom stock or
  // else the current one.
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
  // The name is always "custom", which ChosenPrintSettings and ShowPrintSettings look for to pick
  // the custom entry.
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

// Out-of-range boxes are reported first, then CheckStock judges the stock as a whole; after either
// problem the dialog stays open.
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

// ----------------------------------------------------------- label printer

TLabelPrinterForm::TLabelPrinterForm(const platform::LabelPrinterProfile &start,
                                     QStringList takenNames, QWidget *parent)
    : QDialog(parent), taken_(std::move(takenNames)) {
  setWindowTitle(QStringLiteral("标签打印机"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  NameEdit = new QLineEdit(start.name, this);
  TargetEdit = new QLineEdit(start.target, this);
  TargetEdit->setPlaceholderText(
      QStringLiteral("socket://192.168.1.50、/dev/usb/lp0 或 cups:队列名"));
  TargetEdit->setMinimumWidth(260);
  LanguageBox = new QComboBox(this);
  LanguageBox->addItem(QStringLiteral("TSPL"), int(platform::LabelLanguage::Tspl));
  LanguageBox->addItem(QStringLiteral("ZPL II"), int(platform::LabelLanguage::Zpl));
  LanguageBox->setCurrentIndex(LanguageBox->findData(int(start.language)));
  DpiBox = new QComboBox(this);
  for (int dpi : labelprint::kLabelPrinterDpis)
    DpiBox->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
  // A dpi that is not in kLabelPrinterDpis falls back to the first entry.
  DpiBox->setCurrentIndex(std::max(0, DpiBox->findData(start.dpi)));
  DensityBox = new RangeSpinBox(QStringLiteral("浓度"), 0, 15, this);
  DensityBox->setValue(start.density);
  SpeedBox = new RangeSpinBox(QStringLiteral("速度"), 1, 12, this);
  SpeedBox->setSuffix(QStringLiteral(" 英寸/秒"));
  SpeedBox->setValue(start.speed);
  MediaBox = new QComboBox(this);
  MediaBox->addItem(QStringLiteral("间隙纸"), int(platform::MediaSensing::Gap));
  MediaBox->addItem(QStringLiteral("黑标纸"), int(platform::MediaSensing::Mark));
  MediaBox->addItem(QStringLiteral("连续纸"), int(platform::MediaSensing::Continuous));
  MediaBox->setCurrentIndex(MediaBox->findData(int(start.media)));
  MediaMmBox = MmBox(QStringLiteral("间隙或黑标"), this, 0, 25);
  MediaMmBox->setValue(start.mediaMm);
  // A gap or mark length means nothing for continuous paper, so its box is disabled for it, here
  // and on every later choice.
  MediaMmBox->setEnabled(start.media != platform::MediaSensing::Continuous);
  connect(MediaBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    MediaMmBox->setEnabled(MediaBox->currentData().toInt() !=
                           int(platform::MediaSensing::Continuous));
  });
  form->addRow(QStringLiteral("名称："), NameEdit);
  form->addRow(QStringLiteral("连接："), TargetEdit);
  form->addRow(QStringLiteral("指令："), LanguageBox);
  form->addRow(QStringLiteral("分辨率："), DpiBox);
  form->addRow(QStringLiteral("浓度："), DensityBox);
  form->addRow(QStringLiteral("速度："), SpeedBox);
  form->addRow(QStringLiteral("纸张检测："), MediaBox);
  form->addRow(QStringLiteral("间隙或黑标："), MediaMmBox);
  layout->addLayout(form);
  AddOkCancel(*this, *layout, OkBtn, CancelBtn);
  connect(OkBtn, &QPushButton::clicked, this, &TLabelPrinterForm::OkClick);
}

platform::LabelPrinterProfile TLabelPrinterForm::Profile() const {
  platform::LabelPrinterProfile p;
  p.name = NameEdit->text();
  // The target is trimmed but the name is taken as typed, so two names that differ only by spaces
  // count as different.
  p.target = TargetEdit->text().trimmed();
  p.language = platform::LabelLanguage(LanguageBox->currentData().toInt());
  p.dpi = DpiBox->currentData().toInt();
  p.density = DensityBox->value();
  p.speed = SpeedBox->value();
  p.media = platform::MediaSensing(MediaBox->currentData().toInt());
  // Continuous paper stores 0; any other length is rounded to a tenth, so 2.96 becomes 3.0.
  p.mediaMm = p.media == platform::MediaSensing::Continuous
                  ? 0.0
                  : std::round(MediaMmBox->value() * 10.0) / 10.0;
  return p;
}

void TLabelPrinterForm::OkClick() {
  if (!BoxesInRange({DensityBox, SpeedBox, MediaMmBox}, QStringLiteral("请改正后再确定。"))) return;
  const platform::LabelPrinterProfile p = Profile();
  QString problem = labelprint::CheckProfile(p);
  // Uniqueness is checked only once CheckProfile passes; when editing, taken_ leaves out the
  // printer's own name, so an unchanged name is accepted.
  if (problem.isEmpty() && taken_.contains(p.name))
    problem = QStringLiteral("已经有名为“%1”的标签打印机，请换一个名称。").arg(p.name);
  if (!problem.isEmpty()) {
    platform::ShowMessage(problem, QStringLiteral("提示："));
    return;
  }
  accept();
}

// ------------------------------------------------------------- calibration

TCalibrationForm::TCalibrationForm(const Calibration &current, double pitchMm, int steps,
                                   QWidget *parent)
    : QDialog(parent), current_(current), pitch_mm_(pitchMm), steps_(steps) {
  setWindowTitle(QStringLiteral("输入测量结果"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral(
          "在校准页上量出中心十字偏离标签中心多少（向右、向下为正，向左、向上填负数）："),
      this));
  auto *form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  // Wider than what is kept, so that a value too large is said, not cut.
  ShiftXBox = MmBox(QStringLiteral("十字向右偏"), this, -50, 50);
  ShiftYBox = MmBox(QStringLiteral("十字向下偏"), this, -50, 50);
  DriftBox = MmBox(QStringLiteral("逐张偏移"), this, -50, 50);
  form->addRow(QStringLiteral("十字向右偏："), ShiftXBox);
  form->addRow(QStringLiteral("十字向下偏："), ShiftYBox);
  // The drift has a meaning only when at least one step is measured; a one-row sheet gives 0 steps
  // and leaves the box disabled.
  form->addRow(steps_ > 0 ? QStringLiteral("最后一张（或最后一行）\n比第一张又向下偏：")
                          : QStringLiteral("逐张偏移："),
               DriftBox);
  DriftBox->setEnabled(steps_ > 0);
  layout->addLayout(form);
  AddOkCancel(*this, *layout, OkBtn, CancelBtn);
  connect(OkBtn, &QPushButton::clicked, this, &TCalibrationForm::OkClick);
}

Calibration TCalibrationForm::Result() const {
  // The printer put the cross that far off: the offset takes it back, and
  // the drift over the measured pitches becomes a share of each pitch.
  Calibration c = current_;
  // The new offset is the current one minus the measured shift: an offset of 0.5 mm and a cross
  // 1.2 mm to the right give 0.5 − 1.2 = −0.7 mm.
  c.offsetXMm = std::round((current_.offsetXMm - ShiftXBox->value()) * 10.0) / 10.0;
  c.offsetYMm = std::round((current_.offsetYMm - ShiftYBox->value()) * 10.0) / 10.0;
  // A drift of 0.6 mm over 9 pitches of 33 mm is 0.6 / 297 × 100 ≈ 0.202 %, which is taken off the
  // current correction; the result is rounded to three decimals.
  if (steps_ > 0 && pitch_mm_ > 0)
    c.pitchPercent =
        std::round((current_.pitchPercent - DriftBox->value() / (steps_ * pitch_mm_) * 100.0) *
                   1000.0) /
        1000.0;
  return c;
}

void TCalibrationForm::OkClick() {
  const Calibration c = Result();
  QString problem;
  // The limits apply to the result, not to the measurements: a shift within ±50 mm can still push
  // the offset past kMaxOffsetMm. The offset is checked before the pitch.
  if (std::abs(c.offsetXMm) > kMaxOffsetMm || std::abs(c.offsetYMm) > kMaxOffsetMm)
    problem = QStringLiteral(
                  "这样偏移要达到 %1, %2 毫米，超过了 ±%3 毫米：打印机不会偏这么多，"
                  "请检查是否量错（例如量成了厘米，或量的不是中心十字）。")
                  .arg(QString::number(c.offsetXMm, 'f', 1), QString::number(c.offsetYMm, 'f', 1),
                       QString::number(kMaxOffsetMm, 'f', 0));
  else if (std::abs(c.pitchPercent) > kMaxPitchPercent)
    problem = QStringLiteral(
                  "逐张偏移折合间距校正 %1%，超过了 ±%2%：进纸不会差这么多，"
                  "请检查量的是不是最后一张（或最后一行）比第一张多偏的距离。")
                  .arg(QString::number(c.pitchPercent, 'f', 2),
                       QString::number(kMaxPitchPercent, 'f', 0));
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
  setFixedSize(436, 372);
  auto *layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  form->setLabelAlignment(Qt::AlignRight);
  // This is a starting text only; showEvent puts the stored shop name in its place.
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
  auto *labelButtons = new QHBoxLayout;
  AddLabelBtn = new QPushButton(QStringLiteral("添加标签打印机…"), printPage);
  EditLabelBtn = new QPushButton(QStringLiteral("修改…"), printPage);
  DeleteLabelBtn = new QPushButton(QStringLiteral("删除"), printPage);
  // These buttons are not auto-default, so pressing Enter in a field of the page does not press
  // them.
  for (QPushButton *b : {AddLabelBtn, EditLabelBtn, DeleteLabelBtn}) {
    b->setAutoDefault(false);
    labelButtons->addWidget(b);
  }
  labelButtons->addStretch(1);
  printForm->addRow(QString(), labelButtons);
  StockBox = new QComboBox(printPage);
  StockBox->setMinimumWidth(250);
  // Built-in stocks come in list order, with their names as data. The custom entry must stay last,
  // because ShowPrintSettings and StockChosen take count() − 1 as its index.
  for (const labelprint::LabelStock &s : labelprint::BuiltInStocks())
    StockBox->addItem(s.caption, s.name);
  StockBox->addItem(kCustomItem, QStringLiteral("custom"));
  printForm->addRow(QStringLiteral("标签纸："), StockBox);
  auto *layoutRow = new QHBoxLayout;
  LayoutBox = new QComboBox(printPage);
  LayoutBox->setMinimumWidth(160);
  DesignBtn = new QPushButton(QStringLiteral("版式设计…"), printPage);
  DesignBtn->setAutoDefault(false);
  // showEvent makes the button visible only when OnDesign is set.
  DesignBtn->setVisible(false);
  layoutRow->addWidget(LayoutBox);
  layoutRow->addWidget(DesignBtn);
  layoutRow->addStretch(1);
  printForm->addRow(QStringLiteral("版式："), layoutRow);
  PhoneEdit = new QLineEdit(printPage);
  PhoneEdit->setMaxLength(20);
  PhoneEdit->setToolTip(QStringLiteral("“明码标价”版式上印的价格监督电话"));
  printForm->addRow(QStringLiteral("价格监督电话："), PhoneEdit);
  OffsetXBox = MmBox(QStringLiteral("左右偏移"), printPage, -kMaxOffsetMm, kMaxOffsetMm);
  OffsetYBox = MmBox(QStringLiteral("上下偏移"), printPage, -kMaxOffsetMm, kMaxOffsetMm);
  printForm->addRow(QStringLiteral("左右偏移："), OffsetXBox);
  printForm->addRow(QStringLiteral("上下偏移："), OffsetYBox);
  // Three decimals, matching the rounding that ChosenPrintSettings applies.
  PitchBox =
      new RangeMmBox(QStringLiteral("间距校正"), -kMaxPitchPercent, kMaxPitchPercent, printPage);
  PitchBox->setDecimals(3);
  PitchBox->setSingleStep(0.01);
  PitchBox->setSuffix(QStringLiteral(" %"));
  printForm->addRow(QStringLiteral("间距校正："), PitchBox);
  auto *calibrateButtons = new QHBoxLayout;
  CalibrateBtn = new QPushButton(QStringLiteral("打印校准页"), printPage);
  MeasureBtn = new QPushButton(QStringLiteral("输入测量结果…"), printPage);
  for (QPushButton *b : {CalibrateBtn, MeasureBtn}) {
    b->setAutoDefault(false);
    calibrateButtons->addWidget(b);
  }
  calibrateButtons->addStretch(1);
  printForm->addRow(QString(), calibrateButtons);
  PageControl1->addTab(printPage, QStringLiteral("打印设置"));
  RetailSizes = new RetailSizePage;
  PageControl1->addTab(RetailSizes, QStringLiteral("条码尺寸"));
  PriceCodes = new PriceCodePage;
  PageControl1->addTab(PriceCodes, QStringLiteral("店内码"));
  // The sizes depend on the printer and stock chosen on the print page, so they are worked out
  // anew each time this tab is opened.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (PageControl1->currentWidget() == RetailSizes) ShowRetailSizes();
  });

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
  // activated fires only when the user makes a choice, so index changes made in code (in
  // ShowPrintSettings, or the revert in StockChosen) never open the custom stock dialog;
  // currentIndexChanged fires for both, so the layout box follows every change.
  connect(StockBox, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { platform::RunGuarded([this, index] { StockChosen(index); }); });
  connect(StockBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int) { ShowLayout(); });
  connect(DesignBtn, &QPushButton::clicked, this, [this] {
    platform::RunGuarded([this] {
      if (!OnDesign) return;
      // The layout box's choice is stored for its stock before the designer runs; FillLayouts then
      // reloads the names and keeps that choice if it still exists.
      print_.layouts[layout_stock_] = LayoutBox->currentData().toString();
      OnDesign();
      FillLayouts();
    });
  });
  connect(CalibrateBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { CalibrateClick(); }); });
  connect(MeasureBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { MeasureClick(); }); });
  connect(AddLabelBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { AddLabelPrinter(); }); });
  connect(EditLabelBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { EditLabelPrinter(); }); });
  connect(DeleteLabelBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { DeleteLabelPrinter(); }); });
  connect(PrinterBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    // Edit and delete apply only to label printers; the offset boxes switch to the calibration of
    // the new choice.
    const bool label = !ChosenLabelName().isEmpty();
    EditLabelBtn->setEnabled(label);
    DeleteLabelBtn->setEnabled(label);
    ShowCalibration();
  });
}

void TsetForm2::showEvent(QShowEvent *event) {
  // Everything is read from the file again on each showing, so changes dropped with 取消 do not come
  // back.
  QDialog::showEvent(event);
  {
    store::TMyIniFile ini(settingsFile_);
    Edit1->setText(
        ini.ReadString(store::kSettingsSection, store::kShopNameKey, store::kDefaultShopName));
  }
  print_ = ReadPrintSettings(settingsFile_);
  DesignBtn->setVisible(bool(OnDesign));
  PhoneEdit->setText(print_.pricePhone);
  // layout_stock_ is cleared before the boxes are filled, so the StockBox changes below store no
  // layout (ShowLayout returns early); FillLayouts sets it again.
  layout_stock_.clear();
  ShowPrintSettings(print_);
  PriceCodes->SetFormat(ReadPriceCodeFormat(settingsFile_));
  FillLayouts();
}

void TsetForm2::FillLayouts() {
  // The first fill after showEvent shows the settings' layout, and later fills keep the box's
  // current choice. A name that is no longer in the catalogue falls back to the first entry.
  const QString shown =
      layout_stock_.isEmpty() ? print_.LayoutName() : LayoutBox->currentData().toString();
  LayoutBox->clear();
  for (const QString &name : LayoutNames(Catalogue ? Catalogue : CatalogueConnection()))
    LayoutBox->addItem(name, name);
  LayoutBox->setCurrentIndex(std::max(0, LayoutBox->findData(shown)));
  layout_stock_ = StockBox->currentData().toString();
}

void TsetForm2::ShowLayout() {
  if (layout_stock_.isEmpty() || !LayoutBox) return;  // not filled yet
  // The outgoing choice is kept under the stock it was made for. The newly chosen stock then shows
  // its own layout, or kClassicLayoutName when it has none stored.
  print_.layouts[layout_stock_] = LayoutBox->currentData().toString();
  layout_stock_ = StockBox->currentData().toString();
  const auto it = print_.layouts.find(layout_stock_);
  const QString name = it == print_.layouts.end() || it->second.isEmpty()
                           ? labelprint::kClassicLayoutName
                           : it->second;
  LayoutBox->setCurrentIndex(std::max(0, LayoutBox->findData(name)));
}

// Entries, in order: the system default (empty data), each queue the system lists, the kept queue
// marked 未找到 if it is gone, then each label printer. A label printer named labelName takes the
// selection over the queue match.
void TsetForm2::FillPrinters(const QString &labelName) {
  const QString queue = print_.printer;
  PrinterBox->clear();
  PrinterBox->addItem(QStringLiteral("系统默认打印机"), QString());
  const QStringList queues = platform::Printer().Printers();
  for (const QString &q : queues) PrinterBox->addItem(q, q);
  if (!queue.isEmpty() && !queues.contains(queue))
    // Kept as chosen: the queue may come back; printing falls back meanwhile.
    PrinterBox->addItem(QStringLiteral("%1（未找到）").arg(queue), queue);
  int chosen = std::max(0, PrinterBox->findData(queue));
  // Label printers keep the queue of the settings as their data, so that
  // choosing one leaves the queue as it was for the program's other uses.
  for (const platform::LabelPrinterProfile &p : print_.labelPrinters) {
    PrinterBox->addItem(QStringLiteral("%1（标签打印机）").arg(p.name), queue);
    PrinterBox->setItemData(PrinterBox->count() - 1, p.name, kLabelRole);
    if (p.name == labelName) chosen = PrinterBox->count() - 1;
  }
  PrinterBox->setCurrentIndex(chosen);
  const bool label = !ChosenLabelName().isEmpty();
  EditLabelBtn->setEnabled(label);
  DeleteLabelBtn->setEnabled(label);
}

QString TsetForm2::ChosenLabelName() const {
  // Empty for queue entries, which carry no data in this role.
  return PrinterBox->currentData(kLabelRole).toString();
}

void TsetForm2::AddLabelPrinter() {
  QStringList taken;
  for (const platform::LabelPrinterProfile &p : print_.labelPrinters) taken << p.name;
  platform::LabelPrinterProfile start;
  // With two label printers the proposed name is 标签打印机3; it can still clash with a renamed
  // printer, which the form then refuses.
  start.name = QStringLiteral("标签打印机%1").arg(print_.labelPrinters.size() + 1);
  TLabelPrinterForm form(start, taken, this);
  if (form.exec() != QDialog::Accepted) return;
  print_.labelPrinters.push_back(form.Profile());
  // The new printer becomes the selected entry.
  FillPrinters(form.Profile().name);
}

void TsetForm2::EditLabelPrinter() {
  const QString name = ChosenLabelName();
  auto it = std::find_if(print_.labelPrinters.begin(), print_.labelPrinters.end(),
                         [&](const platform::LabelPrinterProfile &p) { return p.name == name; });
  // There is nothing to edit when the selection is not a stored label printer.
  if (it == print_.labelPrinters.end()) return;
  QStringList taken;
  for (const platform::LabelPrinterProfile &p : print_.labelPrinters)
    if (p.name != name) taken << p.name;
  TLabelPrinterForm form(*it, taken, this);
  if (form.exec() != QDialog::Accepted) return;
  *it = form.Profile();
  // The printer is selected again under its possibly new name.
  FillPrinters(it->name);
}

void TsetForm2::DeleteLabelPrinter() {
  const QString name = ChosenLabelName();
  // Every profile with that name is removed, and the selection falls back to the kept queue.
  print_.labelPrinters.erase(
      std::remove_if(print_.labelPrinters.begin(), print_.labelPrinters.end(),
                     [&](const platform::LabelPrinterProfile &p) { return p.name == name; }),
      print_.labelPrinters.end());
  FillPrinters(QString());
}

void TsetForm2::ShowPrintSettings(const PrintSettings &s) {
  shown_key_.clear();  // the boxes are filled anew below
  FillPrinters(s.ChosenLabelPrinter() ? s.labelPrinter : QString());

  const int custom = StockBox->count() - 1;
  StockBox->setItemText(custom, s.hasCustomStock ? s.customStock.caption : kCustomItem);
  // A stock name that is not in the list gives -1, so the first entry is shown.
  const int at =
      s.stock.name == QLatin1String("custom") ? custom : StockBox->findData(s.stock.name);
  StockBox->setCurrentIndex(std::max(0, at));
  // stockIndex_ is the entry to return to when the custom stock dialog is cancelled.
  stockIndex_ = StockBox->currentIndex();
  OffsetXBox->setValue(s.offsetXMm);
  OffsetYBox->setValue(s.offsetYMm);
  PitchBox->setValue(s.pitchPercent);
  // The key is set last, so ShowCalibration, which the PrinterBox changes above trigger, stores
  // nothing while the boxes are being filled.
  shown_key_ = PrintSettings::CalibrationKey(s.printer, ChosenLabelName(), s.stock.name);
}

void TsetForm2::StockChosen(int index) {
  const int custom = StockBox->count() - 1;
  if (index != custom) {
    stockIndex_ = index;
    ShowCalibration();
    return;
  }
  // Editing starts from the stored custom stock, or from the current stock when none exists yet;
  // cancelling puts the previous choice back.
  TStockForm form(print_.hasCustomStock ? print_.customStock : print_.stock, this);
  if (form.exec() != QDialog::Accepted) {
    StockBox->setCurrentIndex(stockIndex_);
    return;
  }
  print_.customStock = form.Stock();
  print_.hasCustomStock = true;
  StockBox->setItemText(custom, print_.customStock.caption);
  stockIndex_ = custom;
  ShowCalibration();
}

void TsetForm2::ShowCalibration() {
  if (shown_key_.isEmpty() || !OffsetXBox || !PitchBox) return;  // not shown yet
  const PrintSettings s = ChosenPrintSettings();
  const QString key = PrintSettings::CalibrationKey(s.printer, s.labelPrinter, s.stock.name);
  // Nothing changes while the same printer and stock stay chosen.
  if (key == shown_key_) return;
  // What the boxes show stays with the printer and stock it was for.
  print_.calibrations[shown_key_] = Calibration{s.offsetXMm, s.offsetYMm, s.pitchPercent};
  // The new choice's calibration, as CalibrationOf gives it, then fills the boxes.
  const Calibration c = print_.CalibrationOf(s.printer, s.labelPrinter, s.stock.name);
  OffsetXBox->setValue(c.offsetXMm);
  OffsetYBox->setValue(c.offsetYMm);
  PitchBox->setValue(c.pitchPercent);
  shown_key_ = key;
}

void TsetForm2::MeasureClick() {
  // Range errors are caught first, because the measurement form starts from the boxes' values.
  if (!BoxesInRange({OffsetXBox, OffsetYBox, PitchBox}, QStringLiteral("请改正后再输入。"))) return;
  const PrintSettings s = ChosenPrintSettings();
  const labelprint::LabelStock &stock = s.stock;
  // From the first label of a roll's run to the tenth; from the first row
  // of a sheet to its last.
  const int steps = stock.roll ? 9 : std::max(0, stock.rows - 1);
  // The pitch is one label plus its gap: 30 mm labels with a 3 mm gap give 33 mm. The result only
  // fills the boxes; it is written when 确定 is pressed.
  TCalibrationForm form(Calibration{s.offsetXMm, s.offsetYMm, s.pitchPercent},
                        stock.cellHeightMm + stock.gapYMm, steps, this);
  if (form.exec() != QDialog::Accepted) return;
  const Calibration c = form.Result();
  OffsetXBox->setValue(c.offsetXMm);
  OffsetYBox->setValue(c.offsetYMm);
  PitchBox->setValue(c.pitchPercent);
}

PrintSettings TsetForm2::ChosenPrintSettings() const {
  // Starts from print_, so label printers, calibrations and other stocks' layouts carry over and
  // only what the boxes show is replaced. A stock name that FindStock does not know leaves
  // print_'s stock. Offsets are rounded to a tenth of a millimetre and the pitch to a thousandth
  // of a percent.
  PrintSettings s = print_;
  s.printer = PrinterBox->currentData().toString();
  s.labelPrinter = ChosenLabelName();
  const QString name = StockBox->currentData().toString();
  if (name == QLatin1String("custom") && print_.hasCustomStock)
    s.stock = print_.customStock;
  else if (const labelprint::LabelStock *builtIn = labelprint::FindStock(name))
    s.stock = *builtIn;
  s.offsetXMm = std::round(OffsetXBox->value() * 10.0) / 10.0;
  s.offsetYMm = std::round(OffsetYBox->value() * 10.0) / 10.0;
  s.pitchPercent = std::round(PitchBox->value() * 1000.0) / 1000.0;
  if (!layout_stock_.isEmpty()) s.layouts[layout_stock_] = LayoutBox->currentData().toString();
  s.pricePhone = PhoneEdit->text().trimmed();
  return s;
}

void TsetForm2::CalibrateClick() {
  // The page goes to the printer chosen here, with the stock and offset
  // shown here, so that a new offset can be tried before it is kept.
  if (!BoxesInRange({OffsetXBox, OffsetYBox, PitchBox}, QStringLiteral("请改正后再打印校准页。")))
    return;
  const PrintSettings s = ChosenPrintSettings();
  // For a label printer, options.stock first goes through RollStockForLabelPrinter and the page is
  // printed through a device of its own; when that call returns false nothing is printed.
  if (const platform::LabelPrinterProfile *label = s.ChosenLabelPrinter()) {
    labelprint::LabelJobOptions options = s.JobOptions();
    if (!labelprint::RollStockForLabelPrinter(label->name, options.stock)) return;
    platform::LabelPrinterDevice device(*label);
    labelprint::RunCalibrationJob(options, false, &device);
    return;
  }
  // Otherwise the chosen queue is set up for the stock first; when that returns false nothing is
  // printed.
  if (!labelprint::UseChosenPrinter(s.printer, s.JobOptions().stock)) return;
  labelprint::RunCalibrationJob(s.JobOptions(), false);
}

void TsetForm2::ShowRetailSizes() {
  const PrintSettings s = ChosenPrintSettings();
  // The dpi comes from the label printer, else from the stock when StockPrinterDpi gives a
  // positive value, else 600 is assumed.
  if (const platform::LabelPrinterProfile *label = s.ChosenLabelPrinter()) {
    RetailSizes->Show(s.stock, label->dpi, label->name);
  } else if (const int dpi = labelprint::StockPrinterDpi(s.stock); dpi > 0) {
    RetailSizes->Show(s.stock, dpi, QStringLiteral("卷筒标签的热敏打印机"));
  } else {
    RetailSizes->Show(s.stock, 600, QStringLiteral("按 600 dpi 的打印机计"));
  }
}

void TsetForm2::OkClick() {
  // Checks run in order: box ranges, the price code format (its tab is brought forward), then the
  // telephone; the first problem stops 确定.
  if (!BoxesInRange({OffsetXBox, OffsetYBox, PitchBox}, QStringLiteral("请改正后再确定。"))) return;
  if (const QString problem = PriceCodes->Problem(); !problem.isEmpty()) {
    PageControl1->setCurrentWidget(PriceCodes);
    platform::ShowMessage(QStringLiteral("店内码的格式不对：") + problem, QStringLiteral("提示："));
    return;
  }
  // One digit followed by 2 to 19 digits or hyphens, 3 to 20 characters in all: "12315" and
  // "010-12315" pass, while an empty field or one starting with "+" fails.
  static const QRegularExpression phone(QStringLiteral("^[0-9][0-9-]{2,19}$"));
  if (!phone.match(PhoneEdit->text().trimmed()).hasMatch()) {
    platform::ShowMessage(
        QStringLiteral("价格监督电话只能填 3 到 20 位数字或“-”，例如 12315。请改正后再确定。"),
        QStringLiteral("提示："));
    PageControl1->setCurrentIndex(PageControl1->indexOf(PhoneEdit->parentWidget()));
    PhoneEdit->setFocus();
    return;
  }
  {
    // The ini object lives in its own block, so it is gone before WritePrintSettings writes the
    // same file.
    store::TMyIniFile ini(settingsFile_);
    ini.WriteString(store::kSettingsSection, store::kShopNameKey, Edit1->text());
  }
  WritePrintSettings(settingsFile_, ChosenPrintSettings());
  WritePriceCodeFormat(settingsFile_, PriceCodes->Format());
  accept();
}

}  // namespace app
