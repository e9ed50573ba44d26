/*
 * Runs background flows that copy what they need from the model, read the quiz and mastery
 * repositories, and publish the results back through onModel. Finished warm-ups found by one pass
 * are remembered in a set of ids, which later passes skip and the credit flow counts from.
 * Objectives are fetched by page-span keys derived from the open tasks, and the same derivation is
 * used to look up a task's state afterwards. Pure helpers turn the stored results into card data,
 * row states and texts.
 */
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <limits>

// Warm-up quizzes and their credit note, the learning objectives of the plan home, and the hand-off
// of a reader's excerpt to the chat.
namespace sorvel {

using namespace std::chrono_literals;

namespace {

// Minimum gap between unforced objective refreshes.
constexpr auto objectivesSpacing = 30s;
constexpr qsizetype spanKeyLimit = 40;
constexpr qsizetype quizListLimit = 100;

// The default of -1 means no plural handling; a count of zero or more selects the plural form and
// replaces %n.
QString planTr(const char* text, int n = -1) { return QCoreApplication::translate("Plan", text, nullptr, n); }

bool isWarmupQuiz(const QString& id) { return id.startsWith(QStringLiteral("warmup:")); }

// An attempt counts as finished only when its cursor has reached completed; a result without an
// attempt is unfinished even if it holds answers.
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

// References without a file or a start page are skipped, not treated as an error, so a later
// usable one can still supply the span. No usable reference gives nullopt, and the task then takes
// no part in objective lookups.
std::optional<PageSpan> firstPageSpan(const SubjectPlanTask& task)
{
    for (const PlanTaskSourceRef& ref : task.sourceRefs) {
        if (!ref.fileHash || ref.fileHash->isEmpty() || !ref.pageStart)
            continue;
        const qint64 first = *ref.pageStart;
        // A missing or earlier end page collapses to a single page: start 12 with end 15 gives 12
        // to 15, while start 12 with end 9 gives 12 to 12.
        const qint64 last = ref.pageEnd && *ref.pageEnd > first ? *ref.pageEnd : first;
        return PageSpan{*ref.fileHash, first, last};
    }
    return std::nullopt;
}

} // namespace

// ---- warm-up quizzes ----

void PlanHomeViewModel::warmupPass(const FlowContext& context, const std::shared_ptr<QuizzesRepository>& quizzes,
                                   const std::optional<QList<Quiz>>& listed)
{
    // Built up locally and published in one assignment, so the model doesn't show a half-filtered
    // list while attempts are being read.
    QList<Quiz> offered;
    // The limit applies to the whole list before warm-ups are picked out, so it bounds the quizzes
    // looked at, not the warm-ups offered. An absent list is handled as an empty one.
    const QList<Quiz> all = listed.value_or(QList<Quiz>()).mid(0, quizListLimit);
    for (const Quiz& quiz : all) {
        if (!isWarmupQuiz(quiz.id))
            continue;
        const QString id = quiz.id;
        // Warm-ups already known to be finished are dropped without another repository read.
        if (onModel(context.model, [id](PlanHomeViewModel& model) { return model.warmupDoneIds_.contains(id); }))
            continue;
        std::optional<QuizAttemptReadResult> read;
        if (quizzes) {
            try {
                read = quizzes->readAttempt(context.setId, id, QuizAttemptAuthorityContext{});
            } catch (...) {
                // A failed read leaves the result empty, and the quiz stays on offer as if nothing
                // were known about its progress.
                checkCancellation();
            }
        }
        if (read && isFinished(*read)) {
            onModel(context.model, [id](PlanHomeViewModel& model) { model.warmupDoneIds_.insert(id); });
            continue;
        }
        // Either an attempt or saved answers mark the quiz as opened. It remains in the offered
        // list, because opened is not finished.
        if (read && (read->attempt || !read->answers.isEmpty())) {
            onModel(context.model, [id](PlanHomeViewModel& model) {
                if (model.warmupOpenedIds_.contains(id))
                    return;
                model.warmupOpenedIds_.insert(id);
                emit model.warmupOpenedIdsChanged();
            });
        }
        offered.append(quiz);
    }
    // Checked once more before publishing, so that a cancelled pass doesn't replace the current
    // list.
    checkCancellation();
    onModel(context.model, [offered](PlanHomeViewModel& model) {
        model.assign(model.warmupQuizzes_, offered, &PlanHomeViewModel::warmupQuizzesChanged);
    });
}

// Narrows the stored warm-ups to those whose file is still usable in the build. Until the build
// files are known, the stored list is returned unfiltered. Only files listed as failed or as no
// study source exclude a quiz; a quiz without a file, or with one the build doesn't list, is kept.
QList<Quiz> PlanHomeViewModel::buildWarmupQuizzes() const
{
    if (!buildFiles_)
        return warmupQuizzes_;
    QSet<QString> excluded;
    for (const SetFile& file : *buildFiles_) {
        const auto entry = buildIngest_.constFind(file.id);
        // A file without an ingest entry is still classified, with nullopt standing for the absent
        // entry.
        const auto ingest = entry == buildIngest_.cend() ? std::nullopt : std::optional(*entry);
        if (!file.isStudySource() || PlanBuildSteps::fileState(file, ingest) == PlanBuildSteps::FileState::failed)
            excluded.insert(file.id);
    }
    QList<Quiz> offered;
    for (const Quiz& quiz : warmupQuizzes_)
        if (!quiz.fileHash || !excluded.contains(*quiz.fileHash))
            offered.append(quiz);
    return offered;
}

void PlanHomeViewModel::refreshWarmupCredit() { startWarmupCreditRefresh(); }

void PlanHomeViewModel::startWarmupCreditRefresh()
{
    spawn([context = flowContext()] { refreshWarmupCreditFlow(context); });
}

// Works out the credit note in three stages: a snapshot of inputs taken on the model, repository
// reads outside it, and a final assignment on the model. It does nothing without a plan snapshot,
// when a note is already set, or when the note was dismissed. One quiz that can't be read is
// skipped without giving up on the others.
void PlanHomeViewModel::refreshWarmupCreditFlow(const FlowContext& context)
{
    struct Start {
        QuizAttemptAuthorityContext authority{};
        QSet<QString> candidates{};
        std::shared_ptr<QuizzesRepository> quizzes{};
        std::shared_ptr<MasteryRepository> mastery{};
    };
    // Without a preferences store the note counts as not dismissed.
    const auto dismissed = [](const PlanHomeViewModel& model) {
        return model.dependencies_.preferences && model.dependencies_.preferences->boolValue(PreferenceKey{model.warmupCreditDismissedKey()});
    };
    const std::optional<Start> start = onModel(context.model, [dismissed](PlanHomeViewModel& model) -> std::optional<Start> {
        if (!model.snapshot_ || model.warmupCreditText_ || dismissed(model))
            return std::nullopt;
        Start begun{.quizzes = model.dependencies_.quizzesRepository, .mastery = model.dependencies_.masteryRepository};
        // A negative generation is raised to 0; when the snapshot has none, the authority keeps
        // its default.
        if (const auto generation = model.snapshot_->progressResetGeneration)
            begun.authority.observedProgressResetGeneration = std::max<qint64>(*generation, 0);
        // Both sources are needed: a warm-up pass removes finished quizzes from the offered list,
        // so they survive only as done ids, while an offered quiz may have been finished since
        // that pass. The set merges ids found in both.
        begun.candidates = model.warmupDoneIds_;
        for (const Quiz& quiz : model.warmupQuizzes_)
            begun.candidates.insert(quiz.id);
        return begun;
    });
    if (!start || !start->quizzes)
        return;
    // A set, so an objective measured by several quizzes counts once: quizzes measuring A, B and
    // B, C give 3, not 4.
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
                measured = start->mastery->fetchQuizLoProgress(context.setId, id).los;
            } catch (...) {
                checkCancellation();
            }
        }
        for (const QuizLoProgress::Objective& objective : measured)
            if (objective.masteryMeasured)
                objectives.insert(objective.loId);
        // Set even when the mastery read failed or measured nothing. The count can then be 0,
        // which selects the text that only confirms the saved answers.
        anyFinished = true;
    }
    if (!anyFinished)
        return;
    const qint64 count = objectives.size();
    onModel(context.model, [count, dismissed](PlanHomeViewModel& model) {
        // Asked again because the user may have dismissed the note while the reads were running.
        if (dismissed(model))
            return;
        model.assign(model.warmupCreditText_, std::optional<QString>(warmupCreditMessage(count)),
                     &PlanHomeViewModel::warmupCreditTextChanged);
    });
}

