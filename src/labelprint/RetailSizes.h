#pragma once
// The retail size rules for the EAN/UPC codes a checkout scans: the module
// (the narrowest bar) from 0.264 to 0.66 mm, and the codes' quiet zones.
// What module a stock's labels get on a printer, against that range, and
// what would bring it into range.
#include <QString>
#include <QStringList>

#include "barcode/HBarCode.h"
#include "labelprint/LabelStock.h"

namespace labelprint {

constexpr double kRetailLeastModuleMm = 0.264;
constexpr double kRetailMostModuleMm = 0.66;

struct RetailSize {
  barcode::TBarType type;
  const char *name;  // "EAN-13"
  int modules;       // the bars, from the first guard bar to the last
  int quietLeft, quietRight;
};
// EAN-13, EAN-8, UPC-A and UPC-E.
const RetailSize (&RetailSizes())[4];

struct ModuleAdvice {
  int dots = 0;              // dots of one module the layout gives the code
  double moduleMm = 0;       // the same in millimetres
  bool inRange = false;      // within 0.264 to 0.66 mm
  int betterDots = 0;        // the least whole dots in range (0: in range already)
  double widthNeededMm = 0;  // how wide a label must be for betterDots
};

// The module a code of `size` gets on a label of `stock` printed at `dpi`:
// the sheet's labels put 1/96 in on the nearest whole dots; a roll's and
// other stocks' labels the most whole dots (up to twice that) that let
// the code and its quiet zones fit the label.
ModuleAdvice AdviseModule(const RetailSize &size, const LabelStock &stock, int dpi);

// One line for each of the four codes, as the settings show them, e.g.
// "EAN-13：每模块 2 点 = 0.250 mm（203 dpi），小于 0.264 mm；3 点（0.375 mm）要标签宽至少 44.4 mm".
QStringList RetailSizeLines(const LabelStock &stock, int dpi);

}  // namespace labelprint
