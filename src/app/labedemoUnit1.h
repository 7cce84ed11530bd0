#pragma once
// The main window: the template tree on the left, the pages "可视设计"
// (design) and "直接编辑" (direct edit) on the right.
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DataGrid.h"
#include "platform/Picture.h"

namespace barcode {
class TBarCode;
}

class QAction;
class QComboBox;
class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace store {
class TDataModule2;
class RecordSearch;
struct PriceChangeRow;
}  // namespace store
namespace platform {
class ScanCapture;
}
namespace labelprint {
class TpribarcodeForm2;
}

namespace app {

class RangeSpinBox;

class TlabedemoForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TlabedemoForm1(store::TDataModule2 &dataModule, QWidget *parent = nullptr);
  ~TlabedemoForm1() override;

  void BuildTemplateTree();
  void TreeView1Click();
  void CenterDesignImage();
  void loadini();

  // Template editor: top-bar "添加", "修改", "删除" and the panel's
  // "确定", "修改", "取消".
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn6Click();
  void BitBtn8Click();
  void BitBtn7Click();
  void RenderPanelPreview();
  // The top-bar "修改" of a template fills the panel from its lines.
  void FillPanelFromTemplate(const QTreeWidgetItem *node);
  // The grid shows the records of a tree node (none without one).
  void ShowRecordsOf(const QTreeWidgetItem *node);
  void CollectPanelValues(QStringList &list) const;

  // Label sketches on the window's pictures.
  void DrawTemplatePicture(const QStringList &lines);
  void DrawEditorPreview();
  void FlatduDBGrid1CellClick(int column);

  // Record grid: "删除" and the descriptors of the marked records.
  void BitBtn14Click();
  // A record marked for printing and where its labels end in the job.
  struct MarkedRecord {
    qint64 id;
    int labelsEnd;
    QString name = QString();  // 模板名, for the list of records lacking a layout's field
    QString barcode = QString(), price = QString();  // as printed, for the print log
  };
  // The descriptors of the marked records from the current row on, and the
  // records they came from; the marks are left as they are.
  void CollectGridLabels(QStringList &list, int defaultCopies,
                         std::vector<MarkedRecord> *marked = nullptr);
  // Clears, in one transaction, the marks of the records whose labels are
  // all among the first `labelsPrinted` of the job, and writes in the same
  // transaction the print log: each record with the labels of it printed,
  // the printer (or "PDF", "预览：…") and the stock.
  void ClearPrintMarks(const std::vector<MarkedRecord> &marked, int labelsPrinted,
                       const QString &target = QString(), const QString &stock = QString());
  // Print commands: "打印预览" and "直接打印" print the marked records,
  // "打印标签" the selected template.
  void BitBtn15Click();
  void BitBtn18Click();
  void BitBtn9Click();

  // Record files and check digits: "导入…", "导出…" (buttons on the page
  // "直接编辑" and in the menu "文件"), "修正校验位" on the grid, and the
  // question before a job whose barcodes have a wrong check digit.
  void SetUpRecordCommands();
  void ImportCsvClick();
  void ImportCsvFile(const QString &path);
  void ExportCsvClick();
  bool ExportCsvFile(const QString &path);
  void FixCheckDigitsClick();
  // "生成店内码": the selected records' barcodes from their item number
  // ("编号" line) and price line, in the shop's format of the settings.
  void MakePriceCodesClick();
  QAction *MakePriceCodeAction = nullptr;
  int MarkedWrongCheckDigits() const;
  static int TemplateWrongCheckDigits(const QStringList &templateLines);
  // True when there is nothing to ask or the user answers Yes.
  bool ConfirmCheckDigits(int wrong);
  QPushButton *ImportButton = nullptr, *ExportButton = nullptr;
  QAction *ImportAction = nullptr, *ExportAction = nullptr, *FixCheckDigitAction = nullptr;

