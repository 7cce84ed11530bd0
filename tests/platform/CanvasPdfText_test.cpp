// Text on a PDF page written in runs (Canvas::SetTextBatching) against the
// same calls drawn one by one: pdftotext -bbox finds every word at the same
// place, pdftotext reads the same text, and pdftoppm gives the same pixels,
// so the runs keep positions, fonts, colours, spaces and what is drawn over
// the text. Likewise texts shaped ahead on another thread (a streamed print
// job) against texts shaped by the thread that draws them.
#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Font.h"

using namespace platform;

namespace {

QByteArray Output(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QByteArray();
  return p.readAllStandardOutput();
}

// Labels of the kind a label job prints: a rule, lines of Chinese and Latin
// text in two sizes and bold, a column of single dots down each side, a
// red line, and a white box drawn over one line after it.
void DrawPage(Canvas &c, int page) {
  c.brush().style = bsClear;
  for (int label = 0; label < 4; ++label) {
    const int x0 = 150 + (label % 2) * 1200, y0 = 100 + (label / 2) * 960 + page * 40;
    c.font().SetStyle(0);
    c.font().SetColor(clBlack);
    c.font().SetSize(8);
    c.TextOut(x0, y0, QStringLiteral("-  -  -  -  -  -  -  -  -"));
    const QStringList lines = {QStringLiteral("编号:%1").arg(label + 10 * page, 5, 10, QChar('0')),
                               QStringLiteral("品名:衬衣"), QStringLiteral("型号:XL-%1").arg(label),
                               QStringLiteral("产地:本地服装厂")};
    int y = y0;
    for (const QString &line : lines) c.TextOut(x0 + 60, y += 90, line);
    c.font().SetSize(9);
    c.font().SetStyle(fsBold);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("单价:12.50"));
    c.font().SetStyle(0);
    c.font().SetSize(8);
    c.font().SetColor(clRed);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("红色 Red"));
    c.font().SetColor(clBlack);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("遮住 covered"));
    c.brush().color = clWhite;
    c.brush().style = bsSolid;
    c.FillRect(QRect(x0 + 60, y, 200, 60));  // over the start of that line
    c.brush().style = bsClear;
    c.font().SetSize(5);
    for (int x : {x0, x0 + 1000})
      for (int k = 1; k <= 18; ++k) c.TextOut(x, y0 + 48 * k, QStringLiteral("."));
  }
}

QString WritePdf(const QString &folder, bool batched) {
  const QString path =
      folder + (batched ? QStringLiteral("/runs.pdf") : QStringLiteral("/one.pdf"));
  QPdfWriter writer(path);
  writer.setResolution(600);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setCreator(QStringLiteral("test"));
  QPainter painter(&writer);
  Canvas c(&painter);
  for (int page = 0; page < 2; ++page) {
    if (page > 0) {
      c.FlushText();  // as the printer device does before a new sheet
      writer.newPage();
    }
    c.SetTextBatching(batched);
    DrawPage(c, page);
  }
  c.SetTextBatching(false);
  painter.end();
  return path;
}

}  // namespace

TEST(CanvasPdfTextTest, TextRunsLandWhereSingleTextsLand) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString one = WritePdf(dir.path(), false), runs = WritePdf(dir.path(), true);

  // The creation date is the only line allowed to differ.
  static const QRegularExpression date(QStringLiteral("<meta name=\"CreationDate\"[^\n]*\n"));
  QString wordsOne = QString::fromUtf8(Output("pdftotext", {"-bbox", one, "-"}));
  QString wordsRuns = QString::fromUtf8(Output("pdftotext", {"-bbox", runs, "-"}));
  wordsOne.remove(date);
  wordsRuns.remove(date);
  ASSERT_TRUE(wordsOne.contains(QStringLiteral(">编号:00013</word>"))) << qPrintable(wordsOne);
  ASSERT_TRUE(wordsOne.contains(QStringLiteral(">:12.50</word>"))) << qPrintable(wordsOne);
  EXPECT_EQ(wordsOne.count(QStringLiteral(">.</word>")), 2 * 4 * 2 * 18);
  EXPECT_EQ(wordsRuns, wordsOne);
  // Spaces are not drawn in runs; the text read back has them all the same.
  const QString textOne = QString::fromUtf8(Output("pdftotext", {one, "-"}));
  EXPECT_TRUE(textOne.contains(QStringLiteral("红色 Red"))) << qPrintable(textOne);
  EXPECT_EQ(QString::fromUtf8(Output("pdftotext", {runs, "-"})), textOne);
  EXPECT_EQ(QString::fromUtf8(Output("pdftotext", {"-layout", runs, "-"})),
            QString::fromUtf8(Output("pdftotext", {"-layout", one, "-"})));

  for (int page : {1, 2}) {
    const QStringList args = {
        "-r", "150", "-gray", "-f", QString::number(page), "-l", QString::number(page)};
    const QByteArray pixelsOne = Output("pdftoppm", args + QStringList{one});
    const QByteArray pixelsRuns = Output("pdftoppm", args + QStringList{runs});
    ASSERT_FALSE(pixelsOne.isEmpty());
    EXPECT_TRUE(pixelsRuns == pixelsOne) << "page " << page << " looks different";
  }
  // The runs make the file smaller: fewer text objects for the same text.
  EXPECT_LT(QFile(runs).size(), QFile(one).size());
}

