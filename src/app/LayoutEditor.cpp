/*
 * Implements the layout designer. A graphics scene holds one ElementItem for each element of
 * layout_, a side panel edits the selected element, a palette adds elements, and a strip at the
 * bottom previews labels by running the print job onto images. Every edit builds a whole new
 * TagLayout and hands it to Change, which pushes a LayoutStep; the push runs redo, which calls
 * Show. Show rebuilds the scene, panel and preview from that layout. The filling_ flag keeps
 * selection and panel signals raised during that rebuild from being read as edits. Layouts are
 * listed, opened, saved, renamed and deleted through the store and Layouts helpers, and ready-made
 * layouts refuse to be overwritten, renamed or deleted.
 */
#include "app/LayoutEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

#include "app/Layouts.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/TagLayoutPrint.h"
#include "platform/DataAccess.h"
#include "platform/FileQuestions.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"
#include "store/LayoutStore.h"

namespace app {

using labelprint::TagElement;
using labelprint::TagElementKind;
using labelprint::TagLayout;

namespace {

const QString kCaption = QStringLiteral("版式设计");

// The engine's pages drawn into images instead of a file: one image a page.
class ImagePageDevice : public platform::PdfFileDevice {
 public:
  // The device is given an empty file name; every page goes into image_ and is collected in pages.
  explicit ImagePageDevice(int dpi) : PdfFileDevice(QString(), dpi) {}
  std::vector<QImage> pages;

 protected:
  // The resolution is set in dots per metre, so the image matches the engine's DPI. For example,
  // 150 dpi / 0.0254 ≈ 5906 dots per metre.
  QPaintDevice *BeginDevice(const QString &) override {
    pages.clear();
    image_ = QImage(PhysicalPageSize(), QImage::Format_RGB32);
    image_.fill(Qt::white);
    image_.setDotsPerMeterX(static_cast<int>(std::lround(LogicalDpiX() / 0.0254)));
    image_.setDotsPerMeterY(static_cast<int>(std::lround(LogicalDpiY() / 0.0254)));
    return &image_;
  }
  // Before clearing, a copy of the finished page is stored. The transform is reset so the white
  // fill covers the whole image whatever transform the engine has set, and save/restore gives the
  // engine its transform back afterwards.
  bool TurnPage(QPainter &painter) override {
    pages.push_back(image_.copy());
    painter.save();
    painter.resetTransform();
    painter.fillRect(image_.rect(), Qt::white);
    painter.restore();
    return true;
  }
  // The last page is added here; TurnPage only adds the pages that come before a page turn.
  bool EndDevice() override {
    pages.push_back(image_);
    return true;
  }
  void AbortDevice() override {}
  bool DeviceOk() override { return true; }

 private:
  QImage image_;
};

struct PaletteEntry {
  TagElementKind kind;
  const char *name;
};
// The palette, in the order it lists the kinds.
const PaletteEntry kPalette[] = {
    {TagElementKind::Field, "字段"},   {TagElementKind::Price, "价格"},
    {TagElementKind::Shop, "店名"},    {TagElementKind::Fixed, "文字"},
    {TagElementKind::Date, "日期"},    {TagElementKind::Phone, "价格监督电话"},
    {TagElementKind::Barcode, "条码"}, {TagElementKind::Code2D, "二维码"},
    {TagElementKind::Line, "线条"},    {TagElementKind::Box, "方框"},
    {TagElementKind::Picture, "图片"},
};

// Returns the palette caption of the first matching entry, or an empty string for a kind the
// palette does not list.
QString KindName(TagElementKind kind) {
  for (const PaletteEntry &e : kPalette)
    if (e.kind == kind) return QString::fromUtf8(e.name);
  return QString();
}

double Snap(double mm) {
  return std::round(mm / TLayoutEditor::kGridMm) * TLayoutEditor::kGridMm;
}
// Millimetres as kept: to a hundredth, so that steps of 0.1 mm add up.
double Hundredths(double mm) {
  return std::round(mm * 100.0) / 100.0;
}

// One undoable step: the whole layout before and after.
class LayoutStep : public QUndoCommand {
 public:
  // Each step holds full copies of both layouts plus the selected index for each side, so undo and
  // redo need nothing from the editor's current state.
  LayoutStep(TLayoutEditor *editor, TagLayout before, TagLayout after, int selectBefore,
             int selectAfter, const QString &what)
      : QUndoCommand(what),
        editor_(editor),
        before_(std::move(before)),
        after_(std::move(after)),
        selectBefore_(selectBefore),
        selectAfter_(selectAfter) {}
  // Undo and redo both go through Show, so every step rebuilds the scene, panel and preview.
  void undo() override { editor_->Show(before_, selectBefore_); }
  void redo() override { editor_->Show(after_, selectAfter_); }

