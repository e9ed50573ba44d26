/*
 * Turns a finished quiz and its recorded answers into a request for a new quiz on the same source.
 * The free functions derive the settings, scope, missed questions and instruction text without
 * touching shared state; the view model holds the results and drives the two background calls.
 * loadEmphasis has to finish, well or badly, before submit does anything, because the emphasis
 * starts as loading and canSubmit refuses that state. submit then builds the request on the
 * calling thread, shows a pending row and starts the generation on a worker. State changes are
 * announced through changed().
 */
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Not `tr`: inside the view models that would be QObject::tr, under the class's own context.
QString say(const char* text) { return QCoreApplication::translate("Quizzes", text); }

// Shared by the prefilled count, the check in canSubmit and the clamp on the request, so the three
// cannot disagree.
constexpr qint64 maxQuestionCount = 50;
// Limits only the questions quoted in the instruction; the total stated there is still the full
// number.
constexpr qsizetype listedMissed = 12;

} // namespace

namespace NewQuizOnTopics {

// The base class gets a UTF-8 copy for what(), while message_ keeps the QString that submit can
// show.
BuildFailure::BuildFailure(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message)
{
}

// Settings that name no usable value fall back to fixed ones, so the sheet can be prefilled from a
// quiz with sparse settings.
Defaults defaults(const Quiz& quiz)
{
    const QuizSettings& settings = quiz.settings;
    qint64 count = 0;
    // The first source that applies wins: the requested count, then the quiz's own count, then the
    // number of questions loaded. A stored count of -3 becomes 0 here and so ends as 20, without
    // looking at the loaded questions; a count of 80 ends as 50.
    if (settings.questionCount >= 1)
        count = settings.questionCount;
    else if (quiz.questionCount)
        count = std::max<qint64>(0, *quiz.questionCount);
    else
        count = quiz.questions ? quiz.questions->size() : 0;
    Defaults result;
    result.questionCount = count == 0 ? 20 : std::min(count, maxQuestionCount);
    result.questionFormat =
        settings.questionFormat == QStringLiteral("shortAnswer") ? QuestionFormat::shortAnswer : QuestionFormat::mcq;
    result.answerMode = settings.answerMode;
    result.difficulty = settings.difficulty.value_or(QStringLiteral("calibrated"));
    result.revealMode = settings.revealMode;
    result.grouped = settings.grouped.value_or(false);
    result.targetGroupSize = settings.targetGroupSize.value_or(3);
    result.targetCognitiveMix = settings.targetCognitiveMix;
    return result;
}

// The input 4, -1, 2, 4 gives 2, 4. A list with nothing valid in it comes back as nullopt, which
// lets sourceScope move on to its next candidate and lets pageLabel call first() and last()
// without an empty check.
std::optional<QList<qint64>> normalizedPageIndices(const std::optional<QList<qint64>>& indices)
{
    if (!indices)
        return std::nullopt;
    QList<qint64> pages;
    for (const qint64 index : *indices)
        if (index >= 0 && !pages.contains(index))
            pages.append(index);
    std::sort(pages.begin(), pages.end());
    return pages.isEmpty() ? std::nullopt : std::optional<QList<qint64>>(pages);
}

std::optional<QList<qint64>> questionSourcePages(const Quiz& quiz)
{
    QList<qint64> pages;
    // Pages shared by several questions are added repeatedly here; the normalising step removes
    // the repeats.
    for (const auto& question : quiz.questions.value_or(QList<QuizQuestion>{}))
        pages.append(question.sourcePageIndices().value_or(QList<qint64>{}));
    return normalizedPageIndices(pages);
}

// Returns nullopt only when there is no file hash left after trimming, which submit reports as a
// missing source file. Missing generation details leave the other fields unset.
std::optional<Scope> sourceScope(const Quiz& quiz, const std::optional<QList<qint64>>& planPageIndices)
{
    const QString fileHash = quiz.fileHash ? quiz.fileHash->trimmed() : QString();
    if (fileHash.isEmpty())
        return std::nullopt;
    Scope scope;
    scope.fileHash = fileHash;
    if (const auto& generation = quiz.generation) {
        scope.mode = generation->mode;
        scope.chapterId = generation->chapterId;
        scope.query = generation->query;
        scope.topK = generation->topK;
    }
    // Ordered by preference: the plan's pages, the pages the quiz was generated from, its primary
    // pages, then the pages its questions cite. The first list with a valid page is taken whole
    // and lists are not merged. If none has one, pageIndices stays unset.
    for (const auto& candidate :
         {planPageIndices, quiz.generation ? quiz.generation->pageIndices : std::nullopt,
          quiz.generation ? quiz.generation->primaryPageIndices : std::nullopt, questionSourcePages(quiz)}) {
        if (auto pages = normalizedPageIndices(candidate)) {
            scope.pageIndices = std::move(pages);
            break;
        }
    }
    return scope;
}

// Keeps only the field that belongs to the mode, so a query left over in a chapter scope is
// dropped. A missing mode counts as whole, which needs neither field.
ValidatedScope validateScope(const Scope& scope)
{
    switch (scope.mode.value_or(QuizGeneration::Mode::whole)) {
    case QuizGeneration::Mode::chapter: {
        const QString chapter = scope.chapterId ? text::trimmed(*scope.chapterId) : QString();
        if (chapter.isEmpty())
            throw BuildFailure(BuildFailure::Kind::invalidScope,
                               QStringLiteral("chapterId is required when scope is 'chapter'."));
        return {.mode = GenerationScopeMode::chapter, .chapterId = chapter};
    }
    case QuizGeneration::Mode::semantic: {
        const QString query = scope.query ? text::trimmed(*scope.query) : QString();
        if (query.isEmpty())
            throw BuildFailure(BuildFailure::Kind::invalidScope,
                               QStringLiteral("Non-empty query is required when scope is 'semantic'."));
        return {.mode = GenerationScopeMode::semantic, .query = query};
    }
    case QuizGeneration::Mode::whole:
        break;
    }
    return {};
}

// Gives a share from 0 to 1, or nullopt when the grade holds nothing to measure against. The
// distinction matters to missedQuestions, which skips an unknown score but counts 0 as missed.
std::optional<double> longAnswerScore(const std::optional<LongAnswerGrade>& grade)
{
    if (!grade)
        return std::nullopt;
    double earned = 0;
    double total = 0;
    for (const auto& criterion : grade->criteria.value_or(QList<LongAnswerGrade::Criterion>{})) {
        // A criterion without a finite, positive maximum is left out of both sums, so it neither
        // helps nor hurts the score.
        if (!criterion.maxPoints || !std::isfinite(*criterion.maxPoints) || *criterion.maxPoints <= 0)
            continue;
        const double awarded = std::isfinite(criterion.awardedPoints) ? criterion.awardedPoints : 0;
        // Clamped per criterion, so surplus points on one cannot cover a loss on another: 3 of 4
        // and 7 of 6 add up to 9 of 10, a score of 0.9.
        earned += std::clamp(awarded, 0.0, *criterion.maxPoints);
        total += *criterion.maxPoints;
    }
    if (total > 0)
        return std::min(1.0, earned / total);
    // The overall score is used only when no criterion counted. A score of 7 with a maximum of 10
    // gives 0.7; a score that is not finite gives 0.
    if (std::isfinite(grade->maxScore) && grade->maxScore > 0) {
        if (!std::isfinite(grade->score))
            return 0.0;
        return std::clamp(std::min(grade->score, grade->maxScore) / grade->maxScore, 0.0, 1.0);
    }
    return std::nullopt;
}

// Scores each answer by its question's type, keeps one score per question and returns those below
// full marks.
QList<MissedQuestion> missedQuestions(const Quiz& quiz, const QList<QuizAttemptAnswerRecord>& answers)
{
    QHash<QString, QuizQuestion> byId;
    // Questions with an empty id are not indexed, and answers whose question is not found here are
    // passed over below.
    for (const auto& question : quiz.questions.value_or(QList<QuizQuestion>{}))
        if (!question.id().isEmpty())
            byId.insert(question.id(), question);
    QList<QString> order;
    QHash<QString, double> scores;
    for (const auto& answer : answers) {
        const auto found = byId.constFind(answer.questionId);
        if (found == byId.cend())
            continue;
        std::optional<double> score;
        const QList<QString> values = answer.userAnswer.answerValues();
        if (found->isLongAnswer()) {
            score = longAnswerScore(answer.grading);
        } else if (const auto* single = found->mcqSingle()) {
            // No answer at all scores 0 and so counts as missed.
            score = !values.isEmpty() && values.first() == single->correctAnswer ? 1.0 : 0.0;
        } else if (const auto* multiple = found->mcqMultiple()) {
            const QSet<QString> correct(multiple->correctAnswers.cbegin(), multiple->correctAnswers.cend());
            const QSet<QString> chosen(values.cbegin(), values.cend());
            // Choosing more options than are correct scores 0, so ticking everything earns
            // nothing. With A, B and C correct, choosing A and B gives 2/3 and is still missed. A
            // full score therefore needs exactly the correct set; order and repeats do not matter.
            score = !correct.isEmpty() && correct.size() >= chosen.size()
                        ? double(QSet<QString>(correct).intersect(chosen).size()) / double(correct.size())
                        : 0.0;
        }
        // An ungraded long answer, or a question of a type not handled above, is skipped and
        // leaves any earlier score for that question as it was.
        if (!score)
            continue;
        if (!scores.contains(answer.questionId))
            order.append(answer.questionId);
        // Replaces the earlier score while order keeps the first position, so a question answered
        // wrongly and later correctly is not reported as missed.
        scores.insert(answer.questionId, *score);
    }
    QList<MissedQuestion> missed;
    for (const auto& id : order)
        if (scores.value(id) < 1)
            missed.append({.id = id, .question = byId.value(id).question()});
    return missed;
}

QString compactQuestionText(const QString& text)
{
    // Every Unicode white-space character splits, not only the ASCII ones.
    QString compact = text::trimmed(text::collapsedWhitespace(text));
    // Counted in graphemes so that a cut cannot split an accented letter or an emoji. A text of
    // exactly 200 stays whole.
    if (text::graphemeCount(compact) > 200) {
        compact = text::prefixGraphemes(compact, 199);
        // Removes a space left at the cut, so the ellipsis follows directly after a word.
        while (!compact.isEmpty() && compact.back().isSpace())
            compact.chop(1);
        compact += QChar(0x2026);
    }
    return compact;
}

// Builds the instruction sent with the request, which is why its text does not go through say().
// With 15 missed questions it states 15, lists 12 and ends with "(and 3 more)". An empty list
// gives an empty string.
QString missedQuestionsEmphasis(const QList<MissedQuestion>& missed)
{
    if (missed.isEmpty())
        return {};
    const qsizetype n = missed.size();
    QStringList lines{
        QStringLiteral("The learner has already answered questions on this material and got %1 %2 wrong.")
            .arg(n)
            .arg(n == 1 ? QStringLiteral("question") : QStringLiteral("questions")),
        QStringLiteral("Emphasize the concepts behind these missed questions. Do not repeat them verbatim; write new "
                       "questions that test the same concepts from different angles."),
        QStringLiteral("Missed questions:")};
    for (qsizetype i = 0; i < std::min(n, listedMissed); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + compactQuestionText(missed[i].question));
    if (n > listedMissed)
        lines.append(QStringLiteral("(and %1 more)").arg(n - listedMissed));
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> pageLabel(const std::optional<QList<qint64>>& indices)
{
    const auto pages = normalizedPageIndices(indices);
    if (!pages)
        return std::nullopt;
    // Indices count from 0 and labels from 1. Only the ends are shown, so indices 2, 4 and 7 read
    // as pages 3 to 8.
    const qint64 first = pages->first() + 1;
    const qint64 last = pages->last() + 1;
    if (first == last)
        return say("Page %1").arg(first);
    return say("Pages %1\u2013%2").arg(first).arg(last);
}

QString formatLabel(const Defaults& defaults)
{
    // Tested first because the answer mode describes multiple choice only.
    if (defaults.questionFormat == QuestionFormat::shortAnswer)
        return say("short answer");
    switch (defaults.answerMode) {
    case QuizSettings::AnswerMode::mixed:
        return say("multiple choice, mixed");
    case QuizSettings::AnswerMode::multiple:
        return say("multiple choice, several answers");
    case QuizSettings::AnswerMode::single:
        break;
    }
    return say("multiple choice");
}

} // namespace NewQuizOnTopics

// The initialisers rely on the declaration order in the class: defaults_ reads the quiz_ member,
// since the parameter has been moved from by then, and countText_ reads defaults_. Reordering
// those members would read them before they are built.
NewQuizOnTopicsViewModel::NewQuizOnTopicsViewModel(QuizFeatureDependencies dependencies, QString setId, Quiz quiz,
                                                   std::optional<QList<qint64>> planPageIndices,
                                                   QuizAttemptAuthorityContext authority,
                                                   PendingGenerationsStore* pending, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)), quiz_(std::move(quiz)),
      planPageIndices_(std::move(planPageIndices)), authority_(authority), pending_(pending),
      defaults_(NewQuizOnTopics::defaults(quiz_)), countText_(QString::number(defaults_.questionCount))
{
}

