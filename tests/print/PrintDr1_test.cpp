/*
 * Tests for the recorded page store, barcode placement on a device's dot grid, the preview
 * surface, and the print dialog path of a print job. TMWPages holds numbered pages of command
 * records, and both pages and records are counted from 1. The preview form gets its page size from
 * paper inches times 96 and the orientation. The dialog test records pages through the PrintTest
 * fixture's po_. It then drives the modal dialog from a zero-delay timer, which fires inside that
 * dialog's event loop.
 */
#include "print/PrintDr1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <string>

#include "PrintTestSupport.h"
#include "platform/Canvas.h"

// Get counts from 1 and returns nullptr past either end. Store calls write to the page named by
// CurrentPage, which is the page most recently opened.
TEST(PageStore, PagesAndCommands) {
  TMWPages pages;
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(pages.Get(1), nullptr);

  // Nothing is open, so this record is dropped: after two NewPage calls, page 1 is still empty.
  pages.StoreText(1, 1, QStringLiteral("lost"), clWhite);  // no page open yet
  pages.NewPage();
  pages.NewPage();
  pages.StoreSetY(2.5f);
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(pages.CurrentPage, 2);
  EXPECT_EQ(pages.Get(1)->Count(), 0);
  ASSERT_EQ(pages.Get(2)->Count(), 1);
  EXPECT_EQ(pages.Get(2)->Get(1)->Command(), commSetY);
  EXPECT_EQ(pages.Get(2)->Get(2), nullptr);
  EXPECT_EQ(pages.Get(3), nullptr);

  pages.StoreGeneral(commNewPage);
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ(pages.Get(3)->Count(), 0) << "commNewPage opens a page and records nothing";
  pages.StoreGeneral(commSaveY);
  EXPECT_EQ(pages.Get(3)->Get(1)->Command(), commSaveY);

  // A range is set here so the test can show that ClearAll resets it; FromPage and ToPage then
  // report 0.
  pages.FirstPage = 2;
  pages.LastPage = 3;
  pages.ClearAll();
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(pages.CurrentPage, 0);
  EXPECT_EQ(pages.FromPage(), 0);
  EXPECT_EQ(pages.ToPage(), 0);
}

// Each Store call appends exactly one record, so these seven calls give records 1 to 7 in call
// order.
TEST(PageStore, RecordsKeepTheirFieldsAsGiven) {
  TMWPages pages;
  pages.NewPage();
  pages.StoreMargins(0.5f, 10.5f, 0.25f, 8.0f);
  pages.StoreText(-1, 3.25f, QStringLiteral("价格"), 0x00FF00);
  pages.StoreHeaderInf(3, 0.4f, QStringLiteral("Head"), 2, QStringLiteral("Arial"), 12, fsBold,
                       0x0000FF);
  pages.StorePageNumber(10.5f, QStringLiteral("Page"), 1, true, QStringLiteral("宋体"), 9, fsItalic,
                        clBlack);
  pages.StoreColRight(4, 2.0f, QStringLiteral("9.99"));
  // 120 values are stored, but the record keeps at most 100, so Num reads 100.
  pages.StorePolygon(std::vector<float>(120, 1.0f));
  pages.StoreFillRect(96, 96, 192, 192);

  TMWPageList &p = *pages.Get(1);
  ASSERT_EQ(p.Count(), 7);
  auto *m = static_cast<TMWMargins *>(p.Get(1));
  EXPECT_EQ(m->X1(), 0.5f);   // top
  EXPECT_EQ(m->Y1(), 10.5f);  // bottom
  EXPECT_EQ(m->X2(), 0.25f);  // left
  EXPECT_EQ(m->Y2(), 8.0f);   // right
  auto *t = static_cast<TMWText *>(p.Get(2));
  EXPECT_EQ(t->X(), -1.0f) << "special x values are kept";
  EXPECT_EQ(t->Y(), 3.25f);
  EXPECT_EQ(t->Text(), QStringLiteral("价格"));
  EXPECT_EQ(t->BrushColor(), 0x00FF00);
  auto *h = static_cast<TMWHeaderInf *>(p.Get(3));
  EXPECT_EQ(h->Command(), commHeaderInf);
  EXPECT_EQ(h->Line(), 3);
  EXPECT_EQ(h->Alignment(), 2);
  EXPECT_EQ(h->FontName(), QStringLiteral("Arial"));
  EXPECT_EQ(h->Size(), 12);
  EXPECT_EQ(h->Style(), fsBold);
  EXPECT_EQ(h->Color(), 0x0000FF);
  auto *n = static_cast<TMWPageNumber *>(p.Get(4));
  EXPECT_TRUE(n->IncludeTotal());
  EXPECT_EQ(n->Text(), QStringLiteral("Page"));
  EXPECT_EQ(n->FontName(), QStringLiteral("宋体"));
  auto *c = static_cast<TMWColRight *>(p.Get(5));
  EXPECT_EQ(c->ColumnNumber(), 4);
  auto *poly = static_cast<TMWPolygon *>(p.Get(6));
  EXPECT_EQ(poly->Command(), commPolygon);
  EXPECT_EQ(poly->Num, 100) << "a polygon record holds 100 values at most";
  auto *f = static_cast<TMWFillRect *>(p.Get(7));
  EXPECT_EQ(f->X2(), 192.0f);
}