 private:
  TLayoutEditor *editor_;
  TagLayout before_, after_;
  int selectBefore_, selectAfter_;
};

}  // namespace

// ------------------------------------------------------------------ scene

class LayoutScene : public QGraphicsScene {
 public:
  explicit LayoutScene(TLayoutEditor *editor) : QGraphicsScene(editor), editor_(editor) {}
  TLayoutEditor *editor_;
};

// An element on the scene: its box in millimetres, moved by the mouse on
// the 0.5 mm grid; its corner handle resizes it.
class ElementItem : public QGraphicsRectItem {
 public:
  // The item's position is the box's top-left corner and its rect starts at the origin, so
  // rect().size() is the box size. Scene units are millimetres because the view is scaled by
  // kPixelsPerMm. index_ stays valid because Show rebuilds every item from scratch after each
  // change.
  ElementItem(TLayoutEditor *editor, int index, const TagElement &e)
      : editor_(editor), index_(index) {
    setRect(0, 0, e.box.width(), e.box.height());
    setPos(e.box.topLeft());
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    QPen pen(e.kind == TagElementKind::Box || e.kind == TagElementKind::Line ? Qt::darkGray
                                                                             : Qt::blue);
    // A cosmetic pen stays one pixel wide even though the view scales millimetres up to pixels.
    pen.setCosmetic(true);
    setPen(pen);
    label_ = KindName(e.kind);
    if (!e.field.isEmpty()) label_ += QLatin1Char(' ') + e.field;
    if (!e.text.isEmpty()) label_ += QLatin1Char(' ') + e.text;
    // A 1.2 mm child square is centred on the bottom-right corner and moves with the item.
    handle_ = new QGraphicsRectItem(-0.6, -0.6, 1.2, 1.2, this);
    handle_->setBrush(Qt::blue);
    handle_->setPen(Qt::NoPen);
    handle_->setPos(e.box.width(), e.box.height());
    handle_->setCursor(Qt::SizeFDiagCursor);
  }
  int Index() const { return index_; }
  QGraphicsRectItem *Handle() const { return handle_; }
  QRectF Box() const { return QRectF(pos(), rect().size()); }

  // The kind and the field or text are drawn in 2-point type inside a slightly inset rect, on top
  // of the outline.
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *w) override {
    QGraphicsRectItem::paint(painter, option, w);
    painter->save();
    QFont f = painter->font();
    f.setPointSizeF(2.0);
    painter->setFont(f);
    painter->setPen(Qt::darkBlue);
    painter->drawText(rect().adjusted(0.3, 0.2, -0.3, -0.2), Qt::AlignLeft | Qt::AlignTop, label_);
    painter->restore();
  }

