/*
 * Builds and runs the main window: a template tree on the left and tabs for a visual designer and
 * a record grid on the right. The tree has three levels, root, category by bintype and template,
 * and each template node keeps its row ID and eight display lines in item data. BuildTemplateTree
 * fills it in one pass over Labeldemo, AddTemplateNodes appends rows above a given ID, and
 * RefreshTemplateNode rereads one node. Clicks on nodes point the shared query labelZQuery1, which
 * the grid shows, at other rows through Select, and tree changes queue a single width fit.
 */
#include "app/labedemoUnit1.h"

#include <malloc.h>
#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Artwork.h"
#include "barcode/pBarCode.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "store/PriceChange.h"
#include "store/RecordSearch.h"
#include "store/dataUnit1.h"
#include "store/myinifiles.h"

namespace app {

TlabedemoForm1 *labedemoForm1 = nullptr;

namespace {

constexpr int kIdRole = Qt::UserRole;         // the node's state index: the row's ID
constexpr int kLinesRole = Qt::UserRole + 1;  // the node's TemplateLines
const QString kRootText = QStringLiteral("标签模板");
// A tree of a large catalogue keeps each node's eight lines as one text,
// joined by this character (no text typed or imported holds it).
constexpr QChar kLineSeparator(0x1F);
const QString kTitle = QStringLiteral("Tarvel标签打印 V1.3");

QPushButton *Button(const QString &caption, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setMinimumWidth(60);
  return b;
}

}  // namespace

// Searches the parent widget's layout and its nested layouts depth first for the one holding the
// widget directly; null for a widget without parent, a parent without layout, or a holding layout
// that is not a box layout.
QBoxLayout *TlabedemoForm1::RowOf(QWidget *widget) {
  // std::function lets the lambda call itself for nested layouts.
  std::function<QBoxLayout *(QLayout *)> find = [&](QLayout *layout) -> QBoxLayout * {
    if (!layout) return nullptr;
    if (layout->indexOf(widget) >= 0) return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i)
      if (QBoxLayout *found = find(layout->itemAt(i)->layout())) return found;
    return nullptr;
  };
  return widget && widget->parentWidget() ? find(widget->parentWidget()->layout()) : nullptr;
}

namespace {

QWidget *TopBar(int height, QWidget *parent) {
  auto *bar = new QWidget(parent);
  bar->setFixedHeight(height);
  return bar;
}

}  // namespace

TlabedemoForm1::TlabedemoForm1(store::TDataModule2 &dataModule, QWidget *parent)
    : QMainWindow(parent), dm_(dataModule) {
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  BuildMenus();

  StatusBar1 = new QStatusBar(this);
  // Four fixed-width panels; only the 300-wide one gets a stretch factor and becomes
  // DataFolderPanel.
  for (int width : {150, 300, 150, 60}) {
    auto *panel = new QLabel(StatusBar1);
    panel->setFixedWidth(width);
    StatusBar1->addWidget(panel, width == 300 ? 1 : 0);
    if (width == 300) DataFolderPanel = panel;
  }
  // The data folder in use, whole: the panel grows with the window.
  DataFolderPanel->setMinimumWidth(300);
  // Lifting the fixed width set in the loop lets the stretch factor widen the panel.
  DataFolderPanel->setMaximumWidth(QWIDGETSIZE_MAX);
  DataFolderPanel->setText(QStringLiteral("数据文件夹：") +
                           QDir::toNativeSeparators(dm_.ProgramFolder()));
  // The tooltip holds the full path for when the panel is too narrow to show it.
  DataFolderPanel->setToolTip(DataFolderPanel->text());
  setStatusBar(StatusBar1);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  TreeView1 = new QTreeWidget(Splitter1);
  TreeView1->setHeaderHidden(true);
  TreeView1->setIndentation(23);
  TreeView1->setIconSize(QSize(20, 20));
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  {  // the selection stays visible when the tree loses focus
    QPalette pal = TreeView1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(pal);
  }
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  TreePopupMenu = new QMenu(TreeView1);
  RefreshAction = TreePopupMenu->addAction(QStringLiteral("刷新"));
  connect(RefreshAction, &QAction::triggered, this,
          [this] { platform::RunGuarded([this] { BuildTemplateTree(); }); });
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    // The menu opens at the click, mapped from viewport to screen coordinates.
    TreePopupMenu->popup(TreeView1->viewport()->mapToGlobal(pos));
  });
  connect(TreeView1, &QTreeWidget::itemClicked, this,
          [this] { platform::RunGuarded([this] { TreeView1Click(); }); });

  PageControl1 = new QTabWidget(Splitter1);
  TabSheet1 = BuildDesignPage();
  TabSheet2 = BuildDirectEditPage();
  PageControl1->addTab(TabSheet1, QStringLiteral("可视设计"));
  PageControl1->addTab(TabSheet2, QStringLiteral("直接编辑"));
  connect(PageControl1, &QTabWidget::currentChanged, this, &TlabedemoForm1::PageChanged);

  Splitter1->addWidget(TreeView1);
  Splitter1->addWidget(PageControl1);
  // The tree is never narrower than its widest node.
  Splitter1->setCollapsible(0, false);
  // Measured once when the changes of a command are done (a build adds
  // every node one by one), not on every node.
  connect(TreeView1->model(), &QAbstractItemModel::rowsInserted, this,
          &TlabedemoForm1::TreeChanged);
  // dataChanged also covers renames by RefreshTemplateNode, not only new rows.
  connect(TreeView1->model(), &QAbstractItemModel::dataChanged, this, &TlabedemoForm1::TreeChanged);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // The tree starts 156 pixels wide and the pages take the rest of the 892-pixel default width.
  Splitter1->setSizes({156, 892 - 156});
  setCentralWidget(Splitter1);

  // The menu bar's height is added so that the area below it is 566 pixels high.
  resize(892, 566 + menuBar()->sizeHint().height());
  // Centres the window in its screen's available area.
  if (QScreen *screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());

  // Every widget exists before commands are connected and before FormCreate reads the database and
  // settings into them.
  ConnectCommands();
  FormCreate();
  SetUpRecordCommands();
  SetUpPrintOptions();
  SetUpShopCommands();
}

