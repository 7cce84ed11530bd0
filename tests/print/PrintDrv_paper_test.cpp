// The print engine's paper table against the devices: every paper size the
// print object offers has a page size a printer device can be given.
#include <gtest/gtest.h>

#include <QPageSize>

#include "platform/PrinterDevice.h"
#include "print/PrintDrv.h"

using platform::PageSizeForPaperCode;

TEST(PaperCodes, EveryPaperSizeEntryHasAQtPageSize) {
  for (int i = 0; i < kPaperSizeCount; ++i) {
    const int code = PaperSizeData(static_cast<PaperSizes>(i)).deviceCode;
    EXPECT_NE(PageSizeForPaperCode(code), QPageSize::Custom) << "entry " << i << " code " << code;
  }
  EXPECT_EQ(PageSizeForPaperCode(0), QPageSize::Custom);
  EXPECT_EQ(PageSizeForPaperCode(500), QPageSize::Custom);
}
