/*
 * Builds the whole card once in its constructor, from a headline row down to the buttons, and
 * places it in a panel. Clicks go straight to the caller's callbacks.
 */
#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;
using S::TextStyle;
using S::Weight;

// `content` lives only as long as this call, so the click handlers capture their own copies of the
// callbacks. Using the card as the connection's context ends them with it.
SorvelWarmupReadyCard::SorvelWarmupReadyCard(Content content, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* headline = new QHBoxLayout;
    headline->setSpacing(6);
    headline->addWidget(S::symbol(QStringLiteral("circle.fill"), TextStyle::caption, Weight::regular, C::accentText()));
    // The stretch of 1 gives the text all the width the symbol leaves.
    headline->addWidget(S::label(content.headline, TextStyle::caption, Weight::regular, C::accentText()), 1);
    stack->addLayout(headline);
    stack->addWidget(S::label(content.title, TextStyle::title2, Weight::regular, C::textPrimary(), QStringLiteral("readyNow.title")));
    stack->addWidget(S::label(content.message, TextStyle::footnote, Weight::regular, C::textSecondary()));
    auto* start = new SorvelButton(S::tr("Start quick quiz"), SorvelPrimaryButtonStyle{});
    start->setSymbol(QStringLiteral("play.fill"));
    start->setObjectName(QStringLiteral("readyNow.start"));
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The start button is present even without a callback, hence the check at the click.
    connect(start, &QAbstractButton::clicked, this, [onStart = content.onStart] {
        if (onStart)
            onStart();
    });
    stack->addWidget(start);
    // The button exists only with a callback, so its handler calls without checking. The hint is
    // nested here and is dropped along with the button, even if the caller supplied one.
    if (content.onLater) {
        auto* later = new SorvelButton(S::tr("Later"), SorvelGhostButtonStyle{});
        later->setObjectName(QStringLiteral("readyNow.later"));
        connect(later, &QAbstractButton::clicked, this, [onLater = content.onLater] { onLater(); });
        stack->addWidget(later, 0, Qt::AlignHCenter);
        if (content.laterHint)
            stack->addWidget(S::label(*content.laterHint, TextStyle::caption, Weight::regular, C::textSecondary()), 0, Qt::AlignHCenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelPanel(body, 16));
}

} // namespace sorvel

#include "moc_SorvelWarmupReadyCard.cpp"
