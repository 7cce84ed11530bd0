// The main window's commands driven offscreen on a real keyed database:
// template editor, record grid, settings dialog, format choice, help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "MainWindowFixture.h"
#include "app/labedemoUnit1.h"
#include "app/labelAdUnit1.h"
#include "app/setUnit2.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "store/dataUnit1.h"
#include "store/myinifiles.h"

using app::TlabedemoForm1;

using CommandsTest = MainWindowFixture;

// A category added under the root lives only in the tree until a template row carries it: the
// refresh rebuilds the tree from the table and drops it. A template added under it is then written
// with the next ID, 7, after the six seeded rows; the template name loses its outer spaces and
// tab, while the category keeps its trailing space.
TEST_F(CommandsTest, CategoryAddedUnderTheRootIsNotStoredUntilATemplateIs) {
  Select(Root());
  AnswerText("新类 ");
  window->BitBtn1->click();
  ASSERT_NE(Find("新类 "), nullptr);  // stored exactly as typed
  EXPECT_TRUE(window->Panel3->isHidden());
  // The refresh reads the tree back from Labeldemo, so a node with no row behind it cannot survive
  // it.
  window->RefreshAction->trigger();
  EXPECT_EQ(Find("新类 "), nullptr);

  Select(Root());
  AnswerText("新类 ");
  window->BitBtn1->click();
  Select(Find("新类 "));
  // Leading spaces and a tab: Edit1 shows them as typed, yet the node found below is the plain
  // "模板X".
  AnswerText("  模板X\t");
  window->BitBtn1->click();
  EXPECT_FALSE(window->Panel3->isHidden());
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  EXPECT_EQ(window->Edit1->text(), "  模板X\t");
  window->CheckBox1->setChecked(true);
  // A quote, a backslash and a double dash must reach the column literally, as the row check below
  // shows.
  window->Edit2->setText("标题's \\ --");
  window->CheckBox2->setChecked(true);
  window->Edit4->clear();  // on with an empty box: an empty text
  // BitBtn6 is the panel's confirm for a new template; it hides the panel, enables BitBtn1 again
  // and clears FsetAdd.
  window->BitBtn6->click();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_TRUE(window->Panel3->isHidden());
  EXPECT_TRUE(window->BitBtn1->isEnabled());
  EXPECT_TRUE(window->FsetAdd.isEmpty());

  QTreeWidgetItem *added = Find("新类 ", "模板X");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(TlabedemoForm1::NodeId(added), 7);
  // Each text reads as follows: a box left off gives "-", a box on with an empty edit gives an
  // empty text, and the barcode is the one the program chose.
  EXPECT_EQ(TlabedemoForm1::NodeTemplateLines(added),
            (QStringList{"barcode=209473643", "labdi=标题's \\ --", "cbiho=", "cName=-", "cxinho=-",
                         "danwei=-", "candi=-", "danjain=-"}));
  EXPECT_EQ(Table("labdi", "ID=7"), QStringList{"新类 /模板X/标题's \\ --"});
  EXPECT_EQ(Table("cbiho", "ID=7"), QStringList{"新类 /模板X/"});
  EXPECT_EQ(Table("barcode", "ID=7"), QStringList{"新类 /模板X/209473643"});
  window->RefreshAction->trigger();
  EXPECT_NE(Find("新类 ", "模板X"), nullptr);
}

// With a template selected, BitBtn1 opens the panel without asking for a name, and the new row
// goes into the template's category as a sibling, not as a child.
TEST_F(CommandsTest, ConfirmWithATemplateSelectedAddsASibling) {
  QTreeWidgetItem *t = Find("成衣类", "模板2");
  Select(t);
  window->BitBtn1->click();
  EXPECT_FALSE(window->Panel3->isHidden());
  window->Edit1->setText("模板9");
  window->BitBtn6->click();
  EXPECT_EQ(t->childCount(), 0);
  EXPECT_NE(Find("成衣类", "模板9"), nullptr);
  EXPECT_EQ(Table("bintype", "demoName='模板9'"), QStringList{"成衣类/模板9/成衣类"});
  // The grid shows the records of the category, the new one among them.
  EXPECT_EQ(dm->labelZQuery1.FieldName(0), "ID");
  // Four rows: the three seeded 成衣类 rows plus the new one.
  EXPECT_EQ(dm->labelZQuery1.RecordCount(), 4);
}

