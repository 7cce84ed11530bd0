// Small things a user meets at once: focus after the preview, help without a
// desktop program for HTML, a narrow window.
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <algorithm>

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
      widest =
          std::max(widest, r.left() + window->TreeView1->horizontalScrollBar()->value() +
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
