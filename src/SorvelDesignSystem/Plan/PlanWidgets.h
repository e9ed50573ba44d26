#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace sorvel {

// Small pieces the plan's views share.
// A wrapping label that shows its text verbatim (never as rich text), named for tests and
// accessibility when `objectName` is not empty.
QLabel* plainTextLabel(const QString& text, const QFont& font, const QString& objectName, QWidget* parent);
// The same in the footnote style.
QLabel* footnoteLabel(const QString& text, const QString& objectName, QWidget* parent);

} // namespace sorvel