// ---- learning objectives ----

// The objectives facet's inflight states by source key; none when any level is missing.
PlanHomeViewModel::ObjectivesFingerprint PlanHomeViewModel::objectivesFingerprint(const std::optional<SubjectBuildMetadata>& metadata)
{
    if (!metadata || !metadata->buildStatus || !metadata->buildStatus->objectives || !metadata->buildStatus->objectives->inflight)
        return std::nullopt;
    QMap<QString, std::optional<QString>> states;
    const auto& inflight = *metadata->buildStatus->objectives->inflight;
    for (auto it = inflight.cbegin(); it != inflight.cend(); ++it)
        states.insert(it.key(), it.value().state);
    return states;
}


// Shared by the refresh, which sends these keys, and by objectivesState, which looks results up by
// them. Both must derive the key the same way or the lookup finds nothing.
std::optional<QString> PlanHomeViewModel::taskSpanKey(const SubjectPlanTask& task)
{
    const auto span = firstPageSpan(task);
    if (!span)
        return std::nullopt;
    return SpanObjectives::spanKey(span->fileHash, span->first, span->last);
}

void PlanHomeViewModel::refreshObjectives(bool force)
{
    spawn([context = flowContext(), force] { refreshObjectivesFlow(context, force); });
}

void PlanHomeViewModel::startObjectivesRefresh() { refreshObjectives(true); }

