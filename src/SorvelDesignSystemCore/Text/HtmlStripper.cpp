#include "SorvelDesignSystemCore/Text/HtmlStripper.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QRegularExpression>

namespace sorvel::HtmlStripper {

QString strip(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = html;
    text.replace(tag, QStringLiteral(" "));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return text::trimmed(text);
}

} // namespace sorvel::HtmlStripper
