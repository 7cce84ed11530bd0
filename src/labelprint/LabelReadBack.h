#pragma once
// Reading every label's barcode back before a job is sent. Each label is
// laid out by the job's own layout code onto a private recording (nothing
// reaches the device), and its barcode is drawn one-bit at the device's
// resolution (at least 203 dpi for a PDF), together with whatever else of
// the label has ink beside the bars, and decoded. Only each barcode's
// region is drawn and decoded, a band across its bars and quiet zones.
//
// A label whose barcode does not decode to exactly its data, reads as
// another code, or has ink inside its quiet zones is named, so that the job
// can be stopped before its first byte goes out.
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/HBarCode.h"

class TMWPrintCommand;

namespace platform {
class Font;
class PrinterDevice;
}  // namespace platform

namespace labelprint {

class LabelLayout;

// Why a label's barcode does not read back.
enum class ReadBackFault {
  NoRead,       // nothing decodes
  TooNarrow,    // nothing decodes, and its modules are under two dots or past the label
  WrongData,    // decodes to other data, or as another kind of code
  QuietZoneInk  // ink inside a quiet zone (a dotted edge, a text line)
};

struct ReadBackProblem {
  int label = -1;  // in the job's print order, from 0
  int page = 0;    // the page it is laid out on, from 0
  QRectF cell;     // the label's cell on its page, inches
  QString code;    // the data the barcode should give
  ReadBackFault fault = ReadBackFault::NoRead;
  QString detail;  // what was read, or where the ink is
  // "条码读不出：条码太长，标签太窄" and the like.
  QString Reason() const;
  // "第12个标签（6901028095884）的条码读不出：…"; `record` names the
  // record when the caller knows it better than by its code.
  QString Message(const QString &record = QString()) const;
};

// One label's barcode region, drawn and decoded. The commands are those the
// print object recorded for the label, in order; font changes are carried
// from one call to the next, as the page replays them.
class BarcodeReadBack {
 public:
  // dpi: the device's resolution (raised to 203 for a PDF below it).
  explicit BarcodeReadBack(int dpi);
  ~BarcodeReadBack();
  int Dpi() const { return dpi_; }

  // The label's fault, none when its barcode reads back as `expected` (of
  // type `type`). `page` is the printable page in inches (ink past it is
  // not printed). Commands with no barcode read back by definition.
  std::optional<ReadBackProblem> Check(const std::vector<const TMWPrintCommand *> &commands,
                                       const QString &expected, barcode::TBarType type,
                                       const QRectF &page);

 private:
  // A text's ink, from its baseline's start, in device pixels.
  struct Glyphs {
    QRectF box;
    double ascent = 0;
  };
  const Glyphs &GlyphsOf(const platform::Font &font, const QString &text);
  int dpi_;
  std::unique_ptr<platform::Font> font_;
  std::map<QString, Glyphs> glyphs_;
};

// The data a label's barcode should read back as (the EAN-13 a 12-digit
// code becomes, say), and its type; false when the label has no barcode.
bool ExpectedBarcode(const QString &descriptorBarcode, QString &data, barcode::TBarType &type);

// The read-back as a step of the job itself, for devices that take a
// document whole at its end (a PDF file, a queue of the printing system):
// each label is read back as soon as it is laid out, before its page is
// handed to the device, from the job's own recording. A label that does not
// read back is given to OnProblem; when that says no, the job stops with a
// platform::Exception (Cancelled) naming the label; without OnProblem it
// stops with one of kind BadInput. The document is dropped then, before
// anything is sent. While it lives it holds the
// layout's OnLabelDone and its print object's OnNewPage (calling what they
// held before); it gives them back when it goes.
class LabelReadBackStep {
 public:
  explicit LabelReadBackStep(LabelLayout &layout);
  ~LabelReadBackStep();
  LabelReadBackStep(const LabelReadBackStep &) = delete;
  LabelReadBackStep &operator=(const LabelReadBackStep &) = delete;

  // True: print it anyway (and the labels after it without asking).
  std::function<bool(const ReadBackProblem &)> OnProblem;
  const std::vector<ReadBackProblem> &Problems() const { return problems_; }
  int LabelsChecked() const { return next_; }

 private:
  void CheckUpTo(int label);
  LabelLayout &layout_;
  std::function<void(int, int)> keptLabelDone_;
  std::function<void(QObject *)> keptNewPage_;
  std::unique_ptr<BarcodeReadBack> reader_;
  std::vector<ReadBackProblem> problems_;
  int next_ = 0;  // the next label to read back
  int page_ = 1;  // the recording page it starts on, from 1
  int from_ = 0;  // and its first command there
  bool anyway_ = false;
};

// Whether a job read back before it goes out: labels checked and those
// that do not read.
struct ReadBackResult {
  bool checked = false;  // false: the job could not be laid out to check
  int labels = 0;
  std::vector<ReadBackProblem> problems;
};

// Every label of `job` (its descriptors, stock, options, shop name, format
// and barcode control settings) laid out as it would be on `device`, read
// back. Nothing is sent to the device and no window or message is shown.
// `progress` (may be empty) is called with (labels done, total).
ReadBackResult ReadBackJob(const LabelLayout &job, platform::PrinterDevice &device,
                           const std::function<void(int, int)> &progress = {});

// Whether the device is sent each label as it prints (a label printer), so
// that a job on it must be read back whole before it starts.
bool SendsAsItPrints(const platform::PrinterDevice &device);

// The resolution a job on `device` is checked at.
int ReadBackDpi(const platform::PrinterDevice &device);

}  // namespace labelprint
