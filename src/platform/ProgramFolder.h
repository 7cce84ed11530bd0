#pragma once
#include <QString>

namespace platform {

// The folder of the program file, with a trailing '/'. The data folder, the
// settings file and the help file live under it.
QString ProgramFolder();
// Points the program folder elsewhere (tests, tools); empty restores it.
void SetProgramFolder(const QString &folder);

// The folder that keeps the program's data ("qvsdat" and the settings file),
// with a trailing '/': the program folder when the program may write there,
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
