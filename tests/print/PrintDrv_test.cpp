/*
 * Checks the print object's defaults, its unit conversions and its job behaviour: Start with and
 * without a printer, margins, recorded commands, column, line and font stacks, text cut to the
 * Chinese code page, and line counting. Most job tests run on the 96 ppi letter preview page, so
 * pixel values are inches times 96 and the page is 816 x 1056. Start must come first, because
 * recording and state changes happen only inside a job. Records and Kinds read back the commands
 * stored on a page, which is how each test sees what a call recorded.
 */
#include "print/PrintDrv.h"

#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/Canvas.h"

// Checks the defaults of a fresh object. SetVersion is given a new string to show that the version
// read back keeps its own value.
TEST(PrintObjectDefaults, PropertiesAsPublished) {
  TMWPrintObject po;
  EXPECT_FALSE(po.AutomaticPaging());
  EXPECT_TRUE(po.Title().isEmpty());
  EXPECT_FALSE(po.Preview());
  EXPECT_TRUE(po.ShowProgress());
  EXPECT_TRUE(po.ShowPrintDialog());
  EXPECT_EQ(po.Orientation(), poPortrait);
  EXPECT_TRUE(po.ShowTotalPages());
  EXPECT_FALSE(po.PrintPageNumbers());
  EXPECT_EQ(po.ProgressBarMax(), 100);
  EXPECT_EQ(po.ProgressBarInc(), 1);
  EXPECT_FALSE(po.Transparent());
  EXPECT_EQ(po.StartPercent(), P6_Full);
  EXPECT_EQ(po.PaperSize(), PAPER_LETTER);
  EXPECT_FALSE(po.ShowCancelBtn());
  EXPECT_EQ(po.Measurement(), mtInches);
  EXPECT_EQ(po.ProgressFormColor(), clInfoBk);
  EXPECT_EQ(po.ProgressTextColor(), clBlack);
  EXPECT_TRUE(po.AutoPageFeed());
  EXPECT_TRUE(po.PreviewMode);
  EXPECT_EQ(po.ScaleByValue, 1.0f);
  EXPECT_FALSE(po.PrintingStatus());
  po.SetVersion(QStringLiteral("V 9"));
  EXPECT_EQ(po.Version(), QStringLiteral("V 3.3"));
}

