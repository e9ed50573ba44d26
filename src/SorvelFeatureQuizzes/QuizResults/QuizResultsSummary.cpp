/*
 * Draws the head of the quiz results: the score in large type, the time taken and a count for each
 * kind of answer. A QuizResultsScore is made from an attempt or a completion, and setScore() puts
 * it on labels the constructor has built once. The widget remembers the score it last drew and
 * skips an equal one. Texts and colours come from static functions on plain values, so they work
 * without a widget.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsSummary.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/Text/DurationText.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

// Used for the title's accessible name: no group separators, no percent sign and no decimals, so
// 86.6 gives "87".
QString plainNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 0);
}

} // namespace

QuizResultsScore QuizResultsScore::of(const QuizAttemptTimeAndScore& attempt)
{
    return {.score = attempt.scorePct,
            .durationMs = attempt.durationMs,
            .correct = attempt.correct,
            .partial = attempt.partial,
            .wrong = attempt.wrong,
            .unanswered = attempt.unanswered};
}

// Goes through the attempt form, so the fields are copied in one place for both sources.
QuizResultsScore QuizResultsScore::of(const QuizCompletionResults& completion)
{
    return of(QuizAttemptTimeAndScore::of(completion));
}

const ThemeColor& QuizResultsSummary::scoreColor(double score)
{
    if (score >= 80)
        return Colors::success();
    return score >= 50 ? Colors::warning() : Colors::destructive();
}

// The score is already in percent and is not multiplied: 86.6 becomes "87%" in an English locale.
QString QuizResultsSummary::percentText(double score)
{
    return QLocale().toString(score, 'f', 0) + QLocale().percent();
}

QString QuizResultsSummary::unansweredText(qint64 count)
{
    return countedText("Quizzes", "%Ln question left unanswered: the score counts it as 0.",
                       "%Ln questions left unanswered: the score counts them as 0.", count);
}

QString QuizResultsSummary::subtitle(std::optional<qint64> durationMs)
{
    if (!durationMs)
        return text("Quiz complete");
    return text("Quiz complete · %1").arg(reviewDurationText(*durationMs));
}

QuizResultsSummary::QuizResultsSummary(const QuizResultsScore& score, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quiz.results.summary"));
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    title_ = label(QString(), TextStyle::largeTitle, Colors::textPrimary(), Weight::bold);
    title_->setObjectName(QStringLiteral("quiz.results.score"));
    left->addWidget(title_);
    subtitle_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary());
    subtitle_->setObjectName(QStringLiteral("quiz.results.duration"));
    left->addWidget(subtitle_);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    // Returns the number label alone, because setScore() changes only that; caption and colour
    // stay as built. The leading stretch pushes both to the right edge.
    const auto countRow = [right](const char* name, const ThemeColor& color, const QString& caption) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("quiz.results.row.") + QLatin1String(name));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addStretch(1);
        auto* number = label(QString(), TextStyle::subheadline, color, Weight::bold);
        number->setObjectName(QStringLiteral("quiz.results.count.") + QLatin1String(name));
        line->addWidget(number);
        line->addWidget(new ThemedText(caption, [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary()));
        right->addWidget(row);
        return number;
    };
    // The label names the kind without repeating the number beside it.
    correct_ = countRow("correct", Colors::success(), QCoreApplication::translate("Quizzes", "correct", "quizResults.correctLabel"));
    partial_ = countRow("partial", Colors::warning(), QCoreApplication::translate("Quizzes", "partial", "quizResults.partialLabel"));
    wrong_ = countRow("wrong", Colors::destructive(), QCoreApplication::translate("Quizzes", "wrong", "quizResults.wrongLabel"));
    unanswered_ = countRow("unanswered", Colors::textSecondary(),
                           QCoreApplication::translate("Quizzes", "unanswered", "quizResults.unansweredLabel"));
    // Adding the number to the row's layout made the row its parent, so this is the whole line,
    // caption included, which setScore() hides at 0.
    unansweredRow_ = unanswered_->parentWidget();
    row->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelPanel(body, 24));
    score_ = score;
    // Drawn once here: the setter below compares with what it shows.
    score_.correct = -1;
    // A count of -1 matches no real score, so this first call gets past the equality test and
    // fills the labels, which are empty until now.
    setScore(score);
}

void QuizResultsSummary::setScore(const QuizResultsScore& score)
{
    if (score == score_)
        return;
    score_ = score;
    // A result may come without a score; the title then holds words instead. Font, colour and
    // accessible name are set in both branches, since the widget can go from one state to the
    // other.
    if (score.score) {
        title_->setText(percentText(*score.score));
        title_->setFontSource([] { return Theme::Typography::largeTitle().font(); });
        title_->setColor(scoreColor(*score.score));
        title_->setAccessibleName(text("Score %1 percent").arg(plainNumber(*score.score)));
    } else {
        title_->setText(text("Quiz complete"));
        title_->setFontSource([] {
            return Theme::Typography::font(TextStyle::largeTitle, Theme::Typography::Design::default_, Weight::bold);
        });
        title_->setColor(Colors::textPrimary());
        // Clears the name an earlier score may have set, so that "Score 87 percent" does not
        // outlive its number.
        title_->setAccessibleName(QString());
    }
    subtitle_->setText(subtitle(score.durationMs));
    correct_->setText(QLocale().toString(score.correct));
    partial_->setText(QLocale().toString(score.partial));
    wrong_->setText(QLocale().toString(score.wrong));
    unanswered_->setText(QLocale().toString(score.unanswered));
    // The other kinds show their 0; this row appears only from 1 up.
    unansweredRow_->setVisible(score.unanswered > 0);
}

} // namespace sorvel

#include "moc_QuizResultsSummary.cpp"
