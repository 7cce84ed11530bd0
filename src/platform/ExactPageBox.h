#pragma once
// Qt's PDF writer states every page's box in whole points ("/MediaBox [0 0
// 595.000000 842.000000]" for A4, which is 595.28 x 841.89 pt). A printing
// system that knows the paper's exact size then fits the page onto it, and
// scaled by a few hundredths of a per cent the barcode bars leave the
// printer's dots. The writer has no setting for it, so its output passes
// through an ExactPageBox on its way to the file: each page box it writes is
// replaced, byte for byte in the same length, by the exact box. The length
// matters: the file's cross-reference table counts bytes, and nothing after
// a box moves.
//
// The writer places the page's content from the top of its whole-point box
// (its page matrix flips about the whole-point height), so the exact box
// keeps that top and that left edge and moves its bottom: "[0 0.1102
// 595.2756 842]". Content stays where the writer meant it, to the point's
// ten-thousandth.
#include <QIODevice>
#include <QPageLayout>
#include <QSizeF>

namespace platform {

class ExactPageBox : public QIODevice {
 public:
  // Writes to `target` (not owned, open for writing) the pages of a
  // document whose pages are `points` big (width and height as the page
  // stands). Opened for writing.
  ExactPageBox(QIODevice *target, QSizeF points);
  ~ExactPageBox() override;

  // Writes what is still held back; call after the PDF writer has ended.
  // False when the target refused it.
  bool Finish();
  bool isSequential() const override { return true; }

  // The box to write in place of a whole-point one, no longer than `room`
  // bytes (padded with blanks to exactly that), or empty when the whole
  // points are not those of `points` (the box is then left as it is).
  // The exact size of a layout's page in points, width and height as the
  // page stands (Qt gives whole points).
  static QSizeF PointsOf(const QPageLayout &layout);
  static QByteArray ExactBox(double wholeWidth, double wholeHeight, QSizeF points, int room);

 protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *data, qint64 len) override;

 private:
  // Mends the boxes that start before `before` in what is held.
  void Mend(qsizetype before);
  // Passes on what is held up to `upTo`.
  bool Forward(qsizetype upTo);

  QIODevice *target_;
  QSizeF points_;
  QByteArray held_;  // the end of what was written, which may start a box
};

}  // namespace platform
