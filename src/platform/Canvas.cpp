#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/Picture.h"

namespace platform {

namespace {

Qt::PenStyle QtPenStyle(TPenStyle s) {
  switch (s) {
    case psDash:
      return Qt::DashLine;
    case psDot:
      return Qt::DotLine;
    case psDashDot:
      return Qt::DashDotLine;
    case psDashDotDot:
      return Qt::DashDotDotLine;
    case psClear:
      return Qt::NoPen;
    case psSolid:
    case psInsideFrame:
      break;
  }
  return Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
  switch (s) {
    case bsClear:
      return Qt::NoBrush;
    case bsHorizontal:
      return Qt::HorPattern;
    case bsVertical:
      return Qt::VerPattern;
    case bsFDiagonal:
      return Qt::FDiagPattern;
    case bsBDiagonal:
      return Qt::BDiagPattern;
    case bsCross:
      return Qt::CrossPattern;
    case bsDiagCross:
      return Qt::DiagCrossPattern;
    case bsSolid:
      break;
  }
  return Qt::SolidPattern;
}

// The mixing of the pen mode, for surfaces that support raster operations.
QPainter::CompositionMode QtMode(TPenMode m) {
  switch (m) {
    case pmNot:
      return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
      return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
      return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
      return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
      return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
      return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
      return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
      return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
      return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Angle in degrees, counter-clockwise on the surface, of the ray from the
// centre of box towards (x, y).
qreal RayAngle(const QRectF &box, int x, int y) {
  const QPointF c = box.center();
  return qRadiansToDegrees(std::atan2(-(y - c.y()), x - c.x()));
}

// Box of a call that names its corners, right and bottom just outside, as the
// outline-drawing calls of Qt take it (they cover width + 1 pixels).
QRect OutlineBox(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  return QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

// Saves and restores the painter's state around one call, so that a
// borrowed painter is left as it was found.
class PainterCall {
 public:
  explicit PainterCall(QPainter *p) : p_(p) {
    if (!p_) return;
    p_->save();
    p_->setRenderHint(QPainter::Antialiasing, false);
    p_->setRenderHint(QPainter::TextAntialiasing, false);
    p_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  ~PainterCall() {
    if (p_) p_->restore();
  }
  explicit operator bool() const { return p_ != nullptr; }
  QPainter *operator->() const { return p_; }
  QPainter &operator*() const { return *p_; }

 private:
  QPainter *p_;
};

}  // namespace

Canvas::Canvas(QPaintDevice *device) : device_(device) {
  if (device_ && device_->logicalDpiY() > 0) pixels_per_inch_ = device_->logicalDpiY();
  font_.SetPixelsPerInch(pixels_per_inch_);
  font_.SetSize(8);
}

Canvas::Canvas(QPainter *painter) : external_(painter) {
  QPaintDevice *d = painter ? painter->device() : nullptr;
  if (d && d->logicalDpiY() > 0) pixels_per_inch_ = d->logicalDpiY();
  font_.SetPixelsPerInch(pixels_per_inch_);
  font_.SetSize(8);
}

Canvas::~Canvas() {
  End();
}

void Canvas::End() {
  FlushText();
  if (own_) {
    own_->end();
    own_.reset();
  }
}

void Canvas::SetPixelsPerInch(int ppi) {
  if (ppi <= 0) return;
  const int points = font_.Size();
  pixels_per_inch_ = ppi;
  font_.SetPixelsPerInch(ppi);
  font_.SetSize(points);
}

int Canvas::DevicePixelsPerInchX() const {
  const QPaintDevice *d = external_ ? external_->device() : device_;
  return d && d->logicalDpiX() > 0 ? d->logicalDpiX() : pixels_per_inch_;
}

int Canvas::DevicePixelsPerInchY() const {
  const QPaintDevice *d = external_ ? external_->device() : device_;
  return d && d->logicalDpiY() > 0 ? d->logicalDpiY() : pixels_per_inch_;
}

void Canvas::RestoreState(const State &s) {
  font_ = s.font;
  pen_ = s.pen;
  brush_ = s.brush;
}

QPainter *Canvas::Painter() {
  FlushText();
  return OpenPainter();
}

QPainter *Canvas::OpenPainter() {
  if (external_) return external_->isActive() ? external_ : nullptr;
  if (own_) return own_.get();
  if (!device_) return nullptr;
  if (surface_needed_) surface_needed_();
  if (device_->devType() == QInternal::Image && static_cast<QImage *>(device_)->isNull())
    return nullptr;
  if (device_->width() <= 0 || device_->height() <= 0) return nullptr;
  auto p = std::make_unique<QPainter>();
  if (!p->begin(device_)) return nullptr;
  own_ = std::move(p);
  return own_.get();
}

QImage *Canvas::MutableImage() const {
  if (!external_ && surface_needed_) surface_needed_();
  QPaintDevice *d = external_ ? external_->device() : device_;
  if (!d || d->devType() != QInternal::Image) return nullptr;
  QImage *img = static_cast<QImage *>(d);
  return img->isNull() ? nullptr : img;
}

const QImage *Canvas::Image() const {
  return MutableImage();
}

void Canvas::ApplyMode(QPainter &p) const {
  const TPenMode m = pen_.mode;
  if (m == pmCopy || m == pmBlack || m == pmWhite || m == pmNop) return;
  if (p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
    p.setCompositionMode(QtMode(m));
}

void Canvas::ApplyPen(QPainter &p) const {
  if (pen_.style == psClear || pen_.mode == pmNop) {
    p.setPen(Qt::NoPen);
    return;
  }
  TColor c = pen_.color;
  if (pen_.mode == pmBlack) c = clBlack;
  if (pen_.mode == pmWhite) c = clWhite;
  QPen qp(ToQColor(c));
  qp.setStyle(QtPenStyle(pen_.style));
  if (pen_.width <= 1) {
    // One device pixel whatever the painter's scale, as a thin pen is.
    qp.setWidth(1);
    qp.setCosmetic(true);
  } else {
    qp.setWidth(pen_.width);
    qp.setCapStyle(Qt::RoundCap);
  }
  qp.setJoinStyle(Qt::MiterJoin);
  p.setPen(qp);
}

void Canvas::ApplyBrush(QPainter &p) const {
  if (brush_.style == bsClear) {
    p.setBrush(Qt::NoBrush);
    return;
  }
  TColor c = brush_.color;
  if (pen_.mode == pmBlack) c = clBlack;
  if (pen_.mode == pmWhite) c = clWhite;
  p.setBrush(QBrush(ToQColor(c), QtBrushStyle(brush_.style)));
}

namespace {
// The pixel before `to` on the line from `from`: a thin line stops there.
QPoint BeforeEnd(QPoint from, QPoint to) {
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  const int n = std::max(std::abs(dx), std::abs(dy));
  // The point of the major-axis step n - 1, rounded as the line is walked.
  const double t = double(n - 1) / n;
  return QPoint(from.x() + int(std::lround(dx * t)), from.y() + int(std::lround(dy * t)));
}
}  // namespace

void Canvas::LineTo(int x, int y) {
  const QPoint from = pen_pos_, to(x, y);
  pen_pos_ = to;
  if (from == to) return;
  PainterCall p(Painter());
  if (!p) return;
  ApplyPen(*p);
  ApplyMode(*p);
  if (pen_.width > 1) {
    p->drawLine(from, to);
    return;
  }
  // Both ends included up to the pixel before the end, whichever way the
  // line runs.
  QPen thin = p->pen();
  thin.setCapStyle(Qt::SquareCap);
  p->setPen(thin);
  const QPoint last = BeforeEnd(from, to);
  if (last == from)
    p->drawPoint(from);
  else
    p->drawLine(from, last);
}

void Canvas::Polyline(const QVector<QPoint> &points) {
  if (points.size() < 2) return;
  const QPoint kept = pen_pos_;
  pen_pos_ = points[0];
  for (int i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
  pen_pos_ = kept;
}

namespace {
// True when the points (4, or 5 with the first repeated) are the corners of
// an axis-aligned rectangle; box then covers it with both corners included.
bool AxisAlignedBox(const QVector<QPoint> &pts, QRect &box) {
  int n = static_cast<int>(pts.size());
  if (n == 5 && pts[4] == pts[0]) n = 4;
  if (n != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const QPoint &a = pts[i], &b = pts[(i + 1) % 4];
    if (a.x() != b.x() && a.y() != b.y()) return false;  // a slanted side
  }
  int minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, pts[i].x());
    maxX = std::max(maxX, pts[i].x());
    minY = std::min(minY, pts[i].y());
    maxY = std::max(maxY, pts[i].y());
  }
  // Every corner of the box must be one of the points (no degenerate zig-zag).
  for (const QPoint &c :
       {QPoint(minX, minY), QPoint(maxX, minY), QPoint(maxX, maxY), QPoint(minX, maxY)})
    if (std::find(pts.begin(), pts.begin() + 4, c) == pts.begin() + 4) return false;
  box = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
  return true;
}
}  // namespace

void Canvas::Polygon(const QVector<QPoint> &points) {
  if (points.isEmpty()) return;
  // Bars are axis-aligned rectangles outlined and filled in one colour: the
  // same pixels, corners included, come from one fill. A fill in a colour
  // uses neither pen nor brush, so the painter's state is left alone.
  if (pen_.style == psSolid && pen_.width <= 1 && pen_.mode == pmCopy && brush_.style == bsSolid &&
      pen_.color == brush_.color) {
    QRect box;
    if (AxisAlignedBox(points, box)) {
      if (QPainter *p = Painter()) p->fillRect(box, ToQColor(brush_.color));
      return;
    }
  }
  PainterCall p(Painter());
  if (!p) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  ApplyMode(*p);
  // All corners on one pixel: Qt draws nothing, the outline rule one pixel.
  if (std::all_of(points.begin(), points.end(), [&](const QPoint &q) { return q == points[0]; })) {
    p->drawPoint(points[0]);
    return;
  }
  if (pen_.width > 1 || pen_.style == psClear || pen_.mode == pmNop) {
    p->drawPolygon(points.data(), static_cast<int>(points.size()));
    return;
  }
  // A thin outline at any angle: the brush fills the inside, then each side
  // is drawn as LineTo draws it, from its first corner up to the pixel before
  // the next. Every corner is thus covered, and covered once (mixing modes
  // see each outline pixel of a side once).
  const QPen outline = p->pen();
  p->setPen(Qt::NoPen);
  p->drawPolygon(points.data(), static_cast<int>(points.size()));
  QPen thin = outline;
  thin.setCapStyle(Qt::SquareCap);
  p->setPen(thin);
  p->setBrush(Qt::NoBrush);
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i) {
    const QPoint from = points[i], to = points[(i + 1) % n];
    if (from == to) continue;
    const QPoint last = BeforeEnd(from, to);
    if (last == from)
      p->drawPoint(from);
    else
      p->drawLine(from, last);
  }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  PainterCall p(Painter());
  if (!p) return;
  ApplyMode(*p);
  if (pen_.style == psClear || pen_.mode == pmNop) {
    if (brush_.style == bsClear) return;
    ApplyBrush(*p);
    p->fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                      QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)),
                p->brush());
    return;
  }
  ApplyPen(*p);
  ApplyBrush(*p);
  p->drawRect(OutlineBox(x1, y1, x2, y2));
}

void Canvas::FillRect(const QRect &r) {
  if (brush_.style == bsClear || r.isEmpty()) return;
  PainterCall p(Painter());
  if (!p) return;
  ApplyBrush(*p);
  ApplyMode(*p);
  p->fillRect(r, p->brush());
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  PainterCall p(Painter());
  if (!p) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  ApplyMode(*p);
  p->drawEllipse(OutlineBox(x1, y1, x2, y2));
}

namespace {
// Start and span (Qt's sixteenths of a degree) of the counter-clockwise arc
// from the ray towards (x3, y3) to the ray towards (x4, y4).
std::pair<int, int> ArcAngles(const QRect &box, int x3, int y3, int x4, int y4) {
  const QRectF f(box.x(), box.y(), box.width() + 1, box.height() + 1);
  const qreal a = RayAngle(f, x3, y3);
  const qreal b = RayAngle(f, x4, y4);
  qreal span = b - a;
  while (span <= 0) span += 360;  // equal rays: the whole ellipse
  return {qRound(a * 16), qRound(span * 16)};
}
}  // namespace

void Canvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  PainterCall p(Painter());
  if (!p) return;
  ApplyPen(*p);
  ApplyMode(*p);
  const QRect box = OutlineBox(x1, y1, x2, y2);
  const auto [start, span] = ArcAngles(box, x3, y3, x4, y4);
  p->drawArc(box, start, span);
}

void Canvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  PainterCall p(Painter());
  if (!p) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  ApplyMode(*p);
  const QRect box = OutlineBox(x1, y1, x2, y2);
  const auto [start, span] = ArcAngles(box, x3, y3, x4, y4);
  p->drawPie(box, start, span);
}

void Canvas::FloodFill(int x, int y, TColor c, TFillStyle style) {
  QImage *img = MutableImage();
  if (!img || brush_.style == bsClear || !img->rect().contains(x, y)) return;
  const QRgb target = ToQColor(c).rgb() & 0xFFFFFF;
  auto color = [&](int px, int py) { return img->pixel(px, py) & 0xFFFFFF; };
  auto inside = [&](int px, int py) {
    const bool same = color(px, py) == target;
    return style == fsSurface ? same : !same;
  };
  if (!inside(x, y)) return;
  const int w = img->width(), h = img->height();
  // Four-way scanline fill over a visited mask, then the spans are painted
  // in the brush so that the pen mode and any painter transform apply.
  std::vector<unsigned char> seen(static_cast<size_t>(w) * h, 0);
  std::vector<QPoint> stack{QPoint(x, y)};
  std::vector<QRect> spans;
  while (!stack.empty()) {
    const QPoint s = stack.back();
    stack.pop_back();
    const int sy = s.y();
    int l = s.x();
    if (seen[static_cast<size_t>(sy) * w + l] || !inside(l, sy)) continue;
    while (l > 0 && !seen[static_cast<size_t>(sy) * w + l - 1] && inside(l - 1, sy)) --l;
    int r = s.x();
    while (r + 1 < w && !seen[static_cast<size_t>(sy) * w + r + 1] && inside(r + 1, sy)) ++r;
    for (int i = l; i <= r; ++i) seen[static_cast<size_t>(sy) * w + i] = 1;
    spans.push_back(QRect(l, sy, r - l + 1, 1));
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      for (int i = l; i <= r; ++i)
        if (!seen[static_cast<size_t>(ny) * w + i] && inside(i, ny)) stack.push_back(QPoint(i, ny));
    }
  }
  PainterCall p(Painter());
  if (!p) return;
  p->resetTransform();
  ApplyBrush(*p);
  ApplyMode(*p);
  for (const QRect &span : spans) p->fillRect(span, p->brush());
}

