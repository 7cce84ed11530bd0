/*
 * Holds the element-based tag layouts: the ready-made ones, reading and writing a layout as JSON,
 * and pulling field and price values out of a record's caption-prefixed lines. A layout with no
 * elements is the classic one. LayoutFromJson checks the format tag, the version and the cell
 * size, then checks each element through ElementFromJson and fails on the first bad one.
 * FieldValue and PriceValue both split lines at the first colon with CaptionOf. MissingFields
 * applies them to a layout's required elements, and MissingFieldReport groups the results per
 * field across many records.
 */
#include "labelprint/TagLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

#include "labelprint/LabelJob.h"

namespace labelprint {

const QString kClassicLayoutName = QStringLiteral("经典");

// These six kinds carry text properties. Barcode, Code2D, Line, Box and Picture do not, and
// ElementToJson writes points, bold, alignment and rotation only for text kinds.
bool TagElement::IsText() const {
  switch (kind) {
    case TagElementKind::Field:
    case TagElementKind::Price:
    case TagElementKind::Shop:
    case TagElementKind::Fixed:
    case TagElementKind::Date:
    case TagElementKind::Phone:
      return true;
    default:
      return false;
  }
}

// Two elements are equal only when each of the fields listed here matches, including priority and
// required.
bool TagElement::operator==(const TagElement &o) const {
  return kind == o.kind && box == o.box && field == o.field && text == o.text && font == o.font &&
         points == o.points && minPoints == o.minPoints && maxLines == o.maxLines &&
         bold == o.bold && strike == o.strike && align == o.align && rotation == o.rotation &&
         code == o.code && lineMm == o.lineMm && picture == o.picture && priority == o.priority &&
         required == o.required;
}

// The classic layout is recognised only by having no elements, so any element at all makes a
// layout non-classic.
bool TagLayout::IsClassic() const {
  return elements.empty();
}

namespace {

// Element kinds as a layout file names them.
const QMap<TagElementKind, QString> &KindNames() {
  // These names are both what ElementToJson writes and what ElementFromJson accepts. The Fixed
  // kind is written as "text".
  static const QMap<TagElementKind, QString> names{
      {TagElementKind::Field, QStringLiteral("field")},
      {TagElementKind::Price, QStringLiteral("price")},
      {TagElementKind::Shop, QStringLiteral("shop")},
      {TagElementKind::Fixed, QStringLiteral("text")},
      {TagElementKind::Date, QStringLiteral("date")},
      {TagElementKind::Phone, QStringLiteral("phone")},
      {TagElementKind::Barcode, QStringLiteral("barcode")},
      {TagElementKind::Code2D, QStringLiteral("code2d")},
      {TagElementKind::Line, QStringLiteral("line")},
      {TagElementKind::Box, QStringLiteral("box")},
      {TagElementKind::Picture, QStringLiteral("picture")},
  };
  return names;
}

struct Maker {
  TagLayout layout;
  // The returned reference points into the elements vector, and the next push_back may reallocate
  // it. Each ready-made layout below therefore finishes setting an element before adding the next
  // one.
  TagElement &Add(TagElementKind kind, double x, double y, double w, double h) {
    TagElement e;
    e.kind = kind;
    e.box = QRectF(x, y, w, h);
    layout.elements.push_back(e);
    return layout.elements.back();
  }
  TagElement &Text(TagElementKind kind, double x, double y, double w, double h, double points,
                   int priority) {
    TagElement &e = Add(kind, x, y, w, h);
    e.points = points;
    e.priority = priority;
    return e;
  }
  // `captions` may list alternatives separated by '|', tried in order by FieldValue. `caption`
  // goes into the element's text.
  TagElement &Field(const QString &captions, const QString &caption, double x, double y, double w,
                    double h, double points, int priority) {
    TagElement &e = Text(TagElementKind::Field, x, y, w, h, points, priority);
    e.field = captions;
    e.text = caption;
    return e;
  }
};

// The ready-made layouts are drawn on a 40 x 30 mm cell; other stocks
// scale them.
std::vector<TagLayout> MakeReadyMade() {
  // The boxes are in millimetres on a 40 x 30 mm cell, and a higher priority number is given to
  // the price (100) than to the shop name (20 or 30).
  std::vector<TagLayout> out;
  {
    // It has no elements, so IsClassic holds for it.
    TagLayout classic;
    classic.name = kClassicLayoutName;
    out.push_back(classic);
  }
  {
    Maker m;
    m.layout.name = QStringLiteral("大字价签");
    TagElement &name = m.Field(QStringLiteral("品名"), QString(), 1.5, 0.8, 37, 5.4, 11, 60);
    name.bold = true;
    name.maxLines = 2;
    name.align = TagAlign::Center;
    TagElement &price = m.Text(TagElementKind::Price, 0.8, 6.0, 38.4, 18.6, 80, 100);
    price.bold = true;
    price.minPoints = 8;
    price.align = TagAlign::Center;
    m.Add(TagElementKind::Barcode, 1.0, 24.6, 23.0, 5.0).priority = 40;
    TagElement &shop = m.Text(TagElementKind::Shop, 24.5, 24.8, 14.5, 4.6, 6, 30);
    shop.maxLines = 2;
    shop.align = TagAlign::Right;
    out.push_back(m.layout);
  }
  {
    Maker m;
    m.layout.name = QStringLiteral("明码标价");
    m.Add(TagElementKind::Box, 0.4, 0.4, 39.2, 29.2).lineMm = 0.2;
    // Every field of this layout is required and 3.8 mm high at 7 pt. The name's size is raised to
    // 8 pt afterwards.
    auto field = [&](const QString &captions, const QString &caption, double x, double y, double w,
                     int priority) -> TagElement & {
      TagElement &e = m.Field(captions, caption, x, y, w, 3.8, 7, priority);
      e.required = true;
      return e;
    };
    TagElement &name = field(QStringLiteral("品名"), QStringLiteral("品名："), 1.4, 1.0, 37.2, 90);
    name.bold = true;
    name.points = 8;
    field(QStringLiteral("产地"), QStringLiteral("产地："), 1.4, 5.0, 18.4, 70);
    field(QStringLiteral("规格"), QStringLiteral("规格："), 20.2, 5.0, 18.4, 65);
    field(QStringLiteral("等级"), QStringLiteral("等级："), 1.4, 9.0, 18.4, 60);
    field(QStringLiteral("计价单位|单位"), QStringLiteral("计价单位："), 20.2, 9.0, 18.4, 75);
    TagElement &caption = m.Text(TagElementKind::Fixed, 1.4, 14.5, 11.0, 5.0, 8, 80);
    caption.text = QStringLiteral("零售价：");
    caption.bold = true;
    TagElement &price = m.Text(TagElementKind::Price, 12.4, 13.0, 26.2, 8.8, 36, 100);
    price.bold = true;
    price.minPoints = 7;
    price.align = TagAlign::Right;
    price.required = true;
    // Boxes of 3.6 mm hold a line of 5 pt also on the 21.2 mm high labels.
    TagElement &phone = m.Text(TagElementKind::Phone, 1.4, 22.0, 37.2, 3.6, 6, 85);
    phone.text = QStringLiteral("价格监督电话：");
    m.Text(TagElementKind::Shop, 1.4, 25.7, 37.2, 3.6, 5, 20).align = TagAlign::Right;
    out.push_back(m.layout);
  }
  {
    Maker m;
    m.layout.name = QStringLiteral("促销价签");
    TagElement &name = m.Field(QStringLiteral("品名"), QString(), 1.2, 0.8, 37.6, 4.6, 9, 60);
    name.bold = true;
    TagElement &was = m.Text(TagElementKind::Fixed, 1.2, 6.0, 6.8, 4.0, 7, 55);
    was.text = QStringLiteral("原价");
    TagElement &old = m.Field(QStringLiteral("原价"), QString(), 8.2, 5.6, 14.8, 4.8, 10, 90);
    old.strike = true;
    old.required = true;
    TagElement &reason =
        m.Field(QStringLiteral("降价原因"), QString(), 23.4, 5.6, 15.4, 4.8, 6, 50);
    reason.maxLines = 2;
    reason.required = true;
    TagElement &now = m.Text(TagElementKind::Fixed, 1.2, 13.6, 6.8, 4.2, 8, 70);
    now.text = QStringLiteral("现价");
    now.bold = true;
    TagElement &price = m.Text(TagElementKind::Price, 8.2, 10.8, 30.6, 11.0, 40, 100);
    price.bold = true;
    price.minPoints = 8;
    price.align = TagAlign::Center;
    m.Add(TagElementKind::Barcode, 1.2, 22.2, 26.0, 7.2).priority = 80;
    TagElement &shop = m.Text(TagElementKind::Shop, 27.6, 23.6, 11.2, 5.6, 5, 20);
    shop.maxLines = 2;
    shop.align = TagAlign::Right;
    out.push_back(m.layout);
  }
  {
    Maker m;
    m.layout.name = QStringLiteral("二维码价签");
    TagElement &code = m.Add(TagElementKind::Code2D, 0.8, 0.8, 20.4, 20.4);
    code.field = QStringLiteral("网址");
    code.priority = 90;
    TagElement &name = m.Field(QStringLiteral("品名"), QString(), 22.0, 1.0, 17.2, 9.4, 9, 70);
    name.bold = true;
    name.maxLines = 3;
    TagElement &price = m.Text(TagElementKind::Price, 22.0, 11.0, 17.2, 10.2, 28, 100);
    price.bold = true;
    price.minPoints = 7;
    price.align = TagAlign::Center;
    m.Text(TagElementKind::Shop, 1.2, 22.0, 37.6, 3.6, 6, 30);
    m.Text(TagElementKind::Date, 1.2, 26.0, 37.6, 3.6, 5, 10);
    out.push_back(m.layout);
  }
  return out;
}

QJsonObject ElementToJson(const TagElement &e) {
  const TagElement d;
  QJsonObject o;
  // A kind missing from KindNames would be written as an empty string, which ElementFromJson then
  // rejects.
  o[QStringLiteral("kind")] = KindNames().value(e.kind);
  o[QStringLiteral("box")] = QJsonArray{e.box.x(), e.box.y(), e.box.width(), e.box.height()};
  if (!e.field.isEmpty()) o[QStringLiteral("field")] = e.field;
  if (!e.text.isEmpty()) o[QStringLiteral("text")] = e.text;
  if (!e.font.isEmpty()) o[QStringLiteral("font")] = e.font;
  if (e.IsText()) {
    o[QStringLiteral("points")] = e.points;
    o[QStringLiteral("minPoints")] = e.minPoints;
    o[QStringLiteral("maxLines")] = e.maxLines;
    o[QStringLiteral("bold")] = e.bold;
    o[QStringLiteral("strike")] = e.strike;
    o[QStringLiteral("align")] = e.align == TagAlign::Center  ? QStringLiteral("center")
                                 : e.align == TagAlign::Right ? QStringLiteral("right")
                                                              : QStringLiteral("left");
    o[QStringLiteral("rotation")] = e.rotation;
  }
  if (e.kind == TagElementKind::Code2D) o[QStringLiteral("code")] = barcode::Code2DTypeName(e.code);
  if (e.kind == TagElementKind::Line || e.kind == TagElementKind::Box)
    o[QStringLiteral("lineMm")] = e.lineMm;
  if (!e.picture.isEmpty()) o[QStringLiteral("picture")] = e.picture;
  o[QStringLiteral("priority")] = e.priority;
  if (e.required) o[QStringLiteral("required")] = true;
  return o;
}

bool ElementFromJson(const QJsonObject &o, TagElement &e, QString &error) {
  const QString kind = o.value(QStringLiteral("kind")).toString();
  // An unknown name yields the out-of-range kind -1, which the contains test then rejects.
  const TagElementKind k = KindNames().key(kind, TagElementKind(-1));
  if (!KindNames().contains(k)) {
    error = QStringLiteral("不认识的元素类型“%1”。").arg(kind);
    return false;
  }
  e.kind = k;
  const QJsonArray box = o.value(QStringLiteral("box")).toArray();
  if (box.size() != 4) {
    error = QStringLiteral("元素“%1”没有位置和大小。").arg(kind);
    return false;
  }
  e.box = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
  // Only a Line may have a zero or negative width or height. A box value that is not a number
  // reads as 0 and so fails for other kinds.
  if (!(e.box.width() > 0 && e.box.height() > 0) && k != TagElementKind::Line) {
    error = QStringLiteral("元素“%1”的宽度或高度不是正数。").arg(kind);
    return false;
  }
  e.field = o.value(QStringLiteral("field")).toString();
  e.text = o.value(QStringLiteral("text")).toString();
  e.font = o.value(QStringLiteral("font")).toString();
  // Missing keys keep the values already in `e`, which LayoutFromJson passes in
  // default-constructed. maxLines is forced into 1..20 instead of being rejected.
  e.points = o.value(QStringLiteral("points")).toDouble(e.points);
  e.minPoints = o.value(QStringLiteral("minPoints")).toDouble(e.minPoints);
  e.maxLines = std::clamp(o.value(QStringLiteral("maxLines")).toInt(e.maxLines), 1, 20);
  e.bold = o.value(QStringLiteral("bold")).toBool(e.bold);
  e.strike = o.value(QStringLiteral("strike")).toBool(e.strike);
  const QString align = o.value(QStringLiteral("align")).toString();
  e.align = align == QLatin1String("center")  ? TagAlign::Center
            : align == QLatin1String("right") ? TagAlign::Right
                                              : TagAlign::Left;
  e.rotation = o.value(QStringLiteral("rotation")).toInt(0);
  // Only 0, 90, 180 and 270 pass; 45, 360 and -90 all fail. A missing rotation reads as 0.
  if (e.rotation % 90 != 0 || e.rotation < 0 || e.rotation > 270) {
    error = QStringLiteral("旋转角度只能是 0、90、180 或 270 度，不能是 %1。").arg(e.rotation);
    return false;
  }
  // Written as !(...) so NaN fails. With minPoints 8, points from 8 to 300 pass, and points 7
  // fails.
  if (!(e.minPoints >= 1 && e.points >= e.minPoints && e.points <= 300)) {
    error = QStringLiteral("字号不对：最小字号须在 1 和字号之间，字号不超过 300。");
    return false;
  }
  e.code = barcode::Code2DTypeFromName(o.value(QStringLiteral("code")).toString());
  e.lineMm = o.value(QStringLiteral("lineMm")).toDouble(e.lineMm);
  e.picture = o.value(QStringLiteral("picture")).toString();
  e.priority = o.value(QStringLiteral("priority")).toInt(e.priority);
  e.required = o.value(QStringLiteral("required")).toBool(false);
  return true;
}

// The caption of a line: what stands before its first colon (half or full
// width); empty without one.
QString CaptionOf(const QString &line, QString *value) {
  // Splits at the first ':' or full-width '：', whichever comes first. "品名：苹果" gives caption "品名"
  // and value "苹果". Without a colon the caption is empty and `value` is left untouched.
  int at = -1;
  for (int i = 0; i < line.size(); ++i)
    if (line[i] == QLatin1Char(':') || line[i] == QChar(0xFF1A)) {
      at = i;
      break;
    }
  if (at < 0) return QString();
  if (value) *value = line.mid(at + 1).trimmed();
  return line.left(at).trimmed();
}

}  // namespace

const std::vector<TagLayout> &ReadyMadeLayouts() {
  static const std::vector<TagLayout> layouts = MakeReadyMade();
  return layouts;
}

const TagLayout *FindReadyMadeLayout(const QString &name) {
  for (const TagLayout &l : ReadyMadeLayouts())
    if (l.name == name) return &l;
  return nullptr;
}

QByteArray LayoutToJson(const TagLayout &layout) {
  QJsonObject o;
  o[QStringLiteral("format")] = QStringLiteral("tarvel-layout");
  o[QStringLiteral("version")] = 1;
  o[QStringLiteral("name")] = layout.name;
  o[QStringLiteral("cell")] = QJsonArray{layout.widthMm, layout.heightMm};
  QJsonArray elements;
  for (const TagElement &e : layout.elements) elements.append(ElementToJson(e));
  o[QStringLiteral("elements")] = elements;
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool LayoutFromJson(const QByteArray &json, TagLayout &layout, QString *error) {
  QString why;
  auto fail = [&](const QString &text) {
    if (error) *error = text;
    return false;
  };
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
  if (!doc.isObject()) return fail(QStringLiteral("这不是版式文件：%1。").arg(parse.errorString()));
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("format")).toString() != QLatin1String("tarvel-layout"))
    return fail(QStringLiteral("这不是本程序的版式文件。"));
  // A missing version reads as 0 and is accepted. Only versions above 1 are refused.
  if (o.value(QStringLiteral("version")).toInt() > 1)
    return fail(QStringLiteral("这个版式文件来自较新的版本，请先升级程序。"));
  TagLayout l;
  l.name = o.value(QStringLiteral("name")).toString().trimmed();
  if (l.name.isEmpty()) return fail(QStringLiteral("版式文件里没有版式名称。"));
  const QJsonArray cell = o.value(QStringLiteral("cell")).toArray();
  if (cell.size() != 2 || !(cell[0].toDouble() > 0) || !(cell[1].toDouble() > 0))
    return fail(QStringLiteral("版式文件里的标签尺寸不对。"));
  l.widthMm = cell[0].toDouble();
  l.heightMm = cell[1].toDouble();
  // A file with no "elements" array loads as a classic layout, and any bad element fails the whole
  // file.
  for (const QJsonValue &v : o.value(QStringLiteral("elements")).toArray()) {
    TagElement e;
    if (!ElementFromJson(v.toObject(), e, why)) return fail(why);
    l.elements.push_back(e);
  }
  // The caller's layout changes only after every check has passed.
  layout = l;
  return true;
}

