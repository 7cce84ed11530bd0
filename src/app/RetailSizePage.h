#pragma once
// The settings page "条码尺寸": the module the retail codes (EAN-13, EAN-8,
// UPC-A, UPC-E) get on the chosen printer and stock, against the retail
// range of 0.264 to 0.66 mm, and what would bring one into range.
#include <QWidget>

#include "labelprint/LabelStock.h"

class QLabel;

namespace app {

class RetailSizePage : public QWidget {
  Q_OBJECT
 public:
  explicit RetailSizePage(QWidget *parent = nullptr);
  // The stock and the printer's resolution; `printer` names where the
  // resolution comes from.
  void Show(const labelprint::LabelStock &stock, int dpi, const QString &printer);

  QLabel *Lines = nullptr;
};

}  // namespace app