// With the table dropped the insert fails; the only trace is the one box, and no node is added.
TEST_F(CommandsTest, FailedInsertIsReportedAndAddsNoNode) {
  Select(Find("成衣类"));
  dm->BenDataBase.Execute("drop table Labeldemo");
  window->BitBtn1->setEnabled(true);
  AnswerText("模板Z");
  window->BitBtn1->click();
  window->BitBtn6->click();
  EXPECT_EQ(boxes, QStringList{"提示：|加入失败，可能是条形码有了。"});
  EXPECT_EQ(Find("成衣类", "模板Z"), nullptr);
}

// Both a cancelled dialog (its BitBtn2) and an empty name leave the root's three categories alone;
// an empty rename leaves the category and its three rows.
TEST_F(CommandsTest, CancelledOrEmptyNamesChangeNothing) {
  Select(Root());
  AnswerText("x", false);
  window->BitBtn1->click();
  AnswerText("");
  window->BitBtn1->click();
  EXPECT_EQ(Root()->childCount(), 3);
  Select(Find("成衣类"));
  AnswerText("", true);
  window->BitBtn2Click();
  EXPECT_NE(Find("成衣类"), nullptr);
  EXPECT_EQ(Table("bintype", "bintype='成衣类'").size(), 3);
}

// Renaming onto an existing name updates the rows, so the table merges them (one 家电类 row plus two
// 电脑类 rows make 3). The tree keeps two top-level nodes of that name until it is rebuilt.
TEST_F(CommandsTest, RenamingACategoryOntoAnotherMergesThemInTheTable) {
  Select(Find("家电类"));
  AnswerNext<app::TlabelAdForm1>([](app::TlabelAdForm1 *d) {
    EXPECT_EQ(d->Edit1->text(), "家电类");
    d->Edit1->setText("电脑类");
    d->BitBtn1->click();
  });
  // A click on a category disables the top-bar "修改"; the keyboard can still
  // move the selection to one after a template was clicked.
  EXPECT_FALSE(window->BitBtn2->isEnabled());
  // BitBtn2Click is called directly because the button is disabled for a category.
  window->BitBtn2Click();
  EXPECT_EQ(Table("bintype", "bintype='电脑类'").size(), 3);
  EXPECT_EQ(dm->labelZQuery1.RecordCount(), 3);  // the grid shows the renamed category's records
  int named = 0;
  for (int i = 0; i < Root()->childCount(); ++i) named += Root()->child(i)->text(0) == "电脑类";
  EXPECT_EQ(named, 2);
}

// The row inserted straight into the table has no node in the tree, yet a category delete removes
// it too, because the delete goes by category. Answered No, the delete keeps all four rows.
TEST_F(CommandsTest, DeleteAsksThenRemovesEveryRowOfTheCategory) {
  dm->BenDataBase.Execute("insert into Labeldemo(bintype,demoName) values ('成衣类','unseen')");
  answerNo = true;
  Select(Find("成衣类"));
  window->BitBtn3->click();
  EXPECT_EQ(Table("bintype", "bintype='成衣类'").size(), 4);
  answerNo = false;
  window->BitBtn3->click();
  EXPECT_EQ(boxes.last(), "提示：|删除将不能恢复!!");
  EXPECT_TRUE(Table("bintype", "bintype='成衣类'").isEmpty());
  EXPECT_EQ(Find("成衣类"), nullptr);

  // A template delete removes its own row only: IDs 4 and 6 remain.
  Select(Find("电脑类", "模板2"));
  window->BitBtn3->click();
  EXPECT_EQ(Table("ID"), (QStringList{"电脑类/模板1/4", "家电类/模板1/6"}));

  boxes.clear();
  // The root has no row of its own, so deleting it asks nothing.
  Select(Root());
  window->BitBtn3->click();
  EXPECT_TRUE(boxes.isEmpty());
}