TlabedemoForm1::~TlabedemoForm1() {
  // FormDestroy: the editor's list and every node's TemplateLines go with the tree.
  FsetAdd.clear();
  TreeView1->clear();
  // Clears the global pointer only while it still refers to this window.
  if (labedemoForm1 == this) labedemoForm1 = nullptr;
}

void TlabedemoForm1::BuildMenus() {
  QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  DesignLayoutAction = file->addAction(QStringLiteral("版式设计…"));
  file->addSeparator();
  ExitAction = file->addAction(QStringLiteral("退出"));
  connect(ExitAction, &QAction::triggered, this, &QWidget::close);

  QMenu *settings = menuBar()->addMenu(QStringLiteral("设置系统(&S)"));
  SettingsAction = settings->addAction(QStringLiteral("设置系统"));

  QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  HelpAction = help->addAction(QStringLiteral("帮助"));
  help->addSeparator();
  WebAction = help->addAction(QStringLiteral("访问Tarvel网站"));
  help->addSeparator();
  AboutAction = help->addAction(QStringLiteral("关于..."));
}

QWidget *TlabedemoForm1::BuildDesignPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  QWidget *bar = TopBar(33, page);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  // BitBtn2 (修改) starts disabled; TreeView1Click enables it only for a template node.
  BitBtn1 = Button(QStringLiteral("添加"), bar);
  BitBtn2 = Button(QStringLiteral("修改"), bar);
  BitBtn2->setEnabled(false);
  BitBtn3 = Button(QStringLiteral("删除"), bar);
  BitBtn9 = Button(QStringLiteral("打印标签"), bar);
  prCheckBox9 = new QCheckBox(QStringLiteral("打印预览"), bar);
  prCheckBox9->setChecked(true);
  // The number of copies is plain text, starting at 1.
  prsuEdit11 = new QLineEdit(QStringLiteral("1"), bar);
  prsuEdit11->setFixedWidth(40);
  BitBtn5 = Button(QStringLiteral("帮助"), bar);
  for (QWidget *w : {static_cast<QWidget *>(BitBtn1), static_cast<QWidget *>(BitBtn2),
                     static_cast<QWidget *>(BitBtn3), static_cast<QWidget *>(BitBtn9),
                     static_cast<QWidget *>(prCheckBox9)})
    row->addWidget(w);
  row->addWidget(new QLabel(QStringLiteral("打印数量："), bar));
  row->addWidget(prsuEdit11);
  row->addWidget(new QLabel(QStringLiteral("张"), bar));
  row->addWidget(BitBtn5);
  row->addStretch(1);
  layout->addWidget(bar);

  // The panel fills the rest of the page; the design picture sits at a place
  // of its own (CenterDesignImage), the editor panel docks at the bottom.
  Panel1 = new QWidget(page);
  auto *panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addStretch(1);
  Image1 = new QLabel(Panel1);
  // The fixed 187 x 163 size is what CenterDesignImage uses to place the picture.
  Image1->setFixedSize(187, 163);
  Image1Picture.SetImage(DecorativePicture(187, 163).toImage());
  ShowPicture(Image1, Image1Picture);
  // A hidden, draw-only EAN-13 barcode whose text position ApplyFormatToBarCode sets from the
  // chosen format.
  BarCode1 = new barcode::TBarCode(Panel1);
  BarCode1->hide();
  BarCode1->SetDrawOnly(true);
  BarCode1->SetBevelOuter(platform::bvNone);
  BarCode1->font().SetName(QStringLiteral("Tahoma"));
  BarCode1->font().SetHeight(-12);
  BarCode1->SetModul(1);
  BarCode1->SetRatio(2.0);
  BarCode1->SetTextShow(barcode::tsBarCode);
  BarCode1->SetBarType(barcode::bcCodeEAN13);
  BarCode1->SetBarCode(QStringLiteral("123456789"));
  // The editor panel goes below the stretch, so when shown it docks at the bottom of Panel1; it
  // starts hidden.
  Panel3 = BuildEditorPanel(Panel1);
  panelLayout->addWidget(Panel3);
  Panel3->hide();
  // Panel1 takes all the height below the 33-pixel bar.
  layout->addWidget(Panel1, 1);
  return page;
}

