/*
 * Support code for the print engine tests: a fixture that gives the print object a PDF-file device
 * and records message boxes, and free functions that check a finished PDF through the pdftotext,
 * pdfinfo and pdftoppm command-line tools. SetUp installs a box handler that answers every request
 * with answer_ and puts the previous handler back in TearDown. Kinds and Records read
 * po_->Pages(), so they see only pages of a job still held by the print object. RenderPdfPage and
 * DarkBox work as a pair: the page is rendered to one byte of grey per pixel, then scanned for the
 * bounds of its dark pixels.
 */
#include "PrintTestSupport.h"

#include <QApplication>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

void PrintTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // Each request is appended to boxes_ and answered with whatever answer_ holds at that moment, so
  // a test sets answer_ before the step that raises the box. The old handler is kept for TearDown.
  previous_handler_ = platform::SetBoxHandler([this](const platform::BoxRequest &r) {
    boxes_.push_back(r);
    return answer_;
  });
  po_ = std::make_unique<TMWPrintObject>();
  po_->SetShowProgress(false);
  // At 600 dpi the strips are 150 pixels left and right, 75 at the top and 300 at the bottom
  // (0.25, 0.125 and 0.5 inch times 600).
  UsePdfPrinter(600, QMarginsF(0.25, 0.125, 0.25, 0.5));
}

void PrintTest::TearDown() {
  // A job still printing is aborted before its object goes away.
  if (po_ && po_->PrintingStatus()) po_->Abort();
  // po_ was handed only a raw pointer through SetDevice, so it must be destroyed before device_.
  po_.reset();
  device_.reset();
  platform::SetBoxHandler(previous_handler_);
}

platform::PdfFileDevice &PrintTest::UsePdfPrinter(int resolution, QMarginsF unprintable) {
  // UseDevice hands the new pointer to po_ before the move assignment destroys the previous
  // device, so po_ never holds a freed device.
  return UseDevice(std::make_unique<platform::PdfFileDevice>(PdfPath(), resolution, unprintable));
}

std::vector<CommandSet> PrintTest::Kinds(int page) const {
  std::vector<CommandSet> out;
  // With no page list, or no page of that number, the result is empty.
  if (TMWPageList *p = po_->Pages() ? po_->Pages()->Get(page) : nullptr)
    for (const auto &c : p->Items) out.push_back(c->Command());
  return out;
}

TPageImage *PreviewPageImage() {
  TPreviewForm *found = nullptr;
  // The first form found is kept, and any later visible form replaces it, so the last visible form
  // wins and a hidden one is used only when no form is visible.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *form = qobject_cast<TPreviewForm *>(w); form && (!found || form->isVisible()))
      found = form;
  return found ? found->DisplayPage.data() : nullptr;
}

std::vector<std::vector<PdfWord>> PdfWords(const QString &pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  // If the tool is missing or times out after 30 s, the output is empty and no pages are returned.
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<std::vector<PdfWord>> pages;
  static const QRegularExpression page(QStringLiteral("<page "));
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  // Text before the first "<page " is dropped, so the index in the result is the page's position;
  // a page without words gives an empty vector.
  for (const QString &chunk : html.split(page).mid(1)) {
    std::vector<PdfWord> words;
    auto it = word.globalMatch(chunk);
    while (it.hasNext()) {
      const auto m = it.next();
      // Captures 1 to 4 are the box and capture 5 is the text, taken raw from the HTML with no
      // entity decoding.
      words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    pages.push_back(words);
  }
  return pages;
}

QString PdfInfo(const QString &pdf, const QString &field) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(30000);
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
  return {};
}

const char *KindName(CommandSet kind) {
  static const char *const names[] = {
      "Line",       "NewLine",      "NewPage",       "Graphic",     "WritePage", "DetailArea",
      "Font",       "FooterDim",    "FooterInf",     "GraphicFile", "HeaderDim", "HeaderInf",
      "LineWidth",  "Margins",      "Orient",        "PageNumber",  "Tab",       "TopOfPage",
      "SetY",       "Text",         "Column",        "SetPrint",    "GetPrint",  "SizeLetter",
      "SizeLegal",  "AutoPageTrue", "AutoPageFalse", "SaveY",       "RestoreY",  "FColor",
      "BColor",     "PColor",       "MoveTo",        "LineTo",      "Ellipse",   "BrushStyle",
      "FloodFill",  "FillRect",     "FrameRect",     "Arc",         "Pie",       "PolyLine",
      "Polygon",    "Measure",      "PStyle",        "PMode",       "FontAngle", "ColRight",
      "WriteRight", "Indent",       "Barcode"};
  // The table has 51 names; any value from 51 up gives "?".
  return kind < 51 ? names[kind] : "?";
}

std::string KindList(const std::vector<CommandSet> &kinds) {
  std::string s;
  // A space goes before every name but the first, so {Font, Text} gives "Font Text".
  for (CommandSet k : kinds) s += std::string(s.empty() ? "" : " ") + KindName(k);
  return s;
}

QImage RenderPdfPage(const QString &pdf, int page, int dpi, QSize area) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  // -gray writes a PGM file, -f and -l with the same number render one page, and -singlefile names
  // the output prefix plus ".pgm" with no page suffix.
  QStringList args{QStringLiteral("-r"),  QString::number(dpi),         QStringLiteral("-gray"),
                   QStringLiteral("-f"),  QString::number(page),        QStringLiteral("-l"),
                   QString::number(page), QStringLiteral("-singlefile")};
  if (area.isValid())
    args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y")
         << QStringLiteral("0") << QStringLiteral("-W") << QString::number(area.width())
         << QStringLiteral("-H") << QString::number(area.height());
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), args << pdf << prefix);
  // A timeout after 60 s or a non-zero exit gives a null image.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  QImageReader reader(prefix + QStringLiteral(".pgm"));
  reader.setAllocationLimit(0);  // a whole sheet at printer resolution is large
  return reader.read().convertToFormat(QImage::Format_Grayscale8);
}

QRect DarkBox(const QImage &image, const QRect &within) {
  QRect box;
  // Clipping to the image keeps every scan-line index in range.
  const QRect area = within.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uchar *row = image.constScanLine(y);
    for (int x = area.left(); x <= area.right(); ++x)
      if (row[x] < 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}
