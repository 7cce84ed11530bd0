#pragma once
// The layouts (版式) a job may use: the ready-made ones and those stored in
// the catalogue, by name.
#include <QString>
#include <QStringList>
#include <memory>

#include "labelprint/TagLayout.h"

namespace platform {
class Connection;
}

namespace app {

// The ready-made names first, then the stored ones (db may be nullptr or
// closed: the ready-made ones only).
QStringList LayoutNames(platform::Connection *db);
// The layout of that name: a ready-made one, else a stored one; nullptr
// when there is none (or it cannot be read), with why in `error`.
std::shared_ptr<const labelprint::TagLayout> FindLayout(platform::Connection *db,
                                                        const QString &name,
                                                        QString *error = nullptr);
// The catalogue's connection when the program has one open.
platform::Connection *CatalogueConnection();

}  // namespace app
