// The ini file format: UTF-16 LE with BOM, CRLF, one empty line after each
// section, case-insensitive names, first '=' splits; files in UTF-8 or
// UTF-16 of either order read as such.
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "platform/Exception.h"

using platform::MemIniFile;

namespace {
// A fatal assertion in this void helper returns only from the helper, so a failed open leaves the
// test running on whatever file was already there.
void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(MemIniFile, WritesUtf16WithBomCrlfAndEmptyLineAfterEachSection) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  {
    // The writer lives in its own block and calls UpdateFile itself, so it is gone before the
    // bytes are read back.
    MemIniFile ini(path);
    ini.WriteString("falbes", "gongmi", "小店");
    ini.WriteBool("falbes", "bardformat", false);
    ini.WriteString("other", "k", "v");
    ini.UpdateFile();
  }
  // Each section, the last one included, ends with one empty line, and false is stored as 0.
  const QString expected = "[falbes]\r\ngongmi=小店\r\nbardformat=0\r\n\r\n[other]\r\nk=v\r\n\r\n";
  QByteArray bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
  // Every character here is one UTF-16 code unit, so the size is 2 bytes of mark plus 2 per unit:
  // for N units in expected, 2 + 2N bytes.
  EXPECT_EQ(bytes.size(), 2 + expected.size() * 2);
  EXPECT_EQ(MemIniFile::Decode(bytes), expected);
}

TEST(MemIniFile, ValuesRoundTripExactly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  // Each value looks like ini syntax. "a=b=c" tests that only the first '=' splits. The others
  // test comment marks, kept outer spaces and a bracketed line. The empty value must come back as
  // "" and not as the default "DEF".
  const QString values[] = {"a=b=c",         "x;y", ";leading",           "  padded  ",
                            "[notasection]", "",    "Tarvel科技：5550123"};
  int i = 0;
  {
    MemIniFile ini(path);
    // The keys are k0, k1 and so on, one per value, all in one section.
    for (const QString &v : values) ini.WriteString("falbes", QString("k%1").arg(i++), v);
    ini.UpdateFile();
  }
  // A second object on the same path reads the file, not the writer's memory.
  MemIniFile again(path);
  i = 0;
  for (const QString &v : values)
    EXPECT_EQ(again.ReadString("falbes", QString("k%1").arg(i++), "DEF"), v) << v.toStdString();
}

TEST(MemIniFile, NamesIgnoreCaseAndRewriteKeepsUnknownKeysOnly) {
  // The path cannot exist, so the test stays in memory through SetText and Text.
  MemIniFile ini("/nonexistent/x.ini");
  // The text has a line before any section, a comment line, and names in other cases than those
  // used below.
  ini.SetText("stray=1\r\n; comment\r\n[FALBES]\r\nGongMi=shop\r\n\r\n[Extra]\r\nkeep=me\r\n");
  EXPECT_EQ(ini.ReadString("falbes", "gongmi", "d"), "shop");
  ini.WriteString("Falbes", "GONGMI", "new");
  // The stray line and the comment are gone. Section and key keep their stored spelling, and only
  // the value changes. The unknown section stays, and every section gains its empty line.
  EXPECT_EQ(ini.Text(), "[FALBES]\r\nGongMi=new\r\n\r\n[Extra]\r\nkeep=me\r\n\r\n");
}

TEST(MemIniFile, LineBreaksInAValueDoNotCreateEntries) {
  MemIniFile ini("/nonexistent/x.ini");
  // The value holds a CRLF followed by text shaped like another entry.
  ini.WriteString("falbes", "gongmi", "shop\r\nbardformat=0");
  MemIniFile reread("/nonexistent/y.ini");
  reread.SetText(ini.Text());
  // Had the break split the value, bardformat=0 would read false; the default true shows no such
  // entry exists.
  EXPECT_TRUE(reread.ReadBool("falbes", "bardformat", true));
  EXPECT_EQ(reread.Keys("falbes"), QStringList{"gongmi"});
}

// Rows: stored text, default, result. Nonzero whole numbers such as -2 are true, and text or an
// empty value gives the default. " 0 " is trimmed to false, and "1.5" reads false, so it is not
// cut down to 1.
TEST(MemIniFile, BooleansAreWholeNumbers) {
  struct Case {
    const char *stored;
    bool def;
    bool expected;
  } cases[] = {{"1", false, true},   {"0", true, false},    {"-2", false, true},
               {"abc", true, true},  {"abc", false, false}, {"", true, true},
               {" 0 ", true, false}, {"1.5", false, false}};
  for (const Case &c : cases) {
    MemIniFile ini("/nonexistent/x.ini");
    ini.SetText(QString("[falbes]\r\nbardformat=%1\r\n").arg(c.stored));
    EXPECT_EQ(ini.ReadBool("falbes", "bardformat", c.def), c.expected) << c.stored;
  }
}

