/*
 * Tests how the print object records and places text. TextRecording starts a job on the 96 ppi
 * letter preview and uses mark_ to look only at commands recorded after its set-up. Its tests
 * cover write positions, page breaks with headers and footers, page numbers, alignment, automatic
 * paging and wrapping. DirectMode gives the object a canvas before Start, so text is drawn at
 * once, and the result is checked against word boxes in a PDF or against image pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "PrintTestSupport.h"
#include "platform/Canvas.h"
#include "print/PrintDrv.h"

namespace {
// A monospaced font gives every letter the same width, which the wrap tests rely on to fit a known
// number of letters per line.
const TFont kMono(QStringLiteral("DejaVu Sans Mono"), 10, 0, clBlack);
const TFont kSans(QStringLiteral("DejaVu Sans"), 12, 0, clBlack);
}  // namespace

class TextRecording : public PrintTest {
 protected:
  // Starts the job, sets the sans font and marks the command count on page 1, so that Since leaves
  // out the Start and font records.
  void SetUp() override {
    PrintTest::SetUp();
    ASSERT_TRUE(po_->Start());  // letter preview page, 96 ppi
    po_->SetFontInfo(kSans);
    mark_ = JobPages->Get(1)->Count();
  }
  // What was recorded on a page since the set-up.
  std::string Since(int page = 1) const {
    // Kinds lists the command kinds in order, and on page 1 the first mark_ of them are dropped.
    // Tests reset mark_ when they record more set-up before the call under test.
    auto kinds = Kinds(page);
    if (page == 1) kinds.erase(kinds.begin(), kinds.begin() + mark_);
    return KindList(kinds);
  }
  int mark_ = 0;
};

TEST_F(TextRecording, ALineWrittenRecordsItsPositionThenItsText) {
  // The brush colour set before the write is carried in the text record.
  po_->SetBrushColor(0x00FFFF);
  mark_ = JobPages->Get(1)->Count();
  po_->WriteLine(1, 2, QStringLiteral("Hello"));
  EXPECT_EQ(Since(), "SetY Text");
  auto y = Records<TMWSetY>(1, commSetY);
  auto t = Records<TMWText>(1, commText);
  EXPECT_EQ(y.back()->yPosition(), 2.0f);
  EXPECT_EQ(t[0]->X(), 1.0f);
  EXPECT_EQ(t[0]->Y(), 2.0f);
  EXPECT_EQ(t[0]->Text(), QStringLiteral("Hello"));
  EXPECT_EQ(t[0]->BrushColor(), 0x00FFFF);
  EXPECT_EQ(po_->LastYPosition, 2.0f);
  // LastXPosition is where the text ends: its width plus the 96 px of x = 1 in, converted back to
  // inches.
  EXPECT_EQ(po_->LastXPosition,
            po_->PixelsToInchesHorizontal(po_->GetTextWidth(QStringLiteral("Hello")) + 96));
  // Recording lays out but does not draw text.
  EXPECT_EQ(DisplayPage->Canvas().Pixel(100, 195), clWhite);
}

TEST_F(TextRecording, SpecialPositions) {
  const float lh = po_->GetLineHeightInches();
  ASSERT_GT(lh, 0.0f);
  // Negative positions have special meanings. A y of -1 moves down one line and -2 keeps the line;
  // other negative y values leave the line unchanged. An x of -1 continues after the last text, or
  // starts at the left margin after a line advance. The records keep the raw x values, -1 and
  // -0.005, while a y of -0.5 is recorded as the current line.
  po_->SetYPosition(3);
  po_->WriteLine(-1, -1, QStringLiteral("first"));
  const float afterFirst = po_->LastXPosition;
  po_->WriteLine(-1, -2, QStringLiteral("second"));
  EXPECT_EQ(po_->LastYPosition, 3 + lh) << "-1 moves one line down, -2 stays";
  EXPECT_EQ(po_->LastXPosition,
            po_->PixelsToInchesHorizontal(po_->GetTextWidth(QStringLiteral("second")) +
                                          po_->InchesToPixelsHorizontal(afterFirst)))
      << "x = -1 continues after the last text";
  po_->NextLine();
  po_->WriteLine(-1, -2, QStringLiteral("third"));
  EXPECT_EQ(po_->LastXPosition,
            po_->PixelsToInchesHorizontal(po_->GetTextWidth(QStringLiteral("third"))))
      << "after a line advance x = -1 is the left margin (0 here)";
  const float line = po_->LastYPosition;
  po_->WriteLine(2, -0.5f, QStringLiteral("top"));
  po_->WriteLine(-0.005f, -2, QStringLiteral("margin"));
  EXPECT_EQ(po_->LastYPosition, line) << "other negative y values leave the line alone";
  auto t = Records<TMWText>(1, commText);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0]->X(), -1.0f);
  EXPECT_EQ(t[3]->Y(), line) << "recorded at the current line";
  EXPECT_EQ(t[4]->X(), -0.005f);
  const auto kinds = Kinds(1);
  // The last write still records SetY before its text.
  EXPECT_EQ(KindList(std::vector<CommandSet>(kinds.end() - 2, kinds.end())), "SetY Text");
}

TEST_F(TextRecording, PageBreakRecordsHeaderFooterAndOpensTheNextPage) {
  po_->SetDetailTopBottom(1, 9);
  // The header box runs 0.5 to 8 in across and 0.25 to 0.75 in down. The footer line uses
  // alignment 2, so its x is 8 in less the text width. The box's top edge is drawn on the page
  // image at 0.25 in, which is pixel row 24.
  po_->SetHeaderDim(0.5f, 0.25f, 8, 0.75f, true, 3, 0);
  po_->SetHeaderInfo(1, 0.4f, QStringLiteral("Head"), 0, kSans);
  po_->SetFooterDim(0.5f, 9.75f, 8, 10.75f, false, 0, 0);
  po_->SetFooterInfo(1, 10, QStringLiteral("Foot"), 2, kSans);
  int newPage = 0, afterNewPage = 0;
  // OnNewPage sees automatic paging switched off. AfterNewPage runs with page 2 current, so its
  // write lands on page 2 ahead of that page's TopOfPage record.
  po_->OnNewPage = [&](QObject *sender) {
    EXPECT_EQ(sender, po_.get());
    EXPECT_FALSE(po_->AutomaticPaging());
    ++newPage;
  };
  po_->AfterNewPage = [&](QObject *) {
    ++afterNewPage;
    EXPECT_EQ(JobPages->CurrentPage, 2);
    po_->WriteLine(1, 0.9f, QStringLiteral("continued"));
  };
  mark_ = JobPages->Get(1)->Count();
  // NewPage finishes page 1 with the header box and the header and footer lines, then opens page
  // 2. It leaves LastYPosition at the top of the detail area.
  po_->NewPage();

  EXPECT_EQ(Since(1),
            // header box: brush to pen colour, four edges, brush back
            "BColor Line Line Line Line BColor "
            // header line in its own font, then the font back
            "Font SetY Text Font "
            // footer line, likewise
            "Font SetY Text Font "
            // OnNewPage runs with automatic paging off
            "AutoPageFalse AutoPageFalse");
  EXPECT_EQ(KindList(Kinds(2)), "AutoPageFalse SetY Text AutoPageFalse TopOfPage Font");
  EXPECT_EQ(newPage, 1);
  EXPECT_EQ(afterNewPage, 1);
  EXPECT_EQ(TotalPages, 2);
  EXPECT_EQ(po_->LastYPosition, 1.0f) << "top of the detail area";
  auto text = Records<TMWText>(1, commText);
  EXPECT_EQ(text[0]->Text(), QStringLiteral("Head"));
  EXPECT_EQ(text[0]->X(), 0.5f);
  EXPECT_EQ(text[1]->Text(), QStringLiteral("Foot"));
  EXPECT_EQ(text[1]->X(), 8 - po_->PixelsToInchesHorizontal(
                                  DisplayPage->Canvas().TextWidth(QStringLiteral("Foot"))))
      << "right-aligned at the box's right edge";
  // The header box is drawn on the page image while recording.
  EXPECT_EQ(DisplayPage->Canvas().Pixel(300, 24), clBlack);
}

// PageFeed only opens the next page: even with a header and page numbers set, nothing is recorded
// on either page.
TEST_F(TextRecording, PageFeedOpensAPageWithoutAnythingElse) {
  po_->SetHeaderInfo(1, 0.4f, QStringLiteral("Head"), 0, kSans);
  po_->SetPrintPageNumbers(true);
  po_->SetPageNumberInfo(10.5f, QString(), 0, true, kSans);
  mark_ = JobPages->Get(1)->Count();
  po_->PageFeed();
  EXPECT_EQ(Since(1), "");
  EXPECT_EQ(KindList(Kinds(2)), "");
  EXPECT_EQ(TotalPages, 2);
}

TEST_F(TextRecording, PageNumberIsRecordedAsAGroupAndCentred) {
  po_->SetPrintPageNumbers(true);
  po_->SetPageNumberInfo(10.5f, QStringLiteral("ignored"), 2, true, kMono);
  mark_ = JobPages->Get(1)->Count();
  // With total pages shown, the text is the fixed format followed by " of " and the total. The tab
  // is cleared around the text, automatic paging is held off and the font is put back afterwards.
  // The x centres the width between margins of 0 and 816 px: (816 - width) / 2.
  po_->WritePageNumber();
  EXPECT_EQ(Since(), "Font AutoPageFalse WritePage Tab SetY Text Tab AutoPageFalse Font");
  auto t = Records<TMWText>(1, commText);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]->Text(), QStringLiteral("第 1 页 of 1"));
  EXPECT_EQ(t[0]->Y(), 10.5f);
  po_->SetFontInfo(kMono);
  const int width = po_->GetTextWidth(t[0]->Text());
  EXPECT_EQ(t[0]->X(), po_->PixelsToInchesHorizontal((816 - width) / 2))
      << "centred between the margins";
}

// Right-aligned writes record WriteRight or ColRight instead of a positioned Text, which leaves
// the measuring to replay. Each one is wrapped in tab records that set the tab to 0 and then back
// to 0.5.
TEST_F(TextRecording, RightAlignedWritesAreMeasuredAtReplay) {
  po_->SetTab(0.5f);
  po_->SetYPosition(4);
  mark_ = JobPages->Get(1)->Count();
  po_->WriteLineRight(-2, QStringLiteral("Total"));
  po_->CreateColumn(3, 2, 1.5f);
  po_->WriteLineColumnRight(3, 5, QStringLiteral("9.99"));
  EXPECT_EQ(Since(), "Tab WriteRight Tab Column Tab ColRight Tab");
  auto r = Records<TMWWriteRight>(1, commWriteRight);
  EXPECT_EQ(r[0]->Y(), 4.0f);
  EXPECT_EQ(r[0]->Text(), QStringLiteral("Total"));
  auto c = Records<TMWColRight>(1, commColRight);
  EXPECT_EQ(c[0]->ColumnNumber(), 3);
  EXPECT_EQ(c[0]->Y(), 5.0f);
  auto tabs = Records<TMWTab>(1, commTab);
  EXPECT_EQ(tabs[tabs.size() - 2]->Tab(), 0.0f);
  EXPECT_EQ(tabs.back()->Tab(), 0.5f) << "the tab is back after the write";
  EXPECT_EQ(po_->CurrentTab, 0.5f);
}

TEST_F(TextRecording, AlignedAndDecimalWrites) {
  po_->SetFontInfo(kMono);
  po_->SetMargins(0, 11, 1, 7.5f);  // left margin 96, right margin 720
  po_->SetIndent(0.25f);
  po_->SetTab(0.5f);
  auto lastX = [&] { return Records<TMWText>(1, commText).back()->X(); };
  const int w = po_->GetTextWidth(QStringLiteral("12.50"));

  // Alignment 0 starts at the left margin, 1 in, and alignment 4 adds the 0.25 in indent.
  po_->WriteLineAlign(1, QStringLiteral("12.50"), 0);
  EXPECT_EQ(lastX(), 1.0f);
  po_->WriteLineAlign(1, QStringLiteral("12.50"), 4);
  EXPECT_EQ(lastX(), 1.25f);
  po_->WriteLineCenter(1, QStringLiteral("12.50"));
  EXPECT_EQ(lastX(), po_->PixelsToInchesHorizontal(96 + (720 - 96 - w) / 2));
  // The ToX variants use x = 4 in = 384 px as the centre or as the right edge of the text.
  po_->WriteLineCenterToX(4, 1, QStringLiteral("12.50"));
  EXPECT_EQ(lastX(), po_->PixelsToInchesHorizontal(384 - w / 2));
  po_->WriteLineRightToX(4, 1, QStringLiteral("12.50"));
  EXPECT_EQ(lastX(), po_->PixelsToInchesHorizontal(384 - w));
  // Decimal writes place the point at x, so the part before it ("12") sits left of 4 in. With no
  // point, the text starts at x.
  po_->WriteLineDecimal(4, 1, QStringLiteral("1250"));
  EXPECT_EQ(lastX(), 4.0f) << "no point: the text starts at x";
  po_->WriteLineDecimal(4, 1, QStringLiteral("12.50"));
  EXPECT_EQ(lastX(), 4 - po_->GetTextWidthInches(QStringLiteral("12")));
  po_->WriteLineAlign(1, QStringLiteral("12.50"), 3);
  EXPECT_EQ(lastX(), po_->PixelsToInchesHorizontal(720) -
                         po_->GetTextWidthInches(QStringLiteral(".50W")) -
                         po_->GetTextWidthInches(QStringLiteral("12")))
      << "'.50' and one W end at the right margin";

  // Column 2 spans 3 to 5 in, which is 288 to 480 px. Plain column writes start 0.02 in inside it,
  // and centred writes centre within its 192 px.
  po_->CreateColumn(2, 3, 2);
  po_->WriteLineColumn(2, 1, QStringLiteral("col"));
  EXPECT_EQ(lastX(), 3.02f);
  po_->WriteLineColumnCenter(2, 1, QStringLiteral("col"));
  EXPECT_EQ(lastX(), po_->PixelsToInchesHorizontal(
                         (192 - po_->GetTextWidth(QStringLiteral("col"))) / 2 + 288));
  // The decimal point goes 1 in into the column, so the "3" ends at 4 in.
  po_->WriteLineColumnDecimal(2, 1, 1, QStringLiteral("3.5"));
  EXPECT_EQ(lastX(), 3 + 1 - po_->GetTextWidthInches(QStringLiteral("3")));

  po_->SetMeasure(mtPixels);
  po_->WriteLineColumn(2, 1, QStringLiteral("col"));
  EXPECT_EQ(lastX(), 3.0f) << "in pixels the 0.02 is lost in the truncation";
  // The tab of 0.5 stays in force across all these writes.
  EXPECT_EQ(po_->CurrentTab, 0.5f);
}

TEST_F(TextRecording, AutomaticPagingPositions) {
  // A font whose line height is a whole number of 1/32 in keeps the sums exact.
  int size = 8;
  // At 96 ppi, a line height that is a multiple of 3 px is a multiple of 1/32 in. The sums 1 + i x
  // lh are then exact in floats and can be compared with EXPECT_EQ.
  for (; size < 40; ++size) {
    po_->SetFontSize(static_cast<std::uint16_t>(size));
    po_->CalculateMeasurements();
    if (po_->GetLineHeightPixels() % 3 == 0) break;
  }
  ASSERT_LT(size, 40);
  const float lh = po_->GetLineHeightInches();
  po_->SetAutoPaging(true);
  // The detail area takes lines at 1, 1 + lh, up to 1 + 4lh, which is five lines. The sixth line
  // breaks to page 2 and lands one line below the top.
  po_->SetDetailTopBottom(1, 1 + 4 * lh);
  for (int i = 0; i < 6; ++i) po_->WriteLine(1, -1, QString::number(i));

  auto page1 = Records<TMWText>(1, commText);
  ASSERT_EQ(page1.size(), 5u) << "a line whose top is exactly at the bottom is still written";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(page1[i]->Y(), 1 + i * lh) << "line " << i;
  auto page2 = Records<TMWText>(2, commText);
  ASSERT_EQ(page2.size(), 1u);
  EXPECT_EQ(page2[0]->Y(), 1 + lh) << "one line below the top of the detail area";
  EXPECT_EQ(TotalPages, 2);

  // NewLines stops right after the call that broke the page.
  po_->SetYPosition(1 + 2 * lh);
  // Starting from 1 + 2lh, the third advance passes the bottom. The break leaves y at the top and
  // the remaining advances are not made, so page 3 has no NewLine records.
  po_->NewLines(5);
  EXPECT_EQ(TotalPages, 3);
  EXPECT_EQ(po_->LastYPosition, 1.0f);
  EXPECT_EQ(Records<TMWPrintCommand>(3, commNewLine).size(), 0u);
  // At the top, 4lh of detail area remains, which is four lines. At 1 + 5lh, past the bottom, none
  // remain.
  EXPECT_EQ(po_->GetLinesLeft(), 4);
  po_->SetYPosition(1 + 5 * lh);
  EXPECT_EQ(po_->GetLinesLeft(), 0);
}

TEST_F(TextRecording, WrapText) {
  po_->SetFontInfo(kMono);
  // five is 5.5 letter widths, so five letters fit on a line and the sixth does not. han is the
  // width of one Chinese character.
  const float ch = po_->GetTextWidthInches(QStringLiteral("a"));
  const float five = 5.5f * ch;
  const float han = po_->GetTextWidthInches(QStringLiteral("一"));
  struct Row {
    QString text;
    float span;
    QStringList lines;
    const char *origin;
  } rows[] = {
      {QStringLiteral("abc def ghi"), five, {"abc", "def", "ghi"}, "one word a line"},
      {QStringLiteral("ab\r\ncd\ref\n\n"),
       five,
       {"ab", "cd", "ef"},
       "CR LF and CR break; trailing LF dropped"},
      {QStringLiteral("a\tb c"), 10 * ch, {"a  b c"}, "a tab is two spaces"},
      {QStringLiteral("abcdefghijkl"),
       five,
       {"abcde", "fghij", "kl"},
       "a word longer than the line breaks between its letters"},
      {QStringLiteral("一二三四五"), 3.5f * han, {"一二三", "四五"}, "Chinese has no blanks"},
      {QStringLiteral("ab 一二三四五六"),
       3.5f * han,
       {"ab", "一二三", "四五六"},
       "mixed: the blank first, then between characters"},
      {QStringLiteral("中文，English 混合"),
       4.5f * han,
       {"中文，", "English", "混合"},
       "mixed: a comma is no blank"},
      {QStringLiteral("x  abcdefg"), five, {"x ", "abcde", "fg"}, "a blank that starts a line"},
      {QStringLiteral("一二"), 0.5f * han, {"一", "二"}, "a character wider than the line"},
      {QStringLiteral("short"), five, {"short"}, "fits whole"},
  };
  for (const Row &r : rows) {
    QStringList out;
    // WrapText fills out with the lines that fit between the left and right bounds, here 1 and 1 +
    // span.
    po_->WrapText(r.text, out, 1, 1 + r.span);
    EXPECT_EQ(out, r.lines) << r.origin << ": " << out.join(QLatin1Char('|')).toStdString();
  }
  // The bounds are in the caller's unit.
  po_->SetMeasure(mtMM);
  QStringList out;
  po_->WrapText(QStringLiteral("abc def ghi"), out, 25.4f, 25.4f + po_->InchesToMM(five));
  EXPECT_EQ(out, QStringList({"abc", "def", "ghi"}));
}

// Long text without blanks: every line fits, no line is empty, nothing is
// lost, and characters made of two code units (surrogate pairs, combining
// marks) are never cut.
TEST_F(TextRecording, TextWithoutBlanksWrapsBetweenCharacters) {
  po_->SetFontInfo(kSans);
  const float span = 2.0f;
  struct Row {
    QString text;
    const char *what;
  } rows[] = {
      {QString(), "ten thousand Chinese characters"},
      {QString(), "Chinese with Latin words and digits"},
      {QString(3000, QLatin1Char('w')), "one long word"},
      {QString(), "surrogate pairs and combining marks"},
  };
  // The long rows are built in code. Row four repeats U+20000 (a surrogate pair), an e with a
  // combining acute and one Chinese character, and drops the pair on every second pass so the
  // pieces fall at shifting places.
  for (int i = 0; i < 10000; ++i) rows[0].text += QChar(0x4E00 + (i * 37) % 20000);
  for (int i = 0; i < 300; ++i) rows[1].text += QStringLiteral("汉字ABC%1").arg(i);
  for (int i = 0; i < 400; ++i)
    rows[3].text += QString::fromUcs4(U"\U00020000e\u0301\u4E2D").mid(i % 2 * 2);
  for (const Row &r : rows) {
    QStringList out;
    po_->WrapText(r.text, out, 1, 1 + span);
    ASSERT_GT(out.size(), 2) << r.what;
    // Joining the lines gives the input back, so no character is trimmed or doubled in text
    // without blanks.
    EXPECT_EQ(out.join(QString()), r.text) << r.what << ": nothing lost or added";
    for (const QString &line : out) {
      ASSERT_FALSE(line.isEmpty()) << r.what;
      EXPECT_LE(po_->GetTextWidthInches(line), span) << r.what << ": " << line.toStdString();
      // No line may start with a low surrogate or a combining mark, or end with a high surrogate.
      EXPECT_FALSE(line.front().isLowSurrogate() || line.back().isHighSurrogate() ||
                   line.front().isMark())
          << r.what << ": a character cut";
    }
    // Lines are filled: the next line's first character did not fit.
    for (int k = 0; k + 1 < out.size(); ++k)
      EXPECT_GT(po_->GetTextWidthInches(out[k] + out[k + 1].left(2)), span - 0.3f) << r.what;
  }
}

TEST_F(TextRecording, WrappedWritesKeepTheLineAndMoveToANewPage) {
  po_->SetFontInfo(kMono);
  const float lh = po_->GetLineHeightInches();
  const float ch = po_->GetTextWidthInches(QStringLiteral("a"));
  po_->SetDetailTopBottom(1, 1 + 10 * lh);
  po_->SetYPosition(2);
  // With KeepY, the three wrapped lines are written downward from y 2 and the trailing blank lines
  // are dropped. Afterwards LastYPosition is put back to 2.
  po_->WriteLineWrap(1, 1 + 5.5f * ch, -2, QStringLiteral("abc def ghi  \n \n"), true, false);
  auto t = Records<TMWText>(1, commText);
  ASSERT_EQ(t.size(), 3u) << "blank lines at the end are dropped";
  EXPECT_EQ(t[0]->Y(), 2.0f);
  EXPECT_EQ(t[2]->Y(), 2 + lh + lh);
  EXPECT_EQ(po_->LastYPosition, 2.0f) << "KeepY";

  po_->SetYPosition(1 + 9 * lh);  // one line left
  // With one line left and SamePage on, the two lines don't both fit, so both go to page 2.
  po_->WriteLineWrap(1, 1 + 5.5f * ch, -2, QStringLiteral("abc def"), false, true);
  EXPECT_EQ(TotalPages, 2);
  EXPECT_EQ(Records<TMWText>(2, commText).size(), 2u) << "SamePage: both lines on the new page";

  // Texts moved to a new page without KeepY leave the line stack as it was.
  for (int i = 0; i < 12; ++i) {
    // Twelve such moves leave CurrentYRecord at 0: moving to a new page without KeepY pushes
    // nothing onto the line stack.
    po_->SetYPosition(1 + 9 * lh);
    po_->WriteLineWrap(1, 1 + 5.5f * ch, -2, QStringLiteral("abc def"), false, true);
  }
  EXPECT_EQ(po_->CurrentYRecord, 0);
  po_->SetYPosition(1.5f);
  po_->WriteLineWrap(1, 1 + 5.5f * ch, -2, QStringLiteral("abc def"), true, false);
  EXPECT_EQ(po_->LastYPosition, 1.5f);

  boxes_.clear();
  // Two columns with only one alignment don't match, and the call shows one message.
  po_->WriteLineColumnArray({1, 2}, -1, {0}, {QStringLiteral("a"), QStringLiteral("b")}, false,
                            false);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("错误."));

  po_->CreateColumn(1, 1, 1);
  po_->CreateColumn(2, 2, 1);
  po_->CreateColumn(3, 3, 1);
  const float before = po_->LastYPosition;
  const int page = JobPages->CurrentPage;
  const int texts = int(Records<TMWText>(page, commText).size());
  // Alignments 0, 1 and 2 are left, centre and right. The first two record Text, the right one
  // records ColRight, and the row as a whole advances LastYPosition by one line.
  po_->WriteLineColumnArray({1, 2, 3}, -2, {0, 1, 2},
                            {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, false,
                            false);
  EXPECT_EQ(int(Records<TMWText>(page, commText).size()), texts + 2)
      << "left and centred record text";
  EXPECT_EQ(Records<TMWColRight>(page, commColRight).size(), 1u)
      << "right-aligned records its own command";
  EXPECT_EQ(po_->LastYPosition, before + lh) << "one line advanced";
}

// Direct mode draws at once: the PDF is the judge of where text lands.
class DirectMode : public PrintTest {};

TEST_F(DirectMode, TextLandsWhereTheCallerPutIt) {
  // The printer is letter at 600 ppi with strips of 0.25 in left and right, 0.125 in top and 0.5
  // in bottom. PDF word boxes are in points, 72 per inch, measured from the paper corner, which is
  // why the left and top offsets are added below.
  platform::PdfFileDevice &pdf = UsePdfPrinter(600, QMarginsF(0.25, 0.125, 0.25, 0.5));
  ASSERT_TRUE(pdf.BeginDoc(QStringLiteral("direct")));
  // Giving the canvas before Start puts the job in direct mode.
  po_->SetPrinterCanvas(pdf.Canvas());
  ASSERT_TRUE(po_->Start());
  EXPECT_EQ(JobPages, nullptr) << "direct mode records nothing";
  po_->SetMargins(0, 10, 0, 8);  // the page is 8 x 10 in from the printable corner
  po_->SetFontInfo(kSans);
  po_->WriteLine(1, 1, QStringLiteral("Alpha"));
  po_->WriteLineRight(2, QStringLiteral("Omega"));
  po_->WriteLineCenter(3, QStringLiteral("Middle"));
  po_->WriteLine(2, -0.5f, QStringLiteral("Top"));
  po_->SetMeasure(mtMM);
  // 50.8 mm and 101.6 mm are 2 and 4 in, so this word lands 2 in across and 4 in down.
  po_->WriteLine(50.8f, 101.6f, QStringLiteral("Millimetres"));
  po_->SetMeasure(mtInches);
  po_->Abort();
  EXPECT_FALSE(po_->PrintingStatus());
  EXPECT_EQ(po_->PrinterCanvas(), nullptr);
  pdf.EndDoc();

  const auto pages = PdfWords(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  auto find = [&](const char *w) -> PdfWord {
    for (const PdfWord &p : pages[0])
      if (p.text == QLatin1String(w)) return p;
    ADD_FAILURE() << w << " not found";
    return {};
  };
  const double left = 0.25 * 72, top = 0.125 * 72;
  const PdfWord alpha = find("Alpha");
  // The tolerances, 2 pt across and 4 pt down, allow for the gap between the text cell and the
  // word box the PDF reports.
  EXPECT_NEAR(alpha.xMin, left + 72, 2.0);
  EXPECT_NEAR(alpha.yMin, top + 72, 4.0);
  const PdfWord omega = find("Omega");
  EXPECT_NEAR(omega.xMax, left + (4800 - 4) / 600.0 * 72, 2.0)
      << "right edge at the right margin less 4 pixels";
  const PdfWord middle = find("Middle");
  EXPECT_NEAR((middle.xMin + middle.xMax) / 2, left + 4 * 72, 2.0);
  const PdfWord topWord = find("Top");
  EXPECT_NEAR(topWord.yMin, top, 4.0) << "y -0.5 draws at the top of the page";
  const PdfWord mm = find("Millimetres");
  EXPECT_NEAR(mm.xMin, left + 2 * 72, 2.0);
  EXPECT_NEAR(mm.yMin, top + 4 * 72, 4.0);
}

TEST_F(DirectMode, TransparentTextLeavesTheBackgroundAndTheBrushAlone) {
  QImage image(400, 200, QImage::Format_RGB32);
  // The image is set to 96 dpi so the canvas measures it like the preview.
  image.setDotsPerMeterX(qRound(96 / 0.0254));
  image.setDotsPerMeterY(qRound(96 / 0.0254));
  for (bool transparent : {false, true}) {
    image.fill(Qt::white);
    platform::Canvas canvas(&image);
    canvas.SetBrush({platform::clYellow, platform::bsSolid});
    po_->SetPrinterCanvas(&canvas);
    po_->SetTransparent(transparent);
    ASSERT_TRUE(po_->Start());
    po_->SetMargins(0, 2, 0, 4);
    po_->SetFontInfo(kSans);
    po_->WriteLine(0, 0, QStringLiteral("W"));
    po_->Abort();
    canvas.End();
    // Opaque text fills its cell with the canvas brush, so pixel (1, 1) in the W's cell turns
    // yellow, while transparent text leaves it white. Either way the canvas brush is unchanged
    // after the write.
    EXPECT_EQ(image.pixel(1, 1), transparent ? qRgb(255, 255, 255) : qRgb(255, 255, 0))
        << "transparent " << transparent;
    EXPECT_EQ(canvas.brush().color, platform::clYellow);
    EXPECT_EQ(canvas.brush().style, platform::bsSolid);
  }
}

TEST_F(DirectMode, RotatedTextTurnsAboutTheTopLeftOfItsCell) {
  QImage image(400, 400, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(96 / 0.0254));
  image.setDotsPerMeterY(qRound(96 / 0.0254));
  image.fill(Qt::white);
  platform::Canvas canvas(&image);
  po_->SetPrinterCanvas(&canvas);
  ASSERT_TRUE(po_->Start());
  po_->SetMargins(0, 4, 0, 4);
  po_->SetFontInfo(kSans);
  const int h = po_->GetLineHeightPixels();
  const int w = po_->GetTextWidth(QStringLiteral("HHHH"));
  po_->SetFontAngle(90);
  // LastXPosition is set beforehand to show that a rotated write does not move it.
  po_->LastXPosition = 0.5f;
  po_->WriteLine(1, 1, QStringLiteral("HHHH"));
  EXPECT_EQ(po_->LastXPosition, 0.5f) << "rotated text leaves the x position alone";
  EXPECT_EQ(po_->GetLineHeightPixels(), h) << "the rotated font is gone after the write";
  po_->Abort();
  canvas.End();
  // At 90 degrees the text turns counter-clockwise about its cell's top-left corner, (96, 96) for
  // x = y = 1 in. Ink must therefore fall in a box h wide to the right of that point and w high
  // above it, with 2 px of slack.
  int inside = 0, outside = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      // A quarter turn counter-clockwise: the text runs up from (96, 96).
      if (x >= 94 && x <= 96 + h + 2 && y >= 96 - w - 2 && y <= 98)
        ++inside;
      else
        ++outside;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}
