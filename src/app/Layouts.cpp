/*
 * Finds the layouts a job may use by name, from the built-in list first and the catalogue database
 * second. CatalogueConnection hands out the shared data module's database only while it is
 * connected, and the other two functions accept that pointer or nullptr. LayoutNames merges both
 * sources without duplicates. FindLayout resolves a name to a shared layout, parsing stored JSON
 * and reporting any failure through an optional error text.
 */
#include "app/Layouts.h"

#include "platform/DataAccess.h"
#include "store/LayoutStore.h"
#include "store/dataUnit1.h"

namespace app {

platform::Connection *CatalogueConnection() {
  // Null when the data module does not exist yet or its database is closed, so the result can go
  // straight to LayoutNames or FindLayout.
  if (!store::DataModule2 || !store::DataModule2->BenDataBase.Connected()) return nullptr;
  return &store::DataModule2->BenDataBase;
}

QStringList LayoutNames(platform::Connection *db) {
  QStringList names;
  for (const labelprint::TagLayout &l : labelprint::ReadyMadeLayouts()) names << l.name;
  if (db && db->Connected()) {
    try {
      // A stored name equal to a ready-made one is skipped, so the ready-made layout keeps that
      // name in the list.
      for (const QString &name : store::StoredLayoutNames(*db))
        if (!names.contains(name)) names << name;
    } catch (...) {
      // A catalogue that cannot be read offers the ready-made layouts.
    }
  }
  return names;
}

std::shared_ptr<const labelprint::TagLayout> FindLayout(platform::Connection *db,
                                                        const QString &name, QString *error) {
  // A ready-made name resolves before the catalogue is asked, so a stored layout of the same name
  // is never reached here; the copy gives it the same shared ownership as a parsed one.
  if (const labelprint::TagLayout *ready = labelprint::FindReadyMadeLayout(name))
    return std::make_shared<labelprint::TagLayout>(*ready);
  QByteArray json;
  if (db && db->Connected()) {
    try {
      json = store::StoredLayout(*db, name);
    } catch (const std::exception &e) {
      if (error)
        *error = QStringLiteral("版式“%1”读不出来：%2").arg(name, QString::fromUtf8(e.what()));
      return nullptr;
    }
  }
  // Covers both a closed or absent database and a name the catalogue does not hold.
  if (json.isEmpty()) {
    if (error) *error = QStringLiteral("没有名为“%1”的版式。").arg(name);
    return nullptr;
  }
  auto layout = std::make_shared<labelprint::TagLayout>();
  QString why;
  if (!labelprint::LayoutFromJson(json, *layout, &why)) {
    if (error) *error = QStringLiteral("版式“%1”已损坏：%2").arg(name, why);
    return nullptr;
  }
  // The name looked up replaces any name the JSON gave.
  layout->name = name;
  return layout;
}

}  // namespace app
