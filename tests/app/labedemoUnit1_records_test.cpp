// The record grid driven with real keys and clicks on a shown window: the
// highlighted row is the row "删除" deletes, edits and the record picture
// follow it, copy counts are whole numbers.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "MainWindowFixture.h"

namespace {

class RecordGridTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ShowGridOf(Root());
  }
  // The direct-edit page shown with the rows of a tree node, as a click on
  // the node and then on the page's tab would.
  void ShowGridOf(QTreeWidgetItem *node) {
    window->PageControl1->setCurrentIndex(0);
    Select(node);
    window->PageControl1->setCurrentIndex(1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Grid()->setFocus();
  }
  platform::DataGrid *Grid() { return window->FlatduDBGrid1; }
  QPoint CellCenter(int row, int column) {
    return Grid()->visualRect(Grid()->model()->index(row, column)).center();
  }
  void ClickCell(int row, int column) {
    Grid()->scrollTo(Grid()->model()->index(row, column));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCenter(row, column));
  }
  using MainWindowFixture::ClickCell;
  void ClickRowHeader(int row) {
    QHeaderView *h = Grid()->verticalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Grid(), key, mods); }
  int HighlightedRow() { return Grid()->currentIndex().row(); }
  // "删除" answered Yes.
  void Delete() {
    answerNo = false;
    window->BitBtn14->click();
  }
  QStringList Ids() { return Table("ID"); }
  QImage RecordPicture() { return window->Image2->pixmap().toImage(); }
};

}  // namespace

TEST_F(RecordGridTest, DeleteRemovesTheRowMovedToByKeys) {
  ClickCell(0, 2);
  EXPECT_EQ(dm->labelZQuery1.RecNo(), 0);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  ASSERT_EQ(HighlightedRow(), 2);
  Delete();
  EXPECT_EQ(boxes.last(), "提示：|删除选中的 1 条记录（模板3）？删除将不能恢复!!");
  EXPECT_EQ(Ids(), (QStringList{"成衣类/模板1/1", "成衣类/模板2/2", "电脑类/模板1/4",
                                "电脑类/模板2/5", "家电类/模板1/6"}));
  // The highlight stays where the deleted row was: the next record.
  EXPECT_EQ(HighlightedRow(), 2);
  EXPECT_EQ(dm->labelZQuery1.RecNo(), 2);

  Key(Qt::Key_End);
  Delete();  // 6
  Key(Qt::Key_Home);
  Delete();  // 1
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Up);
  Delete();  // 4: the one above the last
  EXPECT_EQ(Ids(), (QStringList{"成衣类/模板2/2", "电脑类/模板2/5"}));
  Key(Qt::Key_PageUp);
  Delete();
  EXPECT_EQ(Ids(), (QStringList{"电脑类/模板2/5"}));
}

TEST_F(RecordGridTest, DeleteRemovesTheRowChosenByItsHeaderOrACell) {
  ClickCell(0, 3);
  ClickRowHeader(3);
  ASSERT_EQ(HighlightedRow(), 3);
  Delete();
  EXPECT_EQ(Ids(), (QStringList{"成衣类/模板1/1", "成衣类/模板2/2", "成衣类/模板3/3",
                                "电脑类/模板2/5", "家电类/模板1/6"}));
  ClickRowHeader(4);
  ClickCell(1, 5);
  Delete();
  EXPECT_EQ(Ids(),
            (QStringList{"成衣类/模板1/1", "成衣类/模板3/3", "电脑类/模板2/5", "家电类/模板1/6"}));
}

TEST_F(RecordGridTest, AfterAReloadTheHighlightIsTheQueryRow) {
  ClickCell(0, 2);
  Key(Qt::Key_Down);
  ShowGridOf(Find("电脑类"));  // the grid reloads with that category
  EXPECT_EQ(HighlightedRow(), 0);
  Key(Qt::Key_Down);
  Delete();
  EXPECT_EQ(Table("ID", "bintype='电脑类'"), QStringList{"电脑类/模板1/4"});
  // After the last row goes, nothing is highlighted and "删除" says so.
  Delete();
  EXPECT_EQ(HighlightedRow(), -1);
  boxes.clear();
  Delete();
  EXPECT_EQ(boxes.size(), 1);  // nothing to ask about
  EXPECT_TRUE(boxes.last().contains("没有当前记录")) << boxes.last().toStdString();
  EXPECT_EQ(Table("ID").size(), 4);
}

