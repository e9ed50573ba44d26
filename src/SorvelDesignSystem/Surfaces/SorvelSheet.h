#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace sorvel {

// A sheet over `parent`'s window: a window-modal dialog that deletes itself once closed, holding
// `content` edge to edge (when given). The caller opens it with open() and hears finished().
QDialog* makeSorvelSheet(QWidget* parent, const QString& objectName, const QString& title, QWidget* content = nullptr);

} // namespace sorvel