namespace {

// What a page of labels writes: the font's size and style, and the text.
struct Line {
  int size;
  FontStyles style;
  QString text;
};
std::vector<Line> PageLines(int page) {
  std::vector<Line> lines;
  for (int label = 0; label < 6; ++label) {
    const int n = label + 10 * page;
    lines.push_back({8, 0, QStringLiteral("编号:%1").arg(n, 5, 10, QChar('0'))});
    lines.push_back({8, 0, QStringLiteral("型号:XL-%1 衬衣").arg(n)});
    lines.push_back({9, fsBold, QStringLiteral("单价:%1.50").arg(n)});
    lines.push_back({8, 0, QStringLiteral("Tarvel科技：555%1").arg(n)});
  }
  return lines;
}

Font FontOf(const Line &line, int ppi) {
  Font f;
  f.SetPixelsPerInch(ppi);
  f.SetSize(line.size);
  f.SetStyle(line.style);
  return f;
}

// Pages of those lines drawn in runs; with `ahead`, each page's texts are
// shaped first on a thread of their own (kept for the whole file, as a
// job's thread is), and `taken` counts, page by page, the texts drawn from
// the glyphs it gave.
QString WriteLines(const QString &path, bool ahead, std::vector<int> *taken) {
  QPdfWriter writer(path);
  writer.setResolution(600);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setCreator(QStringLiteral("test"));
  QPainter painter(&writer);
  Canvas c(&painter);
  c.brush().style = bsClear;
  // The shaping thread waits for each page to shape, and ends at -1.
  QMutex mutex;
  QWaitCondition changed;
  int asked = 0, done = 0;
  std::vector<Canvas::ShapedText> shaped;
  std::unique_ptr<QThread> shaper;
  if (ahead) {
    shaper.reset(QThread::create([&] {
      for (;;) {
        QMutexLocker lock(&mutex);
        while (asked == done) changed.wait(&mutex);
        if (asked < 0) break;
        shaped.clear();
        for (const Line &line : PageLines(asked - 1)) {
          Canvas::ShapedText t;
          if (Canvas::ShapeAhead(FontOf(line, 600), 600, 600, line.text, t))
            shaped.push_back(std::move(t));
        }
        done = asked;
        changed.wakeAll();
      }
      Canvas::ForgetThreadFonts();
    }));
    shaper->start();
  }
  for (int page = 0; page < 3; ++page) {
    if (page > 0) {
      c.FlushText();
      writer.newPage();
    }
    c.SetTextBatching(true);
    if (ahead) {
      QMutexLocker lock(&mutex);
      asked = page + 1;
      changed.wakeAll();
      while (done != asked) changed.wait(&mutex);
      taken->push_back(c.TakeShaped(std::move(shaped)));
    }
    int y = 150;
    for (const Line &line : PageLines(page)) {
      c.font() = FontOf(line, c.PixelsPerInch());
      c.TextOut(200 + (y / 1000) * 1500, 150 + y % 6000, line.text);
      y += 110;
    }
    c.SetTextBatching(false);
    if (ahead) c.MatchShaped();
  }
  if (ahead) {
    {
      QMutexLocker lock(&mutex);
      asked = -1;
      changed.wakeAll();
    }
    shaper->wait();
  }
  painter.end();
  return path;
}

}  // namespace

TEST(CanvasPdfTextTest, TextsShapedAheadOnAnotherThreadLandWhereTextsShapedHereLand) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<int> taken;
  const QString here = WriteLines(dir.filePath(QStringLiteral("here.pdf")), false, nullptr);
  // This thread starts without the texts it has shaped for the first file.
  Canvas::ForgetThreadFonts();
  const QString ahead = WriteLines(dir.filePath(QStringLiteral("ahead.pdf")), true, &taken);
  // The first page teaches the drawing thread the other thread's fonts;
  // from then on every text comes shaped.
  const int lines = static_cast<int>(PageLines(0).size());
  EXPECT_EQ(taken, (std::vector<int>{0, lines, lines}));

  static const QRegularExpression date(QStringLiteral("<meta name=\"CreationDate\"[^\n]*\n"));
  QString wordsHere = QString::fromUtf8(Output("pdftotext", {"-bbox", here, "-"}));
  QString wordsAhead = QString::fromUtf8(Output("pdftotext", {"-bbox", ahead, "-"}));
  wordsHere.remove(date);
  wordsAhead.remove(date);
  ASSERT_TRUE(wordsHere.contains(QStringLiteral(">编号:00025</word>"))) << qPrintable(wordsHere);
  EXPECT_EQ(wordsAhead, wordsHere);
  EXPECT_EQ(QString::fromUtf8(Output("pdftotext", {ahead, "-"})),
            QString::fromUtf8(Output("pdftotext", {here, "-"})));
  for (int page : {1, 2, 3}) {
    const QStringList args = {
        "-r", "150", "-gray", "-f", QString::number(page), "-l", QString::number(page)};
    const QByteArray pixelsHere = Output("pdftoppm", args + QStringList{here});
    ASSERT_FALSE(pixelsHere.isEmpty());
    EXPECT_TRUE(Output("pdftoppm", args + QStringList{ahead}) == pixelsHere)
        << "page " << page << " looks different";
  }
}