void Canvas::StretchDraw(const QRect &r, const QImage &image) {
  if (image.isNull() || r.isEmpty()) return;
  PainterCall p(Painter());
  if (!p) return;
  p->drawImage(r, image);
}

void Canvas::FillGridRects(const QRect &box, const QSize &grid, const std::vector<QRect> &rects,
                           bool apart, double inset) {
  if (box.isEmpty() || grid.isEmpty() || rects.empty()) return;
  PainterCall p(Painter());
  if (!p) return;
  const double sx = double(box.width()) / grid.width(), sy = double(box.height()) / grid.height();
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::black);
  if (apart) {
    for (const QRect &r : rects) {
      const double w = r.width() * sx - 2 * inset;
      if (w <= 0) continue;
      const QRectF shape(box.x() + r.x() * sx + inset, box.y() + r.y() * sy, w, r.height() * sy);
      p->drawRects(&shape, 1);
    }
    return;
  }
  std::vector<QRectF> shapes(rects.begin(), rects.end());
  p->translate(box.x(), box.y());
  p->scale(sx, sy);
  p->drawRects(shapes.data(), static_cast<int>(shapes.size()));
}

void Canvas::StretchDraw(const QRect &r, const Picture &picture) {
  StretchDraw(r, picture.Image());
}

void Canvas::Draw(int x, int y, const Picture &picture) {
  if (picture.IsEmpty()) return;
  PainterCall p(Painter());
  if (!p) return;
  p->drawImage(QPoint(x, y), picture.Image());
}

