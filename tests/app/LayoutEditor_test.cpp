// The layout editor driven as a user drives it: palette, mouse drags, the
// corner handle, arrow keys, Ctrl+Z and Ctrl+Y, save, export and import;
// judged by what the catalogue stores and where the element prints.
#include "app/LayoutEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <cmath>

#include "PdfJudge.h"
#include "TagLayoutJob.h"
#include "platform/FileQuestions.h"
#include "platform/MessageBoxes.h"
#include "store/LayoutStore.h"
#include "store/dataUnit1.h"

using labelprint::TagElementKind;
using labelprint::TagLayout;

namespace {

const QString kRecord = QStringLiteral("6901028095884;品名:衬衣;单价:28");

void ClickPalette(app::TLayoutEditor &editor, const QString &name) {
  const QList<QListWidgetItem *> found = editor.Palette->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  QTest::mouseClick(editor.Palette->viewport(), Qt::LeftButton, {},
                    editor.Palette->visualItemRect(found.first()).center());
}

// Chinese typed as a person types it: through the input method.
void TypeChinese(QWidget *edit, const QString &text) {
  edit->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(edit, &commit);
}

// Presses at one point of the scene, moves there with the button held and
// lets go.
void Drag(QGraphicsView *view, QPointF fromMm, QPointF toMm) {
  QWidget *port = view->viewport();
  const QPoint a = view->mapFromScene(fromMm), b = view->mapFromScene(toMm);
  QTest::mousePress(port, Qt::LeftButton, {}, a);
  for (int i = 1; i <= 6; ++i) {
    const QPoint p = a + (b - a) * i / 6;
    QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &move);
  }
  QTest::mouseRelease(port, Qt::LeftButton, {}, b);
}

// The ink's bounding box on the first page at 600 dpi, in millimetres.
QRectF InkMm(const QString &pdf) {
  QTemporaryDir dir;
  const QString base = dir.filePath("page");
  pdfjudge::Run("pdftoppm", {"-r", "600", "-gray", "-singlefile", pdf, base});
  const QImage page = QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
  QRect ink;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.constScanLine(y)[x] < 128) ink |= QRect(x, y, 1, 1);
  const double mm = 25.4 / 600;
  return QRectF(ink.x() * mm, ink.y() * mm, ink.width() * mm, ink.height() * mm);
}

class LayoutEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = platform::SetBoxHandler([this](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::Yes;
    });
    dm = std::make_unique<store::TDataModule2>(dir.path());
    dm->DataModuleCreate();
    stock = *labelprint::FindStock("roll-40x30");
  }
  void TearDown() override {
    platform::SetBoxHandler(kept);
    platform::SetFileQuestionHandler({});
  }
  QTemporaryDir dir;
  std::unique_ptr<store::TDataModule2> dm;
  labelprint::LabelStock stock;
  QStringList boxes;
  platform::BoxHandler kept;
};

}  // namespace

