#include "app/ProgramSetup.h"

#include <QApplication>

#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"

namespace app {

void SetUpProgram() {
  QApplication::setApplicationName(QStringLiteral("tarvel-label"));
  platform::SetDefaultCaption(QStringLiteral("Tarvel标签打印"));
  platform::InstallFontSubstitutions();
}

}  // namespace app