TEST_F(RecordGridTest, AnInPlaceEditStaysOnItsRowWhenTheKeysMoveOn) {
  ClickCell(0, 2);
  Key(Qt::Key_F2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "New9");
  // Down ends the edit on row 0 and moves on to row 1.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(HighlightedRow(), 1);
  EXPECT_EQ(Table("demoName", "ID=1"), QStringList{"成衣类/New9/New9"});
  Delete();
  EXPECT_EQ(Table("ID", "bintype='成衣类'"), (QStringList{"成衣类/New9/1", "成衣类/模板3/3"}));
}

TEST_F(RecordGridTest, TheRecordPictureFollowsTheHighlight) {
  ClickCell(0, 2);
  const QImage first = RecordPicture();
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  const QImage third = RecordPicture();
  EXPECT_NE(first, third);
  ClickCell(1, 2);
  ClickCell(2, 2);  // the picture a click on the row draws
  EXPECT_EQ(RecordPicture(), third);
  ClickRowHeader(0);
  EXPECT_EQ(RecordPicture(), first);
}

TEST_F(RecordGridTest, CopyCountsAreWholeNumbersUpTo100000) {
  struct Case {
    const char *typed;
    const char *stored;  // the count in the table afterwards, with its type
    bool refused;
  };
  const Case cases[] = {
      {"abc", "0/integer", true},
      {"7", "7/integer", false},
      {"-1", "7/integer", true},
      {"100001", "7/integer", true},
      {"1.5", "7/integer", true},
      {"", "7/integer", true},
      {" 100000 ", "100000/integer", false},
      {"0", "0/integer", false},
  };
  ClickCell(1, 2);
  for (const Case &c : cases) {
    boxes.clear();
    Grid()->setCurrentIndex(Grid()->model()->index(1, 1));
    Key(Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, Grid());
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor)) << editor->metaObject()->className();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, c.typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // Return ends the edit from the event loop
    platform::Query q(&dm->BenDataBase);
    q.SetSQL("select printzan || '/' || typeof(printzan) as v from Labeldemo where ID=2");
    q.Open();
    EXPECT_EQ(q.AsString("v"), c.stored) << c.typed;
    if (c.refused) {
      ASSERT_EQ(boxes.size(), 1) << c.typed;
      EXPECT_TRUE(boxes[0].contains("“打印数量”只能填写 0 到 100000 之间的整数"))
          << boxes[0].toStdString();
    } else {
      EXPECT_TRUE(boxes.isEmpty()) << c.typed << boxes.join("\n").toStdString();
    }
    EXPECT_EQ(Grid()->model()->index(1, 1).data().toString(), QString(c.stored).section('/', 0, 0));
  }
  // Only row 1 was touched.
  EXPECT_EQ(Table("printzan"), (QStringList{"成衣类/模板1/0", "成衣类/模板2/0", "成衣类/模板3/0",
                                            "电脑类/模板1/0", "电脑类/模板2/0", "家电类/模板1/0"}));
}