 protected:
  // Snapping applies only while the mouse drags the item. Positions set in code, such as from the
  // constructor, keep the hundredth precision the panel and arrow keys give them.
  QVariant itemChange(GraphicsItemChange change, const QVariant &value) override {
    if (change == ItemPositionChange && dragging_) {
      const QPointF p = value.toPointF();
      return QPointF(Snap(p.x()), Snap(p.y()));
    }
    return QGraphicsRectItem::itemChange(change, value);
  }
  // A press counts as a resize when it hits the handle, or a 1.6 mm square reaching from 1 mm
  // inside the corner to 0.6 mm outside it. A resize skips the base handler so the item does not
  // also start moving. start_ records the box so the release can tell whether anything changed.
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override {
    const QPointF local = event->pos();
    resizing_ = handle_->contains(handle_->mapFromParent(local)) ||
                QRectF(rect().bottomRight() - QPointF(1.0, 1.0), QSizeF(1.6, 1.6)).contains(local);
    dragging_ = !resizing_;
    start_ = Box();
    editor_->Select(index_);
    if (resizing_) {
      event->accept();
      return;
    }
    QGraphicsRectItem::mousePressEvent(event);
  }
  // event->pos() is in item coordinates, so it is the new size directly. Both sides are snapped
  // and kept at least one grid step.
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override {
    if (resizing_) {
      const QPointF at = event->pos();
      const double w = std::max(kGrid(), Snap(at.x())), h = std::max(kGrid(), Snap(at.y()));
      setRect(0, 0, w, h);
      handle_->setPos(w, h);
      return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
  }
  // A release that leaves the box as it was adds no undo step. Otherwise the box is rounded to
  // hundredths and passed to Change, and the step's redo rebuilds the scene from the new layout.
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override {
    if (!resizing_) QGraphicsRectItem::mouseReleaseEvent(event);
    const bool resized = resizing_;
    dragging_ = resizing_ = false;
    const QRectF box = Box();
    if (box == start_) return;
    TagLayout next = editor_->Layout();
    next.elements[size_t(index_)].box = QRectF(Hundredths(box.x()), Hundredths(box.y()),
                                               Hundredths(box.width()), Hundredths(box.height()));
    editor_->Change(next, resized ? QStringLiteral("改变大小") : QStringLiteral("移动"));
  }

 private:
  static double kGrid() { return TLayoutEditor::kGridMm; }
  TLayoutEditor *editor_;
  int index_;
  QString label_;
  QGraphicsRectItem *handle_ = nullptr;
  bool dragging_ = false, resizing_ = false;
  QRectF start_;
};

// ------------------------------------------------------------- rendering

TagLayout LayoutOnCell(const TagLayout &layout, double widthMm, double heightMm) {
  // The x values are scaled by the width ratio and the y values by the height ratio; font sizes
  // use the smaller ratio, floored, but never go below minPoints. For example, a 60×40 layout on a
  // 30×40 cell gives sx 0.5, sy 1 and scale 0.5: a box at x 10 moves to 5, and 12 points with a
  // minimum of 8 becomes 8.
  TagLayout out = layout;
  const double sx = widthMm / layout.widthMm, sy = heightMm / layout.heightMm;
  const double scale = std::min(sx, sy);
  out.widthMm = widthMm;
  out.heightMm = heightMm;
  for (TagElement &e : out.elements) {
    e.box = QRectF(Hundredths(e.box.x() * sx), Hundredths(e.box.y() * sy),
                   Hundredths(e.box.width() * sx), Hundredths(e.box.height() * sy));
    e.points = std::max(e.minPoints, std::floor(e.points * scale));
  }
  return out;
}

// A copy of the stock shrunk to a single cell turns each label into its own page. The print job
// therefore draws one image per record onto ImagePageDevice, and those images are returned.
std::vector<QImage> RenderLabels(const TagLayout &layout, const labelprint::LabelStock &stock,
                                 const QStringList &records, int dpi, const QString &shop,
                                 const QString &phone) {
  struct Job : labelprint::LabelLayout {};
  // One label a page, the page the size of the cell.
  labelprint::LabelStock cell = stock;
  cell.roll = true;
  cell.columns = cell.rows = 1;
  cell.pageWidthMm = stock.cellWidthMm;
  cell.pageHeightMm = stock.cellHeightMm;
  cell.topMm = cell.leftMm = cell.gapXMm = cell.gapYMm = 0;
  cell.name = QStringLiteral("custom");
  ImagePageDevice device(dpi);
  TMWPrintObject printObject;
  printObject.SetDevice(&device);
  labelprint::ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  labelprint::ConfigureLabelBarcode(control);
  control.SetTextPosition(barcode::tpBottomCenter);
  platform::Picture scratch;
  Job job;
  job.MWPrintObject1 = &printObject;
  job.BarCode1 = &control;
  job.Image2 = &scratch;
  job.Fgongmi = shop;
  job.PriceTelephone = phone;
  job.Options.stock = cell;
  job.aabb = records;
  job.Tag = std::make_shared<TagLayout>(layout);
  // What the layout leaves out shows on the preview; no box for it.
  const platform::BoxHandler kept = platform::SetBoxHandler(
      [](const platform::BoxRequest &) { return platform::BoxAnswer::Yes; });
  try {
    job.RunBatch();
  } catch (...) {
    // The previous box handler is restored before the exception goes on, so later message boxes
    // are not answered automatically.
    platform::SetBoxHandler(kept);
    throw;
  }
  platform::SetBoxHandler(kept);
  return device.pages;
}

// ----------------------------------------------------------------- editor

TLayoutEditor::TLayoutEditor(platform::Connection *db, const labelprint::LabelStock &stock,
                             QStringList samples, QWidget *parent)
    : QDialog(parent), db_(db), stock_(stock), samples_(std::move(samples)) {
  setWindowTitle(kCaption);
  // With no records passed in, one semicolon-separated sample record gives the preview something
  // to draw.
  if (samples_.isEmpty())
    samples_ << QStringLiteral(
        "6901028095884;品名:衬衣;产地:杭州;规格:XL;等级:一等品;计价单位:件;原价:58;降价原因:换季;"
        "网址:https://t.cn/a1;单价:28");
  Undo = new QUndoStack(this);
  auto *root = new QVBoxLayout(this);

  auto *top = new QHBoxLayout;
  LayoutList = new QComboBox(this);
  LayoutList->setMinimumWidth(140);
  NameEdit = new QLineEdit(this);
  NameEdit->setMaxLength(40);
  SaveBtn = new QPushButton(QStringLiteral("保存"), this);
  RenameBtn = new QPushButton(QStringLiteral("改名"), this);
  DeleteBtn = new QPushButton(QStringLiteral("删除"), this);
  ExportBtn = new QPushButton(QStringLiteral("导出…"), this);
  ImportBtn = new QPushButton(QStringLiteral("导入…"), this);
  top->addWidget(new QLabel(QStringLiteral("版式："), this));
  top->addWidget(LayoutList);
  top->addWidget(new QLabel(QStringLiteral("名称："), this));
  top->addWidget(NameEdit, 1);
  for (QPushButton *b : {SaveBtn, RenameBtn, DeleteBtn, ExportBtn, ImportBtn}) {
    b->setAutoDefault(false);
    top->addWidget(b);
  }
  root->addLayout(top);

  auto *middle = new QHBoxLayout;
  Palette = new QListWidget(this);
  for (const PaletteEntry &e : kPalette) Palette->addItem(QString::fromUtf8(e.name));
  Palette->setMaximumWidth(110);
  Palette->setToolTip(QStringLiteral("点一下，把这种元素放到标签上"));
  middle->addWidget(Palette);

  scene_ = new LayoutScene(this);
  View = new QGraphicsView(scene_, this);
  View->setRenderHint(QPainter::Antialiasing, false);
  // After this scaling, one scene unit is one millimetre on screen at kPixelsPerMm pixels.
  View->scale(kPixelsPerMm, kPixelsPerMm);
  View->setMinimumSize(420, 320);
  // The filter passes arrow keys to keyPressEvent before the view can use them to scroll.
  View->installEventFilter(this);
  middle->addWidget(View, 1);

  auto *panel = new QFormLayout;
  // Two decimals match the hundredths layouts are kept in, and a 0.1 mm step matches the arrow-key
  // step.
  auto mmBox = [this](double most) {
    auto *b = new QDoubleSpinBox(this);
    b->setDecimals(2);
    b->setRange(0, most);
    b->setSingleStep(0.1);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
  };
  XBox = mmBox(500);
  YBox = mmBox(500);
  WBox = mmBox(500);
  HBox = mmBox(500);
  FieldEdit = new QLineEdit(this);
  FieldEdit->setToolTip(QStringLiteral("记录里这一行冒号前的名称，如“品名”；几个候选用“|”隔开"));
  TextEdit = new QLineEdit(this);
  TextEdit->setToolTip(QStringLiteral("固定文字；字段、价格和电话印在内容前面的说明，如“产地：”"));
  FontEdit = new QLineEdit(this);
  FontEdit->setPlaceholderText(QStringLiteral("默认字体"));
  PointsBox = new QDoubleSpinBox(this);
  PointsBox->setRange(1, 300);
  MinPointsBox = new QDoubleSpinBox(this);
  MinPointsBox->setRange(1, 300);
  LinesBox = new QSpinBox(this);
  LinesBox->setRange(1, 20);
  PriorityBox = new QSpinBox(this);
  PriorityBox->setRange(0, 1000);
  PriorityBox->setToolTip(QStringLiteral("标签放不下时，数字小的先省去"));
  BoldBox = new QCheckBox(QStringLiteral("粗体"), this);
  StrikeBox = new QCheckBox(QStringLiteral("删除线"), this);
  RequiredBox = new QCheckBox(QStringLiteral("打印前检查有没有"), this);
  AlignBox = new QComboBox(this);
  AlignBox->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
  RotationBox = new QComboBox(this);
  RotationBox->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                         QStringLiteral("270°")});
  CodeBox = new QComboBox(this);
  CodeBox->addItem(QStringLiteral("QR 码"), QStringLiteral("QR"));
  CodeBox->addItem(QStringLiteral("Data Matrix"), QStringLiteral("DM"));
  RemoveBtn = new QPushButton(QStringLiteral("删除元素"), this);
  RemoveBtn->setAutoDefault(false);
  panel->addRow(QStringLiteral("左："), XBox);
  panel->addRow(QStringLiteral("上："), YBox);
  panel->addRow(QStringLiteral("宽："), WBox);
  panel->addRow(QStringLiteral("高："), HBox);
  panel->addRow(QStringLiteral("字段："), FieldEdit);
  panel->addRow(QStringLiteral("文字："), TextEdit);
  panel->addRow(QStringLiteral("字体："), FontEdit);
  panel->addRow(QStringLiteral("字号："), PointsBox);
  panel->addRow(QStringLiteral("最小字号："), MinPointsBox);
  panel->addRow(QStringLiteral("最多行数："), LinesBox);
  panel->addRow(QStringLiteral("对齐："), AlignBox);
  panel->addRow(QStringLiteral("旋转："), RotationBox);
  panel->addRow(QStringLiteral("二维码："), CodeBox);
  panel->addRow(QStringLiteral("优先："), PriorityBox);
  panel->addRow(QString(), BoldBox);
  panel->addRow(QString(), StrikeBox);
  panel->addRow(QString(), RequiredBox);
  panel->addRow(QString(), RemoveBtn);
  middle->addLayout(panel);
  root->addLayout(middle, 1);

  PreviewLabel = new QLabel(this);
  PreviewLabel->setMinimumHeight(120);
  PreviewLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto *previewScroll = new QScrollArea(this);
  previewScroll->setWidget(PreviewLabel);
  previewScroll->setWidgetResizable(true);
  previewScroll->setMaximumHeight(200);
  root->addWidget(new QLabel(QStringLiteral("预览（选中的记录）："), this));
  root->addWidget(previewScroll);
  auto *bottom = new QHBoxLayout;
  CloseBtn = new QPushButton(QStringLiteral("关闭"), this);
  CloseBtn->setAutoDefault(false);
  bottom->addStretch(1);
  bottom->addWidget(CloseBtn);
  root->addLayout(bottom);

  QAction *undo = Undo->createUndoAction(this, QStringLiteral("撤销"));
  undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
  QAction *redo = Undo->createRedoAction(this, QStringLiteral("重做"));
  redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
  addAction(undo);
  addAction(redo);

  // Wraps a handler so that it runs inside platform::RunGuarded.
  auto guarded = [](auto f) { return [f] { platform::RunGuarded(f); }; };
  connect(Palette, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    const int row = Palette->row(item);
    // The row is an index into kPalette, which holds because the list was filled in kPalette
    // order.
    platform::RunGuarded([this, row] { AddElement(kPalette[row].kind); });
  });
  connect(SaveBtn, &QPushButton::clicked, this, guarded([this] { Save(); }));
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(RemoveBtn, &QPushButton::clicked, this, guarded([this] {
            const int at = Selected();
            if (at < 0) return;
            TagLayout next = layout_;
            next.elements.erase(next.elements.begin() + at);
            Change(next, QStringLiteral("删除元素"));
          }));
  connect(LayoutList, qOverload<int>(&QComboBox::activated), this, [this](int) {
    platform::RunGuarded([this] { Open(LayoutList->currentData().toString()); });
  });
  // No database or a ready-made source layout stops the rename before the store is asked. An empty
  // target name, a ready-made target name, or a store refusal shows one message. The JSON handed
  // to the store already carries the new name. layout_ and the list are updated only after the
  // store succeeds.
  connect(
      RenameBtn, &QPushButton::clicked, this, guarded([this] {
        const QString from = LayoutList->currentData().toString(), to = NameEdit->text().trimmed();
        if (!db_ || labelprint::FindReadyMadeLayout(from)) {
          platform::ShowMessage(QStringLiteral("现成的版式不能改名；请另存一份再改。"), kCaption);
          return;
        }
        if (to.isEmpty() || labelprint::FindReadyMadeLayout(to) ||
            !store::RenameStoredLayout(*db_, from, to, [&] {
              TagLayout renamed = layout_;
              renamed.name = to;
              return labelprint::LayoutToJson(renamed);
            }())) {
          platform::ShowMessage(
              QStringLiteral("不能改名为“%1”：名称为空或已经有这个名称的版式。").arg(to), kCaption);
          return;
        }
        layout_.name = to;
        FillList(to);
      }));
  // After a confirmed delete, the editor falls back to the classic layout, both in the list and on
  // the scene.
  connect(DeleteBtn, &QPushButton::clicked, this, guarded([this] {
            const QString name = LayoutList->currentData().toString();
            if (!db_ || labelprint::FindReadyMadeLayout(name)) {
              platform::ShowMessage(QStringLiteral("现成的版式不能删除。"), kCaption);
              return;
            }
            if (!platform::Confirm(QStringLiteral("删除版式“%1”？删除将不能恢复。").arg(name),
                                   kCaption))
              return;
            store::DeleteStoredLayout(*db_, name);
            FillList(labelprint::kClassicLayoutName);
            Open(labelprint::kClassicLayoutName);
          }));
  connect(ExportBtn, &QPushButton::clicked, this, guarded([this] {
            const QString file = platform::AskFileName(
                this,
                {platform::FileQuestionKind::Save, QStringLiteral("导出版式"),
                 layout_.name + QStringLiteral(".json"), QStringLiteral("版式文件 (*.json)")});
            if (!file.isEmpty()) ExportTo(file);
          }));
  connect(ImportBtn, &QPushButton::clicked, this, guarded([this] {
            const QString file = platform::AskFileName(
                this, {platform::FileQuestionKind::Open, QStringLiteral("导入版式"), QString(),
                       QStringLiteral("版式文件 (*.json)")});
            if (!file.isEmpty()) ImportFrom(file);
          }));
  // Show and FillPanel change the selection while they build, so those signals are ignored while
  // filling_ is set.
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    if (!filling_) FillPanel();
  });
  // Spin boxes and line edits report on editingFinished and combo boxes on activated, which fires
  // only for user choices, so each finished edit makes one undo step. toggled also fires on
  // setChecked, which is why PanelChanged checks filling_.
  for (QDoubleSpinBox *b : {XBox, YBox, WBox, HBox, PointsBox, MinPointsBox})
    connect(b, &QDoubleSpinBox::editingFinished, this, guarded([this] { PanelChanged(); }));
  for (QSpinBox *b : {LinesBox, PriorityBox})
    connect(b, &QSpinBox::editingFinished, this, guarded([this] { PanelChanged(); }));
  for (QLineEdit *e : {FieldEdit, TextEdit, FontEdit})
    connect(e, &QLineEdit::editingFinished, this, guarded([this] { PanelChanged(); }));
  for (QCheckBox *c : {BoldBox, StrikeBox, RequiredBox})
    connect(c, &QCheckBox::toggled, this, guarded([this] { PanelChanged(); }));
  for (QComboBox *c : {AlignBox, RotationBox, CodeBox})
    connect(c, qOverload<int>(&QComboBox::activated), this, guarded([this] { PanelChanged(); }));

  FillList(labelprint::kClassicLayoutName);
  Open(labelprint::kClassicLayoutName);
}

