#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"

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
    text_->setText(HtmlStripper::strip(html));
}

QString CardHTMLView::shownText() const
{
    return text_->text();
}

} // namespace sorvel