QWidget *TlabedemoForm1::BuildEditorPanel(QWidget *parent) {
  auto *panel = new QWidget(parent);
  // Fixed at 163, the height CenterDesignImage subtracts while the panel shows.
  panel->setFixedHeight(163);
  auto *grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);

  auto edit = [panel](const QString &text) { return new QLineEdit(text, panel); };
  auto check = [panel](const QString &caption) { return new QCheckBox(caption, panel); };

  Edit1 = edit(QStringLiteral("模板1"));
  CheckBox1 = check(QStringLiteral("第一行"));
  Edit2 = edit(QStringLiteral("标题：Tarvel销售单"));
  CheckBox2 = check(QStringLiteral("第二行"));
  Edit4 = edit(QStringLiteral("编号：001"));
  CheckBox3 = check(QStringLiteral("第三行"));
  Edit5 = edit(QStringLiteral("品名：台式电脑"));
  CheckBox7 = check(QStringLiteral("最后行"));
  Edit6 = edit(QStringLiteral("单价：3元"));
  CheckBox4 = check(QStringLiteral("第四行"));
  Edit3 = edit(QStringLiteral("型号：ddd-98sw"));
  CheckBox5 = check(QStringLiteral("第五行"));
  Edit7 = edit(QStringLiteral("单位：台"));
  CheckBox6 = check(QStringLiteral("第六行"));
  Edit8 = edit(QStringLiteral("产地：中国"));
  CheckBox8 = check(QStringLiteral("是否打条码"));
  Edit9 = edit(QStringLiteral("209473643"));
  CheckBox8->setChecked(true);

  // Left column: the name, lines one to three and the last line (Edit6); right column: lines four
  // to six (Edit3, Edit7, Edit8) and the barcode switch with its data in Edit9.
  grid->addWidget(new QLabel(QStringLiteral("模板名称："), panel), 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(CheckBox1, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(CheckBox2, 2, 0);
  grid->addWidget(Edit4, 2, 1);
  grid->addWidget(CheckBox3, 3, 0);
  grid->addWidget(Edit5, 3, 1);
  grid->addWidget(CheckBox7, 4, 0);
  grid->addWidget(Edit6, 4, 1);
  grid->addWidget(CheckBox4, 1, 2);
  grid->addWidget(Edit3, 1, 3);
  grid->addWidget(CheckBox5, 2, 2);
  grid->addWidget(Edit7, 2, 3);
  grid->addWidget(CheckBox6, 3, 2);
  grid->addWidget(Edit8, 3, 3);
  grid->addWidget(CheckBox8, 4, 2);
  grid->addWidget(Edit9, 4, 3);

  auto *buttons = new QVBoxLayout;
  BitBtn6 = Button(QStringLiteral("确定"), panel);
  BitBtn8 = Button(QStringLiteral("修改"), panel);
  BitBtn8->hide();
  BitBtn7 = Button(QStringLiteral("取消"), panel);
  buttons->addWidget(BitBtn6);
  buttons->addWidget(BitBtn8);
  buttons->addWidget(BitBtn7);
  buttons->addStretch(1);
  // The button column spans all five grid rows at column 4.
  grid->addLayout(buttons, 0, 4, 5, 1);
  return panel;
}

QWidget *TlabedemoForm1::BuildDirectEditPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Two rows, so that the whole bar fits the page of a window of its
  // default size: the commands above, the choices for them below.
  QWidget *bar = TopBar(63, page);
  auto *rows = new QVBoxLayout(bar);
  rows->setContentsMargins(4, 1, 4, 1);
  rows->setSpacing(1);
  auto *row = new QHBoxLayout;
  auto *choices = new QHBoxLayout;
  rows->addLayout(row);
  rows->addLayout(choices);
  BitBtn14 = Button(QStringLiteral("删除"), bar);
  BitBtn15 = Button(QStringLiteral("打印预览"), bar);
  BitBtn18 = Button(QStringLiteral("直接打印"), bar);
  row->addWidget(BitBtn14);
  row->addWidget(BitBtn15);
  row->addWidget(BitBtn18);

  // Groups without a frame's margins: a row of choices as high as a button.
  auto *copies = new QGroupBox(bar);
  auto *copiesRow = new QHBoxLayout(copies);
  copiesRow->setContentsMargins(6, 1, 6, 1);
  RadioButton1 = new QRadioButton(QStringLiteral("每种只打印一张"), copies);
  RadioButton2 = new QRadioButton(QStringLiteral("每种打印"), copies);
  RadioButton1->setChecked(true);
  // The copies per record for the 每种打印 choice, as text starting at 10.
  Edit10 = new QLineEdit(QStringLiteral("10"), copies);
  Edit10->setFixedWidth(40);
  copiesRow->addWidget(RadioButton1);
  copiesRow->addWidget(RadioButton2);
  copiesRow->addWidget(Edit10);
  choices->addWidget(copies);

  BitBtn4 = Button(QStringLiteral("帮助"), bar);
  row->addWidget(BitBtn4);
  row->addStretch(1);

  auto *format = new QGroupBox(bar);
  auto *formatRow = new QHBoxLayout(format);
  formatRow->setContentsMargins(6, 1, 6, 1);
  formatRow->addWidget(new QLabel(QStringLiteral("条形码格式："), format));
  RadioButton3 = new QRadioButton(QStringLiteral("格式一"), format);
  RadioButton4 = new QRadioButton(QStringLiteral("格式二"), format);
  // Format one is the default; loadini may switch to format two.
  RadioButton3->setChecked(true);
  formatRow->addWidget(RadioButton3);
  formatRow->addWidget(RadioButton4);
  choices->addWidget(format);
  choices->addStretch(1);
  // A narrow window scrolls the bar sideways rather than squeezing the tree.
  bar->setMinimumHeight(0);
  bar->setMaximumHeight(63);
  auto *barScroll = new QScrollArea(page);
  // The scroll area is fixed at the bar's 63-pixel height and never scrolls vertically.
  barScroll->setFixedHeight(63);
  barScroll->setFrameShape(QFrame::NoFrame);
  barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar is stretched to the area's width; once its minimum width is larger, a horizontal
  // scroll bar appears instead.
  barScroll->setWidgetResizable(true);
  barScroll->setWidget(bar);
  layout->addWidget(barScroll);

  FlatduDBGrid1 = new platform::DataGrid(page);
  // The grid takes whatever height the bar and the 185-pixel bottom strip leave.
  layout->addWidget(FlatduDBGrid1, 1);

  auto *bottom = new QWidget(page);
  bottom->setFixedHeight(185);
  auto *bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(0, 0, 0, 0);
  Image2 = new QLabel(bottom);
  Image2->setFixedWidth(172);
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image3 = new QLabel(bottom);
  Image3->setFixedWidth(473);
  Image3->setScaledContents(true);
  Image3->setPixmap(BannerPicture(473, 185));
  Image3->setCursor(Qt::PointingHandCursor);
  bottomRow->addWidget(Image2);
  bottomRow->addStretch(1);
  bottomRow->addWidget(Image3);
  layout->addWidget(bottom);
  return page;
}

