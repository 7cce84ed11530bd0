#pragma once
// The languages of thermal label printers that have no driver: TSPL (the
// printers of one large maker and their many clones) and ZPL II. A label is
// sent as one bitmap of the printer's dots, drawn by our own drawing code, so
// that what prints is what the preview shows; the printers' own fonts (no
// Chinese in them) are never used.
#include <QByteArray>
#include <QSizeF>
#include <QString>

class QImage;

namespace platform {

enum class LabelLanguage { Tspl, Zpl };
enum class MediaSensing { Gap, Mark, Continuous };

// A label printer as the user describes it.
struct LabelPrinterProfile {
  QString name;    // shown in messages; the target when empty
  QString target;  // see OpenLabelConnection
  LabelLanguage language = LabelLanguage::Tspl;
  int dpi = 203;
  int density = 8;  // darkness, 0 to 15
  int speed = 4;    // inches per second, 1 to 12
  MediaSensing media = MediaSensing::Gap;
  double mediaMm = 2.0;  // the gap between labels, or the height of the black mark
};

// One label as the printer's dots: a 1 bit is ink, rows of bytesPerRow
// bytes, the leftmost dot in the high bit; bits past the width are 0.
struct LabelDots {
  int width = 0, height = 0;
  int bytesPerRow = 0;
  QByteArray bits;

  // A page image taken to dots: a pixel darker than mid-grey is ink.
  static LabelDots FromImage(const QImage &image);
  bool operator==(const LabelDots &o) const {
    return width == o.width && height == o.height && bits == o.bits;
  }
  bool operator!=(const LabelDots &o) const { return !(*this == o); }
};

// The box of whole bytes across that holds every ink dot of a label.
struct InkBox {
  int firstRow = 0, rows = 0;    // rows = 0: no ink at all
  int firstByte = 0, bytes = 0;  // columns of 8 dots
};
InkBox InkBoxOf(const LabelDots &dots);

// Writes one job in the printer's language: the job's settings first, then
// each label with its copy count.
class LabelCommandWriter {
 public:
  LabelCommandWriter(const LabelPrinterProfile &profile, QSizeF labelMm);
  // The settings of the job, sent before its first label.
  void AppendJobStart(QByteArray &out) const;
  // One label, printed `copies` times by the printer.
  void AppendLabel(QByteArray &out, const LabelDots &dots, int copies);

 private:
  void AppendTsplLabel(QByteArray &out, const LabelDots &dots, const InkBox &box, int copies) const;
  void AppendZplLabel(QByteArray &out, const LabelDots &dots, const InkBox &box, int copies);

  LabelPrinterProfile profile_;
  QSizeF label_mm_;
  bool first_label_ = true;
};

// The ZPL II compressed hexadecimal form of a graphic field's rows (^GF with
// format A): runs of one hex digit as a count letter and the digit, "," for a
// row that ends in zeros, "!" for one that ends in ones, ":" for a row that
// repeats the one above.
QByteArray ZplCompressedHex(const char *rows, int rowCount, int bytesPerRow);

}  // namespace platform