// The change panel shows BitBtn8 in place of BitBtn6. The name is stored trimmed, a box switched
// off stores "-", and no row but ID 4 changes.
TEST_F(CommandsTest, ChangingATemplateWritesThatRowOnly) {
  QTreeWidgetItem *t = Find("电脑类", "模板1");
  Select(t);
  window->BitBtn2->click();
  EXPECT_FALSE(window->Panel3->isHidden());
  EXPECT_FALSE(window->BitBtn2->isEnabled());
  EXPECT_FALSE(window->BitBtn8->isHidden());
  EXPECT_TRUE(window->BitBtn6->isHidden());
  window->Edit1->setText(" 改名' ");
  window->CheckBox7->setChecked(true);
  window->Edit6->setText("单价:1'0");
  window->CheckBox8->setChecked(false);
  window->BitBtn8->click();
  EXPECT_EQ(t->text(0), "改名'");
  EXPECT_EQ(Table("danjain", "ID=4"), QStringList{"电脑类/改名'/单价:1'0"});
  EXPECT_EQ(Table("barcode", "ID=4"), QStringList{"电脑类/改名'/-"});
  // Five other rows still hold a danjain value after the write.
  EXPECT_EQ(Table("danjain", "ID<>4").size(), 5);
  EXPECT_EQ(Table("danjain", "ID=5"), QStringList{"电脑类/模板2/单价:6800元"});
  EXPECT_EQ(TlabedemoForm1::NodeTemplateLines(t).last(), "danjain=单价:1'0");
}

// Edit9 takes ASCII letters and digits only and Edit10 digits only, so spaces, dashes, underscores
// and dots are dropped as they are typed.
TEST_F(CommandsTest, KeyFiltersDropWhatTheBoxesDoNotTake) {
  window->Edit9->clear();
  QTest::keyClicks(window->Edit9, "a-1 B_z9.");
  EXPECT_EQ(window->Edit9->text(), "a1Bz9");
  QTest::keyClick(window->Edit9, Qt::Key_Backspace);
  EXPECT_EQ(window->Edit9->text(), "a1Bz");
  window->Edit10->clear();
  QTest::keyClicks(window->Edit10, "1a2-3 ");
  EXPECT_EQ(window->Edit10->text(), "123");
  window->prsuEdit11->clear();
  QTest::keyClicks(window->prsuEdit11, "1a");
  EXPECT_EQ(window->prsuEdit11->text(), "1a");  // no filter on this one
}

// Footer column 1 sums the copies (printzan) of the rows shown, and an edit through the model
// writes the table at once: 3 + 12 = 15 for all rows. Ticking column 0 sets yesprn to Y.
TEST_F(CommandsTest, FooterSumsTheCopiesOfTheRowsShownAndFollowsEdits) {
  Select(Root());
  EXPECT_EQ(window->FlatduDBGrid1->FooterText(0), "小计");
  EXPECT_EQ(window->FlatduDBGrid1->FooterText(1), "0 张");
  auto *model = window->FlatduDBGrid1->model();
  ASSERT_TRUE(model->setData(model->index(1, 1), "3", Qt::EditRole));
  ASSERT_TRUE(model->setData(model->index(4, 1), "12", Qt::EditRole));
  EXPECT_EQ(window->FlatduDBGrid1->FooterText(1), "15 张");
  EXPECT_EQ(Table("printzan", "ID=2"), QStringList{"成衣类/模板2/3"});
  ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(Table("yesprn", "ID=1"), QStringList{"成衣类/模板1/Y"});
  Select(Find("成衣类"));
  // Only rows 1 to 3 belong to 成衣类, and of their copies only ID 2 has any (3).
  EXPECT_EQ(window->FlatduDBGrid1->FooterText(1), "3 张");
  // "删除" on the grid removes the current row after the question.
  dm->labelZQuery1.MoveTo(1);
  window->BitBtn14->click();
  EXPECT_TRUE(Table("ID", "ID=2").isEmpty());
  EXPECT_EQ(window->FlatduDBGrid1->FooterText(1), "0 张");
}