namespace {
QFontMetrics MetricsOn(const QFont &f, QPaintDevice *d) {
  return d ? QFontMetrics(f, d) : QFontMetrics(f);
}

// What text drawing needs of one font on one surface resolution: the Qt
// font, its ascent, and the sizes and shaped glyphs of the texts drawn in it.
// Shaping is the costly part of text output, and a print job draws the same
// few texts (rules, dots, captions) over and over.
struct FontKey {
  QString name;
  int height, ppi, dpiX, dpiY;
  unsigned style;
  bool operator==(const FontKey &o) const {
    return height == o.height && ppi == o.ppi && dpiX == o.dpiX && dpiY == o.dpiY &&
           style == o.style && name == o.name;
  }
};
size_t qHash(const FontKey &k, size_t seed = 0) {
  return qHashMulti(seed, k.name, k.height, k.ppi, k.dpiX, k.dpiY, k.style);
}

// Texts remembered per font; past this many the memory is started afresh
// (a label job draws many texts only once).
constexpr qsizetype kTextsPerFont = 4096;

}  // namespace

// Glyphs of one font at their positions.
struct Canvas::Glyphs {
  QRawFont font;
  std::vector<quint32> indexes;
  std::vector<QPointF> positions;
};

struct Canvas::FontCache {
  QFont qfont;
  int ascent = 0;
  QHash<QString, QSize> sizes;
  int height = 0;
  // A text laid out on one line, the baseline of that line and the text's
  // advance in whole pixels.
  struct Shaped {
    std::shared_ptr<QTextLayout> layout;
    qreal baseline = 0;
    int width = 0;
    // Its glyphs, one run per font, placed as drawing the layout at the
    // origin places them; filled on first use by a batching canvas, and
    // left empty when the text must be drawn as a layout (an underlined or
    // struck-out font, whose lines belong to each text).
    mutable std::shared_ptr<const std::vector<Glyphs>> glyphs;
    // Shaped ahead for another thread, which keeps it from then on.
    mutable bool given = false;
  };