// "删除" with several rows highlighted: the question gives the count and the
// first names; exactly those records go, all in one transaction or none.
TEST_F(RecordGridTest, DeleteTakesExactlyTheHighlightedRecordsInOneTransaction) {
  dm->BenDataBase.Execute("update Labeldemo set demoName='商品000'||ID");
  ShowGridOf(Root());
  auto clickHeader = [this](int row, Qt::KeyboardModifiers keys) {
    QHeaderView *h = Grid()->verticalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, keys,
        QPoint(h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2));
  };
  const QStringList all{"成衣类/商品0001/1", "成衣类/商品0002/2", "成衣类/商品0003/3",
                        "电脑类/商品0004/4", "电脑类/商品0005/5", "家电类/商品0006/6"};

  // Answered No: nothing goes.
  clickHeader(1, {});
  clickHeader(3, Qt::ShiftModifier);
  boxes.clear();
  answerNo = true;
  QTest::mouseClick(window->BitBtn14, Qt::LeftButton);
  EXPECT_EQ(
      boxes,
      QStringList{"提示：|删除选中的 3 条记录（商品0002、商品0003、商品0004）？删除将不能恢复!!"});
  EXPECT_EQ(Ids(), all);

  // A failure on the last delete of the three (a trigger of the test's own)
  // keeps all three, and the grid shows them again.
  dm->BenDataBase.Execute(
      "create trigger keep2 before delete on Labeldemo when old.ID=2 "
      "begin select raise(abort, 'kept by the test'); end");
  answerNo = false;
  boxes.clear();
  QTest::mouseClick(window->BitBtn14, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 2) << boxes.join("\n").toStdString();
  EXPECT_EQ(Ids(), all);
  EXPECT_EQ(Grid()->model()->rowCount(), 6);
  dm->BenDataBase.Execute("drop trigger keep2");

  // Rows 2 to 4 and, with Ctrl, row 6: exactly those four go.
  clickHeader(1, {});
  clickHeader(3, Qt::ShiftModifier);
  clickHeader(5, Qt::ControlModifier);
  boxes.clear();
  QTest::mouseClick(window->BitBtn14, Qt::LeftButton);
  EXPECT_EQ(boxes,
            QStringList{"提示：|删除选中的 4 条记录（商品0002、商品0003、商品0004、商品0006）？"
                        "删除将不能恢复!!"});
  EXPECT_EQ(Ids(), (QStringList{"成衣类/商品0001/1", "电脑类/商品0005/5"}));
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(HighlightedRow(), 1);  // where the first deleted row stood

  // Many rows: the first five names, then "等".
  for (int i = 7; i <= 12; ++i)
    dm->BenDataBase.Execute(
        QString("insert into Labeldemo(bintype,demoName) values ('日用品','商品%1')")
            .arg(i, 4, 10, QChar('0')));
  ShowGridOf(Root());
  ClickCell(0, 2);
  Key(Qt::Key_A, Qt::ControlModifier);
  boxes.clear();
  QTest::mouseClick(window->BitBtn14, Qt::LeftButton);
  EXPECT_EQ(boxes,
            QStringList{"提示：|删除选中的 8 条记录（商品0001、商品0005、商品0007、商品0008、"
                        "商品0009等）？删除将不能恢复!!"});
  EXPECT_TRUE(Ids().isEmpty());
}

// Ctrl+Z in the grid puts back what the last stored cell edit replaced:
// a code scanned into the wrong cell, a mark ticked by mistake.
TEST_F(RecordGridTest, CtrlZUndoesTheLastStoredCellEditOnce) {
  // A scanner types into the highlighted cell and ends with Return.
  ClickCell(1, GridColumnOf("cName"));
  for (const QChar c : QString("6901234567892"))
    QTest::keyClicks(QApplication::focusWidget(), QString(c));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(Table("cName", "ID=2"), QStringList{"成衣类/模板2/6901234567892"});
  Key(Qt::Key_Down);  // the user moves on, then sees the mistake
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Table("cName", "ID=2"), QStringList{"成衣类/模板2/品名:裤子"});
  EXPECT_EQ(HighlightedRow(), 1);
  EXPECT_EQ(Grid()->model()->index(1, GridColumnOf("cName")).data().toString(), "品名:裤子");
  Key(Qt::Key_Z, Qt::ControlModifier);  // once only
  EXPECT_EQ(Table("cName", "ID=2"), QStringList{"成衣类/模板2/品名:裤子"});

  // Two edits: only the last is undone. A cleared cell comes back.
  TypeIntoCell(2, "danjain", "单价:99");
  ClickCell(3, GridColumnOf("candi"));
  Key(Qt::Key_F2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(Table("candi", "ID=4"), QStringList{"电脑类/模板1/<null>"});
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Table("candi", "ID=4"), QStringList{"电脑类/模板1/-"});
  EXPECT_EQ(Table("danjain", "ID=3"), QStringList{"成衣类/模板3/单价:99"});

  // A print mark ticked with the space bar.
  ClickCell(0, 2);
  Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
  Key(Qt::Key_Space);
  ASSERT_EQ(Table("yesprn", "ID=1"), QStringList{"成衣类/模板1/Y"});
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Table("yesprn", "ID=1"), QStringList{"成衣类/模板1/0"});

  // Ctrl+Z inside a cell's editor is the editor's own; nothing is stored.
  ClickCell(4, GridColumnOf("cName"));
  Key(Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(Table("cName", "ID=5"), QStringList{"电脑类/模板2/品名:笔记本"});

  // Rows read anew forget the edit.
  TypeIntoCell(5, "cName", "TV");
  ShowGridOf(Root());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Table("cName", "ID=6"), QStringList{"家电类/模板1/TV"});
}