// CollectGridLabels adds one line per copy of each marked row. A printzan of 0 takes the given
// default, and a null barcode prints as "-". ID 1 counts 3 and ID 2 counts 1, so "first" comes
// three times.
TEST_F(CommandsTest, CollectGridLabelsFollowsCopiesAndLeavesTheMarksToTheJob) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=3 where ID=1");
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=0 where ID=2");
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y', printzan=0, barcode=NULL where ID=6");
  Select(Root());
  QStringList list;
  dm->labelZQuery1.First();
  window->CollectGridLabels(list, 1);
  const QString first = "123456780;编号:001;品名:衣服;型号:小号;单位:件;产地:本地服装厂;单价:28";
  EXPECT_EQ(list,
            (QStringList{first, first, first, "123456781;品名:裤子;单位:条;产地:本地服装厂;单价:30",
                         "-;;品名:电视机;型号:20寸;单位:台;单价:460"}));
  EXPECT_EQ(Table("yesprn").filter("/Y").size(), 3) << "marks go only once printed";
  EXPECT_EQ(Table("printzan", "ID=1"), QStringList{"成衣类/模板1/3"});  // counts stay

  // Default count 10 only for rows without their own count.
  dm->BenDataBase.Execute("update Labeldemo set yesprn='N'");
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID in (1,2)");
  Select(Root());
  list.clear();
  dm->labelZQuery1.First();
  window->CollectGridLabels(list, 10);
  // ID 1 keeps its own 3 and ID 2 takes the default 10: 3 + 10 = 13 lines.
  EXPECT_EQ(list.size(), 13);
}

// A null copy count throws at that record, and the marks of both rows stay Y.
TEST_F(CommandsTest, NullCopyCountStopsAtThatRecord) {
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID in (1,3)");
  dm->BenDataBase.Execute("update Labeldemo set printzan=NULL where ID=3");
  Select(Root());
  QStringList list;
  dm->labelZQuery1.First();
  EXPECT_THROW(window->CollectGridLabels(list, 1), platform::Exception);
  EXPECT_EQ(Table("yesprn", "ID in (1,3)"), (QStringList{"成衣类/模板1/Y", "成衣类/模板3/Y"}));
}

// Cancel (BitBtn2) writes no gongmi key; OK stores the text as typed, spaces, "=" and ";"
// included, and the window reloads it into Fgongmi.
TEST_F(CommandsTest, SettingsDialogReadsWritesAndReloads) {
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    EXPECT_EQ(d->windowTitle(), "设置系统");
    EXPECT_EQ(d->Edit1->text(), "Tarvel科技：5550123");
    d->BitBtn2->click();
  });
  window->SettingsAction->trigger();
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    EXPECT_FALSE(ini.ValueExists("falbes", "gongmi"));
  }
  AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
    d->Edit1->setText(" 我的小店=1;2 ");
    d->BitBtn1->click();
  });
  window->SettingsAction->trigger();
  EXPECT_EQ(window->Fgongmi, " 我的小店=1;2 ");
}

// A click on RadioButton4 writes bardformat 0. A click on the button already checked writes
// nothing, so the removed file is not made again. After a real change it is written, and a restart
// reads the choice back.
TEST_F(CommandsTest, FormatChoiceIsKeptAcrossRestartsAndOnlyRealChangesWrite) {
  window->RadioButton4->click();
  EXPECT_EQ(store::TMyIniFile(folder + "qvu.ini").ReadString("falbes", "bardformat", "?"), "0");
  QFile::remove(folder + "qvu.ini");
  window->RadioButton4->click();  // already chosen: nothing written
  EXPECT_FALSE(QFile::exists(folder + "qvu.ini"));
  window->RadioButton3->click();
  window->RadioButton4->click();
  EXPECT_EQ(store::TMyIniFile(folder + "qvu.ini").ReadString("falbes", "bardformat", "?"), "0");
  Restart();
  EXPECT_TRUE(window->RadioButton4->isChecked());
  window->RadioButton3->click();
  Restart();
  EXPECT_TRUE(window->RadioButton3->isChecked());
}