// Takes the task keys on the model, runs two independent reads as child tasks, then publishes both
// results in one step. Either read may fail without discarding the other.
void PlanHomeViewModel::refreshObjectivesFlow(const FlowContext& context, bool force)
{
    struct Start {
        QList<QString> keys;
        std::shared_ptr<MasteryRepository> mastery;
    };
    const std::optional<Start> start = onModel(context.model, [force](PlanHomeViewModel& model) -> std::optional<Start> {
        const QDateTime now = model.platform_.clock->now();
        // An unforced call 12 s after the last one is ignored; from 30 s on it goes ahead. A
        // forced call skips this test but still restarts the interval.
        if (!force && model.objectivesRefreshedAt_
            && model.objectivesRefreshedAt_->msecsTo(now) < std::chrono::milliseconds(objectivesSpacing).count())
            return std::nullopt;
        // Stamped before the reads start, so calls arriving meanwhile are held back too, and a
        // failed refresh also uses up the interval.
        model.objectivesRefreshedAt_ = now;
        QSet<QString> unique;
        for (const SubjectPlanTask& task : model.todoTasks())
            if (const auto key = taskSpanKey(task))
                unique.insert(*key);
        QList<QString> keys(unique.cbegin(), unique.cend());
        // Set order is unspecified, so sorting before the cut makes the same tasks yield the same
        // 40 keys on each refresh.
        std::sort(keys.begin(), keys.end());
        return Start{keys.mid(0, spanKeyLimit), model.dependencies_.masteryRepository};
    });
    if (!start || !start->mastery)
        return;
    const auto mastery = start->mastery;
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
    // Both child tasks have been created by now, so waiting for the first doesn't delay the start
    // of the second.
    const std::optional<SubjectLoOverview> overview = overviewRead.get();
    const std::optional<SpanObjectives> spans = spansRead.get();
    checkCancellation();
    onModel(context.model, [overview, spans](PlanHomeViewModel& model) {
        // A failed read keeps the previous overview in place.
        if (overview)
            model.assign(model.loOverview_, overview, &PlanHomeViewModel::loOverviewChanged);
        if (spans)
            model.assign(model.spanObjectives_, PlanObjectivesAvailability::loaded(spans->spans),
                         &PlanHomeViewModel::spanObjectivesChanged);
        else if (model.spanObjectives_.value == PlanObjectivesAvailability::Case::loading)
            model.assign(model.spanObjectives_, PlanObjectivesAvailability::unavailable(),
                         &PlanHomeViewModel::spanObjectivesChanged);
    });
}

// True when the overview reports zero objectives although at least one source is already
// published, meaning the overview lags behind the build. An overview that hasn't been loaded yet
// gives false.
bool PlanHomeViewModel::objectivesAwaitingOverview() const
{
    if (!loOverview_ || loOverview_->loCount != 0)
        return false;
    const auto fingerprint = objectivesFingerprint(buildMetadata_);
    if (!fingerprint)
        return false;
    return std::any_of(fingerprint->cbegin(), fingerprint->cend(),
                       [](const std::optional<QString>& state) { return state == QStringLiteral("published"); });
}

