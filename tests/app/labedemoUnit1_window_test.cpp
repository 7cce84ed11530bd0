// Small things a user meets at once: focus after the preview, help without a
// desktop program for HTML, a narrow window.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>

#include "MainWindowFixture.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/FileQuestions.h"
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
        if (!w->isVisibleTo(bar) ||
            !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
              qobject_cast<QLineEdit *>(w)))
          continue;
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
          continue;
        const QRect at(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(visible.contains(at))
            << "page " << page << " " << size.width() << "x" << size.height() << ": "
            << w->metaObject()->className() << " "
            << (qobject_cast<QAbstractButton *>(w)
                    ? qobject_cast<QAbstractButton *>(w)->text().toStdString()
                    : std::string())
            << " at " << at.x() << "+" << at.width() << " of " << visible.x() << "+"
            << visible.width();
        ++checked;
      }
      EXPECT_GE(checked, page == 0 ? 7 : 11) << page;
    }
  }
}

namespace {
// WCAG contrast of two colours: 1 (none) to 21 (black on white).
double Contrast(QColor a, QColor b) {
  auto luminance = [](QColor c) {
    auto channel = [](double v) {
      v /= 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

// A barcode with a wrong check digit is red; on the highlighted row its text
// stands out from the cell as well as normal text should (contrast 4.5).
TEST_F(WindowTest, AWrongCheckDigitIsReadableOnTheHighlightedRow) {
  dm->BenDataBase.Execute("update Labeldemo set barcode='6901028095881' where ID=2");
  ShowWindow();
  ClickTab(1);
  ClickNode(Root());
  ClickCell(1, "barcode");
  platform::DataGrid *grid = window->FlatduDBGrid1;
  const QRect cell =
      grid->visualRect(grid->model()->index(1, GridColumnOf("barcode"))).adjusted(2, 2, -2, -2);
  const QImage shot = grid->viewport()->grab().toImage();
  // The cell's ground is its commonest colour; the text its colour farthest from it.
  QMap<QRgb, int> count;
  for (int x = cell.left(); x <= cell.right(); ++x)
    for (int y = cell.top(); y <= cell.bottom(); ++y) ++count[shot.pixel(x, y)];
  QRgb ground = count.firstKey();
  for (auto it = count.begin(); it != count.end(); ++it)
    if (it.value() > count[ground]) ground = it.key();
  double best = 1;
  QColor text;
  for (auto it = count.begin(); it != count.end(); ++it)
    if (Contrast(QColor(it.key()), QColor(ground)) > best) {
      best = Contrast(QColor(it.key()), QColor(ground));
      text = QColor(it.key());
    }
  EXPECT_GE(best, 4.5) << "text " << text.name().toStdString() << " on "
                       << QColor(ground).name().toStdString();
  EXPECT_GT(text.red(), 2 * std::max(text.green(), text.blue()))
      << text.name().toStdString() << " is not red";
}

// "导出…", "导入…" and the preview's "存为PDF" start in the documents folder,
// then in the folder of the last file chosen in any of them.
TEST_F(WindowTest, FileQuestionsStartInTheDocumentsFolderAndRememberTheLastOne) {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QDir(documents).exists()) documents = QDir::homePath();
  QStringList asked;
  QString answer;
  const platform::FileQuestionHandler kept =
      platform::SetFileQuestionHandler([&](const platform::FileQuestion &q) {
        asked << q.caption + "|" + q.suggested;
        return answer;
      });
  ShowWindow();
  ClickTab(1);
  ClickNode(Root());
  QTest::mouseClick(window->ExportButton, Qt::LeftButton);  // cancelled: nothing remembered
  QTest::mouseClick(window->ImportButton, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], "导出记录|" + QDir(documents).filePath("标签记录.csv"));
  EXPECT_EQ(asked[1], "导入记录|" + documents);

  QDir(dir.path()).mkpath("shop/exports");
  answer = dir.filePath("shop/exports/today.csv");
  QTest::mouseClick(window->ExportButton, Qt::LeftButton);
  ASSERT_TRUE(QFile::exists(answer));
  answer.clear();
  QTest::mouseClick(window->ExportButton, Qt::LeftButton);
  EXPECT_EQ(asked.last(), "导出记录|" + dir.filePath("shop/exports/标签记录.csv"));

  // The preview's "存为PDF" (cancelled), on a machine with a printer.
  dm->BenDataBase.Execute("update Labeldemo set yesprn='Y' where ID=1");
  ClickNode(Root());
  platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(dir.filePath("never.pdf"), 300));
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
      poll.stop();
      QTest::mouseClick(preview->SavePdfBtn, Qt::LeftButton);
      preview->close();
    }
  });
  poll.start(20);
  QTest::mouseClick(window->BitBtn15, Qt::LeftButton);
  platform::SetPrinter(nullptr);
  ASSERT_TRUE(asked.last().startsWith("存为PDF|")) << asked.join("\n").toStdString();
  EXPECT_TRUE(asked.last().startsWith("存为PDF|" + dir.filePath("shop/exports/标签-")))
      << asked.last().toStdString();
  platform::SetFileQuestionHandler(kept);
}

// The help says what the program does: no stale warnings about the 修改
// panel, blank pages or settings needing the program folder; sizes in
// points (磅), not in the Chinese type sizes (号).
TEST(HelpFile, SaysWhatTheProgramDoes) {
  QFile file(QStringLiteral(TARVEL_APP_TEST_DATA) + "/../../resources/help.html");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const QString help = QString::fromUtf8(file.readAll());
  for (const char *stale :
       {"不会自动载入", "不会载入原模板", "得到一张空白页", "送出一张空白页", "显示一张空白页",
        "给程序所在文件夹写入权限", "5 号", "8 号字", "9 号加粗"})
    EXPECT_FALSE(help.contains(QString::fromUtf8(stale))) << stale;
  for (const char *said :
       {"5 磅", "载入这个模板现在保存的内容", "没有要打印的标签。", "Ctrl</kbd>+<kbd>Z",
        "删除选中的 3 条记录（商品0002、商品0003、商品0004）？删除将不能恢复!!"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(said))) << said;
}