// Five commands go to the desktop's open: three to the help page and two to the maker's web
// address.
TEST_F(CommandsTest, HelpAndWebPageGoToTheDesktop) {
  window->BitBtn5->click();
  window->BitBtn4->click();
  window->HelpAction->trigger();
  window->WebAction->trigger();
  QTest::mouseClick(window->Image3, Qt::LeftButton);
  const QString help = platform::ProgramFolder() + "help.html";  // beside the program, not the data
  EXPECT_EQ(opened, (QStringList{help, help, help, app::kMakerWebAddress, app::kMakerWebAddress}));
}

// Each hostile text goes through the grid's model into row 2 (ID 3) of the "标题(第一行)" column. It
// must come back unchanged, with every other row's labdi and cbiho left as before.
TEST_F(CommandsTest, NastyTextTypedIntoTheGridIsStoredExactlyInThatRowOnly) {
  Select(Root());
  auto *model = window->FlatduDBGrid1->model();
  const QString nasty[] = {
      "x'; drop table Labeldemo; --", "a\\b''c",
      QString(store::kMaxStoredTextLength, QChar(u'价')),  // the longest text stored
      "' or '1'='1", "名\t称\"quoted\""};
  const QStringList before = Table("labdi");
  int column = 4;  // "标题(第一行)"
  ASSERT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), "标题(第一行)");
  for (const QString &text : nasty) {
    ASSERT_TRUE(model->setData(model->index(2, column), text, Qt::EditRole));
    QStringList expected = before;
    expected[2] = "成衣类/模板3/" + text;
    EXPECT_EQ(Table("labdi"), expected) << text.left(30).toStdString();
    // cbiho of the other five rows is still there after every write.
    EXPECT_EQ(Table("cbiho", "ID<>3").size(), 5);
  }
  // Clearing a cell makes it null; the record picture then leaves that line out.
  ASSERT_TRUE(model->setData(model->index(2, column), "", Qt::EditRole));
  EXPECT_EQ(Table("labdi", "ID=3"), QStringList{"成衣类/模板3/<null>"});
}

namespace {
// Every column of one row, nulls shown as <null>.
QStringList WholeRow(store::TDataModule2 &dm, int id) {
  // Every field is read by name, so a null shows as <null> and not as an empty text.
  platform::Query q(&dm.BenDataBase);
  q.SetSQL(QString("select * from Labeldemo where ID=%1").arg(id));
  q.Open();
  QStringList out;
  for (int i = 0; i < q.FieldCount(); ++i)
    out << q.FieldName(i) + "=" +
               (q.IsNull(q.FieldName(i)) ? "<null>" : q.AsString(q.FieldName(i)));
  return out;
}
}  // namespace