// Conversions in single precision, at the resolutions of a screen and a printer.
TEST(PrintObjectUnits, ConversionsAsWritten) {
  TMWPrintObject po;
  // Each row feeds one conversion at a given resolution and zoom. Both axes get the same
  // resolution, so one expected value serves the horizontal and the vertical result.
  struct Row {
    int ppi;
    float scale;
    const char *op;
    float in;
    float expected;
    const char *origin;
  } rows[] = {
      {600, 1, "InchesToPixels", 1.5f, 900, "worked example"},
      {600, 1, "MMToPixels", 25.4f, 600, "worked example"},
      {600, 1, "PixelsToInches", 300, 0.5f, "worked example"},
      {600, 1, "PixelsToMM", 300, 12.7f, "worked example"},
      {600, 1, "InchesToPixels", -0.001f, 0, "-0.6 truncated toward zero"},
      {96, 0.5f, "InchesToPixels", 2, 96, "zoom enters inches to pixels"},
      {96, 0.5f, "PixelsToInches", 96, 1.0f, "but not pixels to inches"},
      {96, 1, "InchesToPixels", 8.3f, 796, "A4 width on screen"},
      {96, 1, "MMToPixels", 10, 37, "10 mm = 37.8 px, truncated"},
      {96, 1, "PixelsToMM", 96, 25.4f, "one inch"},
      {96, 0.6f, "InchesToPixels", 1, 57, "96 x 0.6 = 57.6, truncated"},
  };
  for (const Row &r : rows) {
    po.PixelsPerInchHorizontal = po.PixelsPerInchVertical = r.ppi;
    po.ScaleByValue = r.scale;
    const std::string op = r.op;
    float h = 0, v = 0;
    // Conversions that produce pixels return whole numbers truncated toward zero. For example 10
    // mm at 96 ppi is 10 / 25.4 x 96 = 37.8, kept as 37, and 1 in at zoom 0.6 is 57.6, kept as 57.
    if (op == "InchesToPixels") {
      h = float(po.InchesToPixelsHorizontal(r.in));
      v = float(po.InchesToPixelsVertical(r.in));
    } else if (op == "MMToPixels") {
      h = float(po.MMToPixelsHorizontal(r.in));
      v = float(po.MMToPixelsVertical(r.in));
    } else if (op == "PixelsToInches") {
      // Pixel inputs are whole, so the float column is cast. These conversions ignore the zoom: 96
      // px at 96 ppi and zoom 0.5 is still 1 in.
      h = po.PixelsToInchesHorizontal(int(r.in));
      v = po.PixelsToInchesVertical(int(r.in));
    } else {
      h = po.PixelsToMMHorizontal(int(r.in));
      v = po.PixelsToMMVertical(int(r.in));
    }
    EXPECT_EQ(h, r.expected) << op << "(" << r.in << ") at " << r.ppi << " ppi, zoom " << r.scale
                             << ": " << r.origin;
    EXPECT_EQ(v, r.expected) << op << " vertical: " << r.origin;
  }
  // These plain unit conversions take no resolution.
  EXPECT_EQ(po.MMToInches(25.4f), 1.0f);
  EXPECT_EQ(po.InchesToMM(0.5f), 12.7f);
  po.PixelsPerInchHorizontal = po.PixelsPerInchVertical = 600;
  std::uint16_t x = 0, y = 0;
  // Pixels per millimetre come back through the two out parameters as whole numbers, so the
  // fraction is dropped.
  po.GetPixelsPerMM(x, y);
  EXPECT_EQ(x, 23);  // 600 / 25.4 = 23.6
  EXPECT_EQ(y, 23);
}

// Uses the fixture's po_, boxes_ (the message boxes shown), device swap and record readers.
class PrintJobTest : public PrintTest {};

TEST_F(PrintJobTest, StartWithoutPrinterShowsTheMessageAndStaysIdle) {
  // With a device that has no printer, Start fails and shows one message box. The object is left
  // with no job, no pages, no preview window and page number -1.
  UseDevice(std::make_unique<NoPrinterDevice>(PdfPath()));
  EXPECT_FALSE(po_->Start());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("打印机没有安装."));
  EXPECT_FALSE(po_->PrintingStatus());
  EXPECT_FALSE(po_->DryRun);
  EXPECT_EQ(po_->Pages(), nullptr);
  EXPECT_EQ(po_->PreviewWindow(), nullptr);
  EXPECT_EQ(po_->GetPageNumber(), -1);
}

// A4 in millimetres with automatic paging. On the 96 ppi preview, 8.3 in x 96 = 796.8, truncated
// to 796; the height truncates to 1123 the same way.
TEST_F(PrintJobTest, StartRecordsPrintableAreaAndPagingMode) {
  po_->SetMeasurement(mtMM);
  po_->SetPaperSize(PAPER_A4);
  po_->SetAutomaticPaging(true);
  ASSERT_TRUE(po_->Start());
  EXPECT_TRUE(po_->DryRun);
  EXPECT_EQ(po_->PageCount(), 1);
  EXPECT_EQ(po_->Pages()->FirstPage, 1);
  EXPECT_EQ(po_->Pages()->LastPage, 1);
  // Start writes the paper's device code into the printer settings.
  EXPECT_EQ(po_->Device().Settings().paperCode, 9) << "A4 is written to the printer";
  EXPECT_EQ(po_->PreviewWindow()->PaperWidthInches, 8.3f);
  EXPECT_EQ(po_->TotalPageWidthPixels, 796);
  EXPECT_EQ(po_->TotalPageHeightPixels, 1123);
  EXPECT_EQ(po_->GutterLeft, 0) << "the preview page has no unprintable strips";
  // Start records two commands on page 1: the margins and the paging mode.
  EXPECT_EQ(KindList(Kinds(1)), "Margins AutoPageTrue");
  // The margins record holds top, bottom, left and right in inches as X1, Y1, X2 and Y2. By
  // default the top is 0, the bottom is the page height and the right is the page width.
  auto m = Records<TMWMargins>(1, commMargins);
  // Millimetres or not, the default margins are the page in inches.
  EXPECT_EQ(m[0]->X1(), 0.0f);
  EXPECT_EQ(m[0]->Y1(), po_->PixelsToInchesVertical(1123));
  EXPECT_EQ(m[0]->Y2(), po_->PixelsToInchesHorizontal(796));
  EXPECT_EQ(po_->RightMargin, 796);
  EXPECT_EQ(po_->BottomMargin, 1123);
  EXPECT_EQ(po_->GetPageNumber(), 1);
}