NewQuizOnTopicsViewModel::~NewQuizOnTopicsViewModel() = default;

void NewQuizOnTopicsViewModel::setCountText(const QString& text)
{
    // Unchanged text emits nothing, so a view that writes the value back on changed() does not
    // loop.
    if (countText_ == text)
        return;
    countText_ = text;
    emit changed();
}

// Accepts ASCII digits only, with spaces around them allowed. The digit check is needed because
// toLongLong would also take a sign, as in "+5". A number too large for 64 bits gives nullopt; the
// range from 1 to 50 is left to canSubmit.
std::optional<qint64> NewQuizOnTopicsViewModel::parsedCount() const
{
    const QString trimmed = text::trimmed(countText_);
    if (trimmed.isEmpty() ||
        !std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool NewQuizOnTopicsViewModel::canSubmit() const
{
    const auto count = parsedCount();
    // An unavailable emphasis does not block, so a failed read of the attempt still allows a new
    // quiz. didCreate_ is not cleared again, which limits a model to one successful start.
    return count && *count >= 1 && *count <= maxQuestionCount && !isSubmitting_ && !didCreate_ &&
           emphasis_.kind != Emphasis::Kind::loading;
}

// Also the title of the pending row that submit adds to the store.
QString NewQuizOnTopicsViewModel::title() const
{
    const auto scope = NewQuizOnTopics::sourceScope(quiz_, planPageIndices_);
    if (const auto label = scope ? NewQuizOnTopics::pageLabel(scope->pageIndices) : std::nullopt)
        return say("New quiz · %1").arg(*label);
    return say("New quiz on these topics");
}

// Reads, for example, "Same file · Pages 3–5 · multiple choice. Your previous attempt is kept.";
// without a source file only the format comes before the last sentence.
QString NewQuizOnTopicsViewModel::sourceSummary() const
{
    const auto scope = NewQuizOnTopics::sourceScope(quiz_, planPageIndices_);
    QStringList parts;
    if (scope)
        parts.append(say("Same file"));
    if (const auto label = scope ? NewQuizOnTopics::pageLabel(scope->pageIndices) : std::nullopt)
        parts.append(*label);
    parts.append(NewQuizOnTopics::formatLabel(defaults_));
    return parts.join(QStringLiteral(" · ")) + say(". Your previous attempt is kept.");
}

QString NewQuizOnTopicsViewModel::emphasisText() const
{
    switch (emphasis_.kind) {
    case Emphasis::Kind::loading:
        return say("Checking your last attempt…");
    case Emphasis::Kind::unavailable:
        return say("Your last attempt could not be read, so the new quiz covers the same topics without extra emphasis.");
    case Emphasis::Kind::ready:
        break;
    }
    if (emphasis_.missed.isEmpty())
        return say("No missed answers found. The new quiz covers the same topics.");
    return say("Emphasis on the %1 questions you missed.").arg(emphasis_.missed.size());
}

void NewQuizOnTopicsViewModel::loadEmphasis(std::function<void()> done)
{
    // The worker gets copies of what it needs and does not read the model's members, which belong
    // to the GUI thread. Being in tasks_ ties this read to the model's lifetime.
    tasks_.add(runTask(
        this,
        [repository = dependencies_.quizzesRepository, setId = setId_, quizId = quiz_.id, authority = authority_] {
            return repository->readAttempt(setId, quizId, authority);
        },
        [this, done](const QuizAttemptReadResult& read) {
            emphasis_ = {.kind = Emphasis::Kind::ready, .missed = NewQuizOnTopics::missedQuestions(quiz_, read.answers)};
            emit changed();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr&) {
            // A failed read sets no error message; emphasisText explains it and the quiz can still
            // be started.
            emphasis_ = {.kind = Emphasis::Kind::unavailable};
            emit changed();
            if (done)
                done();
        }));
}

// Each path ends by calling finish: at once when nothing can be sent, otherwise from the callback
// for success or failure.
void NewQuizOnTopicsViewModel::submit(std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    const auto count = parsedCount();
    // A refused call changes no state and emits nothing; only done runs.
    if (!canSubmit() || !count) {
        finish();
        return;
    }
    const QList<NewQuizOnTopics::MissedQuestion> missed =
        emphasis_.kind == Emphasis::Kind::ready ? emphasis_.missed : QList<NewQuizOnTopics::MissedQuestion>{};
    std::optional<NewQuizOnTopics::Scope> scope;
    NewQuizOnTopics::ValidatedScope validated;
    try {
        scope = NewQuizOnTopics::sourceScope(quiz_, planPageIndices_);
        // Thrown so that both kinds of failure share the one handler below, which supplies the
        // localised text for this kind and shows the message itself for an invalid scope.
        if (!scope)
            throw NewQuizOnTopics::BuildFailure(NewQuizOnTopics::BuildFailure::Kind::noSourceFile, {});
        validated = NewQuizOnTopics::validateScope(*scope);
    } catch (const NewQuizOnTopics::BuildFailure& failure) {
        errorMessage_ = failure.kind() == NewQuizOnTopics::BuildFailure::Kind::invalidScope
                            ? failure.message()
                            : say("No source file is linked to this quiz.");
        emit changed();
        finish();
        return;
    }
    const bool mcq = defaults_.questionFormat == NewQuizOnTopics::QuestionFormat::mcq;
    QuizGenerationRequest request;
    request.setId = setId_;
    // Mode, chapter and query come from the validated scope, while topK and the file hash come
    // from the raw one because ValidatedScope does not carry them.
    request.scope = GenerationRequestScope{.fileHash = scope->fileHash,
                                           .mode = validated.mode,
                                           .chapterId = validated.chapterId,
                                           .query = validated.query,
                                           .topK = scope->topK};
    request.chosenLanguage = QString();
    request.promptInjection = QString();
    request.questionCount = std::clamp<qint64>(*count, 1, maxQuestionCount);
    // Left unset for short answers, where a mode carried over from the old quiz would have no
    // meaning.
    if (mcq)
        request.answerMode = toRaw(defaults_.answerMode);
    request.copyVerbatim = false;
    request.generationInstruction = NewQuizOnTopics::missedQuestionsEmphasis(missed);
    request.instructionDriven = false;
    request.questionFormat = toRaw(defaults_.questionFormat);
    request.difficulty = defaults_.difficulty;
    if (mcq && defaults_.revealMode == QStringLiteral("onSelect"))
        request.revealMode = QStringLiteral("onSelect");
    request.grouped = defaults_.grouped;
    if (defaults_.grouped)
        request.targetGroupSize = defaults_.targetGroupSize;
    request.targetCognitiveMix = defaults_.targetCognitiveMix;
    request.pageIndices = scope->pageIndices;
    // One tier for every quiz made this way: a follow-up on known material, not a first pass.
    request.reasoningTier = QStringLiteral("fast");

    // Set before the task starts, so a second submit is refused by canSubmit while the first is
    // still running.
    isSubmitting_ = true;
    errorMessage_.reset();
    emit changed();
    // Not in the model's bag, and the quiz's row is the session's: once the server makes it, the
    // quiz list shows it coming whether or not this screen still does. The row shows as the start
    // goes, which ends it by its id when the quiz comes with it; a refused start takes it back.
    const QPointer<PendingGenerationsStore> store(pending_ ? pending_ : dependencies_.pendingGenerations.get());
    // Added before the task starts, so the worker has the row's id both for the send scope and for
    // taking the row back.
    const std::optional<QString> row = store ? std::optional(store->begin(setId_, PendingGenerationKind::quiz, title())) : std::nullopt;
    runTask(
        this,
        [repository = dependencies_.generationRepository, request, store, row] {
            // Lives until the lambda ends and so spans the whole start call; without a row none is
            // opened.
            std::optional<GenerationSendScope> sending;
            if (row)
                sending.emplace(*row);
            try {
                repository->startQuizGeneration(request);
            } catch (...) {
                // Taken back whether or not the sheet still shows.
                if (QCoreApplication* app = QCoreApplication::instance(); app && row)
                    postCall(app, [store, id = *row] {
                        if (store)
                            store->remove(id);
                    });
                // Passed on so that the failure callback below still runs and sets the error
                // message.
                throw;
            }
        },
        [this, finish] {
            // Set together with clearing isSubmitting_, before changed(), so no listener sees a
            // moment in which canSubmit is true again.
            didCreate_ = true;
            isSubmitting_ = false;
            emit changed();
            finish();
        },
        [this, finish](const std::exception_ptr& error) {
            const QString message = text::trimmed(FeatureLog::userMessage(error));
            // An empty message, or one starting with a brace and so likely raw JSON, is replaced
            // by a general sentence. didCreate_ stays false, so the learner can try again.
            errorMessage_ = message.isEmpty() || message.startsWith(QLatin1Char('{')) ? say("Could not start the new quiz.")
                                                                                      : message;
            isSubmitting_ = false;
            emit changed();
            finish();
        });
}

} // namespace sorvel

#include "moc_NewQuizOnTopics.cpp"
