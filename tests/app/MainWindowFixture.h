#pragma once
// A main window on a real keyed database in a temporary program folder, with
// message boxes and the desktop's "open" recorded instead of shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/labedemoUnit1.h"
#include "app/labelAdUnit1.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "platform/ScanCapture.h"
#include "platform/Shell.h"
#include "store/dataUnit1.h"

using app::TlabedemoForm1;

// Answers the next modal dialog from the event loop, as a person would.
template <typename Dialog>
void AnswerNext(std::function<void(Dialog *)> answer) {
  QTimer::singleShot(0, [answer] {
    auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no modal dialog of the expected kind";
    answer(dialog);
  });
}

void AnswerText(const QString &text, bool ok = true) {
  AnswerNext<app::TlabelAdForm1>([text, ok](app::TlabelAdForm1 *d) {
    d->Edit1->setText(text);
    (ok ? d->BitBtn1 : d->BitBtn2)->click();
  });
}

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path() + "/";
    previous = platform::SetBoxHandler([this](const platform::BoxRequest &r) {
      boxes << r.caption + "|" + r.text;
      return answerNo ? platform::BoxAnswer::No : platform::BoxAnswer::Yes;
    });
    platform::SetShellHandler([this](const QString &t) { opened << t; });
    Restart();
  }
  void TearDown() override {
    window.reset();
    dm.reset();
    platform::SetBoxHandler(previous);
    platform::SetShellHandler({});
  }
  void Restart() {
    window.reset();
    dm.reset();
    dm = std::make_unique<store::TDataModule2>(folder);
    dm->DataModuleCreate();
    window = std::make_unique<TlabedemoForm1>(*dm);
    // These tests type their keys all at once, as a scanner does: keys are
    // typing here unless a test switches the scan capture on.
    window->Scanner->SetEnabled(false);
  }
  QTreeWidgetItem *Root() { return window->TreeView1->topLevelItem(0); }
  QTreeWidgetItem *Find(const QString &category, const QString &name = QString()) {
    for (int i = 0; i < Root()->childCount(); ++i) {
      QTreeWidgetItem *c = Root()->child(i);
      if (c->text(0) != category) continue;
      if (name.isEmpty()) return c;
      for (int j = 0; j < c->childCount(); ++j)
        if (c->child(j)->text(0) == name) return c->child(j);
    }
    return nullptr;
  }
  void Select(QTreeWidgetItem *node) {
    ASSERT_NE(node, nullptr);
    window->TreeView1->setCurrentItem(node);
    platform::RunGuarded([this] { window->TreeView1Click(); });
  }
  // The user's hands, on the shown window: a click on a tree node (its
  // category opened), on a page's tab, on a grid cell; a text typed into a
  // grid cell (F2, select all, type, Return).
  void ShowWindow() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void ClickNode(QTreeWidgetItem *node) {
    ASSERT_NE(node, nullptr);
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) p->setExpanded(true);
    window->TreeView1->scrollToItem(node);
    QTest::mouseClick(window->TreeView1->viewport(), Qt::LeftButton, {},
                      window->TreeView1->visualItemRect(node).center());
  }
  void ClickTab(int page) {
    QTabBar *tabs = window->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
  }
  int GridColumnOf(const QString &field) {
    const auto &columns = window->FlatduDBGrid1->Model()->Columns();
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].field == field) return static_cast<int>(i);
    return -1;
  }
  void ClickCell(int row, const QString &field, Qt::KeyboardModifiers keys = {}) {
    // A click brings the window to the front (the offscreen platform does
    // not do it by itself, e.g. after a modal window closed).
    if (!window->isActiveWindow()) {
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    platform::DataGrid *grid = window->FlatduDBGrid1;
    const QModelIndex cell = grid->model()->index(row, GridColumnOf(field));
    ASSERT_TRUE(cell.isValid()) << row << " " << field.toStdString();
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(cell).center());
  }
  // Typed text: ASCII as keys, other characters as an input method commits them.
  static void TypeText(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
      if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
        QTest::keyClicks(widget, QString(c));
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(widget, &commit);
      }
    }
  }
  void TypeIntoCell(int row, const QString &field, const QString &text) {
    ClickCell(row, field);
    platform::DataGrid *grid = window->FlatduDBGrid1;
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != grid) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  // The grid row showing the record of this ID, -1 when none.
  int GridRowOf(qint64 id) {
    platform::Query &q = dm->labelZQuery1;
    const int field = q.FieldIndex("ID");
    for (int r = 0; field >= 0 && r < q.RecordCount(); ++r)
      if (q.ValueAt(r, field).toLongLong() == id) return r;
    return -1;
  }

  // Rows of the table as "bintype/demoName/col" for one column.
  QStringList Table(const QString &column = "demoName", const QString &where = "1=1") {
    platform::Query q(&dm->BenDataBase);
    q.SetSQL("select * from Labeldemo where " + where + " order by ID");
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
      out << q.AsString("bintype") + "/" + q.AsString("demoName") + "/" +
                 (q.IsNull(column) ? "<null>" : q.AsString(column));
    return out;
  }
  QByteArray IniBytes() {
    QFile f(folder + "qvu.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Clicks a print command of the window with a 300 dpi PDF file `name` of
  // the test's folder as the program's printer; a label window still open
  // after 20 s is closed with "取消" so that a failure cannot hang the test.
  // Returns the file (missing when nothing was printed).
  QString PrintToPdfByClick(QAbstractButton *button, const QString &name) {
    const QString pdf = dir.filePath(name);
    QFile::remove(pdf);
    QElapsedTimer clock;
    clock.start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
      auto *w = qobject_cast<labelprint::TpribarcodeForm2 *>(QApplication::activeModalWidget());
      if (w && clock.elapsed() > 20000) w->BitBtn2->click();
    });
    guard.start(50);
    platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(pdf, 300));
    QTest::mouseClick(button, Qt::LeftButton);
    platform::SetPrinter(nullptr);  // closes the document
    return pdf;
  }

  QTemporaryDir dir;
  QString folder;
  QStringList boxes, opened;
  bool answerNo = false;
  platform::BoxHandler previous;
  std::unique_ptr<store::TDataModule2> dm;
  std::unique_ptr<TlabedemoForm1> window;
};