void TlabedemoForm1::SetUpGrid() {
  // Each column pairs a caption with a Labeldemo field and a width; the barcode and the seven line
  // fields follow the same order as the template lines.
  FlatduDBGrid1->Bind(&dm_.labelZQuery1,
                      {{QStringLiteral("打印"), QStringLiteral("yesprn"), 39, true},
                       {QStringLiteral("打印数量"), QStringLiteral("printzan"), 50, false, true, 0,
                        kMaxCopiesPerRecord},
                       {QStringLiteral("模板名"), QStringLiteral("demoName"), 100},
                       {QStringLiteral("条形码数据"), QStringLiteral("barcode"), 94},
                       {QStringLiteral("标题(第一行)"), QStringLiteral("labdi"), 105},
                       {QStringLiteral("编号(第二行)"), QStringLiteral("cbiho"), 100},
                       {QStringLiteral("品名(第三行)"), QStringLiteral("cName"), 102},
                       {QStringLiteral("型号(第四行)"), QStringLiteral("cxinho"), 102},
                       {QStringLiteral("单位(第五行)"), QStringLiteral("danwei"), 101},
                       {QStringLiteral("产地(第六行)"), QStringLiteral("candi"), 84},
                       {QStringLiteral("单价(最后行)"), QStringLiteral("danjain"), 53}});
  FlatduDBGrid1->SetFooter({{QStringLiteral("小计"), QString(), QString()},
                            {QString(), QStringLiteral("printzan"), QStringLiteral(" 张")}},
                           Qt::yellow);
  FlatduDBGrid1->SetRowColors(QColor(236, 236, 255), QColor(223, 223, 255));
}

