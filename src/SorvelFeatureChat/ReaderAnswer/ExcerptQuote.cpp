/*
 * Builds the quote as a row, a thin bar beside a column of text, and lets a keyed slot decide when
 * a new one is needed. The constructor reads the excerpt once and has no way to update it. A
 * changed excerpt therefore has to go through showIn, whose key makes the slot replace the widget.
 */
#include "SorvelFeatureChat/ReaderAnswer/ExcerptQuote.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

ExcerptQuote::ExcerptQuote(const ReaderAskedExcerpt& excerpt, const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Created without a parent; the layout hands it to this widget, which then owns it, as it does
    // the texts below.
    auto* bar = new ChatPanel(std::optional(Colors::tint()), std::nullopt, -1);
    bar->setFixedWidth(2);
    row->addWidget(bar);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* caption = new ThemedText(ReaderAnswerMessageRow::excerptCaption(excerpt),
                                   [] { return Theme::Typography::font(TextStyle::caption2, Design::default_, Weight::bold); },
                                   Colors::accentText());
    caption->setObjectName(name + QStringLiteral(".caption"));
    lines->addWidget(caption);
    auto* selection = chatText(excerpt.selection, TextStyle::footnote, Weight::regular, Colors::textSecondary());
    selection->setMaximumLines(3);
    selection->setObjectName(name + QStringLiteral(".selection"));
    lines->addWidget(selection);
    // Without a question no label is created, so a lookup of ".question" finds nothing and the
    // column keeps no gap for it.
    if (excerpt.question) {
        auto* question = chatText(*excerpt.question, TextStyle::footnote, Weight::semibold, Colors::textPrimary());
        question->setObjectName(name + QStringLiteral(".question"));
        lines->addWidget(question);
    }
    // The stretch gives the texts all the width that the fixed bar leaves.
    row->addLayout(lines, 1);
}

void ExcerptQuote::showIn(SorvelKeyedSlot* slot, const std::optional<ReaderAskedExcerpt>& excerpt, const QString& name)
{
    slot->setPart(
        excerpt,
        [](const ReaderAskedExcerpt& shown) -> QString {
            // The key holds everything the quote displays, so any visible change gives a new one.
            // Page 4 with the selection "cell" and no question gives "4", "cell" and an empty last
            // line; -1 stands for no page. A field newly shown in the quote belongs in here too.
            return QString::number(shown.page.value_or(-1)) + u'\n' + shown.selection + u'\n' + shown.question.value_or(QString());
        },
        [name](const ReaderAskedExcerpt& shown) { return new ExcerptQuote(shown, name); });
}

} // namespace sorvel

#include "moc_ExcerptQuote.cpp"
