// The program's names at start-up: window captions stay as the program sets
// them (the toolkit appends its display name, " — ...", to every caption
// when one is given), and boxes without a caption carry the program's name.
#include "app/ProgramSetup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "platform/MessageBoxes.h"

TEST(ProgramSetup, CaptionsAreNotGivenASuffixAndBoxesNameTheProgram) {
  app::SetUpProgram();
  EXPECT_EQ(QCoreApplication::applicationName(), "tarvel-label");
  // No display name of its own: it reads back as the plain name, and the
  // toolkit appends nothing to captions.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  QStringList captions;
  auto previous = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
    captions << r.caption;
    return platform::BoxAnswer::Ok;
  });
  platform::ShowMessage("x");
  platform::ShowMessage("y", "提示：");
  platform::SetBoxHandler(previous);
  EXPECT_EQ(captions, (QStringList{"Tarvel标签打印", "提示："}));
}