  // Print options beside the print commands: "起始标签" on both pages (1 to
  // the cells of a page of the chosen stock; another number typed is refused
  // by the print command; back to 1 after a job that used it); and the printer, stock and
  // offset from the settings put on a label job.
  void SetUpPrintOptions();
  void UpdateStartLabelRange();
  // Also puts the layout on the job: the one chosen in the "版式" box beside
  // the command (layoutBox), or the stock's from the settings. When records
  // lack a field the layout requires, they are listed (names[i] names label
  // i) and the user may print anyway; false when the job is not to run.
  bool ApplyPrintSettings(labelprint::TpribarcodeForm2 &form, int startLabel,
                          QComboBox *layoutBox = nullptr, const QStringList &names = {});
  // Where a finished job went, for the print log: the printer's name, "PDF",
  // or "预览：" before it for a job shown in the preview.
  static QString JobTarget(const labelprint::TpribarcodeForm2 &form);
  RangeSpinBox *StartLabel1 = nullptr;  // design page, beside "打印标签"
  RangeSpinBox *StartLabel2 = nullptr;  // direct-edit page, beside "打印预览" and "直接打印"
  // "版式" beside the direct-edit page's "起始标签": "按设置" (the stock's
  // layout from the settings) or a layout for this one print. The design
  // page has none (LayoutChoice1 stays nullptr): its bar is full.
  QComboBox *LayoutChoice1 = nullptr, *LayoutChoice2 = nullptr;
  void FillLayoutChoices();

  // Shop work (labedemoUnit1_find.cpp, labedemoUnit1_prices.cpp): "查找"
  // over the whole catalogue (Ctrl+F, Esc clears), the filter "变价未打印"
  // and "全部标记", scans, "价格记录…", "批量调价…" and "撤销调价".
  void SetUpShopCommands();
  // The grid shows what the find box and the filter ask for, or the
  // selected node's records when they ask for nothing.
  void ApplyRecordFilter();
  bool RecordFilterActive() const;
  // Whether the tree shows the node in bold as one of the finds or their
  // categories.
  bool NodeMarked(const QTreeWidgetItem *node) const;
  void ClearFind();
  void MarkAllClick();
  void ScanReceived(const QString &code);
  void PriceHistoryClick();
  void BulkPriceClick();
  void UndoPriceClick();
  // The records a bulk change may act on: IDs with name and price line.
  struct PricedRecord {
    qint64 id;
    QString name, price;
  };
  QLineEdit *FindEdit = nullptr;       // "查找"
  QCheckBox *ChangedFilter = nullptr;  // "变价未打印"
  QPushButton *MarkAllButton = nullptr, *HistoryButton = nullptr, *BulkPriceButton = nullptr,
              *UndoPriceButton = nullptr;
  QLabel *FindCount = nullptr;
  QAction *ScanCaptureAction = nullptr, *ScanAskAction = nullptr;
  platform::ScanCapture *Scanner = nullptr;

  // Settings, barcode format, help, web page, about box.
  void SettingsClick();
  // "版式设计…" (文件 menu, and beside the stock in the settings): the
  // layout editor on the chosen stock, the marked records as its samples.
  void DesignLayoutClick();
  QAction *DesignLayoutAction = nullptr;
  // The catalogue when it is open (its layouts), else nullptr.
  platform::Connection *Catalogue();
  void FormatChanged();
  void HelpClick();
  void WebClick();
  void AboutClick();
  QString SettingsFile() const;

  // Tree node data: a template node carries the row's ID (its state index)
  // and its TemplateLines.
  static int NodeLevel(const QTreeWidgetItem *node);
  static qint64 NodeId(const QTreeWidgetItem *node);
  static QStringList NodeTemplateLines(const QTreeWidgetItem *node);
  static QStringList MakeTemplateLines(const platform::Query &query);
  // The row of a tool bar that holds widget; null when none does.
  static QBoxLayout *RowOf(QWidget *widget);
  // Reads a template node's row again, as it is stored now, into the node's
  // text and TemplateLines: the grid, an import or another window may have
  // changed it since the tree was built. A row that has gone leaves the
  // node as it was.
  void RefreshTemplateNode(QTreeWidgetItem *node);
  // Template nodes for the rows stored after the one of this ID (an
  // import's), each under its category, a new category where a build puts
  // it; the rest of the tree stays as it is.
  void AddTemplateNodes(qint64 afterId);
  qint64 LargestTemplateId();

  // Fields other parts of the window use.
  QStringList FsetAdd;
  QString Fgongmi;

  // Components, named as the window's designer named them.
  QTreeWidget *TreeView1 = nullptr;
  QMenu *TreePopupMenu = nullptr;
  QAction *RefreshAction = nullptr;
  QSplitter *Splitter1 = nullptr;
  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr;  // "可视设计"
  QWidget *TabSheet2 = nullptr;  // "直接编辑"
  QStatusBar *StatusBar1 = nullptr;
  QLabel *DataFolderPanel = nullptr;  // the status bar's data folder