TLayoutEditor::~TLayoutEditor() {
  // The steps refer to the editor: gone before it.
  Undo->clear();
}

// Each item carries its name as data. A choice not in the list falls back to the first item,
// because findData returns -1.
void TLayoutEditor::FillList(const QString &choose) {
  LayoutList->clear();
  for (const QString &name : LayoutNames(db_)) LayoutList->addItem(name, name);
  LayoutList->setCurrentIndex(std::max(0, LayoutList->findData(choose)));
}

bool TLayoutEditor::Open(const QString &name) {
  QString why;
  // When the layout is not found, why holds the message shown to the user.
  const std::shared_ptr<const TagLayout> found = FindLayout(db_, name, &why);
  if (!found) {
    platform::ShowMessage(why, kCaption);
    return false;
  }
  // Drawn on the stock's cell, as it prints there.
  layout_ = LayoutOnCell(*found, stock_.cellWidthMm, stock_.cellHeightMm);
  // The classic layout is kept at its own size, without scaling to the cell.
  if (found->IsClassic()) layout_ = *found;
  // Save refuses a ready-made name as it stands, so for a ready-made layout the field offers the
  // name with "（本店）" appended.
  NameEdit->setText(labelprint::FindReadyMadeLayout(name) ? name + QStringLiteral("（本店）")
                                                          : name);
  LayoutList->setCurrentIndex(std::max(0, LayoutList->findData(name)));
  // The undo history is cleared so steps made on the previous layout cannot be applied to this
  // one.
  Undo->clear();
  Show(layout_, -1);
  return true;
}