// The panel is filled from the stored row: a null text and a "-" both show as a box switched off
// with an empty edit, while "产地:a=b" keeps its "=". A save with no edits changes no column, and
// one edit changes that column alone.
TEST_F(CommandsTest, TopBarChangeFillsThePanelFromTheTemplate) {
  // A template with a null text (a cell cleared in the grid) and one of "-".
  dm->BenDataBase.Execute("update Labeldemo set cxinho=NULL, candi='产地:a=b' where ID=2");
  window->RefreshAction->trigger();
  QTreeWidgetItem *t = Find("成衣类", "模板2");
  Select(t);
  const QStringList before = WholeRow(*dm, 2);
  window->BitBtn2->click();
  EXPECT_EQ(window->Edit1->text(), "模板2");
  struct Box {
    QCheckBox *check;
    QLineEdit *edit;
    bool on;
    const char *text;
  } boxes[] = {{window->CheckBox8, window->Edit9, true, "123456781"},
               {window->CheckBox1, window->Edit2, false, ""},
               {window->CheckBox2, window->Edit4, false, ""},
               {window->CheckBox3, window->Edit5, true, "品名:裤子"},
               {window->CheckBox4, window->Edit3, false, ""},
               {window->CheckBox5, window->Edit7, true, "单位:条"},
               {window->CheckBox6, window->Edit8, true, "产地:a=b"},
               {window->CheckBox7, window->Edit6, true, "单价:30"}};
  for (const Box &b : boxes) {
    EXPECT_EQ(b.check->isChecked(), b.on) << b.check->text().toStdString();
    EXPECT_EQ(b.edit->text(), b.text) << b.check->text().toStdString();
  }
  // The panel's "修改" without edits changes nothing.
  window->BitBtn8->click();
  EXPECT_EQ(WholeRow(*dm, 2), before);
  EXPECT_EQ(t->text(0), "模板2");

  // One edit changes that text alone.
  Select(t);
  window->BitBtn2->click();
  window->Edit7->selectAll();
  QTest::keyClicks(window->Edit7, "unit");
  window->BitBtn8->click();
  QStringList expected = before;
  // Only the danwei entry may differ from the row as it was read before.
  expected.replaceInStrings("danwei=单位:条", "danwei=unit");
  EXPECT_EQ(WholeRow(*dm, 2), expected);
  // Another template then shows its own texts.
  Select(Find("家电类", "模板1"));
  window->BitBtn2->click();
  EXPECT_EQ(window->Edit1->text(), "模板1");
  EXPECT_EQ(window->Edit2->text(), "");
  EXPECT_FALSE(window->CheckBox1->isChecked());
  EXPECT_EQ(window->Edit4->text(), "品名:电视机");
  window->BitBtn7->click();
}

// gridIsCategory asserts that the grid shows exactly `rows` records, all of `category`. It then
// clicks the last row and checks that no box was raised.
TEST_F(CommandsTest, AfterTreeCommandsTheGridShowsTheNodesRecords) {
  auto gridIsCategory = [this](const QString &category, int rows) {
    platform::Query &q = dm->labelZQuery1;
    ASSERT_EQ(q.RecordCount(), rows) << category.toStdString();
    ASSERT_GE(q.FieldIndex("barcode"), 0);
    for (int r = 0; r < rows; ++r)
      EXPECT_EQ(q.ValueAt(r, q.FieldIndex("bintype")).toString(), category);
    // A click on a row draws it without any message.
    if (rows > 0) {
      window->FlatduDBGrid1->setCurrentIndex(window->FlatduDBGrid1->model()->index(rows - 1, 2));
      emit window->FlatduDBGrid1->clicked(window->FlatduDBGrid1->currentIndex());
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  };
  // Add under a category.
  Select(Find("家电类"));
  AnswerText("模板N");
  window->BitBtn1->click();
  window->BitBtn6->click();
  // 家电类 had one template, and the new one makes 2.
  gridIsCategory("家电类", 2);
  // Add beside a template.
  Select(Find("电脑类", "模板1"));
  window->BitBtn1->click();
  window->Edit1->setText("模板M");
  window->BitBtn6->click();
  // 电脑类's two templates plus 模板M make 3.
  gridIsCategory("电脑类", 3);
  // Rename a category.
  Select(Find("家电类"));
  AnswerText("大家电");
  window->BitBtn2Click();  // the top-bar button is off for a category clicked
  gridIsCategory("大家电", 2);
  // Delete a template: the grid shows the records of the node then selected.
  Select(Find("电脑类", "模板M"));
  window->BitBtn3->click();
  // The delete question is expected; removing it leaves only unexpected boxes for gridIsCategory
  // to catch.
  boxes.removeAll("提示：|删除将不能恢复!!");
  QTreeWidgetItem *now = window->TreeView1->currentItem();
  ASSERT_NE(now, nullptr);
  // At level 2 the node is a template and its parent names the category; otherwise the node is the
  // category itself.
  const QString category =
      TlabedemoForm1::NodeLevel(now) == 2 ? now->parent()->text(0) : now->text(0);
  gridIsCategory(category, Table("ID", "bintype='" + category + "'").size());
}

// Each of the three failures must raise exactly one box, worded in Chinese. The other connection
// is rolled back only after the select, so the lock is still held while the tree's click reads.
TEST_F(CommandsTest, DatabaseFailuresAreSaidInChinese) {
  // A lock that another program keeps.
  platform::Connection other;
  other.SetDatabase(dm->DatabasePath());
  other.SetPassword(store::kDatabasePassword);
  other.Properties() << "encrypted=YES";
  other.Connect();
  other.Execute("begin exclusive");
  // The busy timeout is cut to 50 ms so the locked select fails quickly instead of waiting the
  // full time.
  dm->BenDataBase.Execute("pragma busy_timeout=50");  // this case need not wait the full time
  Select(Root());
  other.Rollback();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("数据库正被另一个程序")) << boxes[0].toStdString();

  // A missing table.
  boxes.clear();
  dm->BenDataBase.Execute("drop table Labeldemo");
  Select(Root());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("数据库中没有数据表“Labeldemo”")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("请从备份恢复数据文件")) << boxes[0].toStdString();

  // Fields asked of rows that are not records.
  boxes.clear();
  platform::Query &q = dm->labelZQuery1;
  q.SetSQL("select 1 as one");
  // A query with no barcode column; RunGuarded turns the missing-field exception into one box.
  q.Open();
  platform::RunGuarded([&] { q.AsString("barcode"); });
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("找不到字段“barcode”")) << boxes[0].toStdString();
}

