#include "platform/LabelCommands.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

LabelDots LabelDots::FromImage(const QImage &source) {
  // Grey pixels, one byte each, are read eight at a time.
  const QImage image = source.format() == QImage::Format_Grayscale8
                           ? source
                           : source.convertToFormat(QImage::Format_Grayscale8);
  LabelDots dots;
  dots.width = image.width();
  dots.height = image.height();
  dots.bytesPerRow = (dots.width + 7) / 8;
  dots.bits = QByteArray(qsizetype(dots.bytesPerRow) * dots.height, '\0');
  auto *out = reinterpret_cast<unsigned char *>(dots.bits.data());
  for (int y = 0; y < dots.height; ++y) {
    const uchar *px = image.constScanLine(y);
    unsigned char *row = out + qsizetype(y) * dots.bytesPerRow;
    int x = 0;
    for (; x + 8 <= dots.width; x += 8) {
      quint64 eight;
      std::memcpy(&eight, px + x, 8);
      // White is by far the most common: eight of it are settled at once.
      if (eight == ~quint64(0)) continue;
      // A pixel is ink when its high bit is clear (darker than 128). Those
      // bits, moved to the low bit of each byte, are gathered by one
      // multiplication into the top byte, the first pixel highest.
      if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        const quint64 ink = (~eight & 0x8080808080808080ULL) >> 7;
        row[x >> 3] = static_cast<unsigned char>((ink * 0x8040201008040201ULL) >> 56);
      } else {
        unsigned char byte = 0;
        for (int i = 0; i < 8; ++i)
          if (px[x + i] < 128) byte |= static_cast<unsigned char>(0x80u >> i);
        row[x >> 3] = byte;
      }
    }
    // A pixel darker than mid-grey is ink; no grey reaches the printer.
    for (; x < dots.width; ++x)
      if (px[x] < 128) row[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
  }
  return dots;
}

