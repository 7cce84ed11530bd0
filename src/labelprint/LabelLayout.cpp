#include "labelprint/LabelLayout.h"

#include "barcode/CheckDigit.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelJob.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace labelprint {

const QString kRuleText = QStringLiteral("-  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -");

namespace {
constexpr double kLineStep = 0.15;
// Six text lines and a barcode fill a cell only at a closer step; more lines
// keep that step and are clipped at the cell bottom.
constexpr int kTightLines = 6;
constexpr double kTightLineStep = 0.125;
constexpr double kRowPitch = 0.2 * 8;
constexpr double kDotStep = 0.08;
constexpr int kMaxDots = 18;

// The longest start of text, whole characters, no wider than width inches in
// the print object's current font.
QString FittedText(TMWPrintObject &p, const QString &text, double width) {
  if (p.GetTextWidthInches(text) <= width) return text;
  std::vector<qsizetype> ends;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
    ends.push_back(at);
  // Binary search for the last end that fits; widths grow with the length.
  size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (p.GetTextWidthInches(text.left(ends[mid])) <= width)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo == 0 ? QString() : text.left(ends[lo - 1]);
}
}  // namespace

LabelGeometry GeometryOf(int column, int row) {
  return LabelGeometry{2.0 * column + 0.25, 2.0 * column + 0.35, 2.0 * column + 2.0,
                       row * 0.2 * 8 + 0.1};
}

QString UpperLatin(const QString &text) {
  QString out = text;
  for (QChar &ch : out)
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 'a' + 'A');
  return out;
}

void ConfigureLabelPrintObject(TMWPrintObject &p) {
  p.SetAutomaticPaging(false);  // labels make their own page breaks
  p.SetShowProgress(true);
  p.SetShowCancelBtn(false);
  p.SetProgressBarMax(100);
  p.SetProgressBarInc(1);
  // Text with a clear background: the opaque cell of one row's top rule would
  // erase the descenders of the shop name above it.
  p.SetTransparent(true);
  p.SetMeasurement(mtInches);
  p.SetProgressFormColor(clInfoBk);
  p.SetProgressTextColor(clBlack);
  p.SetPrintPageNumbers(false);
  p.SetShowTotalPages(true);
  p.SetAutoPageFeed(true);
}

void ConfigureLabelBarcode(barcode::TBarCode &b) {
  b.SetBarCode(QString());  // a code held from before may not suit the new type
  b.font().SetName(QStringLiteral("宋体"));
  b.font().SetHeight(-14);
  b.SetModul(1);
  b.SetRatio(2.6);
  b.SetTextShow(barcode::tsBarCode);
  b.SetTextPosition(barcode::tpBottomLeft);
  b.SetBarType(barcode::bcCodeEAN13);
  b.SetBarCode(QStringLiteral("6901028095884"));
}

bool LabelLayout::StartLabelJob() {
  MWPrintObject1->SetStartPercent(P3_Seventy);
  MWPrintObject1->SetPreview(FPreview);
  MWPrintObject1->SetStreamPagesToPrinter(!FPreview);  // a job without preview streams
  MWPrintObject1->SetShowPrintDialog(false);
  MWPrintObject1->SetPaperSize(PAPER_A4);
  MWPrintObject1->SetOrientation(poPortrait);
  return MWPrintObject1->Start();
}

bool LabelLayout::DrawBarcode(const QString &text) {
  Image2->Clear();
  if (text.size() <= 1) return false;  // "-" and single characters: no barcode
  BarCode1->SetBarCode(QString());
  const barcode::TBarType type = ChooseBarType(text);
  BarCode1->SetBarType(type);
  BarCode1->SetRatio(2.0);
  BarCode1->SetBarCode(type == barcode::bcCodeEAN13 ? barcode::PrintedCode(text) : text);
  // Drawing on the empty image gives it a white picture of its own size.
  Image2->SetSize(kScratchWidth, kScratchHeight);
  BarCode1->Draw(Image2->canvas(), Fbarformated ? 8 : 0, 0, 40);
  return true;
}

