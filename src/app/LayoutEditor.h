#pragma once
// "版式设计…": the layout editor. The cell of the chosen stock drawn to scale
// on a graphics view with its elements; elements added from a palette,
// selected, moved with the mouse or the arrow keys (0.1 mm, 1 mm with
// Shift) on a 0.5 mm grid, resized by their corner handle, edited in a
// property panel; every change can be undone (Ctrl+Z) and redone (Ctrl+Y).
// The preview beside it is the print engine's own output for sample
// records: the editor is a view of the layout's data, not a second engine.
// Layouts are kept in the catalogue: copied from the ready-made ones,
// saved, renamed, deleted, exported to and imported from a file.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <memory>

#include "labelprint/LabelStock.h"
#include "labelprint/TagLayout.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QUndoStack;

namespace platform {
class Connection;
}

namespace app {

class LayoutScene;

// The labels of a layout for the given records, one image each, as the
// engine prints them on a label of the stock's cell at dpi.
std::vector<QImage> RenderLabels(const labelprint::TagLayout &layout,
                                 const labelprint::LabelStock &stock, const QStringList &records,
                                 int dpi, const QString &shop, const QString &phone);

// The layout redrawn on a cell of the stock, positions and sizes as the
// engine would scale them, so that it prints there as it shows.
labelprint::TagLayout LayoutOnCell(const labelprint::TagLayout &layout, double widthMm,
                                   double heightMm);

class TLayoutEditor : public QDialog {
  Q_OBJECT
 public:
  // db: the catalogue (may be nullptr: nothing can be saved); stock: the
  // cell drawn; samples: descriptors of records for the preview.
  TLayoutEditor(platform::Connection *db, const labelprint::LabelStock &stock, QStringList samples,
                QWidget *parent = nullptr);
  ~TLayoutEditor() override;

  // The layout as it is now, and the one it was opened or saved as.
  const labelprint::TagLayout &Layout() const { return layout_; }
  // Opens a layout by name (ready-made or stored).
  bool Open(const QString &name);
  // Saves under the name in NameEdit; false (and says why) when it cannot.
  bool Save();
  bool ExportTo(const QString &file);
  bool ImportFrom(const QString &file);

  QComboBox *LayoutList = nullptr;  // ready-made and stored layouts
  QLineEdit *NameEdit = nullptr;    // the name to save under
  QPushButton *SaveBtn = nullptr, *RenameBtn = nullptr, *DeleteBtn = nullptr, *ExportBtn = nullptr,
              *ImportBtn = nullptr, *CloseBtn = nullptr;
  QListWidget *Palette = nullptr;  // element kinds; a click adds one
  QGraphicsView *View = nullptr;
  QUndoStack *Undo = nullptr;
  // Properties of the selected element.
  QDoubleSpinBox *XBox = nullptr, *YBox = nullptr, *WBox = nullptr, *HBox = nullptr;
  QLineEdit *FieldEdit = nullptr, *TextEdit = nullptr, *FontEdit = nullptr;
  QDoubleSpinBox *PointsBox = nullptr, *MinPointsBox = nullptr;
  QSpinBox *LinesBox = nullptr, *PriorityBox = nullptr;
  QCheckBox *BoldBox = nullptr, *StrikeBox = nullptr, *RequiredBox = nullptr;
  QComboBox *AlignBox = nullptr, *RotationBox = nullptr, *CodeBox = nullptr;
  QPushButton *RemoveBtn = nullptr;
  QLabel *PreviewLabel = nullptr;

  // The element selected, -1 for none.
  int Selected() const;
  void Select(int index);
  // Every change goes through here: one undoable step from the layout now
  // to `next`.
  void Change(const labelprint::TagLayout &next, const QString &what);
  // Draws the scene and the panel from the layout (after undo, redo, open).
  void Show(const labelprint::TagLayout &layout, int select);
  // Millimetres per scene unit are 1; the view shows this many pixels a mm.
  static constexpr double kPixelsPerMm = 8.0;
  static constexpr double kGridMm = 0.5;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  // Arrow keys on the view move the selected element instead of scrolling.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void AddElement(labelprint::TagElementKind kind);
  void PanelChanged();
  void FillPanel();
  void FillList(const QString &choose);
  void UpdatePreview();
  void MoveSelected(double dx, double dy);

  platform::Connection *db_;
  labelprint::LabelStock stock_;
  QStringList samples_;
  labelprint::TagLayout layout_;
  LayoutScene *scene_ = nullptr;
  QGraphicsRectItem *cell_ = nullptr;
  bool filling_ = false;  // the panel is being filled, not edited
  friend class LayoutScene;
  friend class ElementItem;
};

}  // namespace app
