#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDomain/Quiz/QuizGrading.h"
#include "SorvelDomain/Quiz/QuizStimulus.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

class QuizAttemptViewModel;

// The attempt screen's decisions that are not drawing: texts, colours and which controls show, as
// pure functions of the view model's state, so the screen and its tests read the same answers.
namespace QuizAttemptLooks {

// "1:05": whole minutes, then the seconds in two digits; minutes are not folded into hours.
QString clockText(qint64 seconds);

// The two colours of an option state: the ring and answer rows take the tint, the option card
// the fill. The card's own border and marker follow below.
ThemeColor optionStateTint(QuizOptionVisualState state);
ThemeColor optionStateFill(QuizOptionVisualState state);
ThemeColor optionBorder(QuizOptionVisualState state);
ThemeColor optionMarkerColor(QuizOptionVisualState state);
QString optionMarker(QuizOptionVisualState state, bool isMultiple);
// The state an outcome colours the ring and the answer rows with.
QuizOptionVisualState outcomeState(QuizQuestionOutcome outcome);

struct OutcomeBadge {
    QString label{};
    ThemeColor textColor;
    ThemeColor capsuleColor;
};
OutcomeBadge outcomeBadge(QuizQuestionOutcome outcome);

// The practice counts offered for `questions` ordered questions, ascending, each once, with its label
// ("All 35" for the count of every question).
struct PracticeCount {
    qint64 value = 0;
    QString label{};
    bool operator==(const PracticeCount&) const = default;
};
QList<PracticeCount> practiceCountOptions(qint64 questions);

// Words of a long answer: runs of characters that are neither white space nor line breaks.
qint64 wordCount(const QString& text);

// The progress ring: the number shown (1...count, count taken as 1 when there are none), the part
// of the circle drawn and the state it is coloured by.
struct Ring {
    qint64 number = 1;
    qint64 count = 1;
    double fraction = 1;
    QuizOptionVisualState state = QuizOptionVisualState::normal;
    bool operator==(const Ring&) const = default;
};
Ring progressRing(const QuizAttemptViewModel& model);

// The timer chip's colour for the seconds left: destructive to 9, warning to 59, else primary text.
ThemeColor timerColor(qint64 seconds);

// The footer's buttons, left to right, for the view model as it stands.
struct FooterButton {
    enum class Kind { previous, unsure, sure, skip, next, finish, done };
    enum class Tone { primary, soft, neutral };
    Kind kind = Kind::previous;
    QString title{};
    // Set for the buttons that show only their symbol; the title is their accessible name.
    std::optional<QString> icon{};
    bool expands = false;
    Tone tone = Tone::neutral;
    bool enabled = false;
    bool operator==(const FooterButton&) const = default;
};
QList<FooterButton> footerButtons(const QuizAttemptViewModel& model);
// Whether Next, or Next-or-Finish, moves on.
bool canAdvance(const QuizAttemptViewModel& model);

// The source-answer button of a question: the first evidence page as 1-based title number, and
// the request it sends (start and target the first page, end the last).
struct SourceAnswer {
    qint64 page = 1;
    QuizPdfSourceRequest request{};
    bool operator==(const SourceAnswer&) const = default;
};
std::optional<SourceAnswer> sourceAnswer(const std::optional<QString>& fileHash,
                                         const std::optional<QList<qint64>>& evidencePageIndices,
                                         const QString& questionId);

// One mask of a masked figure as drawn: its box in fractions of the image, whether it is asked
// about and still covered, and the badge of an asked-about mask ("?" covered, "✓" open).
struct MaskLook {
    QString id{};
    double x = 0, y = 0, w = 0, h = 0;
    bool target = false;
    bool covered = false;
    std::optional<QString> badge{};
    bool operator==(const MaskLook&) const = default;
};
QList<MaskLook> maskLooks(const QuizOcclusion& occlusion, bool revealed);

// The part of the 3 s auto-start countdown that has passed, 0 to 1.
double autoStartFraction(qint64 secondsRemaining);

// "quiz.task." and the plan task id, or "standalone" without one.
QString screenName(const std::optional<QString>& planTaskId);
// The quiz's name, else "Quiz" (the title bar); the setup's header says "Untitled Quiz" instead.
QString quizTitle(const QuizAttemptViewModel& model);
QString setupTitle(const QuizAttemptViewModel& model);
QString startButtonLabel(QuizReviewMode mode);

} // namespace QuizAttemptLooks
} // namespace sorvel
