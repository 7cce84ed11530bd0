// The program's start: its names (window captions stay as the program sets
// them, as the toolkit appends its display name, " — ...", to every caption
// when one is given, and boxes without a caption carry the program's name),
// and opening the label database while another copy holds it locked.
#include "app/ProgramSetup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/MessageBoxes.h"
#include "store/dataUnit1.h"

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

// Another copy of the program (here the sqlcipher tool) holds the database
// locked past the engine's wait: the start asks "重试" or "取消". 取消 goes on
// without data; 重试 after the lock is gone opens the database.
TEST(ProgramSetup, ADatabaseLockedAtStartUpOffersToTryAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + "/";
  { store::TDataModule2(folder).DataModuleCreate(); }
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "重试" : "取消");
    QProcess holder;
    holder.start("sqlcipher", {folder + "qvsdat/qvsdat.qvy"});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("PRAGMA key='8142';\nbegin exclusive;\nselect 'locked';\n");
    while (!holder.readAllStandardOutput().contains("locked"))
      ASSERT_TRUE(holder.waitForReadyRead(20000));
    QList<platform::BoxRequest> boxes;
    auto previous = platform::SetBoxHandler([&](const platform::BoxRequest &r) {
      boxes << r;
      if (r.kind == platform::BoxKind::Retry && retry) {
        holder.write("commit;\n.quit\n");
        holder.closeWriteChannel();
        holder.waitForFinished(20000);
        return platform::BoxAnswer::Yes;
      }
      return platform::BoxAnswer::No;
    });
    store::TDataModule2 dm(folder);
    app::OpenDataModule(dm);
    platform::SetBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, platform::BoxKind::Retry);
    EXPECT_TRUE(boxes[0].text.contains("另一个程序") && boxes[0].text.contains("重试"))
        << boxes[0].text.toStdString();
    EXPECT_EQ(dm.BenDataBase.Connected(), retry);
    if (retry) {
      platform::Query q(&dm.BenDataBase);
      q.SetSQL("select count(*) as n from Labeldemo");
      q.Open();
      EXPECT_EQ(q.AsInteger("n"), 6);
    }
    holder.kill();
    holder.waitForFinished();
  }
}