  static std::shared_ptr<const std::vector<Glyphs>> GlyphsOf(const QTextLayout &layout);
  QHash<QString, Shaped> shaped;
  // Fonts of texts shaped ahead on another thread (by their numbers) that
  // are this thread's fonts, as found by MatchShaped. A text shaped ahead
  // has no layout until it is drawn otherwise than from its glyphs.
  QHash<int, QRawFont> matched;

  // Texts with control characters (tabs, line breaks) are measured and
  // drawn by the painter as a plain run, not laid out.
  static bool Plain(const QString &text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
  }

  QSize Size(QPaintDevice *d, const QString &text) {
    if (Plain(text)) return QSize(Shape(d, text).width, height);
    auto it = sizes.constFind(text);
    if (it != sizes.constEnd()) return *it;
    if (sizes.size() > kTextsPerFont) sizes.clear();
    const QSize size(MetricsOn(qfont, d).horizontalAdvance(text), height);
    sizes.insert(text, size);
    return size;
  }

  const Shaped &Shape(QPaintDevice *d, const QString &text) {
    auto it = shaped.constFind(text);
    if (it != shaped.constEnd()) return *it;
    return Lay(d, text);
  }

  // Shapes text here, in place of what was known of it.
  const Shaped &Lay(QPaintDevice *d, const QString &text) {
    if (shaped.size() > kTextsPerFont) shaped.clear();
    Shaped s;
    s.layout = std::make_shared<QTextLayout>(text, qfont, d);
    s.layout->setCacheEnabled(true);
    s.layout->beginLayout();
    QTextLine line = s.layout->createLine();
    s.layout->endLayout();
    if (line.isValid()) {
      s.baseline = line.ascent();
      s.width = qRound(line.horizontalAdvance());
    }
    return *shaped.insert(text, s);
  }
};

std::shared_ptr<const std::vector<Canvas::Glyphs>> Canvas::FontCache::GlyphsOf(
    const QTextLayout &layout) {
  // The layout gives one run per font; the glyphs go back into the order
  // drawing the line puts them in, left to right, a new run wherever the
  // font changes, so the page gets the characters in the order they are
  // read.
  struct Glyph {
    int run;
    quint32 index;
    QPointF at;
  };
  const QList<QGlyphRun> runs = layout.glyphRuns();
  std::vector<Glyph> all;
  for (int r = 0; r < runs.size(); ++r) {
    const QGlyphRun &run = runs[r];
    if (run.overline() || run.underline() || run.strikeOut()) return nullptr;
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes.size() != positions.size()) return nullptr;
    const QRawFont font = run.rawFont();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      // A glyph that covers nothing (a space) is left out: it would only
      // lengthen the page. Text extraction finds the gap all the same.
      if (font.boundingRect(indexes[i]).isEmpty()) continue;
      all.push_back(Glyph{r, indexes[i], positions[i]});
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Glyph &a, const Glyph &b) { return a.at.x() < b.at.x(); });
  auto out = std::make_shared<std::vector<Glyphs>>();
  int last = -1;
  for (const Glyph &g : all) {
    if (g.run != last) {
      out->push_back(Glyphs{runs[g.run].rawFont(), {}, {}});
      last = g.run;
    }
    out->back().indexes.push_back(g.index);
    out->back().positions.push_back(g.at);
  }
  return out;
}

// Glyphs held by a batching canvas: one colour, one painter transform, and
// runs of glyphs of one font at their page positions, in the order of the
// texts. The first `used` runs are held; the rest keep their room.
struct Canvas::HeldText {
  TColor color = clBlack;
  QTransform transform;
  std::vector<Glyphs> runs;
  size_t used = 0;
  size_t glyphs = 0;
};

void Canvas::SetTextBatching(bool on) {
  if (!on) FlushText();
  batching_ = false;
  if (!on) return;
  QPainter *p = OpenPainter();
  batching_ = p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Pdf;
}

