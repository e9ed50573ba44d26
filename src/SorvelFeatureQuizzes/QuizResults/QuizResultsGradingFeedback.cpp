/*
 * Lays out the grade of a long answer as a column: the score line, then the source, the feedback
 * and the rubric when the grade has them. Each rubric criterion becomes its own card with its
 * points and an optional remark. Points for the total and for the criteria go through
 * gradePointsText, so they are written alike.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsGradingFeedback.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

// An empty string counts as missing, so no heading or label appears with nothing after it.
bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// A criterion's card: the muted surface in a rounded rectangle.
class CriterionCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The card is filled without an outline, so the path can follow the widget's edge with no
        // inset for a pen.
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Colors::surfaceMuted().current());
    }
};

} // namespace

// Writes whole points without decimals and others with one, in the default locale's digits and
// decimal sign. In an English locale 3.0 gives "3" and 2.5 gives "2.5"; 2.96 is not whole, so it
// is rounded to one decimal and reads "3.0".
QString QuizResultsGradingFeedback::gradePointsText(double points)
{
    // Infinity and NaN leave here, before the conversion to an integer below, which is not defined
    // for them.
    if (!std::isfinite(points))
        return QString::number(points);
    const double whole = std::round(points);
    QLocale locale;
    // Without this, 1500 points would read "1,500" in an English locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The limit lies just under the largest qint64, about 9.22e18, so the cast cannot overflow.
    // Larger whole values are formatted as doubles with no decimals, and the absolute value
    // applies the same limit to negative ones.
    if (whole == points)
        return std::abs(whole) < 9.2e18 ? locale.toString(qint64(whole)) : locale.toString(whole, 'f', 0);
    return locale.toString(points, 'f', 1);
}

QuizResultsGradingFeedback::QuizResultsGradingFeedback(const LongAnswerGrade& grade, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quiz.results.grading"));
    const MarkdownTheme theme = MarkdownTheme::fromTokens();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(label(text("Score: %1 / %2").arg(gradePointsText(grade.score), gradePointsText(grade.maxScore)),
                            TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
    if (hasText(grade.scoreSource))
        column->addWidget(label(text("Source: %1").arg(*grade.scoreSource), TextStyle::caption, Colors::textSecondary()));
    if (hasText(grade.feedback)) {
        auto* block = new QWidget;
        auto* inner = new QVBoxLayout(block);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        inner->addWidget(label(text("Feedback"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        inner->addWidget(new MarkdownText(*grade.feedback, TextStyle::footnote, Weight::regular,
                                          Colors::textSecondary(), theme));
        column->addWidget(block);
    }
    // A missing list and an empty one are treated alike, so the "Rubric" heading has at least one
    // criterion under it.
    if (grade.criteria && !grade.criteria->isEmpty()) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("quiz.results.rubric"));
        auto* inner = new QVBoxLayout(block);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        inner->addWidget(label(text("Rubric"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        for (const LongAnswerGrade::Criterion& criterion : *grade.criteria) {
            auto* card = new CriterionCard;
            card->setObjectName(QStringLiteral("quiz.results.criterion.") + criterion.criterionId);
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(10, 10, 10, 10);
            cardColumn->setSpacing(2);
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // A criterion without a label is named by its id. The stretch of 1 gives the name the
            // spare width and pushes the points to the far end of the row.
            row->addWidget(new MarkdownText(criterion.label.value_or(criterion.criterionId), TextStyle::caption, Weight::bold,
                                            Colors::textPrimary(), theme), 1);
            // A criterion without a maximum counts as worth one point: 0.5 awarded then reads "0.5
            // / 1".
            row->addWidget(label(text("%1 / %2").arg(gradePointsText(criterion.awardedPoints),
                                                     gradePointsText(criterion.maxPoints.value_or(1))),
                                 TextStyle::caption, Colors::textSecondary()));
            cardColumn->addLayout(row);
            if (hasText(criterion.feedback))
                cardColumn->addWidget(new MarkdownText(*criterion.feedback, TextStyle::caption, Weight::regular,
                                                       Colors::textSecondary(), theme));
            inner->addWidget(card);
        }
        column->addWidget(block);
    }
}

} // namespace sorvel

#include "moc_QuizResultsGradingFeedback.cpp"
