/*
 * Encodes the request into a bar pattern, checks the drawing ranges, and sizes a scratch image big
 * enough for the bars at any rotation plus text on every side. The scratch is filled with a marker
 * colour and the barcode is drawn into it. The tight box around every non-marker pixel is then
 * copied into a white image with a quiet margin of r.quietModules modules on each side.
 */
#include "barcode/BarcodeImage.h"

#include <cmath>

#include "barcode/HBarCode_draw.h"
#include "platform/Exception.h"
#include "platform/Picture.h"

namespace barcode {

namespace {

constexpr QRgb kMarker = 0xFFFF00FF;  // never drawn: bars black, the rest white

// The request is a valid barcode; it is the picture that cannot be made, as
// a file too large to write would not be.
platform::Exception TooLarge() {
  return platform::Exception(platform::ErrorKind::File, QLatin1String(kMsgImageTooLarge));
}

}  // namespace

QImage DrawBarcodeImage(const BarcodeImageRequest &r) {
  // Refusals of the encoder first, before anything is allocated.
  const BarPattern p = MakeBarPattern(r.type, r.data, r.modul, r.ratio, r.checkSum);
  const long long w = PatternWidth(p);
  if (r.height < 0 || r.height > kMaxDrawExtent || !std::isfinite(r.angle) || r.quietModules < 0 ||
      r.quietModules > 1000)
    throw platform::Exception(platform::ErrorKind::BadInput, QLatin1String(kMsgDrawRange));

  // Room for text pieces that reach past the bars on any side.
  platform::Picture probe(1, 1);
  probe.canvas().SetFont(r.font);
  const QString longest = H_GetBarTypeName(r.type) + QLatin1Char(' ') + p.text;
  // The margin on each side: the widest text that may be drawn, plus its height, plus 64 pixels.
  const long long pad = probe.canvas().TextWidth(longest) + probe.canvas().TextHeight(longest) + 64;

  const double a = r.angle / 180.0 * M_PI;
  const double s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
  // This is the bounding box of the rotated w by height rectangle. At angle 0, s is 0 and c is 1,
  // so ew is w+2+2*pad and eh is height+2+2*pad.
  const long long ew = (long long)std::ceil(w * c + r.height * s) + 2 + 2 * pad;
  const long long eh = (long long)std::ceil(w * s + r.height * c) + 2 + 2 * pad;
  if (ew * eh > kMaxBarcodeImagePixels || ew > kMaxDrawExtent || eh > kMaxDrawExtent)
    throw TooLarge();

  QImage scratch(int(ew), int(eh), QImage::Format_RGB32);
  if (scratch.isNull()) throw TooLarge();
  // Filling with the marker is what lets the scan below tell drawn pixels, white background
  // included, from the untouched margin.
  scratch.fill(kMarker);
  {
    platform::Canvas canvas(&scratch);
    platform::Font font = r.font;
    font.SetColor(platform::clBlack);
    H_DrawBar(canvas, r.type, r.data, r.modul, r.ratio, r.checkSum, int(pad), int(pad), r.height,
              font, r.textShow, r.textPosition, platform::clBlack, platform::clWhite,
              platform::clWhite, r.angle);
  }

  QRect box;
  // Each row adds the span from its first to its last non-marker pixel to box.
  for (int y = 0; y < scratch.height(); ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
    int first = -1, last = -1;
    for (int x = 0; x < scratch.width(); ++x)
      if (line[x] != kMarker) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0) box |= QRect(first, y, last - first + 1, 1);
  }
  // The quiet margin in pixels: 10 modules at modul 2 give 20 pixels on each side.
  const int quiet = r.quietModules * r.modul;
  QImage out(box.width() + 2 * quiet, box.height() + 2 * quiet, QImage::Format_RGB32);
  if (out.isNull()) throw TooLarge();
  out.fill(Qt::white);
  for (int y = 0; y < box.height(); ++y) {
    const QRgb *from = reinterpret_cast<const QRgb *>(scratch.constScanLine(box.top() + y));
    QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(quiet + y));
    for (int x = 0; x < box.width(); ++x) {
      const QRgb v = from[box.left() + x];
      to[quiet + x] = v == kMarker ? 0xFFFFFFFF : v;
    }
  }
  return out;
}

}  // namespace barcode