void Canvas::FlushText() {
  if (!held_ || held_->glyphs == 0) return;
  HeldText &held = *held_;
  held.glyphs = 0;
  if (QPainter *painter = OpenPainter()) {
    PainterCall p(painter);
    p->setWorldTransform(held.transform);
    p->setPen(ToQColor(held.color));
    for (size_t i = 0; i < held.used; ++i) {
      const Glyphs &run = held.runs[i];
      QGlyphRun glyphs;
      glyphs.setRawFont(run.font);
      glyphs.setRawData(run.indexes.data(), run.positions.data(),
                        static_cast<int>(run.indexes.size()));
      p->drawGlyphRun(QPointF(0, 0), glyphs);
    }
  }
  held.used = 0;
  if (held.runs.size() > 64) held.runs.resize(64);  // after an unusually mixed page
}

// The fonts and shaped texts of the canvases of one thread: Qt's fonts
// belong to the thread that made them, so every thread keeps its own.
struct Canvas::ThreadFonts {
  QHash<FontKey, std::shared_ptr<FontCache>> caches;
  // The numbers of the fonts of texts shaped ahead here (ShapeAhead).
  QHash<QRawFont, int> numbers;
};

Canvas::ThreadFonts &Canvas::ThisThreadFonts() {
  thread_local ThreadFonts fonts;
  return fonts;
}

void Canvas::ForgetThreadFonts() {
  ThisThreadFonts().caches.clear();
  ThisThreadFonts().numbers.clear();
}

std::shared_ptr<Canvas::FontCache> Canvas::CacheFor(const Font &font, QPaintDevice *d) {
  const int dpiX = d ? d->logicalDpiX() : 0, dpiY = d ? d->logicalDpiY() : 0;
  QHash<FontKey, std::shared_ptr<FontCache>> &caches = ThisThreadFonts().caches;
  if (caches.size() > 64) caches.clear();  // a canvas keeps its own in use
  const FontKey key{font.Name(), font.Height(), font.PixelsPerInch(), dpiX, dpiY, font.Style()};
  std::shared_ptr<FontCache> &cache = caches[key];
  if (!cache) {
    cache = std::make_shared<FontCache>();
    cache->qfont = font.ToQFont();
    const QFontMetrics fm = MetricsOn(cache->qfont, d);
    cache->ascent = fm.ascent();
    cache->height = fm.height();
  }
  return cache;
}

namespace {
// A device of that resolution to lay text out for, as a printer or PDF
// page of it does: an image of one pixel, never painted on; nullptr when an
// image cannot have that resolution.
QImage *LayoutDevice(int dpiX, int dpiY) {
  if (dpiX <= 0 || dpiY <= 0) return nullptr;
  thread_local QImage device(1, 1, QImage::Format_Mono);
  const auto dotsPerMeter = [](int dpi) { return qRound(dpi / 0.0254); };
  if (device.logicalDpiX() != dpiX || device.logicalDpiY() != dpiY) {
    device.setDotsPerMeterX(dotsPerMeter(dpiX));
    device.setDotsPerMeterY(dotsPerMeter(dpiY));
    if (device.logicalDpiX() != dpiX || device.logicalDpiY() != dpiY) return nullptr;
  }
  return &device;
}
}  // namespace

int Canvas::DeviceTextWidth(const Font &font, int dpiX, int dpiY, const QString &text) {
  QImage *device = LayoutDevice(dpiX, dpiY);
  if (!device || text.isEmpty()) return 0;
  FontCache &cache = *CacheFor(font, device);
  if (!FontCache::Plain(text)) return cache.Size(device, text).width();
  // The advance is not rounded to the nearest dot, as a width that may be
  // given is, but up: a text said to fit a room does not pass it.
  const FontCache::Shaped &shaped = cache.Shape(device, text);
  if (!shaped.layout || shaped.layout->lineCount() < 1) return shaped.width;
  return static_cast<int>(std::ceil(shaped.layout->lineAt(0).horizontalAdvance() - 1e-3));
}

bool Canvas::ShapeAhead(const Font &font, int dpiX, int dpiY, const QString &text,
                        ShapedText &out) {
  if (!FontCache::Plain(text)) return false;
  QImage *device = LayoutDevice(dpiX, dpiY);
  if (!device) return false;
  FontCache &cache = *CacheFor(font, device);
  const FontCache::Shaped &shaped = cache.Shape(device, text);
  if (shaped.given) return false;  // the other thread has it (or shapes it again)
  if (!shaped.glyphs && shaped.layout) shaped.glyphs = FontCache::GlyphsOf(*shaped.layout);
  if (!shaped.glyphs) return false;
  shaped.given = true;
  out.fontName = font.Name();
  out.height = font.Height();
  out.ppi = font.PixelsPerInch();
  out.style = font.Style();
  out.dpiX = dpiX;
  out.dpiY = dpiY;
  out.text = text;
  out.width = shaped.width;
  out.baseline = shaped.baseline;
  out.runs.clear();
  // Font numbers are never used twice in the program, whichever thread
  // gives them.
  static std::atomic<int> lastNumber{0};
  QHash<QRawFont, int> &numbers = ThisThreadFonts().numbers;
  for (const Glyphs &g : *shaped.glyphs) {
    auto number = numbers.constFind(g.font);
    if (number == numbers.constEnd()) number = numbers.insert(g.font, ++lastNumber);
    out.runs.push_back(ShapedText::Run{*number, g.indexes, g.positions});
  }
  return true;
}

