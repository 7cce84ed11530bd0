#pragma once
// A label layout (版式) as data: elements placed in millimetres on one label
// cell, each bound to a part of the record. The classic layout ("经典") is
// the program's own arrangement and is drawn by LabelLayout itself; every
// other layout is drawn by the engine in TagLayoutPrint.
//
// Fields are found by their caption in the record's lines: "品名:衬衣" gives
// 品名 the value 衬衣. An element may name several captions, "规格|型号",
// the first one found counts.
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "barcode/Code2D.h"

namespace labelprint {

struct DescriptorParts;

enum class TagElementKind {
  Field,    // a field of the record's lines, by caption
  Price,    // the record's price line, its value
  Shop,     // the shop name of the settings
  Fixed,    // a fixed text
  Date,     // the print date, yyyy-MM-dd
  Phone,    // the price complaint telephone of the settings
  Barcode,  // the record's barcode, on the program's own encoders
  Code2D,   // a QR Code or Data Matrix of a field or a fixed text
  Line,     // a straight line from the box's top-left to its bottom-right
  Box,      // a frame
  Picture,  // a PNG or SVG file, printed one-bit
};

enum class TagAlign { Left, Center, Right };

struct TagElement {
  TagElementKind kind = TagElementKind::Field;
  QRectF box;     // millimetres on the layout's cell
  QString field;  // Field: captions "品名" or "规格|型号"; Code2D: caption, empty = barcode data
  QString text;          // Fixed: the text; Field, Price, Phone: a caption printed before the value
  QString font;          // family; empty: the program's face
  double points = 9;     // size, scaled with the cell
  double minPoints = 5;  // never smaller
  int maxLines = 1;      // wrap up to this many lines after shrinking
  bool bold = false;
  bool strike = false;  // struck through (原价)
  TagAlign align = TagAlign::Left;
  int rotation = 0;  // 0, 90, 180 or 270 degrees counter-clockwise
  barcode::Code2DType code = barcode::Code2DType::QRCode;
  double lineMm = 0.3;  // Line and Box: pen width
  QString picture;      // Picture: file path
  // When the cell has no room for an element: elements of a lower priority
  // are left out first; the warning names them in that order.
  int priority = 50;
  // A record that lacks the field is listed before printing.
  bool required = false;

  bool IsText() const;
  bool operator==(const TagElement &o) const;
};

struct TagLayout {
  QString name;
  // The cell the layout was drawn on; on another stock the boxes scale with
  // the cell.
  double widthMm = 40.0;
  double heightMm = 30.0;
  std::vector<TagElement> elements;

  bool IsClassic() const;
  bool operator==(const TagLayout &o) const {
    return name == o.name && widthMm == o.widthMm && heightMm == o.heightMm &&
           elements == o.elements;
  }
};

extern const QString kClassicLayoutName;  // "经典"

// Settings keys in the "falbes" section of qvu.ini: the price complaint
// telephone, and the layout chosen for each stock ("layout-<stock name>").
inline const QString kPricePhoneKey = QStringLiteral("pricephone");
inline const QString kDefaultPricePhone = QStringLiteral("12315");
inline QString LayoutKeyOf(const QString &stockName) {
  return QStringLiteral("layout-") + stockName;
}

// The ready-made layouts, "经典" first.
const std::vector<TagLayout> &ReadyMadeLayouts();
// A ready-made layout by name, nullptr when there is none.
const TagLayout *FindReadyMadeLayout(const QString &name);

// A layout as a JSON document (the catalogue keeps it so, and an export
// file is exactly this); false with a message for anything else.
QByteArray LayoutToJson(const TagLayout &layout);
bool LayoutFromJson(const QByteArray &json, TagLayout &layout, QString *error = nullptr);

// The value of the field named by captions ("规格|型号") in the record's
// lines; empty when none of them is there. found tells a field given empty
// from one missing.
QString FieldValue(const QStringList &lines, const QString &captions, bool *found = nullptr);
// The value of a price line: "单价:28" gives 28, a line without caption is
// its own value.
QString PriceValue(const QString &priceLine);

// What a required element of the layout finds missing in one record: its
// first caption ("产地"), or "零售价" for a price. In the order of the
// layout's elements.
QStringList MissingFields(const TagLayout &layout, const DescriptorParts &record);
// The list shown before printing: one line per missing field naming the
// records that lack it, "缺少产地：模板3、模板7"; empty when nothing is missing.
// names[i] names descriptors[i].
QStringList MissingFieldReport(const TagLayout &layout, const QStringList &descriptors,
                               const QStringList &names);

}  // namespace labelprint
