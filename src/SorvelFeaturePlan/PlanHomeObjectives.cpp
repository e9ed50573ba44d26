/*
 * Works out which warm-up quizzes to offer, when to credit finished ones, and what the plan home
 * shows about learning objectives. The flows follow one pattern: a step on the GUI thread through
 * onPart copies what the reads need, the repositories are read on the worker pool, and a last step
 * publishes the results. Failed reads are absorbed one by one, so one failure leaves the other
 * results usable, while checkCancellation in each handler still lets a cancelled flow end. The
 * warm-up pass fills the sets of quiz ids that the credit flow later takes its candidates from.
 */
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <limits>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto objectivesSpacing = 30s;
// Applied after the span keys are made distinct and sorted; the quiz limit below counts listed
// quizzes of every kind, before the warm-up ones are picked out.
constexpr qsizetype spanKeyLimit = 40;
constexpr qsizetype quizListLimit = 100;

QString planTr(const char* text, int n = -1) { return QCoreApplication::translate("Plan", text, nullptr, n); }

bool isWarmupQuiz(const QString& id) { return id.startsWith(QStringLiteral("warmup:")); }

// A result without an attempt counts as unfinished, even if it carries answers.
bool isFinished(const QuizAttemptReadResult& result)
{
    return result.attempt && result.attempt->cursor.value == QStringLiteral("completed");
}

// The first source reference that names a file and a first page, as (file, first, last).
struct PageSpan {
    QString fileHash;
    qint64 first = 0;
    qint64 last = 0;
};

// References without a file or a first page are skipped. A last page that is missing or lies
// before the first collapses the span to one page: 12 to 15 stays as it is, while 12 to 9, or 12
// with no end, gives 12 to 12.
std::optional<PageSpan> firstPageSpan(const SubjectPlanTask& task)
{
    for (const PlanTaskSourceRef& ref : task.sourceRefs) {
        if (!ref.fileHash || ref.fileHash->isEmpty() || !ref.pageStart)
            continue;
        const qint64 first = *ref.pageStart;
        const qint64 last = ref.pageEnd && *ref.pageEnd > first ? *ref.pageEnd : first;
        return PageSpan{*ref.fileHash, first, last};
    }
    return std::nullopt;
}

} // namespace

PlanHomeObjectives::PlanHomeObjectives(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home) {}

PlanHomeObjectives::~PlanHomeObjectives() = default;

QString PlanHomeObjectives::warmupCreditDismissedKey() const
{
    return QStringLiteral("warmupCreditDismissed.") + home_.dependencies().userId.value_or(QStringLiteral("anonymous")) + u'.'
        + home_.setId();
}

// Without a preferences store the note counts as not dismissed.
bool PlanHomeObjectives::warmupCreditDismissed() const
{
    const auto& preferences = home_.dependencies().preferences;
    return preferences && preferences->boolValue(PreferenceKey{warmupCreditDismissedKey()});
}

void PlanHomeObjectives::dismissWarmupCredit()
{
    // Stored before the text is cleared, because clearing it emits changed() and a listener that
    // asks for the credit again must already find the dismissal.
    if (home_.dependencies().preferences)
        home_.dependencies().preferences->setBool(PreferenceKey{warmupCreditDismissedKey()}, true);
    setPublished(*this, warmupCreditText_, std::nullopt);
}

QString PlanHomeObjectives::warmupCreditMessage(qint64 objectiveCount)
{
    // Reached when a warm-up quiz is finished but no measured objective is known for it, for
    // instance because the mastery read failed.
    if (objectiveCount < 1)
        return planTr("Quick quiz done. Your answers are saved.");
    return QCoreApplication::translate("Plan", "Quick quiz counted: progress on %Ln objectives.", nullptr, pluralCount(objectiveCount));
}