LearningObjectivesCardModel PlanHomeViewModel::learningObjectivesCard() const
{
    QList<LearningObjectivesCardModel::TaskSpan> spans;
    for (const SubjectPlanTask& task : todoTasks())
        if (const auto span = firstPageSpan(task))
            spans.append({span->fileHash, span->first, span->last});
    // Keyed by file id so the card can put names to the file hashes in its spans; an unknown build
    // file list simply gives an empty map.
    QMap<QString, QString> fileNames;
    for (const SetFile& file : buildFiles_.value_or(QList<SetFile>()))
        fileNames.insert(file.id, file.fileName);
    std::optional<SubjectBuildStatus::Facet> facet;
    if (buildMetadata_ && buildMetadata_->buildStatus)
        facet = buildMetadata_->buildStatus->objectives;
    return LearningObjectivesCardModel::build(facet, loOverview_, spans, fileNames);
}

// Nullopt means the row has nothing to show: no page span, objectives unavailable, or no entry for
// the key. While loading, a default state is returned instead, so the row can tell waiting from
// absence.
std::optional<PlanTaskObjectivesState> PlanHomeViewModel::objectivesState(const SubjectPlanTask& task,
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
    // A status other than ready or pending becomes none, still carrying the entry.
    const Case state = entry->status == SpanObjectives::Status::ready     ? Case::ready
                       : entry->status == SpanObjectives::Status::pending ? Case::pending
                                                                          : Case::none;
    return PlanTaskObjectivesState{state, *entry};
}

// Summarises measured objectives only, and gives nullopt while the projection is pending or when
// none was measured. Pages 3 to 5 and 8 to 9 combine into 3 to 9, and an unmeasured objective on
// page 1 doesn't widen that. Without a start page or a printable range, the text leaves the pages
// out.
std::optional<QString> PlanHomeViewModel::objectivesSummaryText(bool projectionPending,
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
    const QString shorter = planTr("Assessed %n objectives. Mastery updated on each.", measured);
    if (!first)
        return shorter;
    // With no end page at all, the range falls back to the single first page.
    const auto range = ObjectiveLine::pageLabel(first, last.value_or(*first));
    if (!range)
        return shorter;
    return planTr("Assessed %n objectives from %1. Mastery updated on each.", measured).arg(*range);
}

QString PlanHomeViewModel::objectiveCountText(qint64 count)
{
    // Clamped at both ends: a negative count reads as 0, which also keeps it clear of the -1 that
    // turns plural handling off.
    return planTr("%n objectives", int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())));
}

// ---- excerpt hand-off ----

void PlanHomeViewModel::sendExcerptToChat(const PdfExcerptHandoff& handoff)
{
    // Clearing the reading task comes first, so the reader is dismissed before the chat tab is
    // opened.
    assign(readingTask_, std::optional<SubjectPlanTask>(), &PlanHomeViewModel::readingTaskChanged);
    // Copying happens even when a tab handler exists. A missing clipboard function counts as not
    // copied.
    const bool copied = dependencies_.clipboard.copyString && dependencies_.clipboard.copyString(handoff.seedText);
    if (onOpenTab_) {
        const QString destination =
            handoff.intent == PdfExcerptIntent::teach ? QStringLiteral("chat_teach") : QStringLiteral("chat");
        onOpenTab_(destination, handoff.fileHash, handoff.excerpt.pageNumber, std::nullopt, std::nullopt,
                   handoff.seedText, std::nullopt, std::nullopt);
        // The toast is only the fallback for when no handler can open the chat.
        return;
    }
    showToast(excerptToastText(handoff, copied));
}

QString PlanHomeViewModel::excerptToastText(const PdfExcerptHandoff& handoff, bool copied)
{
    switch (handoff.intent) {
    case PdfExcerptIntent::askSorvel:
        return copied ? planTr("Explain prompt copied \u2014 Chat is ready") : planTr("Chat is ready to explain the excerpt");
    case PdfExcerptIntent::teach:
        return copied ? planTr("Walkthrough prompt copied \u2014 Chat is ready") : planTr("Chat is ready for a walkthrough");
    case PdfExcerptIntent::addToChat:
        return copied ? planTr("Excerpt copied \u2014 Chat is ready") : planTr("Chat is ready with the excerpt");
    case PdfExcerptIntent::flashcards:
        return copied ? planTr("Flashcard prompt copied \u2014 Chat is ready") : planTr("Chat is ready to make flashcards");
    case PdfExcerptIntent::quiz:
        return copied ? planTr("Quiz prompt copied \u2014 Chat is ready") : planTr("Chat is ready to make a quiz");
    }
    // Reached only for a value outside the listed intents; it gives an empty text.
    return {};
}

} // namespace sorvel