  // Design page.
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn9 = nullptr,
              *BitBtn5 = nullptr;
  QCheckBox *prCheckBox9 = nullptr;
  QLineEdit *prsuEdit11 = nullptr;
  QWidget *Panel1 = nullptr;  // fills the design page under its top bar
  QLabel *Image1 = nullptr;
  platform::Picture Image1Picture{187, 163};  // what Image1 shows
  barcode::TBarCode *BarCode1 = nullptr;      // never visible: draws barcodes onto pictures
  QWidget *Panel3 = nullptr;                  // template editor, docked at the bottom
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr,
            *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr,
            *Edit9 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
            *CheckBox5 = nullptr, *CheckBox6 = nullptr, *CheckBox7 = nullptr, *CheckBox8 = nullptr;
  QPushButton *BitBtn6 = nullptr, *BitBtn7 = nullptr, *BitBtn8 = nullptr;

  // Direct-edit page.
  QPushButton *BitBtn14 = nullptr, *BitBtn15 = nullptr, *BitBtn18 = nullptr, *BitBtn4 = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
               *RadioButton4 = nullptr;
  QLineEdit *Edit10 = nullptr;
  platform::DataGrid *FlatduDBGrid1 = nullptr;
  QLabel *Image2 = nullptr;
  platform::Picture Image2Picture{172, 185};  // what Image2 shows
  QLabel *Image3 = nullptr;

  // Menu commands.
  QAction *ExitAction = nullptr, *SettingsAction = nullptr, *HelpAction = nullptr,
          *WebAction = nullptr, *AboutAction = nullptr;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FormCreate();
  void BuildMenus();
  QWidget *BuildDesignPage();
  QWidget *BuildEditorPanel(QWidget *parent);
  QWidget *BuildDirectEditPage();
  void SetUpGrid();
  void PageChanged(int index);
  void FitTreeWidth();
  void TreeChanged();  // asks for one FitTreeWidth once the event loop runs again
  // Draws a label sketch of eight TemplateLines-shaped lines onto a picture;
  // prepareBarcode (may be empty) readies BarCode1 before it draws.
  void DrawSketch(platform::Picture &picture, QLabel *image, const QStringList &lines, int textLeft,
                  bool drawBarcode, int barcodeLeft, const std::function<void()> &prepareBarcode);
  void ShowPicture(QLabel *image, const platform::Picture &picture);
  // Human-readable text of BarCode1 by the chosen format.
  void ApplyFormatToBarCode();
  void Select(const QString &sql);
  void Execute(const QString &sql);
  void ConnectCommands();
  void PrintMarkedRecords(bool preview);
  void ReturnFocus();

  store::TDataModule2 &dm_;
  // The panel's values as filled from a template (columns barcode, labdi,
  // cbiho, cName, cxinho, danwei, candi, demoName, danjain); empty when the
  // panel was not filled from one.
  QStringList panelFilled_;
  bool treeFitPending_ = false;
  QHash<QString, int> textWidths_;  // of node texts in treeFont_
  QFont treeFont_;
  // Shop work: the search over the catalogue, the tree nodes marked for its
  // hits, and the last bulk price change with the price history it ended at.
  std::unique_ptr<store::RecordSearch> search_;
  std::vector<qint64> foundIds_;
  QStringList findTerms_;
  QSet<qint64> markedIds_;
  QSet<QString> markedCategories_;
  QHash<qint64, QTreeWidgetItem *> nodeOfId_;
  bool nodeMapStale_ = true;
  bool filtering_ = false;  // ApplyRecordFilter runs
  std::vector<store::PriceChangeRow> lastBulk_;
  qint64 lastBulkHistory_ = -1;
  // Every record found (also those beyond the ones the grid shows), as the
  // bulk price change takes them.
  std::vector<PricedRecord> FindResultRecords();
  QTreeWidgetItem *NodeOfRecord(qint64 id);
  void MarkTreeHits();
  void SelectNodeOfCurrentRecord();
};

// A record's copy count ("打印数量") is a whole number from 0 to this.
constexpr qint64 kMaxCopiesPerRecord = 100000;

// The maker's web page, opened by "访问Tarvel网站".
extern const QString kMakerWebAddress;

// The single main window, set by the program start.
extern TlabedemoForm1 *labedemoForm1;

}  // namespace app