TEST(MemIniFile, EachEncodingIsReadAsItselfAndUnreadableTextIsFlagged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  const QString text = "[falbes]\r\ngongmi=小店\r\nbardformat=0\r\n";
  // Builds UTF-16 by hand from each code unit. For '[' (U+005B) big-endian gives 00 5B and
  // little-endian gives 5B 00.
  auto utf16 = [&](bool big) {
    QByteArray b;
    for (QChar c : text) {
      const char hi = static_cast<char>(c.unicode() >> 8),
                 lo = static_cast<char>(c.unicode() & 0xFF);
      b.append(big ? hi : lo).append(big ? lo : hi);
    }
    return b;
  };
  const QByteArray utf8 = text.toUtf8();
  struct Case {
    const char *name;
    QByteArray bytes;
    bool readable;
  } cases[] = {
      {"UTF-8", utf8, true},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, true},
      {"UTF-8, odd length", utf8 + "x", true},
      {"UTF-16 LE", utf16(false), true},
      {"UTF-16 LE with mark", "\xFF\xFE" + utf16(false), true},
      {"UTF-16 BE", utf16(true), true},
      {"UTF-16 BE with mark", "\xFE\xFF" + utf16(true), true},
      {"8-bit Chinese", QStringEncoder("GB18030")(text), true},
      {"no section", "gongmi=x\r\n", false},
      {"binary", QByteArray("\xFF\x00\x01\x02", 4), false},
  };
  // Readable cases must yield the exact value and bardformat=0; text without a section, or binary
  // bytes, must set Undecodable.
  for (const Case &c : cases) {
    WriteBytes(path, c.bytes);
    MemIniFile ini(path);
    EXPECT_EQ(ini.Undecodable(), !c.readable) << c.name;
    // An unreadable file has no expected value, so its reads are skipped.
    if (!c.readable) continue;
    EXPECT_EQ(ini.ReadString("falbes", "gongmi", "D"), "小店") << c.name;
    EXPECT_FALSE(ini.ReadBool("falbes", "bardformat", true)) << c.name;
  }
  // Empty files and a bare mark (what an access to a missing file leaves)
  // are simply empty.
  for (const QByteArray &empty : {QByteArray(), QByteArray("\xFF\xFE"), QByteArray("\r\n ")}) {
    WriteBytes(path, empty);
    // The object is built as a temporary and asked at once: nothing, a bare little-endian mark and
    // bare whitespace all count as empty.
    EXPECT_FALSE(MemIniFile(path).Undecodable());
  }
}

TEST(MemIniFile, RandomBytesNeverBreakLoadingOrWriting) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  auto *rng = QRandomGenerator::global();
  for (int round = 0; round < 200; ++round) {
    // Between 0 and 599 bytes, each drawn from the whole byte range.
    QByteArray bytes(static_cast<int>(rng->bounded(600)), '\0');
    for (char &b : bytes) b = static_cast<char>(rng->bounded(256));
    // Odd rounds start with the UTF-16 LE mark, so garbage reaches both the marked and the
    // unmarked way of reading.
    if (round % 2) bytes.prepend("\xFF\xFE");
    WriteBytes(path, bytes);
    MemIniFile ini(path);
    ini.WriteString("falbes", "gongmi", "ok");
    // Whatever was loaded, UpdateFile must not throw, and the new value must read back from the
    // rewritten file.
    ASSERT_NO_THROW(ini.UpdateFile());
    MemIniFile again(path);
    EXPECT_EQ(again.ReadString("falbes", "gongmi", "D"), "ok");
  }
}

TEST(MemIniFile, UnwritablePathRaisesAndKeepsNothingHalfWritten) {
  QTemporaryDir dir;
  // A plain file named "file" makes any path beneath it impossible to create.
  WriteBytes(dir.filePath("file"), "x");
  MemIniFile ini(dir.filePath("file/inside.ini"));  // a folder that is a file
  ini.WriteString("s", "k", "v");
  EXPECT_THROW(ini.UpdateFile(), platform::Exception);
  // The blocking file still holds its one byte.
  EXPECT_EQ(ReadBytes(dir.filePath("file")), "x");
}

TEST(MemIniFile, AFewBadBytesInUtf8AreLostAloneNotTheWholeText) {
  const QString name = "小店；电话=5550199";
  const QByteArray utf8 = name.toUtf8();
  // Each Chinese character is three bytes in UTF-8. left(6) ends after two characters, so the
  // stray byte sits between them. left(4) keeps one byte of the second character, which becomes a
  // single U+FFFD.
  struct Case {
    const char *what;
    QByteArray bytes;
    QString text;
    bool lossy;
  } cases[] = {
      {"one bad byte", utf8.left(6) + "\xFF" + utf8.mid(6), "小店\uFFFD；电话=5550199", true},
      {"a cut character", utf8.left(4) + utf8.mid(6), "小\uFFFD；电话=5550199", true},
      {"marked, one bad byte", "\xEF\xBB\xBF" + utf8 + "\xC0", name + "\uFFFD", true},
      {"the Chinese code page", QStringEncoder("GB18030")(name), name, false},
      {"clean UTF-8", utf8, name, false},
  };
  for (const Case &c : cases) {
    // The flag starts at the opposite of the expected value, so the check proves that Decode sets
    // it either way.
    bool lossy = !c.lossy;
    EXPECT_EQ(MemIniFile::Decode(c.bytes, &lossy), c.text) << c.what;
    EXPECT_EQ(lossy, c.lossy) << c.what;
  }
}