TEST_F(LayoutEditorTest, MovedElementPrintsWhereItWasPutAndUndoRestoresIt) {
  app::TLayoutEditor editor(&dm->BenDataBase, stock, {kRecord});
  editor.show();
  QApplication::processEvents();
  const TagLayout opened = editor.Layout();
  EXPECT_TRUE(opened.IsClassic());

  ClickPalette(editor, "方框");
  ASSERT_EQ(editor.Layout().elements.size(), 1u);
  EXPECT_EQ(editor.Layout().elements[0].kind, TagElementKind::Box);
  const QRectF added = editor.Layout().elements[0].box;
  EXPECT_EQ(editor.Selected(), 0);

  // Dragged by 6.1 mm and 8.6 mm (to the view's pixels of 1/8 mm): lands
  // on the 0.5 mm grid.
  Drag(editor.View, added.center(), added.center() + QPointF(6.1, 8.6));
  const QRectF dragged = editor.Layout().elements[0].box;
  EXPECT_DOUBLE_EQ(dragged.x(), 7.0) << dragged.x();
  EXPECT_DOUBLE_EQ(dragged.y(), 9.5) << dragged.y();
  EXPECT_EQ(dragged.size(), added.size());

  // Arrow keys: 0.1 mm, 1 mm with Shift.
  editor.View->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(editor.View, Qt::Key_Right);
  QTest::keyClick(editor.View, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(editor.View, Qt::Key_Up);
  const QRectF keyed = editor.Layout().elements[0].box;
  EXPECT_NEAR(keyed.x(), 7.3, 1e-9);
  EXPECT_NEAR(keyed.y(), 10.4, 1e-9);

  // The corner handle makes it 4 mm wider and 3 mm higher.
  Drag(editor.View, keyed.bottomRight(), keyed.bottomRight() + QPointF(4.0, 3.0));
  const QRectF resized = editor.Layout().elements[0].box;
  EXPECT_NEAR(resized.x(), keyed.x(), 1e-9);
  EXPECT_NEAR(resized.width(), 24.0, 1e-9) << resized.width();
  EXPECT_NEAR(resized.height(), 8.0, 1e-9) << resized.height();

  // Undo goes back one step at a time to the layout as opened; redo
  // brings each step back.
  const int steps = editor.Undo->count();
  EXPECT_EQ(steps, 8);  // add, drag, three arrows, Shift+Down, Up, resize
  QTest::keyClick(editor.View, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor.Layout().elements[0].box, keyed);
  for (int i = 1; i < steps; ++i) QTest::keyClick(editor.View, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(editor.Layout() == opened);
  for (int i = 0; i < steps; ++i) QTest::keyClick(editor.View, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(editor.Layout().elements[0].box, resized);

  // Saved under the name typed.
  editor.NameEdit->clear();
  TypeChinese(editor.NameEdit, "本店方框");
  QTest::mouseClick(editor.SaveBtn, Qt::LeftButton);
  TagLayout stored;
  ASSERT_TRUE(labelprint::LayoutFromJson(store::StoredLayout(dm->BenDataBase, "本店方框"), stored));
  EXPECT_EQ(stored.elements.size(), 1u);
  EXPECT_EQ(stored.elements[0].box, resized);

  // Printed where it was put: the frame's ink on the box, within 0.1 mm.
  const QString pdf = dir.filePath("box.pdf");
  labelprint::LabelJobOptions options;
  options.stock = stock;
  PrintTagJob(pdf, 600, {kRecord}, stored, options);
  const QRectF ink = InkMm(pdf);
  EXPECT_NEAR(ink.left(), resized.left(), 0.1);
  EXPECT_NEAR(ink.top(), resized.top(), 0.1);
  EXPECT_NEAR(ink.right(), resized.right(), 0.1);
  EXPECT_NEAR(ink.bottom(), resized.bottom(), 0.1);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

// A ready-made layout can be changed and saved under a name of the shop's
// own only; an export imported into an empty catalogue prints the same
// words in the same boxes.
TEST_F(LayoutEditorTest, ExportImportedIntoAnEmptyCataloguePrintsTheSame) {
  app::TLayoutEditor editor(&dm->BenDataBase, stock, {kRecord});
  editor.show();
  QApplication::processEvents();
  editor.LayoutList->setFocus();
  const int at = editor.LayoutList->findData("大字价签");
  while (editor.LayoutList->currentIndex() < at) QTest::keyClick(editor.LayoutList, Qt::Key_Down);
  EXPECT_EQ(editor.Layout().name, "大字价签");
  ClickPalette(editor, "日期");
  editor.NameEdit->clear();
  TypeChinese(editor.NameEdit, "大字价签");
  QTest::mouseClick(editor.SaveBtn, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains("现成的版式")) << boxes.first().toStdString();
  EXPECT_TRUE(store::StoredLayoutNames(dm->BenDataBase).isEmpty());
  editor.NameEdit->clear();
  TypeChinese(editor.NameEdit, "本店大字");
  QTest::mouseClick(editor.SaveBtn, Qt::LeftButton);
  EXPECT_EQ(store::StoredLayoutNames(dm->BenDataBase), QStringList{"本店大字"});

  const QString file = dir.filePath("shared.json");
  platform::SetFileQuestionHandler([&](const platform::FileQuestion &) { return file; });
  QTest::mouseClick(editor.ExportBtn, Qt::LeftButton);

  QTemporaryDir other;
  store::TDataModule2 empty(other.path());
  empty.DataModuleCreate();
  app::TLayoutEditor second(&empty.BenDataBase, stock, {kRecord});
  second.show();
  QTest::mouseClick(second.ImportBtn, Qt::LeftButton);
  EXPECT_EQ(second.NameEdit->text(), "本店大字");
  QTest::mouseClick(second.SaveBtn, Qt::LeftButton);
  EXPECT_EQ(store::StoredLayoutNames(empty.BenDataBase), QStringList{"本店大字"});

  TagLayout mine, theirs;
  ASSERT_TRUE(labelprint::LayoutFromJson(store::StoredLayout(dm->BenDataBase, "本店大字"), mine));
  ASSERT_TRUE(
      labelprint::LayoutFromJson(store::StoredLayout(empty.BenDataBase, "本店大字"), theirs));
  labelprint::LabelJobOptions options;
  options.stock = stock;
  const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
  PrintTagJob(a, 300, {kRecord}, mine, options);
  PrintTagJob(b, 300, {kRecord}, theirs, options);
  auto words = [](const QString &pdf) {
    QStringList out;
    for (const pdfjudge::Word &w : pdfjudge::Words(pdf))
      out << QString("%1 %2 %3 %4 %5").arg(w.text).arg(w.xMin).arg(w.yMin).arg(w.xMax).arg(w.yMax);
    return out;
  };
  EXPECT_FALSE(words(a).isEmpty());
  EXPECT_EQ(words(a), words(b));
}