bool TLayoutEditor::Save() {
  const QString name = NameEdit->text().trimmed();
  if (name.isEmpty()) {
    platform::ShowMessage(QStringLiteral("请先填写版式的名称。"), kCaption);
    return false;
  }
  if (labelprint::FindReadyMadeLayout(name)) {
    platform::ShowMessage(
        QStringLiteral("“%1”是现成的版式，不能改写；请换一个名称保存。").arg(name), kCaption);
    return false;
  }
  if (!db_) {
    platform::ShowMessage(QStringLiteral("没有打开的数据库，版式不能保存。"), kCaption);
    return false;
  }
  // Overwriting is asked about only when the name differs from the layout chosen in the list and a
  // layout with that name is already stored. Saving under the current name overwrites without
  // asking.
  if (name != LayoutList->currentData().toString() && !store::StoredLayout(*db_, name).isEmpty() &&
      !platform::Confirm(QStringLiteral("已经有名为“%1”的版式，覆盖它吗？").arg(name), kCaption))
    return false;
  TagLayout saved = layout_;
  saved.name = name;
  store::StoreLayout(*db_, name, labelprint::LayoutToJson(saved));
  layout_.name = name;
  FillList(name);
  // The stack is marked clean, so the current step counts as the saved state.
  Undo->setClean();
  return true;
}

