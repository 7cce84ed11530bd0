/*
 * Shows, in one wrapped and selectable label, the stock and printer names, the retail barcode size
 * lines labelprint computes for that stock and resolution, and a fixed note on the module range
 * and quiet zones.
 */
#include "app/RetailSizePage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "labelprint/RetailSizes.h"

namespace app {

RetailSizePage::RetailSizePage(QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  Lines = new QLabel(this);
  Lines->setWordWrap(true);
  Lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Lines);
  layout->addStretch(1);
}

void RetailSizePage::Show(const labelprint::LabelStock &stock, int dpi, const QString &printer) {
  // The whole text is replaced on each call, so Show can be called again whenever the stock or
  // printer changes.
  Lines->setText(QStringLiteral("%1，%2：\n\n").arg(labelprint::StockDisplayName(stock), printer) +
                 labelprint::RetailSizeLines(stock, dpi).join(QStringLiteral("\n\n")) +
                 QStringLiteral("\n\n商品条码的模块（最窄的条）应在 0.264～0.66 mm 之间，"
                                "条码左右的空白区（EAN-13 为 11 和 7 个模块）里不能有字或点。"));
}

}  // namespace app
