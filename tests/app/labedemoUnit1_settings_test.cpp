// The settings file as other editors save it: read in its own encoding by
// the window and the settings dialog, written back in UTF-16 LE, and never
// written over when it cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>

#include "MainWindowFixture.h"
#include "app/setUnit2.h"
#include "platform/MemIniFile.h"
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
