/*
 * Colours a note by its tone and lays it out: the constructor stacks a verdict heading over the
 * Markdown reason, and paintEvent fills the bar beside them. Heading and bar both go through
 * toneColor, so they share one colour.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizOptionNote.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

ThemeColor toneColor(QuizOptionNote::Tone tone)
{
    switch (tone) {
    case QuizOptionNote::Tone::danger: return Colors::dangerText();
    case QuizOptionNote::Tone::success: return Colors::successText();
    // Neutral leaves the switch for the return below, which also covers a value outside the enum.
    case QuizOptionNote::Tone::neutral: break;
    }
    return Colors::textSecondary();
}

} // namespace

QuizOptionReasonNote::QuizOptionReasonNote(std::optional<QuizOptionNote> note, QWidget* parent)
    : QWidget(parent), note_(std::move(note))
{
    setObjectName(QStringLiteral("quiz.optionNote"));
    auto* column = new QVBoxLayout(this);
    if (!note_) {
        column->setContentsMargins(0, 0, 0, 0);
        // With a fixed height of zero the widget can sit in a column without taking room, so a
        // caller may add it for an option that has no reason.
        setFixedHeight(0);
        return;
    }
    // Tucked up under the card above it, inset from both sides, with room for the bar.
    column->setContentsMargins(16 + 10, 0, 16, 0);
    column->setSpacing(4);
    const bool right = note_->verdict == QuizOptionNote::Verdict::right;
    column->addWidget(QuizViews::label(right ? QuizViews::text("Why this is right") : QuizViews::text("Why this is wrong"),
                                       TextStyle::caption, toneColor(note_->tone), Weight::semibold));
    // Danger and success colour the heading and bar but leave the reason in primary text; a
    // neutral note mutes the reason too.
    const ThemeColor reasonColor = note_->tone == QuizOptionNote::Tone::neutral ? Colors::textSecondary() : Colors::textPrimary();
    column->addWidget(new MarkdownText(note_->reason, TextStyle::footnote, Weight::regular, reasonColor,
                                       MarkdownTheme::fromTokens()));
    setAccessibleName(note_->reason);
}

void QuizOptionReasonNote::paintEvent(QPaintEvent*)
{
    if (!note_)
        return;
    QPainter painter(this);
    // The bar covers x 16 to 18, and the column's left margin of 26 leaves 8 pixels before the
    // text.
    painter.fillRect(QRect(16, 0, 2, height()), toneColor(note_->tone).current());
}

} // namespace sorvel

#include "moc_QuizOptionNote.cpp"
