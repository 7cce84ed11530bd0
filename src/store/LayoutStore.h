#pragma once
// The label layouts (版式) a shop made or copied, kept in the catalogue in
// a table of their own: one row per layout, its name and its JSON text (the
// same text an export file holds). The ready-made layouts are the
// program's own and are not stored.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/DataAccess.h"

namespace store {

extern const QString kCreateLayoutTable;

// Creates the table when it is missing, in one transaction.
void EnsureLayoutTable(platform::Connection &db);

// Names of the stored layouts, in the order they were first saved.
QStringList StoredLayoutNames(platform::Connection &db);
// The JSON text of a stored layout; empty when there is none of that name.
QByteArray StoredLayout(platform::Connection &db, const QString &name);
// Stores the layout under its name, replacing one of that name.
void StoreLayout(platform::Connection &db, const QString &name, const QByteArray &json);
// Renames a stored layout; false (nothing changed) when there is none of
// that name or the new name is taken.
bool RenameStoredLayout(platform::Connection &db, const QString &from, const QString &to,
                        const QByteArray &json);
void DeleteStoredLayout(platform::Connection &db, const QString &name);

}  // namespace store