InkBox InkBoxOf(const LabelDots &dots) {
  InkBox box;
  const auto *bits = reinterpret_cast<const unsigned char *>(dots.bits.constData());
  int top = -1, bottom = -1, left = dots.bytesPerRow, right = -1;
  for (int y = 0; y < dots.height; ++y) {
    const unsigned char *row = bits + qsizetype(y) * dots.bytesPerRow;
    int first = 0;
    while (first < dots.bytesPerRow && row[first] == 0) ++first;
    if (first == dots.bytesPerRow) continue;
    int last = dots.bytesPerRow - 1;
    while (row[last] == 0) --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return box;
  box.firstRow = top;
  box.rows = bottom - top + 1;
  box.firstByte = left;
  box.bytes = right - left + 1;
  return box;
}

namespace {

// A length for the TSPL metric forms: whole millimetres without a point,
// otherwise one decimal.
QByteArray Mm(double mm) {
  const double tenths = std::round(mm * 10.0) / 10.0;
  if (tenths == std::floor(tenths)) return QByteArray::number(static_cast<int>(tenths));
  return QByteArray::number(tenths, 'f', 1);
}

void AppendNumber(QByteArray &out, int n) {
  out.append(QByteArray::number(n));
}

}  // namespace

LabelCommandWriter::LabelCommandWriter(const LabelPrinterProfile &profile, QSizeF labelMm)
    : profile_(profile), label_mm_(labelMm) {}

void LabelCommandWriter::AppendJobStart(QByteArray &out) const {
  if (profile_.language == LabelLanguage::Tspl) {
    // Every command ends with CR LF: the manual's own examples do, and clones
    // that take LF alone also take CR LF.
    out += "SIZE " + Mm(label_mm_.width()) + " mm," + Mm(label_mm_.height()) + " mm\r\n";
    switch (profile_.media) {
      case MediaSensing::Gap:
        out += "GAP " + Mm(profile_.mediaMm) + " mm,0 mm\r\n";
        break;
      case MediaSensing::Mark:
        out += "BLINE " + Mm(profile_.mediaMm) + " mm,0 mm\r\n";
        break;
      case MediaSensing::Continuous:
        out += "GAP 0,0\r\n";
        break;
    }
    // The top of the label leaves the printer first. The manual's optional
    // mirror parameter is left out: not every clone takes it, and without it
    // the image is never mirrored.
    out += "DIRECTION 1\r\n";
    out += "REFERENCE 0,0\r\n";
    out += "DENSITY " + QByteArray::number(profile_.density) + "\r\n";
    out += "SPEED " + QByteArray::number(profile_.speed) + "\r\n";
    return;
  }
  // ZPL darkness runs from 00 to 30: our 0 to 15 take every second step.
  // The tilde form acts at once, outside a label format, as the manual allows.
  out += "~SD" + QByteArray::number(profile_.density * 2).rightJustified(2, '0') + "\r\n";
}

void LabelCommandWriter::AppendLabel(QByteArray &out, const LabelDots &dots, int copies) {
  InkBox box = InkBoxOf(dots);
  if (box.rows == 0) {
    // A label without ink is still a label: one white row keeps the printer
    // from taking the format as empty.
    box = InkBox{0, 1, 0, 1};
  }
  copies = std::max(1, copies);
  if (profile_.language == LabelLanguage::Tspl)
    AppendTsplLabel(out, dots, box, copies);
  else
    AppendZplLabel(out, dots, box, copies);
  first_label_ = false;
}

void LabelCommandWriter::AppendTsplLabel(QByteArray &out, const LabelDots &dots, const InkBox &box,
                                         int copies) const {
  out += "CLS\r\n";
  // BITMAP X,Y,width in bytes,height in dots,mode,data: mode 0 overwrites.
  // Plain binary data: the compressed mode of newer firmware is unknown to
  // most clones. In this bitmap a 0 bit prints, so ours are inverted.
  out += "BITMAP ";
  AppendNumber(out, box.firstByte * 8);
  out += ',';
  AppendNumber(out, box.firstRow);
  out += ',';
  AppendNumber(out, box.bytes);
  out += ',';
  AppendNumber(out, box.rows);
  out += ",0,";
  const qsizetype start = out.size();
  out.resize(start + qsizetype(box.bytes) * box.rows);
  char *dst = out.data() + start;
  const char *src = dots.bits.constData();
  for (int y = 0; y < box.rows; ++y) {
    const char *row = src + qsizetype(box.firstRow + y) * dots.bytesPerRow + box.firstByte;
    for (int i = 0; i < box.bytes; ++i) dst[i] = static_cast<char>(~row[i]);
    dst += box.bytes;
  }
  out += "\r\n";
  // PRINT sets,copies: one set of this label, the copies by the printer.
  out += "PRINT 1,";
  AppendNumber(out, copies);
  out += "\r\n";
}

void LabelCommandWriter::AppendZplLabel(QByteArray &out, const LabelDots &dots, const InkBox &box,
                                        int copies) {
  out += "^XA";
  if (first_label_) {
    // Media tracking and speed hold until changed, so they go once, in the
    // first format: a format of settings alone is not printed by Zebra's
    // printers but does feed a blank label on some emulations.
    switch (profile_.media) {
      case MediaSensing::Gap:
        out += "^MNY";  // web (gap) sensing
        break;
      case MediaSensing::Mark:
        out += "^MNM";
        break;
      case MediaSensing::Continuous:
        out += "^MNN";
        break;
    }
    out += "^PR";
    AppendNumber(out, profile_.speed);
  }
  out += "^PW";
  AppendNumber(out, dots.width);
  out += "^LL";
  AppendNumber(out, dots.height);
  out += "^LH0,0^FO";
  AppendNumber(out, box.firstByte * 8);
  out += ',';
  AppendNumber(out, box.firstRow);
  // ^GF format A, the hexadecimal form with the ZPL II compression: text
  // that every channel carries as it is, understood by the emulations too
  // (the base-64 forms of newer firmware are not). A 1 bit prints.
  const int total = box.bytes * box.rows;
  out += "^GFA,";
  AppendNumber(out, total);
  out += ',';
  AppendNumber(out, total);
  out += ',';
  AppendNumber(out, box.bytes);
  out += ',';
  if (box.bytes == dots.bytesPerRow) {
    out += ZplCompressedHex(dots.bits.constData() + qsizetype(box.firstRow) * dots.bytesPerRow,
                            box.rows, box.bytes);
  } else {
    QByteArray rows(qsizetype(total), '\0');
    for (int y = 0; y < box.rows; ++y)
      std::memcpy(
          rows.data() + qsizetype(y) * box.bytes,
          dots.bits.constData() + qsizetype(box.firstRow + y) * dots.bytesPerRow + box.firstByte,
          size_t(box.bytes));
    out += ZplCompressedHex(rows.constData(), box.rows, box.bytes);
  }
  out += "^FS^PQ";
  AppendNumber(out, copies);
  out += "^XZ\r\n";
}

namespace {
// The count letters: G to Y are 1 to 19, g to z 20 to 400 in steps of 20;
// a count is written as the sum of one of each, largest first.
void AppendCount(QByteArray &out, int n) {
  while (n >= 400) {
    out += 'z';
    n -= 400;
  }
  if (n >= 20) {
    out += static_cast<char>('g' + n / 20 - 1);
    n %= 20;
  }
  if (n > 0) out += static_cast<char>('G' + n - 1);
}
}  // namespace

QByteArray ZplCompressedHex(const char *rows, int rowCount, int bytesPerRow) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(qsizetype(rowCount) * 8);
  const int digits = bytesPerRow * 2;
  QByteArray row(digits, '0');
  char *hex = row.data();
  const char *previous = nullptr;
  for (int y = 0; y < rowCount; ++y) {
    const char *bytes = rows + qsizetype(y) * bytesPerRow;
    if (previous && std::memcmp(previous, bytes, size_t(bytesPerRow)) == 0) {
      out += ':';
      continue;
    }
    previous = bytes;
    // The row's tail of zero (or all-ones) bytes is one character; only the
    // bytes before it are written out in hex.
    int used = bytesPerRow;
    char tail = 0;
    while (used > 0 && bytes[used - 1] == 0) --used;
    if (used < bytesPerRow) {
      tail = ',';
    } else {
      while (used > 0 && static_cast<unsigned char>(bytes[used - 1]) == 0xFF) --used;
      if (used < bytesPerRow) tail = '!';
    }
    for (int i = 0; i < used; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      hex[2 * i] = kHex[b >> 4];
      hex[2 * i + 1] = kHex[b & 15];
    }
    const int end = 2 * used;
    for (int i = 0; i < end;) {
      int j = i + 1;
      while (j < end && hex[j] == hex[i]) ++j;
      if (j - i > 1) AppendCount(out, j - i);
      out += hex[i];
      i = j;
    }
    if (tail) out += tail;
  }
  return out;
}

}  // namespace platform
