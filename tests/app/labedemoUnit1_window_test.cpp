// Small things a user meets at once: focus after the preview, help without a
// desktop program for HTML, a narrow window.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "MainWindowFixture.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/PrinterDevice.h"
#include "platform/ProgramFolder.h"
#include "print/PrintDr1.h"

using WindowTest = MainWindowFixture;

TEST_F(WindowTest, HelpWithoutADesktopProgramSaysWhereTheFileIs) {
  platform::SetShellHandler({});  // the real desktop call: none here opens HTML
  window->BitBtn5->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(platform::ProgramFolder() + "help.html")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("请用浏览器打开它")) << boxes[0].toStdString();
}

TEST_F(WindowTest, TheWindowNarrowsTo800WithoutSqueezingTheTree) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (int page : {0, 1}) {
    window->PageControl1->setCurrentIndex(page);
    window->resize(800, window->height());
    QApplication::processEvents();
    EXPECT_EQ(window->width(), 800) << page;
    Root()->setExpanded(true);
    for (int i = 0; i < Root()->childCount(); ++i) Root()->child(i)->setExpanded(true);
    // The widest node's text with its indentation and icon.
    int widest = 0;
    for (QTreeWidgetItemIterator it(window->TreeView1); *it; ++it) {
      const QRect r = window->TreeView1->visualItemRect(*it);
      widest = std::max(widest, r.left() + window->TreeView1->horizontalScrollBar()->value() +
                                    window->TreeView1->iconSize().width() +
                                    window->TreeView1->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    EXPECT_GE(window->TreeView1->viewport()->width(), widest) << page;
  }
}

TEST_F(WindowTest, FocusComesBackToTheWindowAfterThePreview) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->activateWindow();
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID=2");
  window->PageControl1->setCurrentIndex(1);
  Select(Root());
  window->FlatduDBGrid1->setFocus();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
      preview->close();
    }
  });
  poll.start(10);
  window->BitBtn15->click();
  poll.stop();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), window.get());
  EXPECT_EQ(QApplication::focusWidget(), window->FlatduDBGrid1);
}

// Every command and choice of the tool bars is on screen, whole, at the
// window's default size and on a 1024 x 600 screen: none hides behind a
// scroll arrow.
TEST_F(WindowTest, TheToolBarsFitAtTheDefaultSizeAndAt1024By600) {
  ShowWindow();
  EXPECT_LE(window->frameGeometry().width(), 1024);
  EXPECT_LE(window->frameGeometry().height(), 600);
  for (const QSize size : {window->size(), QSize(1024, 600 - 30)}) {
    window->resize(size);
    for (int page : {0, 1}) {
      ClickTab(page);
      QApplication::processEvents();
      QWidget *bar = (page == 0 ? window->BitBtn9 : window->BitBtn18)->parentWidget();
      // What shows of the bar: the page, or the scroll area's viewport.
      QWidget *shown = bar->parentWidget();
      while (shown && shown != window->PageControl1->currentWidget() &&
             !qobject_cast<QAbstractScrollArea *>(shown->parentWidget()))
        shown = shown->parentWidget();
      ASSERT_NE(shown, nullptr);
      const QRect visible(shown->mapTo(window.get(), QPoint(0, 0)), shown->size());
      int checked = 0;
      for (QWidget *w : bar->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(bar) || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                                      qobject_cast<QLineEdit *>(w)))
          continue;
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QAbstractSpinBox *>(w->parentWidget())) continue;
        const QRect at(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(visible.contains(at)) << "page " << page << " " << size.width() << "x" << size.height()
                                          << ": " << w->metaObject()->className() << " "
                                          << (qobject_cast<QAbstractButton *>(w)
                                                  ? qobject_cast<QAbstractButton *>(w)->text().toStdString()
                                                  : std::string())
                                          << " at " << at.x() << "+" << at.width() << " of "
                                          << visible.x() << "+" << visible.width();
        ++checked;
      }
      EXPECT_GE(checked, page == 0 ? 7 : 11) << page;
    }
  }
}
