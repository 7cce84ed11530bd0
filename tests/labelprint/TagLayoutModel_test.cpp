// The layout as data: fields by caption, its JSON text, the list of records
// that lack what the layout requires.
#include <gtest/gtest.h>

#include "labelprint/Glyphs.h"
#include "labelprint/LabelJob.h"
#include "labelprint/TagLayout.h"

using namespace labelprint;

TEST(TagLayoutModel, FieldsAreFoundByCaption) {
  const QStringList lines{QStringLiteral("品名:衬衣"), QStringLiteral("产地：杭州"),
                          QStringLiteral("型号:XL"), QStringLiteral("等级:"),
                          QStringLiteral("备注")};
  struct Case {
    const char *captions;
    const char *value;
    bool found;
  };
  const Case cases[] = {
      {"品名", "衬衣", true},     // half-width colon
      {"产地", "杭州", true},     // full-width colon
      {"规格|型号", "XL", true},  // the first caption found counts
      {"等级", "", true},         // given empty
      {"颜色", "", false},        // missing
      {"备注", "", false},        // a line without colon has no caption
  };
  for (const Case &c : cases) {
    bool found = false;
    EXPECT_EQ(FieldValue(lines, QString::fromUtf8(c.captions), &found), QString::fromUtf8(c.value))
        << c.captions;
    EXPECT_EQ(found, c.found) << c.captions;
  }
  EXPECT_EQ(PriceValue(QStringLiteral("单价:28")), QStringLiteral("28"));
  EXPECT_EQ(PriceValue(QStringLiteral("¥28")), QStringLiteral("¥28"));
  EXPECT_EQ(PriceValue(QStringLiteral("-")), QString());
}

// Every ready-made layout, and one with every kind of element, reads back
// from its JSON text exactly.
TEST(TagLayoutModel, JsonRoundTrip) {
  std::vector<TagLayout> layouts = ReadyMadeLayouts();
  TagLayout all;
  all.name = QStringLiteral("全部");
  for (int k = 0; k <= int(TagElementKind::Picture); ++k) {
    TagElement e;
    e.kind = TagElementKind(k);
    e.box = QRectF(k, k + 0.5, 10.25, 3);
    e.rotation = e.IsText() ? (k % 4) * 90 : 0;  // text turns; codes and lines do not
    e.field = QStringLiteral("网址");
    all.elements.push_back(e);
  }
  layouts.push_back(all);
  for (const TagLayout &l : layouts) {
    TagLayout back;
    QString error;
    ASSERT_TRUE(LayoutFromJson(LayoutToJson(l), back, &error)) << error.toStdString();
    EXPECT_TRUE(back == l) << l.name.toStdString();
  }
  struct Bad {
    const char *json;
    const char *why;
  };
  const Bad bad[] = {
      {"[]", "这不是版式文件"},
      {"{\"format\":\"x\"}", "不是本程序的版式文件"},
      {"{\"format\":\"tarvel-layout\",\"version\":1,\"cell\":[40,30]}", "没有版式名称"},
      {"{\"format\":\"tarvel-layout\",\"version\":1,\"name\":\"a\",\"cell\":[40,30],"
       "\"elements\":[{\"kind\":\"field\",\"box\":[0,0,5,5],\"rotation\":45}]}",
       "旋转角度"},
      {"{\"format\":\"tarvel-layout\",\"version\":1,\"name\":\"a\",\"cell\":[40,30],"
       "\"elements\":[{\"kind\":\"blink\",\"box\":[0,0,5,5]}]}",
       "不认识的元素类型"},
  };
  for (const Bad &b : bad) {
    TagLayout out;
    QString error;
    EXPECT_FALSE(LayoutFromJson(QByteArray(b.json), out, &error)) << b.json;
    EXPECT_TRUE(error.contains(QString::fromUtf8(b.why))) << error.toStdString();
  }
}

// 明码标价 lists the records lacking each required field, by name.
TEST(TagLayoutModel, MissingFieldsAreListedByRecord) {
  const TagLayout &layout = *FindReadyMadeLayout(QStringLiteral("明码标价"));
  const QStringList records{
      QStringLiteral("1;品名:甲;产地:杭州;规格:1;等级:一;单位:件;单价:1"),
      QStringLiteral("2;品名:乙;规格:1;等级:一;单位:件;单价:2"),
      QStringLiteral("3;品名:丙;产地:;规格:1;单位:件;-"),
  };
  EXPECT_EQ(MissingFieldReport(
                layout, records,
                {QStringLiteral("模板1"), QStringLiteral("模板3"), QStringLiteral("模板7")}),
            (QStringList{QStringLiteral("缺少产地：模板3、模板7"),
                         QStringLiteral("缺少等级：模板7"), QStringLiteral("缺少零售价：模板7")}));
  EXPECT_TRUE(MissingFieldReport(layout, records.mid(0, 1), {QStringLiteral("模板1")}).isEmpty());
}

// Characters no installed font draws are named with the record; the ones
// the program's faces draw are not.
TEST(TagLayoutModel, UndrawableCharactersAreNamed) {
  const QString none = QString::fromUcs4(U"\U0010FFFD");  // private use, plane 16
  EXPECT_EQ(labelprint::UndrawableCharacters(QStringLiteral("品名:衬衣 ¥28.50 XL-3 ①")), QString());
  EXPECT_EQ(labelprint::UndrawableCharacters(QStringLiteral("衬") + none + none), none);
  const QStringList report = labelprint::UndrawableReport(
      {QStringLiteral("1;品名:衬衣;单价:1"),
       QStringLiteral("2;品名:") + none + QStringLiteral(";-"),
       QStringLiteral("2;品名:") + none + QStringLiteral(";-")},
      {QStringLiteral("模板1"), QStringLiteral("模板3"), QStringLiteral("模板3")});
  EXPECT_EQ(report,
            QStringList{QStringLiteral("模板3：“") + none + QStringLiteral("”（U+10FFFD）")});
}
