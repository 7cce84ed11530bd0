// tarvel-label-batch --layout: ready-made layouts by name, a layout file as
// the editor exports it, the list of names, and the records lacking a
// required field named on standard error.
#include <QFile>

#include "LabelBatchToolFixture.h"
#include "PdfJudge.h"
#include "labelprint/TagLayout.h"

namespace {
const QByteArray kRecord =
    "6901028095884;品名:衬衣;产地:杭州;原价:58;降价原因:换季;网址:https://t.cn/a1;单价:28\n";

QString Boxes(const QString &pdf) {
  QStringList out;
  for (const pdfjudge::Word &w : pdfjudge::Words(pdf))
    out << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(w.text)
               .arg(w.xMin)
               .arg(w.yMin)
               .arg(w.xMax)
               .arg(w.yMax);
  return out.join('\n');
}
}  // namespace

class LayoutOption : public LabelBatchToolFixture {};

TEST_F(LayoutOption, ListNamesTheReadyMadeLayouts) {
  const BatchResult r = Run({"--layout", "list"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
            (QStringList{"经典", "大字价签", "明码标价", "促销价签", "二维码价签"}));
}

// A layout exported to a file prints the same words in the same boxes as
// the layout it was exported from.
TEST_F(LayoutOption, ExportedFilePrintsAsTheLayout) {
  for (const labelprint::TagLayout &layout : labelprint::ReadyMadeLayouts()) {
    if (layout.IsClassic()) continue;
    SCOPED_TRACE(layout.name.toStdString());
    labelprint::TagLayout copy = layout;
    copy.name = layout.name + QStringLiteral("（本店）");
    const QString file = dir.filePath("layout.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(labelprint::LayoutToJson(copy));
    f.close();
    const QString byName = dir.filePath("name.pdf"), byFile = dir.filePath("file.pdf");
    // (--no-verify: on this roll at 203 dpi some layouts give the barcode
    // one dot a module, which the read-back before printing stops; here
    // only the layout's words are compared)
    const BatchResult a = Run({"--no-verify", "--shop", "小店", "--layout", layout.name, "--stock",
                               "roll-50x30", "--pdf", byName, "-"},
                              kRecord);
    const BatchResult b = Run({"--no-verify", "--shop", "小店", "--layout", file, "--stock",
                               "roll-50x30", "--pdf", byFile, "-"},
                              kRecord);
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    const QString words = Boxes(byName);
    EXPECT_TRUE(words.contains("衬衣")) << words.toStdString();
    EXPECT_EQ(Boxes(byFile), words);
  }
}

TEST_F(LayoutOption, RefusalsAndMissingFields) {
  BatchResult r = Run({"--layout", "没有这个", "--pdf", dir.filePath("x.pdf"), "-"}, kRecord);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("unknown layout")) << r.err.toStdString();
  QFile bad(dir.filePath("bad.json"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(
      "{\"format\":\"tarvel-layout\",\"version\":1,\"name\":\"a\",\"cell\":[40,30],"
      "\"elements\":[{\"kind\":\"field\",\"box\":[0,0,5,5],\"rotation\":45}]}");
  bad.close();
  r = Run({"--layout", bad.fileName(), "--pdf", dir.filePath("x.pdf"), "-"}, kRecord);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("旋转角度")) << r.err.toStdString();
  // Printed all the same, the missing fields named by line.
  r = Run({"--layout", "明码标价", "--pdf", dir.filePath("x.pdf"), "-"},
          kRecord + "2;品名:裤子;产地:本地;规格:L;等级:一等品;计价单位:条;单价:30\n");
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("缺少规格：第 1 行")) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("第 2 行")) << r.err.toStdString();
  EXPECT_EQ(pdfjudge::Pages(dir.filePath("x.pdf")), 1);
  // A character no font draws is named with its line, on any layout.
  r = Run({"--pdf", dir.filePath("y.pdf"), "-"},
          QString::fromUcs4(U"1;品名:\U0010FFFD;单价:2\n").toUtf8());
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("第 1 行：“")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("U+10FFFD")) << r.err.toStdString();
}