// Any message box fails the test, because the handler is replaced until the last line restores it.
TEST(PageStore, GraphicIsAPrivateCopyWithCrossedSizeNames) {
  platform::BoxHandler old = platform::SetBoxHandler([](const platform::BoxRequest &) {
    ADD_FAILURE() << "no message expected";
    return platform::BoxAnswer::Ok;
  });
  TPicture source(20, 10, clWhite);

  TMWPages pages;
  pages.NewPage();
  // The record copies the picture when it is stored, so painting the source black afterwards
  // leaves the copy white.
  pages.StoreGraphic(1, 2, 3.5f, 1.5f, source);  // 3.5 in wide, 1.5 in high
  source.canvas().brush().color = clBlack;       // the scratch picture is reused
  source.canvas().FillRect(QRect(0, 0, 20, 10));
  source.canvas().End();
  ASSERT_EQ(source.Image().pixel(5, 5), qRgb(0, 0, 0));

  auto *g = static_cast<TMWGraphic *>(pages.Get(1)->Get(1));
  EXPECT_EQ(g->Height(), 3.5f) << "Height carries the width";
  EXPECT_EQ(g->Width(), 1.5f) << "Width carries the height";
  EXPECT_EQ(g->ImageType(), 1);
  EXPECT_EQ(g->BitMap().Width(), 20);
  EXPECT_EQ(g->BitMap().Image().pixel(5, 5), qRgb(255, 255, 255));

  // A default TPicture still adds a record, but with ImageType 0 and an empty bitmap.
  pages.StoreGraphic(0, 0, 1, 1, TPicture());
  auto *empty = static_cast<TMWGraphic *>(pages.Get(1)->Get(2));
  EXPECT_EQ(empty->ImageType(), 0) << "an empty picture is recorded but not copied";
  EXPECT_TRUE(empty->BitMap().IsEmpty());
  platform::SetBoxHandler(old);
}