// Runs on the worker pool and goes to the GUI thread for each look at the id sets. Every listed
// warm-up quiz not yet known as finished has its attempt read: a finished one is remembered and
// dropped, a begun one is marked as opened and still offered. The offer keeps the order of the
// listing and replaces the old one as a whole; without a listing it becomes empty.
void PlanHomeObjectives::warmupPass(const FlowContext& context, const std::shared_ptr<QuizzesRepository>& quizzes,
                                    const std::optional<QList<Quiz>>& listed)
{
    QList<Quiz> offered;
    const QList<Quiz> all = listed.value_or(QList<Quiz>()).mid(0, quizListLimit);
    for (const Quiz& quiz : all) {
        if (!isWarmupQuiz(quiz.id))
            continue;
        const QString id = quiz.id;
        // Quizzes found finished in an earlier pass cost no further read.
        if (onPart(context, [id](PlanHomeObjectives& objectives) { return objectives.warmupDoneIds_.contains(id); }))
            continue;
        // Stays empty when there is no repository or the read fails; the quiz is then offered,
        // since nothing shows that it is finished.
        std::optional<QuizAttemptReadResult> read;
        if (quizzes) {
            try {
                read = quizzes->readAttempt(context.setId, id, QuizAttemptAuthorityContext{});
            } catch (...) {
                checkCancellation();
            }
        }
        if (read && isFinished(*read)) {
            onPart(context, [id](PlanHomeObjectives& objectives) { objectives.warmupDoneIds_.insert(id); });
            continue;
        }
        // Answers without an attempt also count as having begun.
        if (read && (read->attempt || !read->answers.isEmpty())) {
            onPart(context, [id](PlanHomeObjectives& objectives) {
                if (objectives.warmupOpenedIds_.contains(id))
                    return;
                // The set is changed in place rather than through setPublished, so the signal is
                // sent by hand, and only for a new id.
                objectives.warmupOpenedIds_.insert(id);
                emit objectives.changed();
            });
        }
        offered.append(quiz);
    }
    checkCancellation();
    onPart(context, [offered](PlanHomeObjectives& objectives) {
        setPublished(objectives, objectives.warmupQuizzes_, offered);
    });
}

// Filters the published offer on every call, so a change in the files or their ingest progress
// takes effect without another warm-up pass. Until the files are known nothing is held back. A
// quiz that names no file, or a file absent from the list, stays in.
QList<Quiz> PlanHomeObjectives::buildWarmupQuizzes() const
{
    const std::optional<QList<SetFile>>& files = home_.buildFiles();
    if (!files)
        return warmupQuizzes_;
    const PlanBuildSteps::IngestMap& ingests = home_.buildIngest();
    QSet<QString> excluded;
    for (const SetFile& file : *files) {
        const auto entry = ingests.constFind(file.id);
        const auto ingest = entry == ingests.cend() ? std::nullopt : std::optional(*entry);
        if (!file.isStudySource() || PlanBuildSteps::fileState(file, ingest) == PlanBuildSteps::FileState::failed)
            excluded.insert(file.id);
    }
    QList<Quiz> offered;
    for (const Quiz& quiz : warmupQuizzes_)
        if (!quiz.fileHash || !excluded.contains(*quiz.fileHash))
            offered.append(quiz);
    return offered;
}

void PlanHomeObjectives::refreshWarmupCredit()
{
    home_.spawn([context = home_.flowContext(this)] { refreshWarmupCreditFlow(context); });
}

// Reads the attempts of all candidate quizzes again and publishes the credit note if at least one
// is finished. It gives up early when there is no plan snapshot, the note is already showing or it
// was dismissed.
void PlanHomeObjectives::refreshWarmupCreditFlow(const FlowContext& context)
{
    struct Start {
        QuizAttemptAuthorityContext authority{};
        QSet<QString> candidates{};
        std::shared_ptr<QuizzesRepository> quizzes{};
        std::shared_ptr<MasteryRepository> mastery{};
    };
    const std::optional<Start> start = onPart(context, [](PlanHomeObjectives& objectives) -> std::optional<Start> {
        const std::optional<SubjectPlanSnapshot>& shown = objectives.home_.snapshot();
        if (!shown || objectives.warmupCreditText_ || objectives.warmupCreditDismissed())
            return std::nullopt;
        const PlanFeatureDependencies& dependencies = objectives.home_.dependencies();
        Start begun{.quizzes = dependencies.quizzesRepository, .mastery = dependencies.masteryRepository};
        // A negative generation is raised to 0; an absent one leaves the field at its default.
        if (const auto generation = shown->progressResetGeneration)
            begun.authority.observedProgressResetGeneration = std::max<qint64>(*generation, 0);
        // The offered quizzes join those known as finished, because one of them may have been
        // completed since the last warm-up pass.
        begun.candidates = objectives.warmupDoneIds_;
        for (const Quiz& quiz : objectives.warmupQuizzes_)
            begun.candidates.insert(quiz.id);
        return begun;
    });
    if (!start || !start->quizzes)
        return;
    QSet<QString> objectives;
    bool anyFinished = false;
    for (const QString& id : start->candidates) {
        QuizAttemptReadResult read;
        try {
            read = start->quizzes->readAttempt(context.setId, id, start->authority);
        } catch (...) {
            checkCancellation();
            continue;
        }
        if (!isFinished(read))
            continue;
        QList<QuizLoProgress::Objective> measured;
        if (start->mastery) {
            try {
                // If this read fails the quiz still counts as finished, it just adds no objectives
                // to the count.
                measured = start->mastery->fetchQuizLoProgress(context.setId, id).los;
            } catch (...) {
                checkCancellation();
            }
        }
        // Collected in a set so that an objective shared by several quizzes counts once: one quiz
        // measuring a and b and another measuring b and c give 3.
        for (const QuizLoProgress::Objective& objective : measured)
            if (objective.masteryMeasured)
                objectives.insert(objective.loId);
        anyFinished = true;
    }
    if (!anyFinished)
        return;
    const qint64 count = objectives.size();
    onPart(context, [count](PlanHomeObjectives& objectives) {
        // Checked again because the learner may have dismissed the note while the reads were
        // running.
        if (objectives.warmupCreditDismissed())
            return;
        setPublished(objectives, objectives.warmupCreditText_, std::optional<QString>(warmupCreditMessage(count)));
    });
}

