// The settings object: an access writes the whole file back when done if its
// bytes would change, and a failure to write is shown, not thrown.
#include "store/myinifiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/MessageBoxes.h"

using store::TMyIniFile;

// Reading with defaults stores no key, yet the destructor still creates the file: its whole
// contents are the two-byte UTF-16 little-endian byte order mark, so a file that did not exist
// counts as bytes that change.
TEST(TMyIniFile, ReadingAloneCreatesTheFileInUtf16) {
  QTemporaryDir dir;
  const QString path = dir.filePath("qvu.ini");
  {
    TMyIniFile ini(path);
    EXPECT_EQ(ini.ReadString(store::kSettingsSection, store::kShopNameKey, store::kDefaultShopName),
              "Tarvel科技：5550123");
    EXPECT_TRUE(ini.ReadBool(store::kSettingsSection, store::kBarFormatKey, true));
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\xFF\xFE", 2));
}

// Each access gets its own scope so the destructor writes the file before the next object opens
// it; reading "FALBES" and "GONGMI" in capitals shows section and key lookups ignore case, and the
// value's '=' and ';' come back intact.
TEST(TMyIniFile, EachAccessSeesThePreviousOnesWrite) {
  QTemporaryDir dir;
  const QString path = dir.filePath("qvu.ini");
  { TMyIniFile(path).WriteString("falbes", "gongmi", "店=名;1"); }
  { TMyIniFile(path).WriteBool("falbes", "bardformat", false); }
  TMyIniFile ini(path);
  EXPECT_EQ(ini.ReadString("FALBES", "GONGMI", "d"), "店=名;1");
  EXPECT_FALSE(ini.ReadBool("falbes", "bardformat", true));
}

TEST(TMyIniFile, WriteFailureIsShownInTheErrorBox) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("notafolder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QStringList shown;
  // The handler collects only error boxes and answers Ok; exactly one box naming the file must
  // come from the destructor alone, with nothing thrown.
  auto previous = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
    if (r.kind == platform::BoxKind::Error) shown << r.text;
    return platform::BoxAnswer::Ok;
  });
  { TMyIniFile ini(dir.filePath("notafolder/qvu.ini")); }
  // The old handler is restored before any ASSERT, because a failing ASSERT returns from the test
  // and would leave this collecting handler installed.
  platform::SetBoxHandler(previous);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("qvu.ini")) << shown[0].toStdString();
}

TEST(TMyIniFile, OnlyAnAccessThatChangesTheBytesWritesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("qvu.ini");
  // A file replaced gets a new inode; one left alone keeps its own.
  const auto inode = [&] {
    struct stat st {};
    // A failed stat gives inode 0, which the ASSERT below treats as no file written.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  { TMyIniFile(path).WriteString("falbes", "gongmi", "小店"); }
  ino_t before = inode();
  ASSERT_NE(before, ino_t(0));
  struct Case {
    const char *what;
    std::function<void(TMyIniFile &)> access;
    bool written;
  };
  // The cases run in order, each on the file the previous one left: "小店" again changes nothing;
  // "大店" rewrites; the capitalised section and key match the existing ones, so writing "大店" again
  // adds no bytes; a new key adds a line.
  const Case cases[] = {
      {"reading", [](TMyIniFile &ini) { ini.ReadString("falbes", "gongmi", "d"); }, false},
      {"writing the same value",
       [](TMyIniFile &ini) { ini.WriteString("falbes", "gongmi", "小店"); }, false},
      {"writing a new value", [](TMyIniFile &ini) { ini.WriteString("falbes", "gongmi", "大店"); },
       true},
      {"a key of the same name in other case",
       [](TMyIniFile &ini) { ini.WriteString("FALBES", "GONGMI", "大店"); }, false},
      {"a new key", [](TMyIniFile &ini) { ini.WriteBool("falbes", "bardformat", false); }, true},
  };
  for (const Case &c : cases) {
    {
      TMyIniFile ini(path);
      c.access(ini);
    }
    const ino_t after = inode();
    EXPECT_EQ(after != before, c.written) << c.what;
    // Each case is judged only against the inode its predecessor left.
    before = after;
  }
  // A file in another encoding is written back in UTF-16 by any access.
  QFile utf8(path);
  ASSERT_TRUE(utf8.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // These bytes carry no byte order mark; the expected prefix below is the mark followed by '['
  // and 'f', each followed by a zero byte, as UTF-16 little-endian stores them.
  utf8.write("[falbes]\r\ngongmi=小店\r\n");
  utf8.close();
  { TMyIniFile(path).ReadString("falbes", "gongmi", "d"); }
  ASSERT_TRUE(utf8.open(QIODevice::ReadOnly));
  EXPECT_TRUE(utf8.readAll().startsWith(QByteArray("\xFF\xFE[\0f\0", 6)));
}
