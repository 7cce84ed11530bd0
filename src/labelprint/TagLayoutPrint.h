#pragma once
// Draws one label of a layout other than the classic one on the print
// object: each element in its box, scaled from the layout's cell to the
// stock's, nothing outside its box or the cell.
//
// Text fits by a fixed rule: the size shrinks from the element's size down to
// its minimum on one line; where that is not enough the text wraps over up
// to maxLines lines at the largest size whose lines fit the box; what still
// does not fit is cut at whole characters on the last line. An element whose
// box cannot hold one line at the minimum size, a code whose modules would
// be smaller than a printer dot, and the like, are left out and named.
#include <QDate>
#include <QString>
#include <QStringList>

#include "labelprint/LabelJob.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/TagLayout.h"

namespace barcode {
class TBarCode;
}

namespace labelprint {

struct TagLabelData {
  DescriptorParts record;
  QString shop;            // the shop name
  QString phone;           // the price complaint telephone
  QDate date;              // the print date
  bool formatOne = false;  // the barcode's digits as the settings' format one
};

// The names of the elements left out, with why, lowest priority first,
// e.g. "店名（放不下）".
QStringList WriteTagLabel(TMWPrintObject &p, barcode::TBarCode &control, const TagLayout &layout,
                          const CellBox &cell, const TagLabelData &data, int dots);

// The text an element prints for a record; empty when it has none.
QString ElementText(const TagElement &e, const TagLabelData &data);
// The name a warning uses for an element ("品名", "价格", "二维码").
QString ElementName(const TagElement &e);

// How a text is fitted to a run of `run` inches across lines stacked in
// `room` inches, by the rule above.
struct FittedLines {
  int points = 0;     // 0: not even one line fits at the minimum size
  QStringList lines;  // what is printed, line by line
  double lineHeight = 0;
  bool cut = false;  // characters were left out
};
FittedLines FitText(TMWPrintObject &p, const QString &text, double run, double room, double points,
                    double minPoints, int maxLines);

}  // namespace labelprint
