#pragma once
// The settings dialog: the shop name printed at the foot of every label, and
// on the page "打印设置" the printer, the label stock, the printer's offset
// and the calibration page.
#include <QDialog>
#include <functional>

#include "app/PrintSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace platform {
class Connection;
}

namespace app {
class PriceCodePage;
class RetailSizePage;
}  // namespace app

namespace app {

// "自定义…": a label stock of the user's own, in millimetres. "确定" keeps
// it only when every cell fits the page; otherwise it says what does not.
class TStockForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStockForm(const labelprint::LabelStock &start, QWidget *parent = nullptr);
  labelprint::LabelStock Stock() const;

  QDoubleSpinBox *PageWidth = nullptr, *PageHeight = nullptr, *CellWidth = nullptr,
                 *CellHeight = nullptr, *TopMargin = nullptr, *LeftMargin = nullptr,
                 *GapX = nullptr, *GapY = nullptr;
  QSpinBox *Columns = nullptr, *Rows = nullptr;
  QCheckBox *Roll = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  void OkClick();
};

// "添加标签打印机…" and "修改…": a label printer spoken to in its own
// language, by its name, connection, language, resolution, darkness, speed
// and media sensing. "确定" keeps it only when every value can be used and
// no other label printer has its name.
class TLabelPrinterForm : public QDialog {
  Q_OBJECT
 public:
  TLabelPrinterForm(const platform::LabelPrinterProfile &start, QStringList takenNames,
                    QWidget *parent = nullptr);
  platform::LabelPrinterProfile Profile() const;

  QLineEdit *NameEdit = nullptr, *TargetEdit = nullptr;
  QComboBox *LanguageBox = nullptr, *DpiBox = nullptr, *MediaBox = nullptr;
  QSpinBox *DensityBox = nullptr, *SpeedBox = nullptr;
  QDoubleSpinBox *MediaMmBox = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  void OkClick();
  QStringList taken_;
};

// "输入测量结果…": what the user measured on the calibration page of the
// chosen printer and stock: how far the centre cross lies right of and
// below the label's centre, and (optionally) how much further down the cross
// of label 10 of a roll (or of the last row of a sheet) lies than that of
// the first. Gives the offset and pitch correction that make up for it;
// "确定" refuses values past what a printer can plausibly be off by.
class TCalibrationForm : public QDialog {
  Q_OBJECT
 public:
  // current: the calibration in use while the page was printed; pitchMm the
  // stock's pitch and steps the pitches from the first to the measured one.
  TCalibrationForm(const Calibration &current, double pitchMm, int steps,
                   QWidget *parent = nullptr);
  Calibration Result() const;

  QDoubleSpinBox *ShiftXBox = nullptr, *ShiftYBox = nullptr, *DriftBox = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  void OkClick();
  Calibration current_;
  double pitch_mm_;
  int steps_;
};

class TsetForm2 : public QDialog {
  Q_OBJECT
 public:
  // settingsFile: the program's "qvu.ini".
  explicit TsetForm2(const QString &settingsFile, QWidget *parent = nullptr);

  QTabWidget *PageControl1 = nullptr;
  QLineEdit *Edit1 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;  // "确定", "取消"

  // Page "打印设置".
  // "系统默认打印机", every installed queue and every label printer added.
  QComboBox *PrinterBox = nullptr;
  // "添加标签打印机…", "修改…" and "删除" (the last two for a label printer).
  QPushButton *AddLabelBtn = nullptr, *EditLabelBtn = nullptr, *DeleteLabelBtn = nullptr;
  QComboBox *StockBox = nullptr;  // the built-in stocks and "自定义…"
  // "左右偏移", "上下偏移" and "间距校正" of the printer and stock chosen.
  QDoubleSpinBox *OffsetXBox = nullptr, *OffsetYBox = nullptr, *PitchBox = nullptr;
  // "版式": the layout of the stock chosen (each stock keeps its own), and
  // "版式设计…" beside it; "价格监督电话" for the layouts that show it.
  QComboBox *LayoutBox = nullptr;
  QPushButton *DesignBtn = nullptr;
  QLineEdit *PhoneEdit = nullptr;
  // Opens the layout editor for "版式设计…"; set by the main window (the
  // dialog has no catalogue of its own). Empty: the button is hidden.
  std::function<void()> OnDesign;
  // The catalogue whose layouts the 版式 box offers besides the ready-made
  // ones; nullptr: the program's, when it has one open.
  platform::Connection *Catalogue = nullptr;
  QPushButton *CalibrateBtn = nullptr;  // "打印校准页"
  QPushButton *MeasureBtn = nullptr;    // "输入测量结果…"

  // Page "条码尺寸": the retail codes' module on the printer and stock chosen.
  RetailSizePage *RetailSizes = nullptr;
  // Page "店内码": the format of the shop's in-store codes with a price.
  PriceCodePage *PriceCodes = nullptr;

  // The printing settings as the page shows them now.
  PrintSettings ChosenPrintSettings() const;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void OkClick();
  void StockChosen(int index);
  void CalibrateClick();
  void MeasureClick();
  // Keeps what the boxes show for the printer and stock they were showing,
  // and shows what is kept for those chosen now.
  void ShowCalibration();
  void AddLabelPrinter();
  void EditLabelPrinter();
  void DeleteLabelPrinter();
  // The label printer chosen in the printer list; empty for a queue.
  QString ChosenLabelName() const;
  // Fills the printer list again, choosing the label printer of that name
  // (or, when empty, the queue of the settings).
  void FillPrinters(const QString &labelName);
  void ShowPrintSettings(const PrintSettings &settings);
  void ShowRetailSizes();
  QString settingsFile_;
  PrintSettings print_;   // as read, with the custom stock entered here
  int stockIndex_ = 0;    // the stock chosen before "自定义…"
  QString shown_key_;     // the printer and stock the calibration boxes show
  QString layout_stock_;  // the stock whose layout LayoutBox shows
  // Keeps the layout shown for its stock and shows that of the stock
  // chosen now.
  void ShowLayout();
  void FillLayouts();
};

}  // namespace app