void LabelLayout::RunBatch() {
  JobStarted = StartLabelJob();
  int c = 0, r = 0;
  const int count = aabb.size();
  int shownShare = 0;
  for (int k = 0; k < count; ++k) {
    CurrentLabel = k;
    const DescriptorParts parts = SplitDescriptor(aabb[k]);
    Fjiage = parts.price;
    DrawBarcode(parts.barcode);
    WriteLabel(parts.lines, c, r);
    if (++c == kColumns) {
      c = 0;
      ++r;
    }
    // A new page after every 28th label, but not after the last one: that
    // would feed a blank sheet of label stock.
    if ((k + 1) % kLabelsPerPage == 0 && k + 1 < count) {
      c = 0;
      r = 0;
      MWPrintObject1->NewPage();
    }
    if (OnLabelDone) OnLabelDone(k + 1, count);
    // The progress window shows the share recorded, painted at once (and
    // the message loop turns) each time it grows by a step.
    const int share = static_cast<int>((k + 1) * 100LL / count);
    if (share != shownShare) MWPrintObject1->UpdateBar(shownShare = share);
  }
  CurrentLabel = -1;
  FinishLabelJob();
}

void LabelLayout::WriteLabel(const QStringList &lines, int c, int r) {
  TMWPrintObject &p = *MWPrintObject1;
  const LabelGeometry g = GeometryOf(c, r);
  const double cellBottom = g.y0 + kRowPitch;
  p.SetMeasure(mtInches);
  p.SetFontSize(8);
  p.WriteLine(g.x0, g.y0, kRuleText);

  // Text inside the cell only: clipped at the right dotted edge, and a line
  // that would reach below the cell (into the next label) is left out.
  auto write = [&](double y, const QString &text) {
    if (y + p.GetLineHeightInches() > cellBottom + 1e-6) return;
    p.WriteLine(g.xt, y, FittedText(p, text, g.xr - g.xt));
  };

  const double step = lines.size() >= kTightLines ? kTightLineStep : kLineStep;
  double y = g.y0;
  for (const QString &line : lines) {
    y += step;
    write(y, UpperLatin(line));
  }

  double bottom;
  const bool hasPrice = Fjiage.size() >= 2;
  if (!Image2->IsEmpty()) {
    p.SetMeasure(mtPixels);
    const int top = p.InchesToPixelsVertical(y + kLineStep);
    // The barcode's pixels stop at the cell bottom.
    const int room = p.InchesToPixelsVertical(cellBottom) - top;
    if (room < Image2->Height()) {
      platform::Canvas &scratch = Image2->canvas();
      scratch.brush().color = clWhite;
      scratch.brush().style = platform::bsSolid;
      scratch.FillRect(QRect(0, std::max(room, 0), Image2->Width(), Image2->Height()));
    }
    p.PrintGraphic(p.InchesToPixelsHorizontal(g.xt), top, Image2->Width(), Image2->Height(),
                   *Image2);
    p.SetMeasure(mtInches);
    if (hasPrice) {
      p.SetFontSize(9);
      p.SetFontStyle(platform::fsBold);
      write(y + 0.57, Fjiage);
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.7, Fgongmi);
      bottom = y + 0.7;
    } else {
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.57, Fgongmi);
      bottom = y + 0.57;
    }
  } else {
    if (hasPrice) {
      p.SetFontSize(9);
      p.SetFontStyle(platform::fsBold);
      write(y + kLineStep, Fjiage);
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.3, Fgongmi);
    } else {
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.3, Fgongmi);
    }
    bottom = y + 0.3;
  }

  // Dotted edges, at most 18 dots so that a label stays inside its row.
  p.SetFontSize(5);
  double yd = g.y0;
  for (double x : {g.x0, g.xr}) {
    yd = g.y0;
    for (int dots = 0; dots < kMaxDots;) {
      yd += kDotStep;
      p.WriteLine(x, yd, QStringLiteral("."));
      ++dots;
      if (!(yd < bottom + 0.2)) break;
    }
  }
  p.SetFontSize(6);
  p.WriteLine(g.x0, yd + 0.13, kRuleText);
}

void LabelLayout::FinishLabelJob() { MWPrintObject1->Quit(); }

}  // namespace labelprint
