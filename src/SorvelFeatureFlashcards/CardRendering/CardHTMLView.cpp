#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace sorvel {

CardHTMLView::CardHTMLView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    text_ = new ThemedText(QString(), [] { return Theme::Typography::font(Theme::Typography::TextStyle::body); },
                           Theme::Colors::textPrimary(), this);
    text_->setObjectName(QStringLiteral("flashcards.reviewer.cardText"));
    text_->setAlignment(Qt::AlignCenter);
    layout->addWidget(text_, 1);
}

void CardHTMLView::setHtml(const QString& html)
{
    if (html == html_)
        return;
    html_ = html;
    // Headings, paragraphs and sections keep their own lines, so a question's heading does not run
    // into the sentence under it.
    static const QRegularExpression blockEnd(QStringLiteral("(</(h[1-6]|p|div|li|section)>|<br\\s*/?>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral("\\s*\n\\s*"));
    QString lines = html;
    lines.replace(blockEnd, QStringLiteral("\\1\n"));
    text_->setText(HtmlStripper::strip(lines).replace(lineBreak, QStringLiteral("\n")));
}

QString CardHTMLView::shownText() const
{
    return text_->text();
}

} // namespace sorvel
