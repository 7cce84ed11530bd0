/*
 * Sets the program's names and font substitutions at start-up, and opens the data module, trying
 * again only while the database reports itself busy and the user answers retry.
 */
#include "app/ProgramSetup.h"

#include <QApplication>

#include "platform/DataAccess.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"
#include "store/dataUnit1.h"

namespace app {

void SetUpProgram() {
  QApplication::setApplicationName(QStringLiteral("tarvel-label"));
  platform::SetDefaultCaption(QStringLiteral("Tarvel标签打印"));
  platform::InstallFontSubstitutions();
}

void OpenDataModule(store::TDataModule2 &dataModule) {
  // Success, cancel and any other exception each end the loop.
  for (;;) {
    try {
      dataModule.DataModuleCreate();
      return;
    } catch (const platform::DatabaseBusy &e) {
      if (!platform::AskRetry(
              e.Message() +
              QStringLiteral("\n\n按“重试”再打开一次；按“取消”本次不打开标签数据库。")))
        return;
    } catch (const std::exception &e) {
      platform::ShowException(e);
      return;
    }
  }
}

}  // namespace app
