#pragma once
// Characters no installed font can draw: printed, they would be empty
// boxes. Looked for before a job prints, so that the user is told which
// record holds which character.
#include <QString>
#include <QStringList>

namespace labelprint {

// The characters of text (each once, in order) that no installed font has
// a glyph for; blanks and control characters are not asked for.
QString UndrawableCharacters(const QString &text);

// One line per label whose text holds such characters, naming it and them:
// "模板3：“𠀀”"; names[i] names descriptors[i] (the label's number when
// missing). A record printed several times is named once.
QStringList UndrawableReport(const QStringList &descriptors, const QStringList &names);

}  // namespace labelprint