namespace {
constexpr size_t kUnmatchedTexts = 256;
}

int Canvas::TakeShaped(std::vector<ShapedText> texts) {
  QPaintDevice *d = external_ ? external_->device() : device_;
  if (!d) return 0;
  int taken = 0;
  const int dpiX = d->logicalDpiX(), dpiY = d->logicalDpiY();
  QHash<FontKey, std::shared_ptr<FontCache>> &caches = ThisThreadFonts().caches;
  for (ShapedText &t : texts) {
    if (t.dpiX != dpiX || t.dpiY != dpiY) continue;
    const auto it = caches.constFind(FontKey{t.fontName, t.height, t.ppi, dpiX, dpiY, t.style});
    // A font not used here yet: its texts are shaped here, and matched.
    if (it == caches.constEnd()) {
      if (unmatched_.size() < kUnmatchedTexts) unmatched_.push_back(std::move(t));
      continue;
    }
    FontCache &cache = **it;
    if (cache.shaped.contains(t.text)) continue;
    auto glyphs = std::make_shared<std::vector<Glyphs>>();
    for (ShapedText::Run &run : t.runs) {
      const auto font = cache.matched.constFind(run.font);
      if (font == cache.matched.constEnd()) break;
      glyphs->push_back(Glyphs{*font, std::move(run.indexes), std::move(run.positions)});
    }
    if (glyphs->size() != t.runs.size()) {
      if (unmatched_.size() < kUnmatchedTexts) unmatched_.push_back(std::move(t));
      continue;
    }
    if (cache.shaped.size() > kTextsPerFont) cache.shaped.clear();
    FontCache::Shaped shaped;
    shaped.baseline = t.baseline;
    shaped.width = t.width;
    shaped.glyphs = std::move(glyphs);
    cache.shaped.insert(t.text, shaped);
    ++taken;
  }
  return taken;
}

void Canvas::MatchShaped() {
  QPaintDevice *d = external_ ? external_->device() : device_;
  std::vector<ShapedText> texts = std::move(unmatched_);
  unmatched_.clear();
  if (!d) return;
  const QHash<FontKey, std::shared_ptr<FontCache>> &caches = ThisThreadFonts().caches;
  for (const ShapedText &t : texts) {
    const auto it = caches.constFind(
        FontKey{t.fontName, t.height, t.ppi, d->logicalDpiX(), d->logicalDpiY(), t.style});
    if (it == caches.constEnd()) continue;
    FontCache &cache = **it;
    const auto found = cache.shaped.constFind(t.text);
    // Only a text shaped here is a judge of its fonts.
    if (found == cache.shaped.constEnd() || !found->layout) continue;
    const FontCache::Shaped &here = *found;
    if (here.width != t.width || here.baseline != t.baseline) continue;
    if (!here.glyphs) here.glyphs = FontCache::GlyphsOf(*here.layout);
    if (!here.glyphs || here.glyphs->size() != t.runs.size()) continue;
    bool alike = true;
    for (size_t i = 0; alike && i < t.runs.size(); ++i) {
      const Glyphs &mine = (*here.glyphs)[i];
      const ShapedText::Run &theirs = t.runs[i];
      const auto known = cache.matched.constFind(theirs.font);
      alike = mine.indexes == theirs.indexes && mine.positions == theirs.positions &&
              (known == cache.matched.constEnd() || *known == mine.font);
    }
    if (!alike) continue;
    for (size_t i = 0; i < t.runs.size(); ++i)
      cache.matched.insert(t.runs[i].font, (*here.glyphs)[i].font);
  }
}

