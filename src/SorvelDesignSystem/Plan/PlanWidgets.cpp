/*
 * Makes the plan views' wrapping labels: the footnote variant picks its font and goes through the
 * general one, so plain-text format, wrapping and object name are settled in a single place.
 */
#include "SorvelDesignSystem/Plan/PlanWidgets.h"

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QLabel>

namespace sorvel {

QLabel* plainTextLabel(const QString& text, const QFont& font, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QLabel* footnoteLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    return plainTextLabel(text, Theme::Typography::footnote().font(), objectName, parent);
}

} // namespace sorvel
