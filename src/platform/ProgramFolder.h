#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// The folder of the program file, with a trailing '/'. The data folder, the
// settings file and the help file live under it.
QString ProgramFolder();
// Points the program folder elsewhere (tests, tools); empty restores it.
void SetProgramFolder(const QString &folder);
// The system folders ("/usr"); tests name a folder of their own, and an
// empty list restores the usual one.
void SetSystemFolders(const QStringList &folders);

// The folder that keeps the program's data ("qvsdat" and the settings file),
// with a trailing '/': never a program folder under a system folder (where a
// package puts it; root may write there, but the data is the user's), the
// user's own data folder then, with nothing copied; otherwise the program
// folder when the program may write there,
// as a program unpacked into a folder of its own may, or when a database
// there may be written in place; otherwise (an installed program in a system
// folder) the user's own data folder for the program. A database beside the
// program that cannot be written there is copied once into the user's folder
// with the settings; notice (when given) then says so, for the user. The
// database is copied by the engine (keyed with databaseKey), which sees only
// committed data, never a writer's unfinished transaction.
QString DataFolderFor(const QString &programFolder, QString *notice = nullptr,
                      const QString &databaseKey = QString());

}  // namespace platform