bool TLayoutEditor::ExportTo(const QString &file) {
  QFile f(file);
  const QByteArray json = labelprint::LayoutToJson(layout_);
  // The file counts as written only if it opens, every byte of the JSON is written, and the flush
  // succeeds; otherwise the message includes the file's error string.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(json) != json.size() ||
      !f.flush()) {
    platform::ShowMessage(
        QStringLiteral("版式没有导出：“%1”写不进去（%2）。").arg(file, f.errorString()), kCaption);
    return false;
  }
  return true;
}

bool TLayoutEditor::ImportFrom(const QString &file) {
  QFile f(file);
  TagLayout read;
  QString why;
  if (!f.open(QIODevice::ReadOnly)) {
    platform::ShowMessage(
        QStringLiteral("版式没有导入：“%1”打不开（%2）。").arg(file, f.errorString()), kCaption);
    return false;
  }
  // Files over 4 MiB are refused before anything is read. LayoutFromJson fills why when it rejects
  // the contents.
  if (f.size() > 4 * 1024 * 1024 || !labelprint::LayoutFromJson(f.readAll(), read, &why)) {
    platform::ShowMessage(QStringLiteral("版式没有导入：%1").arg(why), kCaption);
    return false;
  }
  // Its own cell kept: it prints as it did in the shop it came from.
  Change(read, QStringLiteral("导入"));
  NameEdit->setText(read.name);
  return true;
}

int TLayoutEditor::Selected() const {
  // The cast skips the cell rectangle and the grid dots, which are also scene items. The first
  // selected element wins, and -1 means none is selected.
  for (QGraphicsItem *item : scene_->selectedItems())
    if (auto *e = dynamic_cast<ElementItem *>(item)) return e->Index();
  return -1;
}

