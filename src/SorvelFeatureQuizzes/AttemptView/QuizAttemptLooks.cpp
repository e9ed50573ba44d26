/*
 * Turns attempt state, outcomes and plain numbers into the colours, symbol names, labels and
 * button lists of the quiz screens. The functions hold no state and read the view model through a
 * const reference, so a caller asks again after a change. Question outcomes are first mapped to an
 * option's visual state by outcomeState(), which lets the progress ring use the same set of states
 * as the answer options. canAdvance() is shared by the footer layouts, so their forward buttons
 * follow one rule.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>

namespace sorvel::QuizAttemptLooks {

namespace {

namespace Colors = Theme::Colors;
using State = QuizOptionVisualState;
using QuizViews::text;

// Looks at one UTF-16 unit at a time. Unicode has no white space outside the basic plane, so
// halves of a surrogate pair correctly count as part of a word.
bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

} // namespace

// Minutes are not split into hours: 125 gives 2:05 and 3600 gives 60:00. Expects zero or more
// seconds.
QString clockText(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    return QString::number(minutes) + QLatin1Char(':') + QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

// A missed option gets the warning colour here, whereas its fill, border and marker use the
// success colour.
ThemeColor optionStateTint(State state)
{
    switch (state) {
    case State::normal: return Colors::surfaceMuted().opacity(0.78);
    case State::selected: return Colors::accent().opacity(0.85);
    case State::eliminated: return Colors::textSecondary().opacity(0.34);
    case State::correct: return Colors::success().opacity(0.72);
    case State::missed: return Colors::warning().opacity(0.68);
    case State::wrong: return Colors::destructive().opacity(0.68);
    }
    // The switch has no default, so a compiler can warn when a new state lacks a case; this return
    // covers values outside the enum. The other switches below follow the same pattern.
    return Colors::surfaceMuted();
}

ThemeColor optionStateFill(State state)
{
    switch (state) {
    case State::normal: return Colors::surface();
    case State::selected: return Colors::accentTint();
    case State::eliminated: return Colors::surfaceMuted().opacity(0.65);
    // The right answer the learner did not pick reads as right, beside the wrong one picked: the
    // accent is the brand's red here, and an accent row read as a second wrong one.
    case State::correct:
    case State::missed: return Colors::success().opacity(0.12);
    case State::wrong: return Colors::destructive().opacity(0.10);
    }
    return Colors::surface();
}

ThemeColor optionBorder(State state)
{
    switch (state) {
    case State::normal:
    case State::eliminated: return Colors::border();
    case State::selected: return Colors::accentSoft();
    case State::correct:
    case State::missed: return Colors::success().opacity(0.6);
    case State::wrong: return Colors::destructive().opacity(0.6);
    }
    return Colors::border();
}

ThemeColor optionMarkerColor(State state)
{
    switch (state) {
    case State::normal: return Colors::textSecondary();
    case State::selected: return Colors::accent();
    case State::eliminated: return Colors::textTertiary();
    case State::correct:
    case State::missed: return Colors::success();
    case State::wrong: return Colors::destructive();
    }
    return Colors::textSecondary();
}

// Single or multiple choice changes the symbol only for normal and selected options. The remaining
// states use the same symbol for both kinds.
QString optionMarker(State state, bool isMultiple)
{
    switch (state) {
    case State::normal: return isMultiple ? QStringLiteral("square") : QStringLiteral("circle");
    case State::selected:
        return isMultiple ? QStringLiteral("checkmark.square.fill") : QStringLiteral("largecircle.fill.circle");
    case State::eliminated: return QStringLiteral("minus.circle");
    case State::correct: return QStringLiteral("checkmark.circle.fill");
    case State::missed: return QStringLiteral("circle.dashed");
    case State::wrong: return QStringLiteral("xmark.circle.fill");
    }
    return QStringLiteral("circle");
}

// Two outcomes borrow a state of another name: pending uses the muted look of an eliminated
// option, and partial uses missed. A partial result therefore has the warning colour as its tint
// but success as its fill.
QuizOptionVisualState outcomeState(QuizQuestionOutcome outcome)
{
    switch (outcome) {
    case QuizQuestionOutcome::unanswered: return State::normal;
    case QuizQuestionOutcome::pending: return State::eliminated;
    case QuizQuestionOutcome::correct: return State::correct;
    case QuizQuestionOutcome::partial: return State::missed;
    case QuizQuestionOutcome::incorrect: return State::wrong;
    }
    return State::normal;
}

// Each badge pairs its label with two colours; pending is the one outcome that uses the same theme
// colour for both.
OutcomeBadge outcomeBadge(QuizQuestionOutcome outcome)
{
    switch (outcome) {
    case QuizQuestionOutcome::unanswered: return {text("Unanswered"), Colors::textSecondary(), Colors::textTertiary()};
    case QuizQuestionOutcome::pending: return {text("Pending"), Colors::textSecondary(), Colors::textSecondary()};
    case QuizQuestionOutcome::correct: return {text("Correct"), Colors::successText(), Colors::success()};
    case QuizQuestionOutcome::partial: return {text("Partial"), Colors::warningText(), Colors::warning()};
    case QuizQuestionOutcome::incorrect: return {text("Wrong"), Colors::dangerText(), Colors::destructive()};
    }
    return {text("Unanswered"), Colors::textSecondary(), Colors::textTertiary()};
}

// Offers 10, 20, 50 and the full number, each capped at the number of questions. For 35 the capped
// values 10, 20, 35, 35 become 10, 20 and "All 35"; for 8 only "All 8" is left.
QList<PracticeCount> practiceCountOptions(qint64 questions)
{
    QList<qint64> values{std::min<qint64>(questions, 10), std::min<qint64>(questions, 20),
                         std::min<qint64>(questions, 50), questions};
    // std::unique removes only neighbouring duplicates, so the values have to be sorted first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QList<PracticeCount> options;
    for (const qint64 value : values)
        options.append({value, value == questions ? text("All %1").arg(value) : QString::number(value)});
    return options;
}

// Counts the changes from separator to word, so runs of spaces and blanks at either end add
// nothing: "  a  b " has 2 words and an empty string 0. Punctuation does not split a word.
qint64 wordCount(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = isSeparator(c);
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    return words;
}

Ring progressRing(const QuizAttemptViewModel& model)
{
    const auto& state = model.state();
    Ring ring;
    // At least 1 even without questions, which keeps the clamp range valid and the division below
    // defined. Question 3 of 12 gives a fraction of 0.25.
    ring.count = std::max<qint64>(1, model.orderedQuestions().size());
    ring.number = std::clamp<qint64>(model.displayQuestionNumber(), 1, ring.count);
    ring.fraction = double(ring.number) / double(ring.count);
    if (!state.currentQuestionId)
        ring.state = State::normal;
    else if (state.phase != QuizAttemptPhase::reviewingAnswers
             && !model.navigation().isAnswerLocked(state.currentQuestionId))
        ring.state = state.answeredIds.contains(*state.currentQuestionId) ? State::eliminated : State::selected;
    else
        ring.state = outcomeState(model.answers().questionOutcome(*state.currentQuestionId));
    return ring;
}

// Both limits are inclusive: 60 seconds still has the normal colour, 59 down to 10 the warning
// colour, and 9 or less the destructive one.
ThemeColor timerColor(qint64 seconds)
{
    if (seconds <= 9)
        return Colors::destructive();
    if (seconds <= 59)
        return Colors::warning();
    return Colors::textPrimary();
}

bool canAdvance(const QuizAttemptViewModel& model)
{
    const auto& state = model.state();
    // With the answer showing, moving on is allowed even from the last question, because the
    // footer's forward button then reads Finish. Without this case that button would be disabled.
    if (state.phase == QuizAttemptPhase::reviewing && state.showingAnswer)
        return true;
    return model.hasNextQuestion();
}

// Picks one of three layouts: going through the answers, answering, or looking at the answer just
// given. The order of the tests matters, since the review phase wins whatever showingAnswer says.
// Blocked buttons stay in the list, disabled, so the row keeps its shape.
QList<FooterButton> footerButtons(const QuizAttemptViewModel& model)
{
    using Kind = FooterButton::Kind;
    using Tone = FooterButton::Tone;
    const auto& state = model.state();
    // While an answer is being saved nothing may move, review or change it.
    const bool free = !state.isAnswerInFlight;
    if (state.phase == QuizAttemptPhase::reviewingAnswers)
        return {
            {Kind::previous, text("Previous"), std::nullopt, false, Tone::neutral, model.canGoBack()},
            {Kind::done, text("Done"), std::nullopt, true, Tone::primary, true},
            {Kind::next, text("Next"), std::nullopt, false, Tone::neutral, canAdvance(model)},
        };
    // Sure and Unsure are enabled by the same test; they differ in kind, label and tone.
    if (!state.showingAnswer)
        return {
            {Kind::previous, text("Previous"), QStringLiteral("chevron.left"), false, Tone::neutral,
             free && model.canGoBack()},
            {Kind::unsure, text("Unsure", "Quiz footer: submit the answer marked as unsure"), std::nullopt, true,
             Tone::soft, free && model.canSubmitAnswer()},
            {Kind::sure, text("Sure", "Quiz footer: submit the answer marked as sure"), std::nullopt, true,
             Tone::primary, free && model.canSubmitAnswer()},
            {Kind::skip, text("Skip"), QStringLiteral("chevron.right"), false, Tone::neutral,
             free && model.canSkipQuestion()},
        };
    // Whether a next question can be resolved decides between Next and Finish; whether the button
    // works is decided separately by canAdvance().
    const bool next = model.resolveNextQuestion().has_value();
    return {
        {Kind::previous, text("Previous"), std::nullopt, false, Tone::neutral, free && model.canGoBack()},
        {next ? Kind::next : Kind::finish, next ? text("Next") : text("Finish"), std::nullopt, true, Tone::primary,
         free && canAdvance(model)},
    };
}

std::optional<SourceAnswer> sourceAnswer(const std::optional<QString>& fileHash,
                                         const std::optional<QList<qint64>>& evidencePageIndices,
                                         const QString& questionId)
{
    // A source needs both a file and at least one page. The empty check also protects the
    // dereferences below, as minmax_element returns the end iterator for an empty list.
    if (!fileHash || !evidencePageIndices || evidencePageIndices->isEmpty())
        return std::nullopt;
    // Evidence pages may come in any order, and gaps are not kept: zero-based indices 4, 2 and 7
    // become the range from page 3 to page 8, opening at page 3.
    const auto [low, high] = std::minmax_element(evidencePageIndices->cbegin(), evidencePageIndices->cend());
    // Saturating: an index at the top of the range still names a page.
    const auto page = [](qint64 index) { return index >= LLONG_MAX - 1 ? LLONG_MAX : index + 1; };
    // A request never starts before page 1, and its end is never before its start.
    const qint64 start = std::max<qint64>(1, page(*low));
    const qint64 end = std::max(start, page(*high));
    return SourceAnswer{page(*low),
                        QuizPdfSourceRequest{.fileHash = *fileHash,
                                             .startPage = start,
                                             .endPage = end,
                                             .targetPage = start,
                                             .questionId = questionId,
                                             .label = text("Source answer")}};
}

// Keeps the order of the occlusion's masks and passes their positions on unscaled; the figure view
// multiplies them by the picture's size. Only target masks get a badge: a question mark while
// covered, a tick once uncovered.
QList<MaskLook> maskLooks(const QuizOcclusion& occlusion, bool revealed)
{
    const QSet<QString> targets = occlusion.targetMaskIds();
    QList<MaskLook> looks;
    for (const auto& mask : occlusion.masks) {
        MaskLook look{.id = mask.id, .x = mask.x, .y = mask.y, .w = mask.w, .h = mask.h};
        look.target = targets.contains(mask.id);
        look.covered = occlusion.isMaskCovered(mask.id, revealed);
        if (look.target)
            look.badge = look.covered ? text("?") : text("✓");
        looks.append(look);
    }
    return looks;
}

double autoStartFraction(qint64 secondsRemaining)
{
    return std::clamp((3.0 - double(secondsRemaining)) / 3.0, 0.0, 1.0);
}

// A missing id and one that is empty after trimming both give quiz.task.standalone.
QString screenName(const std::optional<QString>& planTaskId)
{
    const QString task = planTaskId ? text::trimmed(*planTaskId) : QString();
    return QStringLiteral("quiz.task.") + (task.isEmpty() ? QStringLiteral("standalone") : task);
}

// The fallback applies only when there is no quiz or it has no name; a name that is present but
// empty is returned as it is.
QString quizTitle(const QuizAttemptViewModel& model)
{
    const auto& quiz = model.state().quiz;
    return quiz && quiz->name ? *quiz->name : text("Quiz");
}

// Same lookup as quizTitle(), but an unnamed quiz is called untitled here.
QString setupTitle(const QuizAttemptViewModel& model)
{
    const auto& quiz = model.state().quiz;
    return quiz && quiz->name ? *quiz->name : text("Untitled Quiz");
}

// Every mode other than test is labelled as a quiz.
QString startButtonLabel(QuizReviewMode mode)
{
    return text("Start %1").arg(mode == QuizReviewMode::test ? QStringLiteral("Test") : QStringLiteral("Quiz"));
}

} // namespace sorvel::QuizAttemptLooks
