#pragma once

#include <QCoreApplication>
#include <QString>

namespace sorvel::TaskListText {

// A text of the plan views from the catalogue: the English text is the key, `comment` tells the
// translator where it stands, `n` is the count behind a "%Ln".
inline QString tr(const char* text, const char* comment = nullptr, int n = -1)
{
    return QCoreApplication::translate("Plan", text, comment, n);
}

} // namespace sorvel::TaskListText