// Abort must undo what Start changed. The device begins at paper code 1 in landscape, Start
// switches it to A5 (11) in portrait, and Abort puts code 1 and landscape back. Abort also frees
// the pages, fires PrintDone once and clears the column table.
TEST_F(PrintJobTest, AbortReleasesTheJobAndGivesThePrinterItsSettingsBack) {
  platform::DeviceSettings own;
  own.paperCode = 1;
  own.orientationCode = platform::kOrientationLandscape;
  po_->Device().ApplySettings(own);
  int done = 0;
  po_->PrintDone = [&](QObject *) { ++done; };
  po_->SetPaperSize(PAPER_A5);
  ASSERT_TRUE(po_->Start());
  EXPECT_EQ(po_->Device().Settings().paperCode, 11);
  EXPECT_EQ(po_->Device().Settings().orientationCode, platform::kOrientationPortrait);
  po_->CreateColumn(2, 1, 2);
  po_->Abort();
  EXPECT_FALSE(po_->PrintingStatus());
  EXPECT_EQ(po_->Pages(), nullptr);
  EXPECT_EQ(po_->PageCount(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(po_->ColumnInformation[1].Length, 0.0f);
  EXPECT_EQ(po_->Device().Settings().paperCode, 1);
  EXPECT_EQ(po_->Device().Settings().orientationCode, platform::kOrientationLandscape);
}

TEST_F(PrintJobTest, MarginCorrectionsOnALetterPreviewPage) {
  ASSERT_TRUE(po_->Start());  // letter, 816 x 1056 at 96 ppi
  // Margins are given in the order top, bottom, left, right, in inches. Row three traced: top 1
  // and bottom 9.5 sum to 10.5, under the 11 in height, so they stay at 96 and 912 px. A left of 0
  // goes to the page edge, and a right of 7 becomes 672.
  struct Row {
    float top, bottom, left, right;
    int topPx, bottomPx, leftPx, rightPx;
    const char *origin;
  } rows[] = {
      {1, 10, 1, 7.5f, 0, 1056, 96, 720,
       "left + right = width is kept; top + bottom = height is reset"},
      {1, 10, 1.5f, 7.5f, 0, 1056, 0, 816, "left + right above the width is reset"},
      {1, 9.5f, 0, 7, 96, 912, 0, 672, "a left of 0 becomes the page edge"},
      {0.5f, -1, 1, -2, 48, 1056, 96, 816, "negative bottom and right become the page edges"},
  };
  for (const Row &r : rows) {
    po_->SetMargins(r.top, r.bottom, r.left, r.right);
    EXPECT_EQ(po_->TopMargin, r.topPx) << r.origin;
    EXPECT_EQ(po_->BottomMargin, r.bottomPx) << r.origin;
    EXPECT_EQ(po_->LeftMargin, r.leftPx) << r.origin;
    EXPECT_EQ(po_->RightMargin, r.rightPx) << r.origin;
  }
  // The record holds the values as given, before the corrections.
  auto m = Records<TMWMargins>(1, commMargins);
  // There is one margins record from Start plus one per SetMargins call. The third record keeps
  // the second call's raw left of 1.5 and right of 7.5, even though that call reset the pixel
  // margins to 0 and 816.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[2]->X2(), 1.5f);
  EXPECT_EQ(m[2]->Y2(), 7.5f);
}

TEST_F(PrintJobTest, MarginsOnAPrinterPageRespectItsUnprintableStrips) {
  // 600 ppi letter with 0.25 in left and right, 0.125 in top and 0.5 in bottom strips.
  platform::PdfFileDevice &pdf = UsePdfPrinter(600, QMarginsF(0.25, 0.125, 0.25, 0.5));
  // Start alone leaves the preview in charge. Switching to the PDF canvas, clearing PreviewMode
  // and DryRun and then recalculating makes the measurements come from the printer page.
  ASSERT_TRUE(po_->Start());
  ASSERT_TRUE(pdf.BeginDoc(QString()));
  po_->TheCanvas = pdf.Canvas();
  po_->PreviewMode = false;
  po_->DryRun = false;
  po_->CalculateMeasurements();
  EXPECT_EQ(po_->PixelsPerInchHorizontal, 600);
  // Letter at 600 ppi is 8.5 x 600 = 5100 by 11 x 600 = 6600 px. The strips become gutters of 0.25
  // x 600 = 150, 0.125 x 600 = 75 and 0.5 x 600 = 300 px.
  EXPECT_EQ(po_->TotalPageWidthPixels, 5100);
  EXPECT_EQ(po_->TotalPageHeightPixels, 6600);
  EXPECT_EQ(po_->GutterLeft, 150);
  EXPECT_EQ(po_->GutterTop, 75);
  EXPECT_EQ(po_->GutterRight, 150);
  EXPECT_EQ(po_->GutterBottom, 300);
  std::uint16_t w = 0, h = 0;
  // The printable page is the full page less both gutters: 5100 - 300 = 4800 wide and 6600 - 75 -
  // 300 = 6225 high.
  po_->GetPixelsPerPage(w, h);
  EXPECT_EQ(w, 4800);
  EXPECT_EQ(h, 6225);

  po_->SetMargins(0, 0, 0, 0);  // everything falls back to the printable area
  EXPECT_EQ(po_->TopMargin, 75);
  EXPECT_EQ(po_->BottomMargin, 6600 - 300);
  EXPECT_EQ(po_->LeftMargin, 150);
  EXPECT_EQ(po_->RightMargin, 5100 - 150);
  // Margins are measured from the paper edge, not from the printable corner: 1 in top is 600, 9 in
  // bottom is 5400, 1.5 in left is 900 and 7 in right is 4200.
  po_->SetMargins(1, 9, 1.5f, 7);
  EXPECT_EQ(po_->TopMargin, 600);
  EXPECT_EQ(po_->BottomMargin, 5400);
  EXPECT_EQ(po_->LeftMargin, 900);
  EXPECT_EQ(po_->RightMargin, 4200);
  po_->SetMargins(0.1f, 10.9f, 0.1f, 8.4f);  // inside the strips: clamped to them
  // Here 0.1 in = 60 px lies inside the 75 and 150 px strips, 10.9 in = 6540 px is beyond 6300,
  // and 8.4 in = 5040 px is beyond 4950.
  EXPECT_EQ(po_->TopMargin, 75);
  EXPECT_EQ(po_->BottomMargin, 6300);
  EXPECT_EQ(po_->LeftMargin, 150);
  EXPECT_EQ(po_->RightMargin, 4950);
  pdf.EndDoc();
  // The canvas came from the PDF device, so the pointer is cleared once the document has ended.
  po_->TheCanvas = nullptr;
}

// Arguments given in millimetres or pixels are turned into inches before recording. So 25.4 mm is
// recorded as 1, 12.7 and 50.8 mm as 0.5 and 2, and 48.9 px truncates to 48, which is 0.5 in at 96
// ppi. A tab of 96 px is 1 in.
TEST_F(PrintJobTest, ConvertedArgumentsAreRecordedInInches) {
  ASSERT_TRUE(po_->Start());
  po_->SetMeasure(mtMM);
  po_->SetYPosition(25.4f);
  po_->CreateColumn(1, 12.7f, 50.8f);
  po_->SetMeasure(mtPixels);
  po_->SetYPosition(48.9f);  // pixels are truncated first
  po_->SetTab(96);
  EXPECT_EQ(KindList(Kinds(1)), "Margins AutoPageFalse Measure SetY Column Measure SetY Tab");
  auto ys = Records<TMWSetY>(1, commSetY);
  EXPECT_EQ(ys[0]->yPosition(), 1.0f);
  EXPECT_EQ(ys[1]->yPosition(), 0.5f);
  auto col = Records<TMWColumn>(1, commColumn);
  EXPECT_EQ(col[0]->XPosition(), 0.5f);
  EXPECT_EQ(col[0]->Length(), 2.0f);
  EXPECT_EQ(Records<TMWTab>(1, commTab)[0]->Tab(), 1.0f);
  EXPECT_EQ(Records<TMWMeasure>(1, commMeasure)[1]->Measure, int(mtPixels));
  // Getters answer in the caller's unit.
  EXPECT_EQ(po_->GetYPosition(), 48.0f);
  EXPECT_EQ(po_->GetColumnLeft(1), 48.0f);
  // The right edge is the left plus the width: 0.5 + 2 = 2.5 in, which is 240 px.
  EXPECT_EQ(po_->GetColumnRight(1), 240.0f);
  po_->SetMeasure(mtMM);
  EXPECT_EQ(po_->GetColumnWidth(1), 50.8f);
}

TEST_F(PrintJobTest, ColumnNumbersOutsideOneToTwentyAreRefused) {
  ASSERT_TRUE(po_->Start());
  // Column numbers 0 and 21 each show one message and record nothing. Column 20 is accepted, and
  // its right edge is 6 + 1.5 = 7.5 in.
  for (int number : {0, 21}) {
    boxes_.clear();
    po_->CreateColumn(static_cast<std::uint16_t>(number), 1, 1);
    ASSERT_EQ(boxes_.size(), 1u) << number;
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Column value must be between 1 and 20.")) << number;
  }
  EXPECT_TRUE(Records<TMWColumn>(1, commColumn).empty());
  boxes_.clear();
  po_->CreateColumn(20, 6, 1.5f);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(po_->GetColumnRight(20), 7.5f);
}

// Without Start, these setters and writers change no state and show no message.
TEST_F(PrintJobTest, OutsideAJobNothingIsRecordedOrChanged) {
  po_->SetYPosition(3);
  po_->CreateColumn(1, 1, 1);
  po_->WriteLine(1, 1, QStringLiteral("x"));
  EXPECT_EQ(po_->LastYPosition, 0.0f);
  EXPECT_EQ(po_->ColumnInformation[0].Length, 0.0f);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PrintJobTest, LinePositionStackCountsBeyondTen) {
  ASSERT_TRUE(po_->Start());
  // Only ten line positions hold values, but saves beyond ten still raise the counter to 12.
  // Restores step down through the empty slots 12 and 11 without touching LastYPosition; slot 10
  // then gives 10 and slot 9 gives 9. Every save and every restore is recorded, the empty ones
  // too.
  for (int i = 1; i <= 12; ++i) {
    po_->LastYPosition = float(i);
    po_->SaveCurrentY();
  }
  EXPECT_EQ(po_->CurrentYRecord, 12);
  po_->LastYPosition = 99;
  po_->RestoreCurrentY();  // 12: holds nothing
  po_->RestoreCurrentY();  // 11: holds nothing
  EXPECT_EQ(po_->LastYPosition, 99.0f);
  po_->RestoreCurrentY();
  EXPECT_EQ(po_->LastYPosition, 10.0f);
  po_->RestoreCurrentY();
  EXPECT_EQ(po_->LastYPosition, 9.0f);
  EXPECT_EQ(po_->CurrentYRecord, 8);
  EXPECT_EQ(Records<TMWPrintCommand>(1, commSaveY).size(), 12u);
  EXPECT_EQ(Records<TMWPrintCommand>(1, commRestoreY).size(), 4u);
  while (po_->CurrentYRecord > 0) po_->RestoreCurrentY();
  po_->RestoreCurrentY();
  EXPECT_EQ(po_->CurrentYRecord, 0) << "never below 0";
}

TEST_F(PrintJobTest, FontStackRestoresAndRecordsFonts) {
  ASSERT_TRUE(po_->Start());
  // The font stack works like the line stack, but each font change adds a font record. That covers
  // SetFontInfo, SetFontSize and each restore that pops a font; a restore on the empty stack adds
  // none.
  po_->SetFontInfo(TFont(QStringLiteral("Arial"), 10, 0, clBlack));
  po_->SaveCurrentFont();
  po_->SetFontInfo(TFont(QStringLiteral("宋体"), 14, fsBold, 0x0000FF));
  po_->SaveCurrentFont();
  po_->SetFontSize(20);
  EXPECT_EQ(po_->GetFontSize(), 20);
  po_->RestoreCurrentFont();
  EXPECT_EQ(po_->GetFontName(), QStringLiteral("宋体"));
  EXPECT_EQ(po_->GetFontSize(), 14);
  po_->RestoreCurrentFont();
  EXPECT_EQ(po_->GetFontName(), QStringLiteral("Arial"));
  EXPECT_EQ(po_->GetFontStyle(), 0);
  EXPECT_EQ(po_->CurrentFontRecord, 0);
  po_->RestoreCurrentFont();  // empty stack: nothing happens
  auto fonts = Records<TMWFont>(1, commFont);
  ASSERT_EQ(fonts.size(), 5u) << "two set, one size, two restores";
  EXPECT_EQ(fonts[2]->Size(), 20);
  EXPECT_EQ(fonts[3]->Name(), QStringLiteral("宋体"));
  EXPECT_EQ(fonts[4]->Name(), QStringLiteral("Arial"));

  // Beyond ten saves the surplus holds nothing, but restoring unwinds to the tenth.
  for (int i = 1; i <= 11; ++i) {
    po_->SetFontSize(static_cast<std::uint16_t>(i));
    po_->SaveCurrentFont();
  }
  // Sizes 1 to 10 fill the ten slots and the eleventh save leaves its slot empty. So the first
  // restore keeps size 50 and the second brings back 10.
  po_->SetFontSize(50);
  po_->RestoreCurrentFont();
  EXPECT_EQ(po_->GetFontSize(), 50);
  po_->RestoreCurrentFont();
  EXPECT_EQ(po_->GetFontSize(), 10);
}

// ToLineBytes encodes to the Chinese code page, two bytes for a Chinese character and one for an
// ASCII character. It cuts at 240 bytes without splitting a character: "A" plus 150 characters
// gives 1 + 119 x 2 = 239 bytes, because the 120th character would end at byte 241.
TEST(LineBytes, ChineseCodePageRoundTripsAndCutsAt240Bytes) {
  const QString mixed = QStringLiteral("第 %d 页 价格: 12.50 元 (ABC)");
  EXPECT_EQ(FromLineBytes(ToLineBytes(mixed)), mixed);
  EXPECT_EQ(ToLineBytes(QStringLiteral("价")).size(), 2) << "two bytes a Chinese character";

  struct Row {
    QString text;
    int bytes;
    QString kept;
    const char *origin;
  } rows[] = {
      {QString(300, QLatin1Char('a')), 240, QString(240, QLatin1Char('a')),
       "300 ASCII characters keep 240"},
      {QString(150, QChar(0x4EF7)), 240, QString(120, QChar(0x4EF7)),
       "150 Chinese characters keep 120"},
      {QStringLiteral("A") + QString(150, QChar(0x4EF7)), 239,
       QStringLiteral("A") + QString(119, QChar(0x4EF7)),
       "a character cut in half is dropped whole"},
  };
  for (const Row &r : rows) {
    const QByteArray bytes = ToLineBytes(r.text);
    EXPECT_EQ(bytes.size(), r.bytes) << r.origin;
    EXPECT_EQ(FromLineBytes(bytes), r.kept) << r.origin;
  }
}

TEST_F(PrintJobTest, HeaderTextIsCutButRecordedWhole) {
  ASSERT_TRUE(po_->Start());
  const QString chinese = QString(130, QChar(0x6807));  // 260 bytes
  const TFont font(QStringLiteral("宋体"), 12, fsBold, clBlack);
  po_->SetHeaderInfo(1, 0.5f, chinese, 1, font);
  po_->SetFooterInfo(10, 10.5f, QString(300, QLatin1Char('f')), 0, font);
  po_->SetHeaderInfo(11, 0.5f, QStringLiteral("ignored"), 0, font);
  EXPECT_EQ(po_->Header[0].Text.size(), 240);
  EXPECT_EQ(FromLineBytes(po_->Header[0].Text), QString(120, QChar(0x6807)));
  EXPECT_EQ(po_->Footer[9].Text.size(), 240);
  ASSERT_NE(po_->Header[0].Font, nullptr);
  EXPECT_EQ(po_->Header[0].Font->Name(), QStringLiteral("宋体"));
  auto h = Records<TMWHeaderInf>(1, commHeaderInf);
  ASSERT_EQ(h.size(), 1u) << "line 11 is ignored";
  EXPECT_EQ(h[0]->Text(), chinese);
  EXPECT_EQ(Records<TMWFooterInf>(1, commFooterInf).size(), 1u);
}

// Whatever text is passed, the stored page-number text is the fixed format. The false argument
// turns ShowTotalPages off.
TEST_F(PrintJobTest, PageNumberPrintsTheFixedFormat) {
  ASSERT_TRUE(po_->Start());
  po_->SetPageNumberInfo(10, QStringLiteral("Page %d"), 2, false, TFont());
  EXPECT_EQ(FromLineBytes(po_->PageNumber.Text), QStringLiteral("第 %d 页"));
  EXPECT_FALSE(po_->ShowTotalPages());
  auto n = Records<TMWPageNumber>(1, commPageNumber);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0]->Text(), QStringLiteral("Page %d")) << "the given text lives only in the record";
}

