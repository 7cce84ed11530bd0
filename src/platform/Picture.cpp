#include "platform/Picture.h"

#include <zlib.h>

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Canvas.h"

namespace platform {

namespace {
// The bytes deflated quickly, in the form qUncompress reads (the length,
// four bytes big-endian, then a zlib stream). The window and the match
// memory are no larger than the input: a packed label picture is a few
// hundred bytes, and the default state of a quarter megabyte costs more to
// set up for each of thousands of pictures than the deflating itself.
QByteArray Deflated(const QByteArray &raw) {
  int windowBits = 9;
  while (windowBits < 15 && (qsizetype(1) << windowBits) < raw.size()) ++windowBits;
  const int memLevel = std::clamp(windowBits - 7, 1, 8);
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return qCompress(raw, 1);
  QByteArray out(4 + qsizetype(deflateBound(&z, uLong(raw.size()))), Qt::Uninitialized);
  qToBigEndian<quint32>(quint32(raw.size()), out.data());
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
  z.avail_in = uInt(raw.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
  z.avail_out = uInt(out.size() - 4);
  const int done = deflate(&z, Z_FINISH);
  const qsizetype written = 4 + qsizetype(z.total_out);
  deflateEnd(&z);
  if (done != Z_STREAM_END) return qCompress(raw, 1);
  out.resize(written);
  return out;
}
}  // namespace

Picture::Picture() = default;

Picture::Picture(int width, int height, TColor fill) {
  SetSize(width, height, fill);
}

Picture::Picture(const QImage &image) {
  SetImage(image);
}

Picture::~Picture() = default;

Picture::Picture(const Picture &other) : image_(other.image_.copy()) {}

Picture &Picture::operator=(const Picture &other) {
  if (this != &other) {
    DropCanvas();
    image_ = other.image_.copy();
  }
  return *this;
}

void Picture::DropCanvas() {
  // The painter must be closed before the image it paints on goes away.
  canvas_.reset();
}

void Picture::SetSize(int width, int height, TColor fill) {
  DropCanvas();
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    return;
  }
  image_ = QImage(width, height, QImage::Format_RGB32);
  if (image_.isNull()) return;  // too large to allocate: stays empty
  image_.fill(ToQColor(fill));
}

void Picture::Clear() {
  DropCanvas();
  image_ = QImage();
}

void Picture::SetImage(const QImage &image) {
  DropCanvas();
  image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QImage ScaledNearest(const QImage &image, int width, int height) {
  if (image.isNull() || width <= 0 || height <= 0) return QImage();
  if (image.size() == QSize(width, height)) return image;
  if (image.format() != QImage::Format_Mono)
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QImage out(width, height, QImage::Format_Mono);
  if (out.isNull()) return out;
  out.setColorTable(image.colorTable());
  const int sw = image.width(), sh = image.height();
  // Source column of every target column: the pixel whose span holds the
  // target pixel's centre.
  std::vector<int> column(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x)
    column[static_cast<size_t>(x)] =
        std::min(sw - 1, static_cast<int>((static_cast<qint64>(2 * x + 1) * sw) / (2 * width)));
  const size_t bytes = static_cast<size_t>(out.bytesPerLine());
  int previous = -1;
  for (int y = 0; y < height; ++y) {
    const int sy =
        std::min(sh - 1, static_cast<int>((static_cast<qint64>(2 * y + 1) * sh) / (2 * height)));
    uchar *dst = out.scanLine(y);
    if (sy == previous) {
      std::memcpy(dst, out.constScanLine(y - 1), bytes);
      continue;
    }
    previous = sy;
    const uchar *src = image.constScanLine(sy);
    std::memset(dst, 0, bytes);
    for (int x = 0; x < width; ++x) {
      const int sx = column[static_cast<size_t>(x)];
      if (src[sx >> 3] & (0x80 >> (sx & 7))) dst[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
  }
  return out;
}

bool IsBlackAndWhite(const QImage &image) {
  if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
    return false;
  const QList<QRgb> table = image.colorTable();
  if (table.size() != 2) return false;
  const QRgb a = table[0] | 0xFF000000u, b = table[1] | 0xFF000000u;
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  return (a == black || a == white) && (b == black || b == white);
}

std::vector<QRect> BlackRectangles(const QImage &image) {
  std::vector<QRect> done;
  if (!IsBlackAndWhite(image)) return done;
  // Rows are read a byte at a time, most significant bit first.
  const QImage msb =
      image.format() == QImage::Format_MonoLSB ? image.convertToFormat(QImage::Format_Mono) : image;
  const QList<QRgb> table = msb.colorTable();
  // Bytes are turned so that a set bit is a black pixel.
  const uchar flip = (table[1] & 0xFFFFFFu) == 0 ? 0x00 : 0xFF;
  const int w = msb.width(), h = msb.height();
  const int fullBytes = w / 8, tailBits = w % 8;
  const uchar tailMask = static_cast<uchar>(0xFF00u >> tailBits);
  // Runs of the row before, each with the row its rectangle started on;
  // a run found again at the same columns extends that rectangle.
  struct Open {
    int x0, x1, top;
  };
  std::vector<Open> open, next;
  std::vector<std::pair<int, int>> runs;
  const uchar *previous = nullptr;
  auto sameRow = [&](const uchar *a, const uchar *b) {
    if (std::memcmp(a, b, static_cast<size_t>(fullBytes)) != 0) return false;
    return tailBits == 0 || ((a[fullBytes] ^ b[fullBytes]) & tailMask) == 0;
  };
  for (int y = 0; y <= h; ++y) {
    next.clear();
    runs.clear();
    if (y < h) {
      const uchar *line = msb.constScanLine(y);
      // A row like the one above extends every open rectangle (the bars of
      // a barcode are many equal rows).
      if (previous && sameRow(line, previous)) continue;
      previous = line;
      auto byteAt = [&](int i) {
        const uchar v = static_cast<uchar>(line[i] ^ flip);
        return i == fullBytes ? static_cast<uchar>(v & tailMask) : v;
      };
      const int bytes = fullBytes + (tailBits ? 1 : 0);
      int runStart = -1;
      for (int i = 0; i < bytes; ++i) {
        const uchar v = byteAt(i);
        if (v == 0 && runStart < 0) continue;
        if (v == 0xFF && runStart >= 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
          const bool black = v & (0x80 >> bit);
          const int x = i * 8 + bit;
          if (black && runStart < 0) runStart = x;
          if (!black && runStart >= 0) {
            runs.emplace_back(runStart, x);
            runStart = -1;
          }
        }
      }
      if (runStart >= 0) runs.emplace_back(runStart, w);
      size_t k = 0;  // open runs are sorted by column, as runs are found
      for (const auto &[x0, x1] : runs) {
        while (k < open.size() && open[k].x0 < x0) {
          done.emplace_back(QPoint(open[k].x0, open[k].top), QPoint(open[k].x1 - 1, y - 1));
          ++k;
        }
        if (k < open.size() && open[k].x0 == x0 && open[k].x1 == x1) {
          next.push_back(open[k++]);
          continue;
        }
        if (k < open.size() && open[k].x0 == x0) {
          done.emplace_back(QPoint(open[k].x0, open[k].top), QPoint(open[k].x1 - 1, y - 1));
          ++k;
        }
        next.push_back(Open{x0, x1, y});
      }
      for (; k < open.size(); ++k)
        done.emplace_back(QPoint(open[k].x0, open[k].top), QPoint(open[k].x1 - 1, y - 1));
    } else {
      for (const Open &o : open) done.emplace_back(QPoint(o.x0, o.top), QPoint(o.x1 - 1, y - 1));
    }
    open.swap(next);
  }
  return done;
}

Picture Picture::Packed() const {
  if (canvas_) canvas_->End();
  Picture packed;
  if (image_.isNull() || image_.format() != QImage::Format_RGB32) {
    packed.image_ = image_;
    return packed;
  }
  const int w = image_.width(), h = image_.height();
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // Black and white, the common case (every barcode), in one pass of eight
  // pixels to a byte. Black first, white second: the form printer documents
  // keep as one bit.
  {
    QImage mono(w, h, QImage::Format_Mono);
    mono.setColorTable({black, white});
    bool blackAndWhite = !mono.isNull();
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(QRgb);
    for (int y = 0; y < h && blackAndWhite; ++y) {
      const QRgb *line = reinterpret_cast<const QRgb *>(image_.constScanLine(y));
      uchar *out = mono.scanLine(y);
      // A row like the one above packs the same (most rows of a barcode).
      if (y > 0 && std::memcmp(line, image_.constScanLine(y - 1), rowBytes) == 0) {
        std::memcpy(out, mono.constScanLine(y - 1), static_cast<size_t>(mono.bytesPerLine()));
        continue;
      }
      for (int x0 = 0; x0 < w; x0 += 8) {
        const int n = std::min(8, w - x0);
        unsigned byte = 0;
        for (int i = 0; i < n; ++i) {
          const QRgb c = line[x0 + i] | 0xFF000000u;
          if (c == white)
            byte |= 0x80u >> i;
          else if (c != black)
            blackAndWhite = false;
        }
        out[x0 >> 3] = static_cast<uchar>(byte);
      }
    }
    if (blackAndWhite) {
      packed.image_ = mono;
      return packed;
    }
  }
  // Collect the palette; give up past 256 colours.
  QList<QRgb> palette;
  QHash<QRgb, int> index;
  QRgb last = 0;
  bool haveLast = false;
  for (int y = 0; y < h; ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(image_.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x] | 0xFF000000u;
      if (haveLast && c == last) continue;
      last = c;
      haveLast = true;
      if (index.contains(c)) continue;
      if (palette.size() == 256) {
        packed.image_ = image_;
        return packed;
      }
      index.insert(c, static_cast<int>(palette.size()));
      palette.append(c);
    }
  }
  QImage indexed(w, h, QImage::Format_Indexed8);
  indexed.setColorTable(palette);
  for (int y = 0; y < h; ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(image_.constScanLine(y));
    uchar *out = indexed.scanLine(y);
    for (int x = 0; x < w; ++x) out[x] = static_cast<uchar>(index.value(line[x] | 0xFF000000u));
  }
  packed.image_ = indexed;
  return packed;
}

Canvas &Picture::canvas() {
  if (!canvas_ && !image_.isNull() && image_.format() != QImage::Format_RGB32)
    image_ = image_.convertToFormat(QImage::Format_RGB32);  // unpack before drawing
  if (!canvas_) canvas_ = std::make_unique<Canvas>(&image_);
  return *canvas_;
}

bool Picture::SaveToFile(const QString &fileName) const {
  if (canvas_) canvas_->End();
  return !image_.isNull() && image_.save(fileName);
}

bool Picture::LoadFromFile(const QString &fileName) {
  QImage loaded;
  if (!loaded.load(fileName)) return false;
  SetImage(loaded);
  return true;
}

PackedPicture::PackedPicture(const Picture &picture) {
  if (picture.IsEmpty()) return;
  const QImage image = picture.Packed().Image();
  size_ = image.size();
  format_ = image.format();
  colours_ = image.colorTable();
  // Rows without their padding, so equal pictures give equal bytes; a row
  // like the one above is kept once, with a count of its repeats (the bars
  // of a barcode are many equal rows), and what remains is deflated.
  const qsizetype row = (static_cast<qsizetype>(image.width()) * image.depth() + 7) / 8;
  QByteArray raw;
  const char *previous = nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const char *line = reinterpret_cast<const char *>(image.constScanLine(y));
    if (previous && std::memcmp(line, previous, static_cast<size_t>(row)) == 0) {
      ++repeats_.back();
      continue;
    }
    raw.append(line, row);
    repeats_.append(0);
    previous = line;
  }
  bytes_ = Deflated(raw);
  bytes_.squeeze();  // room was left for the worst case
  repeats_.squeeze();
}

Picture PackedPicture::Unpacked() const {
  if (IsEmpty()) return Picture();
  QImage image(size_, format_);
  if (image.isNull()) return Picture();
  image.setColorTable(colours_);
  const QByteArray raw = qUncompress(bytes_);
  const qsizetype row = (static_cast<qsizetype>(image.width()) * image.depth() + 7) / 8;
  if (raw.size() != row * repeats_.size()) return Picture();
  int y = 0;
  for (qsizetype i = 0; i < repeats_.size(); ++i)
    for (int k = 0; k <= repeats_[i] && y < image.height(); ++k, ++y)
      std::memcpy(image.scanLine(y), raw.constData() + row * i, static_cast<size_t>(row));
  if (y != image.height()) return Picture();
  Picture picture;
  picture.image_ = image;
  return picture;
}

}  // namespace platform