void TlabedemoForm1::FormCreate() {
  // Starts with an empty editor list and the design tab, and sets up the grid's columns before the
  // tree build opens labelZQuery1 through Select.
  FsetAdd.clear();
  PageControl1->setCurrentIndex(0);
  SetUpGrid();
  platform::RunGuarded([this] { BuildTemplateTree(); });
  platform::RunGuarded([this] { loadini(); });
  setWindowTitle(kTitle);
}

void TlabedemoForm1::Select(const QString &sql) {
  // The grid is bound to this query, so each Select changes the rows it shows.
  dm_.labelZQuery1.Close();
  dm_.labelZQuery1.SetSQL(sql);
  dm_.labelZQuery1.Open();
}

// Root is 0, a category 1, a template 2; a null node also gives 0.
int TlabedemoForm1::NodeLevel(const QTreeWidgetItem *node) {
  int level = 0;
  for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
  return level;
}

// 0 for a null node and for nodes without an ID, the root and categories.
qint64 TlabedemoForm1::NodeId(const QTreeWidgetItem *node) {
  return node ? node->data(0, kIdRole).toLongLong() : 0;
}

QStringList TlabedemoForm1::NodeTemplateLines(const QTreeWidgetItem *node) {
  if (!node) return QStringList();
  const QVariant lines = node->data(0, kLinesRole);
  // A build keeps a node's lines as one text (see kLineSeparator).
  if (lines.typeId() == QMetaType::QString)
    return lines.toString().split(kLineSeparator, Qt::KeepEmptyParts);
  // Nodes from AddTemplateNodes or RefreshTemplateNode, or whose joined text would not split back
  // into eight, keep a list; a node without lines gives an empty list.
  return lines.toStringList();
}

// Eight lines in a fixed order, the barcode line then labdi to danjain; a null field gives an
// empty line, except the barcode, which gets a fixed placeholder text. A danjain of 28.75 becomes
// "danjain=28.75".
QStringList TlabedemoForm1::MakeTemplateLines(const platform::Query &q) {
  QStringList lines;
  lines << (q.IsNull(QStringLiteral("barcode"))
                ? QStringLiteral("34534d3rt")
                : QStringLiteral("barcode=") + q.AsString(QStringLiteral("barcode")));
  // These seven columns fix line positions 1 to 7, which BuildTemplateTree repeats through
  // kLineColumns.
  for (const char *column : {"labdi", "cbiho", "cName", "cxinho", "danwei", "candi", "danjain"}) {
    const QString name = QString::fromLatin1(column);
    lines << (q.IsNull(name) ? QString() : name + QLatin1Char('=') + q.AsString(name));
  }
  return lines;
}