// LinesToPixels(n) is the distance from the first line to the nth, (n - 1) x h, so both 0 and 1
// give 0. The detail area from 1 to 2 in is 96 px high, which gives 96 / h lines.
// SetDetailTopBottom also puts LastYPosition one line above the top of that area.
TEST_F(PrintJobTest, LineCountsAndPageNumbers) {
  ASSERT_TRUE(po_->Start());
  po_->SetFontInfo(TFont(QStringLiteral("DejaVu Sans"), 12));
  const int h = po_->GetLineHeightPixels();
  ASSERT_GT(h, 0);
  EXPECT_EQ(po_->LinesToPixels(0), 0);
  EXPECT_EQ(po_->LinesToPixels(1), 0);
  EXPECT_EQ(po_->LinesToPixels(3), 2 * h);
  EXPECT_EQ(po_->GetLinesPerPage(), 1056 / h);
  po_->SetDetailTopBottom(1, 2);
  EXPECT_EQ(po_->GetLinesInDetailArea(), 96 / h);
  EXPECT_EQ(po_->LastYPosition, 1 - po_->GetLineHeightInches()) << "one line above the detail area";
  EXPECT_EQ(po_->GetPageNumber(), 1);
  po_->Abort();

  // Direct mode has no page numbers.
  QImage image(100, 100, QImage::Format_RGB32);
  platform::Canvas canvas(&image);
  // Giving a printer canvas makes Start run in direct mode, where the page number answers -1.
  po_->SetPrinterCanvas(&canvas);
  ASSERT_TRUE(po_->Start());
  EXPECT_EQ(po_->GetPageNumber(), -1);
  po_->Abort();
}