// Both the request in refreshObjectivesFlow and the lookup in objectivesState build their key
// here; they have to agree, or loaded objectives would not be found for their task.
std::optional<QString> PlanHomeObjectives::taskSpanKey(const SubjectPlanTask& task)
{
    const auto span = firstPageSpan(task);
    if (!span)
        return std::nullopt;
    return SpanObjectives::spanKey(span->fileHash, span->first, span->last);
}

void PlanHomeObjectives::refreshObjectives(bool force)
{
    home_.spawn([context = home_.flowContext(this), force] { refreshObjectivesFlow(context, force); });
}

// Reads the overview and the span objectives side by side and publishes each on its own, so a
// failure of one does not hold back the other.
void PlanHomeObjectives::refreshObjectivesFlow(const FlowContext& context, bool force)
{
    struct Start {
        QList<QString> keys;
        std::shared_ptr<MasteryRepository> mastery;
    };
    const auto start = onPart(context, [force](PlanHomeObjectives& objectives) -> std::optional<Start> {
        const QDateTime now = objectives.home_.platform().clock->now();
        // The comparison is strict: 29,999 ms after the last refresh is too early, 30,000 ms is
        // enough.
        if (!force && objectives.objectivesRefreshedAt_
            && objectives.objectivesRefreshedAt_->msecsTo(now) < std::chrono::milliseconds(objectivesSpacing).count())
            return std::nullopt;
        // Stamped before the reads start, so an unforced call during them is held off too, and a
        // refresh whose reads fail still counts for the spacing.
        objectives.objectivesRefreshedAt_ = now;
        QSet<QString> unique;
        for (const SubjectPlanTask& task : objectives.home_.todoTasks())
            if (const auto key = taskSpanKey(task))
                unique.insert(*key);
        // Sorting makes the cut below independent of the set's iteration order. With 45 distinct
        // spans the same 40 are requested each time, and the tasks of the other five get no
        // objectives state once the result is loaded.
        QList<QString> keys(unique.cbegin(), unique.cend());
        std::sort(keys.begin(), keys.end());
        return Start{keys.mid(0, spanKeyLimit), objectives.home_.dependencies().masteryRepository};
    });
    if (!start || !start->mastery)
        return;
    const auto mastery = start->mastery;
    // The child tasks hold their own copies of the repository pointer, the set id and the keys,
    // and turn a failed read into an empty result.
    ChildTask<std::optional<SubjectLoOverview>> overviewRead([mastery, setId = context.setId]() -> std::optional<SubjectLoOverview> {
        try {
            return mastery->fetchLoOverview(setId);
        } catch (...) {
            checkCancellation();
            return std::nullopt;
        }
    });
    ChildTask<std::optional<SpanObjectives>> spansRead([mastery, setId = context.setId, keys = start->keys]() -> std::optional<SpanObjectives> {
        try {
            return mastery->fetchSpanObjectives(setId, keys);
        } catch (...) {
            checkCancellation();
            return std::nullopt;
        }
    });
    const std::optional<SubjectLoOverview> overview = overviewRead.get();
    const std::optional<SpanObjectives> spans = spansRead.get();
    checkCancellation();
    onPart(context, [overview, spans](PlanHomeObjectives& objectives) {
        if (overview)
            setPublished(objectives, objectives.loOverview_, overview);
        // A failed span read replaces only the loading state; spans loaded earlier stay on show,
        // just as a failed overview read keeps the previous overview.
        if (spans)
            setPublished(objectives, objectives.spanObjectives_, PlanObjectivesAvailability::loaded(spans->spans));
        else if (objectives.spanObjectives_.value == PlanObjectivesAvailability::Case::loading)
            setPublished(objectives, objectives.spanObjectives_, PlanObjectivesAvailability::unavailable());
    });
}

