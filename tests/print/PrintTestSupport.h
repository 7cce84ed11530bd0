#pragma once
// Shared set-up for print engine tests: a PDF-file device given to the print
// object as its printer, recorded message boxes, and readers for recorded pages and for
// the words pdftotext finds in a PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <QMarginsF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDrv.h"

// A PDF device that reports no installed printer at all.
class NoPrinterDevice : public platform::PdfFileDevice {
 public:
  using PdfFileDevice::PdfFileDevice;
  QStringList Printers() const override { return {}; }
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Gives the print object a PDF device of that resolution and unprintable
  // strips (inches: left, top, right, bottom) in place of its device.
  platform::PdfFileDevice &UsePdfPrinter(int resolution, QMarginsF unprintable = QMarginsF());
  // Gives the print object that device in place of its device.
  template <typename Device>
  Device &UseDevice(std::unique_ptr<Device> device) {
    Device &ref = *device;
    po_->SetDevice(device.get());
    device_ = std::move(device);
    return ref;
  }
  QString PdfPath() const { return dir_.filePath(QStringLiteral("out.pdf")); }

  // Kinds recorded on a page of the running job.
  std::vector<CommandSet> Kinds(int page) const;
  // The records of one kind on a page, in order.
  template <typename T>
  std::vector<const T *> Records(int page, CommandSet kind) const {
    std::vector<const T *> out;
    if (TMWPageList *p = po_->Pages() ? po_->Pages()->Get(page) : nullptr)
      for (const auto &c : p->Items)
        if (c->Command() == kind) out.push_back(static_cast<const T *>(c.get()));
    return out;
  }

  QTemporaryDir dir_;
  std::vector<platform::BoxRequest> boxes_;
  platform::BoxAnswer answer_ = platform::BoxAnswer::Yes;
  std::unique_ptr<platform::PrinterDevice> device_;  // outlives po_
  std::unique_ptr<TMWPrintObject> po_;

 private:
  platform::BoxHandler previous_handler_;
};

// The page image of the preview window on screen, else of the one preview
// window there is; nullptr without one.
TPageImage *PreviewPageImage();

// A word of `pdftotext -bbox`, in points from the page's top-left corner.
struct PdfWord {
  QString text;
  double xMin, yMin, xMax, yMax;
};
std::vector<std::vector<PdfWord>> PdfWords(const QString &pdf);  // per page
// Fields of `pdfinfo`, e.g. "Pages", "Page size".
QString PdfInfo(const QString &pdf, const QString &field);

const char *KindName(CommandSet kind);
std::string KindList(const std::vector<CommandSet> &kinds);

// One page of a PDF as pdftoppm renders it in grey at that resolution, or
// only its top-left `area` in pixels; a null image when it cannot be rendered.
QImage RenderPdfPage(const QString &pdf, int page, int dpi, QSize area = QSize());
// The box of the pixels darker than mid-grey inside `within`; empty when
// there are none.
QRect DarkBox(const QImage &image, const QRect &within);
