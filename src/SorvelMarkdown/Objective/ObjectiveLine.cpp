/*
 * Lays out one objective as a row: its sentence takes the width, and a narrow trailing column
 * holds an optional page span and mastery figure. The constructor does the whole assembly from the
 * objective it keeps, splitting the text into styled pieces and asking `pageLabel` and
 * `masteryText` for the column's wording. No method here refreshes the labels afterwards.
 */
#include "SorvelMarkdown/Objective/ObjectiveLine.h"

#include "SorvelMarkdown/Objective/ObjectiveParts.h"
#include "SorvelMarkdown/Views/InlineTextView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace sorvel {

using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Plain text format keeps markup-like characters literal, and the fixed size policy leaves spare
// width to the sentence.
QLabel* columnLabel(const QString& text, const QFont& font, const QColor& color, const QString& name)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

ObjectiveLine::ObjectiveLine(SubjectLoOverview::Objective objective, bool showMastery, MarkdownTheme theme, QWidget* parent)
    : QWidget(parent), objective_(std::move(objective)), sentence_(new InlineTextView)
{
    const ObjectiveParts parts = ObjectiveParts::split(objective_.text, objective_.commandWord);
    const QFont footnote = theme.footnote();
    QTextCharFormat plain;
    plain.setFont(footnote);
    plain.setForeground(theme.textPrimary);
    QTextCharFormat commandWord;
    commandWord.setFont(theme.fontFor(TextStyle::footnote, Design::default_, Weight::bold));
    commandWord.setForeground(theme.accentText);
    // The joiner goes into the plain run, so it is not bold, and appears only on a side that has a
    // command word. With lead "Explain", joiner " " and body "osmosis" the middle is " osmosis";
    // with neither lead nor tail it is the body alone.
    const QString middle = (parts.lead ? parts.joiner : QString()) + parts.body + (parts.tail ? parts.joiner : QString());
    QList<InlinePiece> pieces;
    // Listed in reading order; an absent lead or tail becomes an empty string and is skipped.
    for (const auto& [text, format] : {std::pair{parts.lead.value_or(QString()), commandWord}, std::pair{middle, plain},
                                       std::pair{parts.tail.value_or(QString()), commandWord},
                                       std::pair{parts.terminator, plain}})
        if (!text.isEmpty())
            pieces.append({text, format, {}, std::nullopt});
    sentence_->setPieces(std::move(pieces), footnote);
    sentence_->setObjectName(QStringLiteral("objectiveText"));
    sentence_->setAccessibleName(parts.displayed());

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    // Shown only when the span has both ends.
    if (objective_.pageStart && objective_.pageEnd) {
        if (const auto label = pageLabel(objective_.pageStart, objective_.pageEnd)) {
            pageLabel_ = columnLabel(*label, theme.caption(), theme.textSecondary, QStringLiteral("objectivePages"));
            column->addWidget(pageLabel_, 0, Qt::AlignTrailing);
        }
    }
    if (showMastery) {
        // An objective not yet measured still gets a label, set apart by regular weight and the
        // secondary colour.
        const bool measured = objective_.masteryMeasured;
        const Weight weight = measured ? Weight::bold : Weight::regular;
        const QFont font = theme.fontFor(TextStyle::caption, Design::default_, weight);
        mastery_ = columnLabel(masteryText(), font, measured ? theme.textPrimary : theme.textSecondary,
                               QStringLiteral("objectiveMastery"));
        column->addWidget(mastery_, 0, Qt::AlignTrailing);
    }
    // The column's first baseline meets the sentence's.
    column->setContentsMargins(0, std::max(0, int(std::lround(QFontMetricsF(footnote).ascent() -
                                                              QFontMetricsF(theme.caption()).ascent()))), 0, 0);
    // Spare height goes below the labels, which keeps them beside the first line of a long
    // sentence.
    column->addStretch();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(sentence_, 1);
    // The row already belongs to this widget, so adding the column gives its labels their parent.
    row->addLayout(column);
}

// Takes zero-based pages: 4 and 6 give "pp. 5–7", while 4 alone or 4 and 4 give "p. 5". Without a
// start there is no label.
std::optional<QString> ObjectiveLine::pageLabel(std::optional<qint64> pageStart, std::optional<qint64> pageEnd)
{
    if (!pageStart)
        return std::nullopt;
    // One-based and at least 1; unsigned, so the last 64-bit page still has a successor.
    const auto oneBased = [](qint64 page) { return page < 0 ? quint64(1) : quint64(page) + 1; };
    const quint64 first = oneBased(*pageStart);
    // An end before the start is raised to the start, so 4 and 2 give "p. 5" rather than a
    // backward span. A negative start counts as page 1: -3 and 1 give "pp. 1–2".
    const quint64 last = oneBased(std::max(*pageStart, pageEnd.value_or(*pageStart)));
    if (first == last)
        return QCoreApplication::translate("ObjectiveLine", "p. %1").arg(first);
    return QCoreApplication::translate("ObjectiveLine", "pp. %1–%2").arg(first).arg(last);
}

QString ObjectiveLine::masteryText() const
{
    // Mastery is a fraction: 0.125 makes 12.5 and rounds to 13. Values outside 0 to 1 are not
    // clamped, so 1.2 shows as 120. The bound of 9.2e18 below lies just under the largest qint64,
    // which keeps the later cast in range.
    const double percent = std::round(objective_.mastery * 100); // halves away from zero
    // A mastery that is not a number, or whose percentage no integer holds, has no measure to show.
    if (!objective_.masteryMeasured || !std::isfinite(percent) || std::abs(percent) > 9.2e18)
        return QCoreApplication::translate("ObjectiveLine", "Not assessed");
    // The default locale supplies both the digits and the percent sign.
    const QLocale locale;
    return locale.toString(qint64(percent)) + locale.percent();
}

} // namespace sorvel