bool PlanHomeObjectives::objectivesAwaitingOverview() const
{
    // An overview that has not been read yet is not reported as awaited; it must be there and hold
    // zero objectives.
    if (!loOverview_ || loOverview_->loCount != 0)
        return false;
    const std::optional<SubjectBuildMetadata>& metadata = home_.buildMetadata();
    const auto fingerprint = PlanBuildSteps::objectivesFingerprint(metadata ? metadata->buildStatus : std::nullopt);
    if (!fingerprint)
        return false;
    return std::any_of(fingerprint->cbegin(), fingerprint->cend(),
                       [](const std::optional<QString>& state) { return state == QStringLiteral("published"); });
}

// Built anew from the current values on each call. Unknown build files give an empty name map, and
// missing metadata or build status gives no facet. The spans are passed on for every open task
// that has one, without the limit used for the span requests.
LearningObjectivesCardModel PlanHomeObjectives::learningObjectivesCard() const
{
    QList<LearningObjectivesCardModel::TaskSpan> spans;
    for (const SubjectPlanTask& task : home_.todoTasks())
        if (const auto span = firstPageSpan(task))
            spans.append({span->fileHash, span->first, span->last});
    QMap<QString, QString> fileNames;
    for (const SetFile& file : home_.buildFiles().value_or(QList<SetFile>()))
        fileNames.insert(file.id, file.fileName);
    std::optional<SubjectBuildStatus::Facet> facet;
    if (const std::optional<SubjectBuildMetadata>& metadata = home_.buildMetadata(); metadata && metadata->buildStatus)
        facet = metadata->buildStatus->objectives;
    return LearningObjectivesCardModel::build(facet, loOverview_, spans, fileNames);
}

// No result means there is nothing to show for the task: it has no page span, the objectives are
// unavailable, or they are loaded without an entry for its key. While they load, a default state
// is returned.
std::optional<PlanTaskObjectivesState> PlanHomeObjectives::objectivesState(const SubjectPlanTask& task,
                                                                           const PlanObjectivesAvailability& availability)
{
    const auto key = taskSpanKey(task);
    if (!key)
        return std::nullopt;
    switch (availability.value) {
    case PlanObjectivesAvailability::Case::loading:
        return PlanTaskObjectivesState{};
    case PlanObjectivesAvailability::Case::unavailable:
        return std::nullopt;
    case PlanObjectivesAvailability::Case::loaded:
        break;
    }
    const auto entry = availability.spans.constFind(*key);
    if (entry == availability.spans.cend())
        return std::nullopt;
    using Case = PlanTaskObjectivesState::Case;
    // Any status other than ready or pending maps to none, yet the entry is still passed along.
    const Case state = entry->status == SpanObjectives::Status::ready     ? Case::ready
                       : entry->status == SpanObjectives::Status::pending ? Case::pending
                                                                          : Case::none;
    return PlanTaskObjectivesState{state, *entry};
}

// Counts the measured objectives and spans their pages from the lowest start to the highest end:
// measured objectives on pages 3 to 5 and 9 to 12 give a count of 2 and a range of 3 to 12. Those
// without pages are counted but leave the range alone. There is no text while the projection is
// pending, without a list, or when nothing was measured.
std::optional<QString> PlanHomeObjectives::objectivesSummaryText(bool projectionPending,
                                                                 const std::optional<QList<QuizLoProgress::Objective>>& objectives)
{
    if (!objectives || projectionPending)
        return std::nullopt;
    std::optional<qint64> first;
    std::optional<qint64> last;
    int measured = 0;
    for (const QuizLoProgress::Objective& objective : *objectives) {
        if (!objective.masteryMeasured)
            continue;
        ++measured;
        if (objective.pageStart)
            first = first ? std::min(*first, *objective.pageStart) : *objective.pageStart;
        if (objective.pageEnd)
            last = last ? std::max(*last, *objective.pageEnd) : *objective.pageEnd;
    }
    if (measured == 0)
        return std::nullopt;
    const QString shorter = QCoreApplication::translate("Plan", "Assessed %Ln objectives. Mastery updated on each.", nullptr, pluralCount(measured));
    if (!first)
        return shorter;
    // With a first page but no last one anywhere, the range is that single page; if no label can
    // be made, the text without pages is used.
    const auto range = ObjectiveLine::pageLabel(first, last.value_or(*first));
    if (!range)
        return shorter;
    return QCoreApplication::translate("Plan", "Assessed %Ln objectives from %1. Mastery updated on each.", nullptr, pluralCount(measured)).arg(*range);
}

QString PlanHomeObjectives::objectiveCountText(qint64 count)
{
    // A negative count is shown as 0.
    const qint64 shown = std::max<qint64>(count, 0);
    return QCoreApplication::translate("Plan", "%Ln objectives", nullptr, pluralCount(shown));
}

} // namespace sorvel

#include "moc_PlanHomeObjectives.cpp"