void TlabedemoForm1::RefreshTemplateNode(QTreeWidgetItem *node) {
  // Only template nodes carry a row ID, so other levels are ignored.
  if (!node || NodeLevel(node) != 2) return;
  // A query of its own: the grid keeps the rows it shows.
  platform::Query q(&dm_.BenDataBase);
  q.SetSQL(QStringLiteral("select * from Labeldemo where ID=") + QString::number(NodeId(node)));
  q.Open();
  // A row deleted since the build leaves the node as it was.
  if (q.RecordCount() == 0) return;
  const QString name = q.AsString(QStringLiteral("demoName"));
  // Setting the text only when it differs avoids a dataChanged and the width fit it queues.
  if (node->text(0) != name) node->setText(0, name);
  node->setData(0, kLinesRole, MakeTemplateLines(q));
}

// Clears and rebuilds the whole tree from Labeldemo, then points the grid at the last category
// read; on an error the tree built so far is still shown before the error goes on to the caller.
void TlabedemoForm1::BuildTemplateTree() {
  TreeView1->clear();
  const QIcon folderImage(TreeImage(0)), templateImage(TreeImage(1));
  // Built apart from the tree and put in whole: one insertion for the
  // view, not one for each of a large catalogue's nodes.
  auto *root = new QTreeWidgetItem(QStringList{kRootText});
  root->setIcon(0, folderImage);

  // One pass over the table, in the order of the grouping by category
  // (ascending by bintype) and, within a category, in stored order; a query
  // per category read the whole table once for each. The rows are walked as
  // the engine gives them, not read into memory first: a large catalogue
  // would hold them twice.
  static const char *const kLineColumns[] = {"barcode", "labdi",  "cbiho", "cName",
                                             "cxinho",  "danwei", "candi", "danjain"};
  // The last category's name; it stays a null string for an empty table, which makes the grid fall
  // back to the grouped query.
  QString last;
  sqlite3 *db = dm_.BenDataBase.Handle();
  sqlite3_stmt *walk = nullptr;
  try {
    // Raises a database exception carrying SQLite's message, or "-" when there is no handle.
    auto fail = [&] {
      const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("-");
      throw platform::Exception(platform::ErrorKind::Database,
                                QStringLiteral("无法读取标签模板（%1）。").arg(why));
    };
    if (!db ||
        sqlite3_prepare_v2(db,
                           "select ID, bintype, demoName, barcode, labdi, cbiho, cName, "
                           "cxinho, danwei, candi, danjain from Labeldemo order by bintype, ID",
                           -1, &walk, nullptr) != SQLITE_OK)
      fail();
    // A cell as the grid's query reads it (platform::Query): null, a number or a text.
    auto cell = [&](int column) -> QString {
      switch (sqlite3_column_type(walk, column)) {
        case SQLITE_NULL:
          return QString();
        case SQLITE_INTEGER:
          return QString::number(sqlite3_column_int64(walk, column));
        case SQLITE_FLOAT:
          return QVariant(sqlite3_column_double(walk, column)).toString();
        default:
          // Text is read with its byte count, so the conversion does not depend on a terminating
          // null.
          return QString::fromUtf8(
              reinterpret_cast<const char *>(sqlite3_column_text(walk, column)),
              sqlite3_column_bytes(walk, column));
      }
    };
    QTreeWidgetItem *category = nullptr;
    int rc;
    while ((rc = sqlite3_step(walk)) == SQLITE_ROW) {
      const QString name = cell(1);
      // Rows come sorted by bintype, so a change of name starts a new category and a repeated name
      // never does.
      if (!category || name != last) {
        category = new QTreeWidgetItem(root, QStringList{name});
        category->setIcon(0, folderImage);
        last = name;
      }
      auto *node = new QTreeWidgetItem(category, QStringList{cell(2)});
      // The lines as MakeTemplateLines writes them.
      QStringList lines;
      for (int i = 0; i < 8; ++i) {
        const bool null = sqlite3_column_type(walk, 3 + i) == SQLITE_NULL;
        const QString column = QString::fromLatin1(kLineColumns[i]);
        if (i == 0)
          lines << (null ? QStringLiteral("34534d3rt") : column + QLatin1Char('=') + cell(3));
        else
          lines << (null ? QString() : column + QLatin1Char('=') + cell(3 + i));
      }
      // One text rather than eight: a third of the memory of a node.
      const QString joined = lines.join(kLineSeparator);
      // A field holding the separator itself would add pieces; the node then keeps the list, so
      // NodeTemplateLines still returns exactly these eight.
      if (joined.count(kLineSeparator) == 7)
        node->setData(0, kLinesRole, joined);
      else
        node->setData(0, kLinesRole, lines);
      node->setIcon(0, templateImage);
      node->setData(0, kIdRole, static_cast<qint64>(sqlite3_column_int64(walk, 0)));
    }
    // Any code other than SQLITE_DONE ends the walk as an error.
    if (rc != SQLITE_DONE) fail();
    sqlite3_finalize(walk);
    walk = nullptr;
  } catch (...) {
    // sqlite3_finalize accepts null, so this also holds when prepare failed.
    sqlite3_finalize(walk);
    TreeView1->addTopLevelItem(root);
    root->setExpanded(true);
    throw;
  }
  TreeView1->addTopLevelItem(root);
  root->setExpanded(true);
  // The grid shows the last category's rows until the next click in the tree.
  if (last.isNull())
    Select(QStringLiteral("select  * from Labeldemo  group by bintype"));
  else
    Select(QStringLiteral("select  * from Labeldemo where bintype='") + platform::SqlText(last) +
           QLatin1Char('\''));
  // What a large catalogue's reading left free goes back to the system.
  malloc_trim(0);
}