void TLayoutEditor::Select(int index) {
  for (QGraphicsItem *item : scene_->items())
    if (auto *e = dynamic_cast<ElementItem *>(item)) e->setSelected(e->Index() == index);
}

// A layout equal to the current one adds no step. When elements were added, the last (new) one is
// selected afterwards. When the selected index is past the new end, nothing is selected. For
// example, removing the selected element 2 of 3 leaves 2 ≥ 2, so the selection becomes -1.
void TLayoutEditor::Change(const TagLayout &next, const QString &what) {
  if (next == layout_) return;
  const int at = Selected();
  int after = at;
  if (next.elements.size() > layout_.elements.size()) after = int(next.elements.size()) - 1;
  if (after >= int(next.elements.size())) after = -1;
  Undo->push(new LayoutStep(this, layout_, next, at, after, what));
}

void TLayoutEditor::Show(const TagLayout &layout, int select) {
  // filling_ stays set while items are created and selected, so selectionChanged does not refill
  // the panel halfway through the build.
  filling_ = true;
  layout_ = layout;
  scene_->clear();
  cell_ = scene_->addRect(0, 0, layout_.widthMm, layout_.heightMm, QPen(Qt::black, 0),
                          QBrush(Qt::white));
  // The 0.5 mm grid as dots every millimetre.
  QPen dot(Qt::lightGray, 0);
  // One zero-length line is drawn per whole millimetre. For example, a 40×30 cell gets 41×31 =
  // 1271 dots.
  for (double x = 0; x <= layout_.widthMm; x += 1.0)
    for (double y = 0; y <= layout_.heightMm; y += 1.0) scene_->addLine(x, y, x, y, dot);
  for (size_t i = 0; i < layout_.elements.size(); ++i) {
    auto *item = new ElementItem(this, int(i), layout_.elements[i]);
    scene_->addItem(item);
    if (int(i) == select) item->setSelected(true);
  }
  // The scene rect leaves a 2 mm margin around the cell so its edges and any handle on them stay
  // visible.
  scene_->setSceneRect(-2, -2, layout_.widthMm + 4, layout_.heightMm + 4);
  filling_ = false;
  FillPanel();
  UpdatePreview();
}

void TLayoutEditor::AddElement(TagElementKind kind) {
  TagLayout next = layout_;
  if (next.IsClassic()) {
    // The classic label has no elements of its own: a new layout starts
    // empty on the stock's cell.
    next.widthMm = stock_.cellWidthMm;
    next.heightMm = stock_.cellHeightMm;
  }
  TagElement e;
  e.kind = kind;
  // The width is at most 20 mm or half the cell. A 2D code or picture gets a height of at most 15
  // mm or half the cell; other kinds get at most 5 mm or a quarter. A 2D code is made square. For
  // example, on a 30×20 cell a field is 15×5 and a 2D code is 10×10. Every new element starts at
  // (1, 1).
  const double w = std::min(20.0, next.widthMm / 2),
               h = kind == TagElementKind::Code2D || kind == TagElementKind::Picture
                       ? std::min(15.0, next.heightMm / 2)
                       : std::min(5.0, next.heightMm / 4);
  e.box = QRectF(1.0, 1.0, kind == TagElementKind::Code2D ? h : w, h);
  if (kind == TagElementKind::Field) e.field = QStringLiteral("品名");
  if (kind == TagElementKind::Fixed) e.text = QStringLiteral("文字");
  if (kind == TagElementKind::Phone) e.text = QStringLiteral("价格监督电话：");
  if (kind == TagElementKind::Line) e.box.setHeight(1.0);
  next.elements.push_back(e);
  Change(next, QStringLiteral("添加%1").arg(KindName(kind)));
}

// The box is kept from going past the left and top edges, and its position is rounded to
// hundredths so repeated 0.1 mm steps do not drift.
void TLayoutEditor::MoveSelected(double dx, double dy) {
  const int at = Selected();
  if (at < 0) return;
  TagLayout next = layout_;
  QRectF &box = next.elements[size_t(at)].box;
  box.moveTo(Hundredths(std::max(0.0, box.x() + dx)), Hundredths(std::max(0.0, box.y() + dy)));
  Change(next, QStringLiteral("移动"));
}

