// The settings file as other editors save it: read in its own encoding by
// the window and the settings dialog, written back in UTF-16 LE, and never
// written over when it cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>

#include "MainWindowFixture.h"
#include "SmallFileSystem.h"
#include "app/setUnit2.h"
#include "platform/MemIniFile.h"
#include "platform/SafeFile.h"
#include "store/myinifiles.h"

namespace {

QByteArray Fixture(const QString &name) {
  QFile f(QStringLiteral(TARVEL_APP_TEST_DATA "/settings/") + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return f.readAll();
}

class SettingsFileTest : public MainWindowFixture {
 protected:
  void StartWith(const QByteArray &bytes) {
    window.reset();
    QFile f(folder + "qvu.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    boxes.clear();
    Restart();
  }
};

}  // namespace

TEST_F(SettingsFileTest, EveryEncodingIsReadAndWrittenBackAsUtf16) {
  for (const char *name : {"utf8-bom.ini", "utf8.ini", "utf16be-bom.ini", "utf16be.ini",
                           "utf16le-bom.ini", "utf16le.ini", "gbk.ini"}) {
    SCOPED_TRACE(name);
    StartWith(Fixture(name));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(window->Fgongmi, "小店；电话=5550199");
    EXPECT_TRUE(window->RadioButton4->isChecked());
    // The settings dialog shows the same name.
    AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
      EXPECT_EQ(d->Edit1->text(), "小店；电话=5550199");
      d->BitBtn2->click();
    });
    window->SettingsAction->trigger();
    // Written back whole, in UTF-16 LE with its mark.
    const QByteArray bytes = IniBytes();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                           (bytes.size() - 2) / 2),
        "[falbes]\r\ngongmi=小店；电话=5550199\r\nbardformat=0\r\n\r\n[其他]\r\n备注=保留\r\n\r\n");
    EXPECT_FALSE(QFile::exists(folder + "qvu.ini.bad"));
  }
}

TEST_F(SettingsFileTest, AFileWithoutAnySectionIsKeptAsideAndTheUserToldOnce) {
  const QByteArray original = Fixture("nosection.ini");
  StartWith(original);
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_TRUE(boxes[0].contains("qvu.ini.bad")) << boxes[0].toStdString();
  QFile bad(folder + "qvu.ini.bad");
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), original);
  EXPECT_EQ(window->Fgongmi, store::kDefaultShopName);
  // The next starts and accesses find a good file and say nothing more.
  boxes.clear();
  Restart();
  window->RadioButton4->click();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_EQ(QDir(folder).entryList({"qvu.ini*"}), (QStringList{"qvu.ini", "qvu.ini.bad"}));

  // A second unreadable file does not replace the first one kept.
  window.reset();
  QFile f(folder + "qvu.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x01\x02garbage");
  f.close();
  Restart();
  EXPECT_EQ(QDir(folder).entryList({"qvu.ini*"}),
            (QStringList{"qvu.ini", "qvu.ini.bad", "qvu.ini.bad2"}));
}

// A full disk: the program folder on a small file system the test mounts,
// filled to the last byte once the database and the settings are there.
TEST_F(SettingsFileTest, AFullDiskAtStartUpKeepsTheSettingsAndSaysSo) {
  window.reset();
  dm.reset();
  const SmallFileSystem fileSystem(dir.filePath("small"), "2m");
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  folder = dir.filePath("small") + "/";
  Restart();
  window.reset();
  dm.reset();
  const QByteArray utf16 = platform::MemIniFile::Encode(
      "[falbes]\r\ngongmi=小店；电话=5550199\r\nbardformat=0\r\n\r\n[其他]\r\n备注=保留\r\n\r\n");
  struct Case {
    const char *what;
    QByteArray bytes;
    bool rewritten;  // the start-up would have written the file back
  };
  const Case cases[] = {
      {"UTF-16, as the program writes it", utf16, false},
      {"UTF-8 from another editor", Fixture("utf8.ini"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(folder + "filler");
    {
      QFile ini(folder + "qvu.ini");
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(ini.write(c.bytes), c.bytes.size());
      ASSERT_TRUE(ini.flush());
      QFile filler(folder + "filler");
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      while (filler.write(QByteArray(4096, 'f')) == 4096) {
      }
      while (filler.write("f", 1) == 1) {
      }
    }
    boxes.clear();
    Restart();
    EXPECT_EQ(IniBytes(), c.bytes) << "the old settings, byte for byte";
    EXPECT_EQ(window->Fgongmi, "小店；电话=5550199");
    EXPECT_TRUE(window->RadioButton4->isChecked());
    if (c.rewritten) {
      // Each access that would write says so (loading and the format choice).
      ASSERT_FALSE(boxes.isEmpty());
      for (const QString &box : boxes)
        EXPECT_TRUE(box.contains("qvu.ini") && box.contains("无法写入")) << box.toStdString();
    } else {
      EXPECT_TRUE(boxes.isEmpty())
          << "an unchanged start writes nothing: " << boxes.join("\n").toStdString();
    }
    // A new shop name on the full disk is refused aloud and changes nothing.
    boxes.clear();
    AnswerNext<app::TsetForm2>([](app::TsetForm2 *d) {
      d->Edit1->setText("新店名");
      d->BitBtn1->click();
    });
    window->SettingsAction->trigger();
    EXPECT_EQ(IniBytes(), c.bytes);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.join("\n").contains("qvu.ini")) << boxes.join("\n").toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"filler", "qvu.ini"}));
  }
  window.reset();
  dm.reset();
}