// 0 only when the query returns no row.
qint64 TlabedemoForm1::LargestTemplateId() {
  platform::Query q(&dm_.BenDataBase);
  q.SetSQL(QStringLiteral("select max(ID) as last from Labeldemo"));
  q.Open();
  return q.RecordCount() > 0 ? q.AsInteger(QStringLiteral("last")) : 0;
}

// Adds nodes for rows with an ID above afterId to the existing tree, in bintype then ID order,
// reusing a category of the same name or inserting a new one where a build would place it; nothing
// happens without a root.
void TlabedemoForm1::AddTemplateNodes(qint64 afterId) {
  QTreeWidgetItem *root = TreeView1->topLevelItem(0);
  if (!root) return;
  const QIcon folderImage(TreeImage(0)), templateImage(TreeImage(1));
  platform::Query walk(&dm_.BenDataBase);
  walk.SetSQL(QStringLiteral("select * from Labeldemo where ID>") + QString::number(afterId) +
              QStringLiteral(" order by bintype, ID"));
  walk.Open();
  const int bintype = walk.FieldIndex(QStringLiteral("bintype"));
  const int demoName = walk.FieldIndex(QStringLiteral("demoName"));
  const int id = walk.FieldIndex(QStringLiteral("ID"));
  QTreeWidgetItem *category = nullptr;
  for (walk.First(); !walk.Eof(); walk.Next()) {
    const int row = walk.RecNo();
    const QString name = walk.ValueAt(row, bintype).toString();
    // Consecutive rows of one category reuse the node found for the first of them.
    if (!category || category->text(0) != name) {
      category = nullptr;
      // A new category goes where a build puts it: in the engine's order of
      // texts, byte by byte.
      const QByteArray key = name.toUtf8();
      // Defaults to the end; the first category greater in UTF-8 bytes takes its place. With
      // categories "A" and "C", a new "B" gets at = 1.
      int at = root->childCount();
      for (int i = 0; i < root->childCount(); ++i) {
        const QByteArray other = root->child(i)->text(0).toUtf8();
        if (other == key) {
          category = root->child(i);
          break;
        }
        // Only the first larger category sets the position; the scan goes on to look for an equal
        // name.
        if (at == root->childCount() && other > key) at = i;
      }
      if (!category) {
        category = new QTreeWidgetItem(QStringList{name});
        category->setIcon(0, folderImage);
        // insertChild fires rowsInserted, which queues a width fit just as a build does.
        root->insertChild(at, category);
      }
    }
    auto *node = new QTreeWidgetItem(category, QStringList{walk.ValueAt(row, demoName).toString()});
    // MakeTemplateLines reads walk's current row; the node keeps a list, which NodeTemplateLines
    // reads as well as a joined text.
    node->setData(0, kLinesRole, MakeTemplateLines(walk));
    node->setIcon(0, templateImage);
    node->setData(0, kIdRole, walk.ValueAt(row, id).toLongLong());
  }
}

// Folds any number of row and data changes into one FitTreeWidth queued for the event loop; the
// flag stays set until that call runs.
void TlabedemoForm1::TreeChanged() {
  if (treeFitPending_) return;
  treeFitPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        treeFitPending_ = false;
        FitTreeWidth();
      },
      Qt::QueuedConnection);
}

