// Reading and writing record files: encodings, separators, quoting, and the
// refusal of bad rows with their line and column.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "store/LabelCsv.h"

namespace {

QByteArray Gb18030(const QString &text) {
  QStringEncoder encoder("GB18030");
  if (!encoder.isValid()) return QByteArray();
  return encoder.encode(text);
}

TEST(CsvTable, QuotedFieldsWithSeparatorsQuotesAndLineBreaks) {
  const QString text = QStringLiteral(
      "a,b,c\r\n"
      "\"x,1\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n"
      "plain,,last\n"
      "\"\",\"\"\"\",\"end\"");
  const store::CsvTable t = store::ParseCsv(text);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.separator, QLatin1Char(','));
  EXPECT_EQ(t.rows[1].fields, (QStringList{"x,1", "say \"hi\"", "two\r\nlines"}));
  EXPECT_EQ(t.rows[2].line, 4) << "the row after a quoted line break starts on file line 4";
  EXPECT_EQ(t.rows[2].fields, (QStringList{"plain", "", "last"}));
  EXPECT_EQ(t.rows[3].fields, (QStringList{"", "\"", "end"}));
}

TEST(CsvTable, TabsAndEncodingsFoundWithoutAsking) {
  const QString text = QStringLiteral("模板名\t品名(第三行)\r\n衬衣\t品名:衬衣,棉\r\n");
  struct {
    QByteArray bytes;
    const char *encoding;
  } cases[] = {
      {text.toUtf8(), "UTF-8"},
      {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8"},
      {Gb18030(text), "GB18030"},
  };
  for (const auto &c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty());
    const store::CsvTable t = store::ReadCsv(c.bytes);
    EXPECT_EQ(t.encoding.toStdString(), c.encoding);
    EXPECT_EQ(t.separator, QLatin1Char('\t'));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[1].fields, (QStringList{"衬衣", "品名:衬衣,棉"}));
  }
}

TEST(CsvTable, UnclosedQuoteNamesItsLine) {
  try {
    store::ParseCsv(QStringLiteral("a,b\n1,2\n3,\"open\nmore"));
    FAIL() << "an unclosed quote was accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("第 3 行")), -1) << e.what();
  }
}

TEST(LabelCsv, BadRowsAreRefusedWithLineAndColumn) {
  const QString longText(51, QChar(u'长'));
  const QByteArray bytes = QStringLiteral(
                               "模板名,条形码数据,打印数量,打印\n"
                               "好,6901028095884,3,Y\n"
                               "坏,123,abc,N\n"
                               "长,%1,1,N\n"
                               "多,1,100001,N\n"
                               "记,1,2,maybe\n")
                               .arg(longText)
                               .toUtf8();
  const store::LabelCsvResult r = store::ReadLabelCsv(bytes, "类");
  ASSERT_EQ(r.errors.size(), 4) << r.errors.join("\n").toStdString();
  EXPECT_TRUE(r.errors[0].startsWith("第 3 行“打印数量”")) << r.errors[0].toStdString();
  EXPECT_TRUE(r.errors[1].startsWith("第 4 行“条形码数据”")) << r.errors[1].toStdString();
  EXPECT_TRUE(r.errors[2].startsWith("第 5 行“打印数量”")) << r.errors[2].toStdString();
  EXPECT_TRUE(r.errors[3].startsWith("第 6 行“打印”")) << r.errors[3].toStdString();
}

TEST(LabelCsv, HeadersByCaptionOrColumnNameAndDefaults) {
  const QByteArray bytes =
      "DEMONAME,barcode,Danjain,bintype,printzan\n"
      "t1,,price:1,,\n"
      ",,,,\n"
      "t2,123,,cat,7\n";
  const store::LabelCsvResult r = store::ReadLabelCsv(bytes, QString());
  ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
  ASSERT_EQ(r.records.size(), 2u) << "the empty row is skipped";
  EXPECT_TRUE(r.needsCategory) << "the first row has no category and none was given";
  EXPECT_EQ(r.records[0][store::lcBarcode], "-") << "an empty cell is an empty line, \"-\"";
  EXPECT_EQ(r.records[0][store::lcLabdi], "-");
  EXPECT_EQ(r.records[1][store::lcBintype], "cat");
  EXPECT_EQ(r.records[1].printzan, 7);
  EXPECT_FALSE(r.hasPrintColumn);
}

TEST(LabelCsv, UnknownColumnIsRefusedByName) {
  const store::LabelCsvResult r = store::ReadLabelCsv("模板名,价格\n1,2\n", "c");
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_NE(r.errors[0].indexOf("价格"), -1) << r.errors[0].toStdString();
  EXPECT_TRUE(r.records.empty());
}

TEST(LabelCsv, WrittenFileReadsBackTheSameRecords) {
  store::LabelRecord a;
  a.yesprn = true;
  a.printzan = 12;
  const char *values[] = {"模板,1", "6901028095884", "标题\"引号\"", "-", "品名:衬衣\r\n第二行", "型号", " 空格 ", "产地", "单价:¥12.50", "成衣类"};
  for (int c = store::lcDemoName; c < store::kLabelColumnCount; ++c)
    a.text[c] = QString::fromUtf8(values[c - store::lcDemoName]);
  const QByteArray bytes = store::LabelCsvBytes({a});
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const store::LabelCsvResult r = store::ReadLabelCsv(bytes, "other");
  ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
  ASSERT_EQ(r.records.size(), 1u);
  for (int c = store::lcDemoName; c < store::kLabelColumnCount; ++c)
    EXPECT_EQ(r.records[0].text[c], a.text[c]) << store::kLabelColumns[c].field;
  EXPECT_TRUE(r.records[0].yesprn);
  EXPECT_EQ(r.records[0].printzan, 12);
}

}  // namespace