// The panel is enabled only while an element is selected. filling_ is set while widgets are
// written so that their toggled signals do not come back as edits.
void TLayoutEditor::FillPanel() {
  const int at = Selected();
  const bool any = at >= 0;
  for (QWidget *w : std::initializer_list<QWidget *>{
           XBox, YBox, WBox, HBox, FieldEdit, TextEdit, FontEdit, PointsBox, MinPointsBox, LinesBox,
           PriorityBox, BoldBox, StrikeBox, RequiredBox, AlignBox, RotationBox, CodeBox, RemoveBtn})
    w->setEnabled(any);
  if (!any) return;
  filling_ = true;
  const TagElement &e = layout_.elements[size_t(at)];
  XBox->setValue(e.box.x());
  YBox->setValue(e.box.y());
  WBox->setValue(e.box.width());
  HBox->setValue(e.box.height());
  FieldEdit->setText(e.field);
  TextEdit->setText(e.text);
  FontEdit->setText(e.font);
  PointsBox->setValue(e.points);
  MinPointsBox->setValue(e.minPoints);
  LinesBox->setValue(e.maxLines);
  PriorityBox->setValue(e.priority);
  BoldBox->setChecked(e.bold);
  StrikeBox->setChecked(e.strike);
  RequiredBox->setChecked(e.required);
  AlignBox->setCurrentIndex(int(e.align));
  // Rotation is stored in degrees and the combo box lists 0°, 90°, 180° and 270°, so the index is
  // degrees / 90.
  RotationBox->setCurrentIndex(e.rotation / 90);
  CodeBox->setCurrentIndex(e.code == barcode::Code2DType::DataMatrix ? 1 : 0);
  filling_ = false;
}

// The whole element is rebuilt from every panel widget, whichever one changed. Width and height
// are kept at least 0.1 mm, and the minimum size is capped at the size: 8 points with a minimum of
// 10 stores a minimum of 8. Field and font are trimmed, but text keeps its spaces.
void TLayoutEditor::PanelChanged() {
  if (filling_) return;
  const int at = Selected();
  if (at < 0) return;
  TagLayout next = layout_;
  TagElement &e = next.elements[size_t(at)];
  e.box =
      QRectF(Hundredths(XBox->value()), Hundredths(YBox->value()),
             Hundredths(std::max(0.1, WBox->value())), Hundredths(std::max(0.1, HBox->value())));
  e.field = FieldEdit->text().trimmed();
  e.text = TextEdit->text();
  e.font = FontEdit->text().trimmed();
  e.points = PointsBox->value();
  e.minPoints = std::min(MinPointsBox->value(), e.points);
  e.maxLines = LinesBox->value();
  e.priority = PriorityBox->value();
  e.bold = BoldBox->isChecked();
  e.strike = StrikeBox->isChecked();
  e.required = RequiredBox->isChecked();
  e.align = labelprint::TagAlign(AlignBox->currentIndex());
  e.rotation = RotationBox->currentIndex() * 90;
  e.code = barcode::Code2DTypeFromName(CodeBox->currentData().toString());
  Change(next, QStringLiteral("修改属性"));
}

void TLayoutEditor::UpdatePreview() {
  if (!PreviewLabel) return;
  std::vector<QImage> labels;
  try {
    // At most four sample records are drawn at 150 dpi, with "本店" as the shop name.
    labels = RenderLabels(layout_, stock_, samples_.mid(0, 4), 150, QStringLiteral("本店"),
                          labelprint::kDefaultPricePhone);
  } catch (const std::exception &e) {
    // A failing render shows its message in place of the strip and leaves the editor usable.
    PreviewLabel->setText(QStringLiteral("预览不出来：%1").arg(QString::fromUtf8(e.what())));
    return;
  }
  if (labels.empty()) {
    PreviewLabel->clear();
    return;
  }
  // The labels are laid side by side on a grey strip, each followed by an 8-pixel gap, as tall as
  // the tallest label. For example, labels 100 and 120 pixels wide give a strip 100 + 8 + 120 + 8
  // = 236 pixels wide.
  int width = 0, height = 0;
  for (const QImage &l : labels) {
    width += l.width() + 8;
    height = std::max(height, l.height());
  }
  QImage strip(width, height, QImage::Format_RGB32);
  strip.fill(QColor(0xe0, 0xe0, 0xe0));
  QPainter painter(&strip);
  int x = 0;
  for (const QImage &l : labels) {
    painter.drawImage(x, 0, l);
    x += l.width() + 8;
  }
  painter.end();
  PreviewLabel->setPixmap(QPixmap::fromImage(strip));
}

bool TLayoutEditor::eventFilter(QObject *watched, QEvent *event) {
  // Returning true consumes the arrow key, so the view does not scroll and the selected element
  // moves instead.
  if (watched == View && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
        key->key() == Qt::Key_Down) {
      platform::RunGuarded([this, key] { keyPressEvent(key); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TLayoutEditor::keyPressEvent(QKeyEvent *event) {
  // Shift moves the element by 1 mm; otherwise it moves by 0.1 mm.
  const double step = event->modifiers() & Qt::ShiftModifier ? 1.0 : 0.1;
  switch (event->key()) {
    case Qt::Key_Left:
      MoveSelected(-step, 0);
      return;
    case Qt::Key_Right:
      MoveSelected(step, 0);
      return;
    case Qt::Key_Up:
      MoveSelected(0, -step);
      return;
    case Qt::Key_Down:
      MoveSelected(0, step);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace app