void TlabedemoForm1::FitTreeWidth() {
  const QFontMetrics metrics(TreeView1->font());
  // Catalogues repeat their names; each name is measured once.
  if (treeFont_ != TreeView1->font()) {
    treeFont_ = TreeView1->font();
    textWidths_.clear();
  }
  int widest = 0;
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
    int depth = 1;  // the root has its own branch mark
    for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent()) ++depth;
    const QString text = (*it)->text(0);
    auto known = textWidths_.constFind(text);
    if (known == textWidths_.constEnd())
      known = textWidths_.insert(text, metrics.horizontalAdvance(text));
    // One indentation per level counting the root's mark, the icon, 8 pixels and the text: with
    // indentation 23, a 20-pixel icon and a 60-pixel template name at depth 3, 69 + 20 + 8 + 60 =
    // 157.
    widest = std::max(widest, TreeView1->indentation() * depth + TreeView1->iconSize().width() + 8 +
                                  known.value());
  }
  // A very long name scrolls rather than taking the window.
  TreeView1->setMinimumWidth(std::min(widest + 2 * TreeView1->frameWidth(), 320));
}

// The root shows every row, a category its rows, and a template node refreshes itself and draws
// its picture without reselecting the grid.
void TlabedemoForm1::TreeView1Click() {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node) return;
  // 修改 is disabled first, and only a template node turns it back on.
  BitBtn2->setEnabled(false);
  switch (NodeLevel(node)) {
    case 0:
      Select(QStringLiteral("select * from Labeldemo"));
      // Only the root hides the editor panel and enables 添加; a category leaves both as they were.
      Panel3->hide();
      BitBtn1->setEnabled(true);
      break;
    case 1:
      Select(QStringLiteral("select * from Labeldemo where bintype='") +
             platform::SqlText(node->text(0)) + QLatin1Char('\''));
      break;
    default:
      BitBtn2->setEnabled(true);
      RefreshTemplateNode(node);
      // The return skips the filter step, since the grid was not reselected for a template.
      DrawTemplatePicture(NodeTemplateLines(node));
      return;
  }
  // A search or filter in force keeps the grid on what it found.
  if (RecordFilterActive()) ApplyRecordFilter();
}

void TlabedemoForm1::CenterDesignImage() {
  const int w = PageControl1->width();
  const int h = PageControl1->height();
  const int left = w / 2 - Image1->width() / 2;
  // Hidden editor: the picture's bottom edge sits at mid-height, h 500 giving 250 - 163 = 87;
  // shown editor: centred at mid-height and raised by the panel, 250 - 81 - 163 = 6.
  const int top = Panel3->isHidden() ? h / 2 - Image1->height()
                                     : h / 2 - Image1->height() / 2 - Panel3->height();
  Image1->move(left, top);
}

void TlabedemoForm1::loadini() {
  {
    store::TMyIniFile ini(store::SettingsFilePath(dm_.ProgramFolder()));
    Fgongmi = ini.ReadString(store::kSettingsSection, store::kShopNameKey, store::kDefaultShopName);
    // Format one is chosen when the key is missing.
    if (ini.ReadBool(store::kSettingsSection, store::kBarFormatKey, true))
      RadioButton3->setChecked(true);
    else
      RadioButton4->click();  // counts as the user's choice of format two
  }                           // closing the file writes it back
  // Applied here in both cases, since setChecked on format one goes through no click.
  ApplyFormatToBarCode();
}

void TlabedemoForm1::ApplyFormatToBarCode() {
  // Format one puts the text bottom left, format two bottom centre.
  BarCode1->SetTextPosition(RadioButton3->isChecked() ? barcode::tpBottomLeft
                                                      : barcode::tpBottomCenter);
}

// Back on the design tab the tree is shown; any other tab reruns the click handling so the grid
// and buttons follow the current node.
void TlabedemoForm1::PageChanged(int index) {
  if (index == 0)
    TreeView1->setVisible(true);
  else
    platform::RunGuarded([this] { TreeView1Click(); });
}

void TlabedemoForm1::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // The design picture is placed by hand, so each resize places it again.
  CenterDesignImage();
}

bool TlabedemoForm1::eventFilter(QObject *watched, QEvent *event) {
  // Only a mouse release over Image3 runs WebClick; the event still goes on to the base class.
  if (watched == Image3 && event->type() == QEvent::MouseButtonRelease)
    platform::RunGuarded([this] { WebClick(); });
  return QMainWindow::eventFilter(watched, event);
}

void TlabedemoForm1::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // FormShow: come to the front of the desktop.
  raise();
  activateWindow();
  // Placed again once shown, when the pages have their real size.
  CenterDesignImage();
}

}  // namespace app