Canvas::FontCache &Canvas::Cached(QPaintDevice *d) const {
  // The fonts used last are checked first: a label page alternates between
  // a few fonts.
  const int dpiX = d ? d->logicalDpiX() : 0, dpiY = d ? d->logicalDpiY() : 0;
  auto same = [&](const RecentFont &r) {
    return r.cache && r.height == font_.Height() && r.ppi == font_.PixelsPerInch() &&
           r.style == font_.Style() && r.dpiX == dpiX && r.dpiY == dpiY && r.name == font_.Name();
  };
  for (size_t i = 0; i < recent_.size(); ++i)
    if (same(recent_[i])) {
      if (i > 0) std::rotate(recent_.begin(), recent_.begin() + i, recent_.begin() + i + 1);
      return *recent_[0].cache;
    }
  std::shared_ptr<FontCache> cache = CacheFor(font_, d);
  std::rotate(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = RecentFont{font_.Name(), font_.Height(), font_.PixelsPerInch(), font_.Style(), dpiX,
                          dpiY,         cache};
  return *cache;
}

void Canvas::TextOut(int x, int y, const QString &text) {
  QPainter *painter = batching_ ? OpenPainter() : Painter();
  QPaintDevice *d = painter ? painter->device() : (external_ ? external_->device() : device_);
  FontCache &cache = Cached(d);
  const QSize extent = cache.Size(d, text);
  pen_pos_ = QPoint(x + extent.width(), y);
  if (!painter) return;
  const bool turned = font_.Escapement() % 3600 != 0;
  if (batching_ && !turned && (brush_.style == bsClear || text.isEmpty()) &&
      FontCache::Plain(text)) {
    const FontCache::Shaped &shaped = cache.Shape(d, text);
    if (!shaped.glyphs) shaped.glyphs = FontCache::GlyphsOf(*shaped.layout);
    if (shaped.glyphs) {
      HoldText(*painter, *shaped.glyphs, QPointF(x, y + cache.ascent - shaped.baseline));
      return;
    }
  }
  FlushText();
  PainterCall p(painter);
  // The cell's top-left corner is at (x, y); a turned line is drawn in
  // coordinates turned about that corner.
  QPoint at(x, y);
  if (turned) {
    p->translate(x, y);
    // Escapement turns the whole line counter-clockwise about the cell's
    // top-left corner; the characters turn with it.
    p->rotate(-font_.Escapement() / 10.0);
    at = QPoint(0, 0);
  }
  if (brush_.style != bsClear && !text.isEmpty())
    p->fillRect(QRect(at, extent), ToQColor(brush_.color));
  p->setPen(ToQColor(font_.Color()));
  if (!FontCache::Plain(text)) {
    p->setFont(cache.qfont);
    p->drawText(at.x(), at.y() + cache.ascent, text);
    return;
  }
  // The text as the painter would lay it out, laid out once per font: its
  // baseline goes ascent below the cell's top.
  const FontCache::Shaped *shaped = &cache.Shape(d, text);
  if (!shaped->layout) shaped = &cache.Lay(d, text);  // shaped ahead, drawn as a layout
  shaped->layout->draw(&*p, QPointF(at.x(), at.y() + cache.ascent - shaped->baseline));
}

void Canvas::HoldText(QPainter &painter, const std::vector<Glyphs> &glyphs, QPointF at) {
  if (!held_) held_ = std::make_unique<HeldText>();
  if (held_->glyphs > 0 &&
      (held_->color != font_.Color() || held_->transform != painter.worldTransform()))
    FlushText();
  HeldText &held = *held_;
  if (held.glyphs == 0) {
    held.color = font_.Color();
    held.transform = painter.worldTransform();
  }
  for (const Glyphs &g : glyphs) {
    if (g.indexes.empty()) continue;
    // The runs keep the order of the texts (text extraction and copying
    // follow it): glyphs continue the last run when its font is theirs.
    Glyphs *run = nullptr;
    if (held.used > 0 && held.runs[held.used - 1].font == g.font) {
      run = &held.runs[held.used - 1];
    } else {
      if (held.used == held.runs.size()) held.runs.emplace_back();
      run = &held.runs[held.used++];
      run->font = g.font;
      run->indexes.clear();
      run->positions.clear();
    }
    run->indexes.insert(run->indexes.end(), g.indexes.begin(), g.indexes.end());
    for (const QPointF &pos : g.positions) run->positions.push_back(pos + at);
    held.glyphs += g.indexes.size();
  }
}

int Canvas::TextWidth(const QString &text) const {
  return TextExtent(text).width();
}

int Canvas::TextHeight(const QString &text) const {
  return TextExtent(text).height();
}

QSize Canvas::TextExtent(const QString &text) const {
  QPaintDevice *d = external_ ? external_->device() : device_;
  return Cached(d).Size(d, text);
}

TColor Canvas::Pixel(int x, int y) const {
  const QImage *img = MutableImage();
  if (!img || !img->rect().contains(x, y)) return clNone;
  return FromQRgb(img->pixel(x, y));
}

void Canvas::SetPixel(int x, int y, TColor c) {
  PainterCall p(Painter());
  if (!p) return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

}  // namespace platform
