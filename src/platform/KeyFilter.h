#pragma once
// Drops typed characters that an edit box does not accept. Keys that edit or
// move rather than type (Backspace, Delete, Tab, Return, the arrows, Home,
// End) and commands with Ctrl or Alt (Ctrl+A, C, V, X, Z) always pass; text
// pasted or dropped into a line edit keeps only the accepted characters.
#include <QChar>
#include <functional>

class QWidget;

namespace platform {
void InstallKeyFilter(QWidget *edit, std::function<bool(QChar)> accepts);
}