QString FieldValue(const QStringList &lines, const QString &captions, bool *found) {
  if (found) *found = false;
  // Caption alternatives take precedence over line order. With "计价单位|单位", a "单位：kg" line is used
  // only when no line has the caption 计价单位. `found` becomes true even when the value after the
  // colon is empty.
  for (const QString &caption : captions.split(QLatin1Char('|'), Qt::SkipEmptyParts))
    for (const QString &line : lines) {
      QString value;
      if (CaptionOf(line, &value) == caption.trimmed()) {
        if (found) *found = true;
        return value;
      }
    }
  return QString();
}

QString PriceValue(const QString &priceLine) {
  // Lines shorter than kMinimumPrintedLength, and "-", count as no price. "零售价：12.50" gives
  // "12.50"; a line without a colon is returned whole and trimmed.
  if (priceLine.size() < kMinimumPrintedLength || priceLine == QLatin1String("-")) return QString();
  QString value;
  if (CaptionOf(priceLine, &value).isEmpty()) return priceLine.trimmed();
  return value;
}

QStringList MissingFields(const TagLayout &layout, const DescriptorParts &record) {
  QStringList missing;
  for (const TagElement &e : layout.elements) {
    // Only required Price and Field elements are checked. A field whose caption is present but has
    // an empty value counts as missing, and it is reported under its first alternative caption.
    if (!e.required) continue;
    if (e.kind == TagElementKind::Price) {
      if (PriceValue(record.price).isEmpty()) missing << QStringLiteral("零售价");
    } else if (e.kind == TagElementKind::Field) {
      if (FieldValue(record.lines, e.field).isEmpty())
        missing << e.field.section(QLatin1Char('|'), 0, 0);
    }
  }
  return missing;
}

QStringList MissingFieldReport(const TagLayout &layout, const QStringList &descriptors,
                               const QStringList &names) {
  QStringList order;
  QMap<QString, QStringList> lacking;
  for (int i = 0; i < descriptors.size(); ++i) {
    // Records beyond `names` are named by their 1-based position.
    const QString name = i < names.size() ? names[i] : QStringLiteral("第 %1 个").arg(i + 1);
    for (const QString &field : MissingFields(layout, SplitDescriptor(descriptors[i]))) {
      // Fields are reported in the order first met, each record once per field, e.g. "缺少产地：A、B".
      if (!lacking.contains(field)) order << field;
      if (!lacking[field].contains(name)) lacking[field] << name;
    }
  }
  QStringList report;
  for (const QString &field : order)
    report << QStringLiteral("缺少%1：%2").arg(field, lacking[field].join(QStringLiteral("、")));
  return report;
}

}  // namespace labelprint