// Where a barcode's grid lands: a module of whole dots, the nearest to
// scale/96 in and at least one, and the corner on the dot at or before the
// one asked for; the device rounds inches to its dots, so what it makes of
// the place is read back the same way. A module across chosen by the
// layout (moduleDots) widens the grid's columns, not its rows.
TEST(BarcodePlace, ModulesOnWholeDotsAndTheCornerOnTheGrid) {
  // dots is the device resolution per inch, and 0 means no grid. module is the expected whole dots
  // per module: scale times dots over 96, rounded, and at least 1. For example, 300 over 96 is
  // 3.125, which rounds to 3; 600 times 1.92 over 96 is exactly 12; 96 times 0.2 over 96 is 0.2,
  // which is raised to 1.
  struct Case {
    int dots;
    double scale;
    int module;
    const char *why;
  };
  const Case cases[] = {
      {150, 1.0, 2, "1.56 dots to 1/96 in"},
      {203, 1.0, 2, "2.11 dots"},
      {300, 1.0, 3, "3.125 dots"},
      {600, 1.0, 6, "6.25 dots"},
      {600, 1.92, 12, "a fitted label's module of two 600-dpi modules"},
      {203, 0.5, 1, "a module shrunk for a small cell"},
      {96, 0.2, 1, "never less than one dot"},
  };
  for (const Case &c : cases)
    for (double x : {0.0, 1.2345, 2.0 + 1.0 / c.dots, 7.999}) {
      const double y = x / 2 + 0.1;
      SCOPED_TRACE(std::string(c.why) + " at " + std::to_string(c.dots) + " dpi, x " +
                   std::to_string(x));
      const TBarcodePlace p = PlaceBarcode(x, y, c.scale, c.dots, QSize(113, 61));
      EXPECT_EQ(p.dotsPerModule, c.module);
      // The corner, read back in dots, is the dot at or before x. For example, 1.2345 in at 300
      // dpi is 370.35 dots, so the corner is at dot 370.
      EXPECT_EQ(std::lround(p.x * c.dots), static_cast<long>(std::floor(x * c.dots + 1e-6)));
      EXPECT_EQ(std::lround(p.y * c.dots), static_cast<long>(std::floor(y * c.dots + 1e-6)));
      // A 113-by-61 pixel barcode spans whole modules. At 300 dpi that gives 339 by 183 dots.
      EXPECT_EQ(std::lround(p.w * c.dots), 113 * c.module);
      EXPECT_EQ(std::lround(p.h * c.dots), 61 * c.module);
      // The sixth argument fixes the module across: the width is always 113 times 3 dots, while
      // height and corner keep the scaled module.
      const TBarcodePlace wide = PlaceBarcode(x, y, c.scale, c.dots, QSize(113, 61), 3);
      EXPECT_EQ(std::lround(wide.w * c.dots), 113 * 3);
      EXPECT_EQ(std::lround(wide.h * c.dots), 61 * c.module);
      EXPECT_DOUBLE_EQ(wide.x, p.x);
    }
  // Without a grid: where asked, scale/96 in to the pixel.
  const TBarcodePlace exact = PlaceBarcode(1.25, 0.5, 0.75, 0, QSize(96, 48));
  EXPECT_DOUBLE_EQ(exact.x, 1.25);
  EXPECT_DOUBLE_EQ(exact.y, 0.5);
  EXPECT_DOUBLE_EQ(exact.w, 0.75);
  EXPECT_DOUBLE_EQ(exact.h, 0.375);
  EXPECT_EQ(exact.dotsPerModule, 0);
}

// A new form has a 2000-by-2000 picture at (10,10), and it is the current page.
TEST(PreviewSurface, PageSizeFollowsPaperAndOrientation) {
  TPreviewForm form;
  EXPECT_EQ(form.NormalPixelsPerInch, 96);
  ASSERT_NE(form.DisplayPage, nullptr);
  EXPECT_EQ(form.DisplayPage->objectName(), QStringLiteral("DisplayPage"));
  EXPECT_EQ(form.DisplayPage->Picture().size(), QSize(2000, 2000));
  EXPECT_EQ(form.DisplayPage->pos(), QPoint(10, 10));
  EXPECT_EQ(form.GetCurrentPage(), form.DisplayPage);

  struct Row {
    PaperSizes paper;
    TPrinterOrientation orient;
    int width, height;
  } rows[] = {
      {PAPER_A4, poPortrait, 796, 1123},  // 96 x 8.3 = 796.8, 96 x 11.7 = 1123.2
      {PAPER_A4, poLandscape, 1123, 796},
      {PAPER_LETTER, poPortrait, 816, 1056},
      {TBA1, poPortrait, 0, 0},
  };
  // The paper inches are set first and the orientation second. Landscape swaps the two sides.
  for (const Row &r : rows) {
    form.PaperWidthInches = PaperSizeData(r.paper).width;
    form.PaperHeightInches = PaperSizeData(r.paper).height;
    form.SetOrient(r.orient);
    EXPECT_EQ(form.GetWidth(), r.width)
        << "paper " << int(r.paper) << " orientation " << int(r.orient);
    EXPECT_EQ(form.GetHeight(), r.height)
        << "paper " << int(r.paper) << " orientation " << int(r.orient);
  }
}

