#pragma once
// The desktop's "open" action for files and web addresses.
#include <QString>
#include <functional>

namespace platform {

// False when the desktop has no program to open the target with.
bool ShellOpen(const QString &target);
// Replaces the desktop call (tests); an empty handler restores it.
void SetShellHandler(std::function<void(const QString &)> handler);

}  // namespace platform
