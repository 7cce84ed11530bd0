#pragma once
// Text the tools write on one line of output, whatever it holds.
#include <QString>

// A text made safe and unambiguous for one line of output: control
// characters become \xNN, line separators \uNNNN, and a backslash is
// written as \\ so that an escape can never be mistaken for the data.
QString OneLine(const QString &text);