// Abort sets CurrentPage to 0 and paints the page white, but it leaves the brush colour as it was.
TEST(PreviewSurface, AbortWhitensThePageAndGoesBeforeThePages) {
  TPreviewForm form;
  platform::Canvas &canvas = form.DisplayPage->Canvas();
  canvas.brush().color = clBlack;
  canvas.FillRect(QRect(0, 0, 300, 300));
  ASSERT_EQ(canvas.Pixel(100, 100), clBlack);
  form.CurrentPage = 3;
  form.Abort();
  EXPECT_EQ(form.CurrentPage, 0);
  EXPECT_EQ(canvas.Pixel(100, 100), clWhite);
  EXPECT_EQ(canvas.brush().color, clBlack) << "clearing keeps the brush colour";
}

// Closing drops DisplayPage at once, but the form itself is only deleted when deferred deletes are
// processed. The QPointer shows this.
TEST(PreviewSurface, ClosingReleasesThePageImage) {
  auto *form = new TPreviewForm;
  QPointer<TPreviewForm> watch(form);
  form->show();
  form->close();
  ASSERT_FALSE(watch.isNull());
  EXPECT_EQ(watch->DisplayPage, nullptr);
  // This processes the deleteLater posted on close; without it, the form would still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull()) << "the window destroys itself when closed";
}

class PrintOptions : public PrintTest {};

TEST_F(PrintOptions, DialogChoosesThePagesAndReadsThePrinterPaper) {
  po_->SetShowPrintDialog(true);
  ASSERT_TRUE(po_->Start());
  // Start opens page 1, and four feeds bring the count to 5.
  for (int i = 0; i < 4; ++i) po_->PageFeed();
  ASSERT_EQ(po_->PageCount(), 5);
  po_->DryRun = false;  // recording ends, as at Quit; the preview's print button follows

  // The printer's settings chosen in the dialog: A4, landscape.
  platform::DeviceSettings a4;
  // These are the settings that the timer applies to the printer while the dialog is open.
  a4.paperCode = 9;
  a4.orientationCode = platform::kOrientationLandscape;

  struct Case {
    bool accept;
    PaperSizes paper;
    TPrinterOrientation orientation;
  } cases[] = {{false, PAPER_LETTER, poPortrait}, {true, PAPER_A4, poLandscape}};
  for (const Case &c : cases) {
    po_->Pages()->FirstPage = 2;
    po_->Pages()->LastPage = 3;
    bool seen = false;
    // The zero-delay timer runs inside the dialog's modal loop, where activeModalWidget is the
    // print dialog. seen shows that the dialog actually appeared.
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dialog) return;
      seen = true;
      po_->Device().ApplySettings(a4);
      c.accept ? dialog->accept() : dialog->reject();
    });
    // A cancel writes no PDF and keeps pages 2 to 3 and the Letter, portrait setup. An accept
    // resets the range to pages 1 to 5 and reads paper and orientation back from the device.
    EXPECT_TRUE(po_->PrintPages()) << "a dialog the user cancels is no failure";
    EXPECT_TRUE(seen);
    EXPECT_EQ(QFile::exists(PdfPath()), c.accept) << "printed only when accepted";
    EXPECT_EQ(po_->Pages()->FirstPage, c.accept ? 1 : 2)
        << "all pages when the range is left alone";
    EXPECT_EQ(po_->Pages()->LastPage, c.accept ? 5 : 3);
    EXPECT_EQ(po_->PaperSize(), c.paper);
    EXPECT_EQ(po_->Orientation(), c.orientation);
  }
  // Only the accepted pass writes the file, and it holds all five recorded pages.
  EXPECT_EQ(PdfInfo(PdfPath(), QStringLiteral("Pages")), QStringLiteral("5"));
}
