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
// Takes a rebuilt part out of its parent at once (so lookups no longer find it) and deletes it
// once control is back in the event loop: it may be the sender of the signal being handled.
void discardWidget(QWidget* widget);

} // namespace sorvel