// The window and its data module are dropped first so that this test holds no connection. A thread
// releases the exclusive lock after 400 ms; opening the data must wait it out without a box and
// end connected, with the tree's three categories.
TEST_F(CommandsTest, ALockHeldBrieflyByAnotherCopyIsWaitedOut) {
  window.reset();
  dm.reset();
  platform::Connection other;
  other.SetDatabase(folder + store::kDatabaseFile);
  other.SetPassword(store::kDatabasePassword);
  other.Properties() << "encrypted=YES";
  other.Connect();
  other.Execute("begin exclusive");
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.Rollback();
  });
  boxes.clear();
  dm = std::make_unique<store::TDataModule2>(folder);
  platform::RunGuarded([this] { dm->DataModuleCreate(); });
  window = std::make_unique<TlabedemoForm1>(*dm);
  // The lock is released before any check, and `other` is no longer used off the thread.
  release.join();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_TRUE(dm->BenDataBase.Connected());
  EXPECT_EQ(Root()->childCount(), 3);
}

// In both filtered boxes the editing keys, undo, cut, copy and paste must work. The page holding
// the box is shown first (and Panel3 for Edit9) so that it can take focus.
TEST_F(CommandsTest, FilteredBoxesLetEditingKeysThroughAndFilterPastes) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (QLineEdit *box : {window->Edit10, window->Edit9}) {
    SCOPED_TRACE(box == window->Edit10 ? "Edit10" : "Edit9");
    window->PageControl1->setCurrentWidget(box == window->Edit10 ? window->TabSheet2
                                                                 : window->TabSheet1);
    if (box == window->Edit9) window->Panel3->show();
    box->setFocus();
    box->setText("1234");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "234");
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "34");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, "5");
    EXPECT_EQ(box->text(), "354");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // undo the "5"
    EXPECT_EQ(box->text(), "34");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "34");
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "34");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "3434");
    // A pasted text keeps only what the box takes.
    QApplication::clipboard()->setText("７ 1-2.x");
    box->clear();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // From "７ 1-2.x" the full-width digit, the space, the dash and the dot are dropped: Edit10
    // keeps "12" and Edit9 keeps "12x".
    EXPECT_EQ(box->text(), box == window->Edit10 ? "12" : "12x");
    // Tab moves on.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
  }
}

TEST_F(CommandsTest, TheStatusBarShowsTheDataFolderInUse) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The folder is shown with native separators.
  EXPECT_EQ(window->DataFolderPanel->text(), "数据文件夹：" + QDir::toNativeSeparators(folder));
  EXPECT_TRUE(window->DataFolderPanel->isVisible());
  // The label must be at least as wide as its text's advance, so the path is shown in full.
  EXPECT_GE(
      window->DataFolderPanel->width(),
      window->DataFolderPanel->fontMetrics().horizontalAdvance(window->DataFolderPanel->text()));
}