// A program folder everyone may write to: links planted there by another
// user as the settings or the database are not followed, so a start neither
// rewrites nor creates the files they name.
TEST_F(SettingsFileTest, LinksPlantedInASharedProgramFolderAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
  window.reset();
  dm.reset();
  const QString shared = dir.filePath("shared");
  const QString victim = dir.filePath("victim");
  ASSERT_TRUE(QDir().mkpath(shared + "/qvsdat"));
  ASSERT_TRUE(QDir().mkpath(victim));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
  const QByteArray secret = "[falbes]\ngongmi=root only\n";  // UTF-8: a start would rewrite it
  {
    QFile f(victim + "/secret.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(secret);
  }
  const auto plant = [](const QString &to, const QString &at) {
    const QByteArray link = QFile::encodeName(at);
    return ::symlink(QFile::encodeName(to).constData(), link.constData()) == 0 &&
           ::lchown(link.constData(), 65534, 65534) == 0;  // nobody's
  };
  ASSERT_TRUE(plant(victim + "/secret.ini", shared + "/qvu.ini"));
  ASSERT_TRUE(plant(victim + "/made.qvy", shared + "/qvsdat/qvsdat.qvy"));
  folder = shared + "/";
  boxes.clear();
  dm = std::make_unique<store::TDataModule2>(folder);
  platform::RunGuarded([this] { dm->DataModuleCreate(); });
  window = std::make_unique<TlabedemoForm1>(*dm);
  window.reset();
  dm.reset();
  QFile f(victim + "/secret.ini");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), secret);
  EXPECT_FALSE(QFile::exists(victim + "/made.qvy"));
  EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"secret.ini"});
  const QString said = boxes.join("\n");
  EXPECT_TRUE(said.contains("qvsdat.qvy") && said.contains("qvu.ini") &&
              said.contains("别的用户建立的链接"))
      << said.toStdString();

  // The folder "qvsdat" itself planted as a link: no database is made where
  // it leads either.
  ASSERT_TRUE(QDir(shared + "/qvsdat").removeRecursively());
  ASSERT_TRUE(plant(victim, shared + "/qvsdat"));
  boxes.clear();
  dm = std::make_unique<store::TDataModule2>(folder);
  platform::RunGuarded([this] { dm->DataModuleCreate(); });
  dm.reset();
  EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"secret.ini"});
  EXPECT_TRUE(boxes.join("\n").contains("别的用户建立的链接")) << boxes.join("\n").toStdString();
}

// One byte that is not UTF-8 in a file of UTF-8 text: the shop name keeps
// its characters (the bad byte alone is lost), a copy of the file as it was
// is kept aside, and the user is told once.
TEST_F(SettingsFileTest, OneBadByteInUtf8IsLostAloneAndTheFileIsKeptAside) {
  const QByteArray damaged = "[falbes]\r\ngongmi=小店\xFF电话=5550199\r\nbardformat=0\r\n";
  StartWith(damaged);
  EXPECT_EQ(window->Fgongmi, QString::fromUtf8("小店\uFFFD电话=5550199"));
  EXPECT_TRUE(window->RadioButton4->isChecked());
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_TRUE(boxes[0].contains("qvu.ini.bad")) << boxes[0].toStdString();
  QFile bad(folder + "qvu.ini.bad");
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), damaged);
  EXPECT_TRUE(IniBytes().startsWith("\xFF\xFE")) << "written back in UTF-16";
  boxes.clear();
  Restart();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  EXPECT_EQ(window->Fgongmi, QString::fromUtf8("小店\uFFFD电话=5550199"));
  EXPECT_EQ(QDir(folder).entryList({"qvu.ini*"}), (QStringList{"qvu.ini", "qvu.ini.bad"}));
}
