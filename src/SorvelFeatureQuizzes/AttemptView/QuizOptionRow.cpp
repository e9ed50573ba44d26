/*
 * Draws one answer option as a button whose card, marker and text follow a single state value.
 * That value lives behind a shared pointer held by both the row and the look function given to the
 * base button, so setState() writes it once and a repaint picks up the new card. The marker is
 * updated in place, while the text widget is replaced only when its strike-through changes.
 * Eliminating through the context menu merely emits a signal, and the state changes when
 * setState() is called.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizOptionRow.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;


ButtonLook cardLook(QuizOptionVisualState state)
{
    ButtonLook look;
    look.setsFont = false;
    look.padding = QMarginsF(16, 16, 16, 16);
    look.fullWidth = true;
    look.shape = SorvelShape::roundedRect(12);
    look.fill = QuizAttemptLooks::optionStateFill(state);
    look.outline = QuizAttemptLooks::optionBorder(state);
    look.outlineWidth = 1;
    return look;
}

} // namespace

// Wraps the state in a shared pointer first, since the base button needs it before any member of
// this class exists.
QuizOptionRow::QuizOptionRow(QString option, bool isMultiple, QuizOptionVisualState state, QWidget* parent)
    : QuizOptionRow(std::make_shared<QuizOptionVisualState>(state), std::move(option), isMultiple, parent)
{
}

// The look reads the state through a pointer of its own: the button asks for it while it is built.
QuizOptionRow::QuizOptionRow(std::shared_ptr<QuizOptionVisualState> state, QString option, bool isMultiple, QWidget* parent)
    : SorvelButton(QString(), [state](const SorvelButton&) { return cardLook(*state); }, parent), option_(std::move(option)),
      isMultiple_(isMultiple), state_(std::move(state))
{
    // state has been moved from by now, so the body reads state_.
    content_ = new QWidget;
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    marker_ = new SymbolView(QuizAttemptLooks::optionMarker(*state_, isMultiple_),
                             [] { return Theme::Typography::font(TextStyle::title3, Design::default_, Weight::semibold); },
                             QuizAttemptLooks::optionMarkerColor(*state_));
    marker_->setFixedSize(24, 24);
    row->addWidget(marker_, 0, Qt::AlignVCenter);
    // The stretch sits at index 1 until rebuildText() inserts the text there and pushes it to the
    // end.
    row->addStretch(1);
    setContent(content_);
    setAccessibleName(option_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuildText();
}

void QuizOptionRow::setState(QuizOptionVisualState state)
{
    if (*state_ == state)
        return;
    // Worked out before the state is overwritten, as leaving elimination needs new text just as
    // entering it does. From eliminated to selected the text is rebuilt without the line; from
    // selected to any state but eliminated only marker, description and card change.
    const bool struck = *state_ == QuizOptionVisualState::eliminated || state == QuizOptionVisualState::eliminated;
    *state_ = state;
    marker_->setSymbol(QuizAttemptLooks::optionMarker(*state_, isMultiple_));
    marker_->setColor(QuizAttemptLooks::optionMarkerColor(*state_));
    if (struck)
        rebuildText();
    else
        setAccessibleDescription(*state_ == QuizOptionVisualState::selected ? QuizViews::text("Selected") : QString());
    // The base button is not told of the new state, so a repaint is requested to have the card's
    // fill and border drawn from it.
    update();
}

QString QuizOptionRow::eliminationActionTitle() const
{
    return *state_ == QuizOptionVisualState::eliminated ? QuizViews::text("Restore option") : QuizViews::text("Eliminate option");
}

// Makes a fresh text widget for the current state and puts it where the old one stood. It also
// sets the accessible description, which is why setState() does so only when it skips this call.
// Needs content_ and its row layout to exist.
void QuizOptionRow::rebuildText()
{
    const bool eliminated = *state_ == QuizOptionVisualState::eliminated;
    MarkdownTheme theme = MarkdownTheme::fromTokens();
    if (eliminated)
        theme.font = [](TextStyle style, Design design, Weight weight) {
            // The theme's font function is replaced by one that adds the line to whatever font is
            // asked for, so each style and weight within the option's Markdown is struck through
            // alike.
            QFont font = Theme::Typography::font(style, design, weight);
            font.setStrikeOut(true);
            return font;
        };
    auto* next = new MarkdownText(option_, TextStyle::body, Weight::regular,
                                  eliminated ? Colors::textSecondary() : Colors::textPrimary(), theme);
    // Presses on the text must reach the button underneath, or clicking the words would not choose
    // the option.
    next->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = static_cast<QHBoxLayout*>(content_->layout());
    if (text_) {
        delete row->replaceWidget(text_, next); // the layout item of the old text is ours to delete
        // Deleted once control is back in the event loop, so a change of state made while the old
        // text is still handling an event does not pull it away.
        text_->deleteLater();
    } else {
        row->insertWidget(1, next, 1);
    }
    text_ = next;
    setAccessibleDescription(eliminated ? QuizViews::text("Eliminated")
                                        : *state_ == QuizOptionVisualState::selected ? QuizViews::text("Selected") : QString());
}

void QuizOptionRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("quiz.option.menu"));
    QAction* toggle = menu.addAction(eliminationActionTitle());
    toggle->setObjectName(QStringLiteral("quiz.option.eliminate"));
    connect(toggle, &QAction::triggered, this, &QuizOptionRow::eliminationToggled);
    // Blocks until the menu closes. A chosen action emits eliminationToggled before this returns.
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace sorvel

#include "moc_QuizOptionRow.cpp"
