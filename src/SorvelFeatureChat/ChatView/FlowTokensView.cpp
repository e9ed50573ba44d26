/*
 * Turns a list of tokens into coloured chips and flows them over a grid whose column count follows
 * the widget's width. The constructor builds the chips once and places them in a single column.
 * Each resize works out how many columns fit and hands that number to layOut, which moves the same
 * chips to new cells.
 */
#include "SorvelFeatureChat/ChatView/FlowTokensView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>

namespace sorvel {

namespace Colors = Theme::Colors;

namespace {

constexpr int minimumColumn = 80;
constexpr int spacing = 6;

} // namespace

FlowTokensView::FlowTokensView(QList<ChatUiPlanSummaryToken> tokens, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chat.tokens"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(spacing);
    for (const ChatUiPlanSummaryToken& token : tokens) {
        const bool accent = token.variant == QStringLiteral("accent");
        const bool muted = token.variant == QStringLiteral("muted");
        auto* chip = new ChatPanel(accent ? Colors::highlight().opacity(0.15) : Colors::surfaceMuted(),
                                   accent ? Colors::highlight().opacity(0.3) : Colors::border(), -1, this);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        auto* label = chatText(token.label, Theme::Typography::TextStyle::caption, Theme::Typography::Weight::regular,
                               accent ? Colors::warningText() : muted ? Colors::textSecondary() : Colors::textPrimary(), chip);
        label->setObjectName(QStringLiteral("chat.token"));
        row->addWidget(label);
        chips_.append(chip);
    }
    layOut(1);
}

void FlowTokensView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // n columns need 80n + 6(n - 1) points, so one gap is added to the width before dividing by
    // 86: 338 gives 344 / 86 = 4, 337 gives 3. Below 80 the division gives 0, and the floor of 1
    // keeps layOut from dividing by zero.
    layOut(std::max(1, (event->size().width() + spacing) / (minimumColumn + spacing)));
}

void FlowTokensView::layOut(int columns)
{
    if (columns == columns_)
        return;
    columns_ = columns;
    for (QWidget* chip : chips_)
        grid_->removeWidget(chip);
    for (qsizetype i = 0; i < chips_.size(); ++i)
        grid_->addWidget(chips_[i], int(i / columns), int(i % columns));
    // The grid keeps columns it once had, so going from 4 to 2 must take the stretch off columns 2
    // and 3, or they would still claim width.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace sorvel

#include "moc_FlowTokensView.cpp"
