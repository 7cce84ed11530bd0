#pragma once
// Lays label descriptors out four across and seven down on A4 portrait pages
// through a print object, each label with its rules, text lines, barcode
// picture, price, shop name and dotted edges. It needs no window: the label
// print window and the headless batch tool run the same code.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "labelprint/LabelStock.h"
#include "print/PrintDrv.h"

namespace barcode {
class TBarCode;
}
namespace platform {
class Picture;
class PrinterDevice;
}  // namespace platform

namespace labelprint {

struct TagLayout;
struct DescriptorParts;

// Label cells: 2 in wide, 1.6 in high; 4 columns, 7 rows, 28 to a page.
constexpr int kColumns = 4;
constexpr int kRows = 7;
constexpr int kLabelsPerPage = kColumns * kRows;
// The scratch picture that receives each label's barcode.
constexpr int kScratchWidth = 344;
constexpr int kScratchHeight = 142;

extern const QString kRuleText;  // 18 hyphens, two spaces apart

// Where the parts of one label go, in inches of the page.
struct LabelGeometry {
  double x0, xt, xr, y0;
};
LabelGeometry GeometryOf(int column, int row);

// One cell of a stock, in inches from the page's top-left corner, the
// job's offset included, and its pitch correction: by its row on a sheet,
// by `page` (from 0) on a roll.
struct CellBox {
  double x, y, w, h;
};
CellBox CellOf(const LabelJobOptions &options, int column, int row, int page = 0);
// How far the pitch correction moves the cell of that row, or that page of
// a roll, down; inches.
double PitchShift(const LabelJobOptions &options, int row, int page);

// The dot grid the job's barcodes are placed on (see
// LabelJobOptions::dotsPerInch) when printed on the device; 0 for exact
// shapes.
int BarcodeDotGrid(const LabelJobOptions &options, const platform::PrinterDevice &device);

// Sets the print object's page to the stock's: A4 portrait for sheets of
// A4, a page of the label's size for rolls.
void SetStockPage(TMWPrintObject &printObject, const LabelStock &stock);

// The longest start of text, whole characters, no wider than width inches in
// the print object's current font (as the device draws it).
QString FittedText(TMWPrintObject &p, const QString &text, double width);

// The control's barcode drawn with its bars barHeight pixels high and its
// left quiet zone (quietLeft pixels) starting barLeft pixels from the
// picture's edge, as its modules on a grid `width` pixels wide from there,
// cut below its lowest ink (the digits').
TBarcodeModules DrawnModules(barcode::TBarCode &control, int barLeft, int quietLeft, int width,
                             int barHeight);

// The area a device prints on, in inches from the page's corner; empty
// when it prints the whole page (a PDF file, a label printer, a queue
// without unprintable strips).
QRectF PrintableArea(const platform::PrinterDevice &device);

// One page for measuring a printer's offset, on a started job: each cell's
// outline, a cross at each cell's top-left corner and one at its centre,
// millimetre rulers along the top and left edges and ticks along the
// bottom and right ones. The job's offset moves it like the labels.
// labelNumber > 0: the page is that label of a run of them, its number
// printed below the centre cross; the run's pitch correction moves it.
void DrawCalibrationPage(TMWPrintObject &printObject, const LabelJobOptions &options,
                         int labelNumber = 0);

// Raises a to z only; every other character stays as it is.
QString UpperLatin(const QString &text);

// The print object and barcode control settings of label jobs.
void ConfigureLabelPrintObject(TMWPrintObject &printObject);
void ConfigureLabelBarcode(barcode::TBarCode &control);

class LabelLayout {
 public:
  // Job fields, set by the caller before the batch runs.
  QStringList aabb;                                        // descriptors, in print order
  QString Fgongmi = QStringLiteral("Tarvel科技:5550123");  // shop name at each label's foot
  bool FPreview = false;                                   // preview before printing
  bool Fbarformated = false;                               // barcode format one
  QString Fjiage;                                          // price line of the label being laid out
  // Stock, first cell and printer offset; the defaults give the A4 sheet of
  // 4 x 7 labels from its first cell, not shifted.
  LabelJobOptions Options;

  // The arrangement of each label: empty (or "经典") for the program's own,
  // any other layout is drawn by its elements (see TagLayoutPrint.h).
  std::shared_ptr<const TagLayout> Tag;
  QString PriceTelephone = QStringLiteral("12315");  // 价格监督电话 on the layouts that show it
  // After the batch: the layout's elements some label had no room for, as
  // the warning named them.
  QStringList TagLeftOut;

  // Components the layout works with; owned by whoever runs it.
  TMWPrintObject *MWPrintObject1 = nullptr;
  barcode::TBarCode *BarCode1 = nullptr;
  platform::Picture *Image2 = nullptr;

  // Called after each label with (labels done, total); may be empty.
  std::function<void(int, int)> OnLabelDone;
  // While the batch runs: the index of the label being laid out; and whether
  // the job could start (no printer, for one, stops it).
  int CurrentLabel = -1;
  // While the batch runs: the page being laid out, from 0.
  int CurrentPage = 0;
  bool JobStarted = false;
  // After the batch: how many labels, from the first, reached the printer
  // or the file (all of them after a preview; after a cancel of a direct
  // print, those on the pages finished before it; none when nothing was
  // printed).
  int LabelsPrinted = 0;

  // Configures the print object (70 % preview, no print dialog, A4 portrait)
  // and starts the job; false when it could not start.
  bool StartLabelJob();
  // The whole batch: start, every label, finish. A barcode the control
  // refuses raises out of it, with the job left unfinished. A cancel of the
  // job stops it after the label being laid out.
  void RunBatch();
  // One label of the default stock (4 x 7 on A4), in column c, row r.
  void WriteLabel(const QStringList &lines, int c, int r);
  // One label of any other stock: content scaled to the cell, the lines of
  // least weight left out where the cell has no room for them.
  void WriteFittedLabel(const QString &barcodeText, const QStringList &lines, int c, int r);
  // One label of a layout other than the classic one.
  void WriteTagLayoutLabel(const DescriptorParts &parts, int c, int r);
  // Ends the job: shows the preview, or prints every recorded page.
  virtual void FinishLabelJob();

  // The label's barcode into the scratch picture, and as its modules on the
  // scratch picture's grid (Barcode2); false when it has none.
  bool DrawBarcode(const QString &text);
  TBarcodeModules Barcode2;

  // Ink of the label being laid out at (x, y), w x h inches from the page's
  // corner: a text or the barcode, not the cutting guides. Where the
  // printer cannot print there (its unprintable strips) the user is told
  // once a job, naming the label; the ink stays where the layout puts it.
  void NoteInk(double x, double y, double w, double h);

 protected:
  virtual ~LabelLayout() = default;

 private:
  // The printer's printable area, inches from the page's corner; empty when
  // it prints the whole page.
  QRectF printable_;
  bool outsideSaid_ = false;
};

}  // namespace labelprint
