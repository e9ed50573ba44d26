/*
 * Turns domain values (a quiz, set files, a preparation status, a first look) into the answers the
 * preparation views draw from. The per-file rules build on each other: bookMapProgress() feeds
 * isSettled(), canOpenInReader() and milestoneFile(), and isSettled() decides in turn whether
 * bookMap() keeps its notes. The rules of SorvelBookMapActions run over the whole list of files.
 * Their caller computes milestones() first and hands the result to showsReadyNow() and
 * firstQuizHint(), which look only at its first entry and at whether it is empty. Nothing is
 * cached: a call works from the values as they are at that moment.
 */
#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Source and key together form Qt's lookup, so rewording either one loses the existing translation
// and the source text is shown instead.
QString text(const char* source, const char* key = nullptr, int n = -1)
{
    return QCoreApplication::translate("FilePreparation", source, key, n);
}

qint64 roundedCount(double value)
{
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so non-finite
    // values become 0 first.
    if (!std::isfinite(value))
        return 0;
    // Halves round away from zero (2.5 gives 3). The bounds lie just inside the qint64 range,
    // which keeps the conversion defined.
    return qint64(std::clamp(std::round(value), -9.0e18, 9.0e18));
}

using Progress = BookMapProgress::Case;

} // namespace

SorvelFirstQuiz SorvelFirstQuiz::fromQuiz(const Quiz& quiz)
{
    SorvelFirstQuiz first{.title = quiz.name.value_or(QString()), .questionCount = quiz.questions ? quiz.questions->size() : 0};
    if (quiz.generation && quiz.generation->pageIndices) {
        for (const qint64 page : *quiz.generation->pageIndices) {
            if (page < 0)
                continue;
            // Widens the range page by page, so the order of the indices does not matter: 7, 3, 5
            // gives (7, 7), then (3, 7), and stays there. Gaps between pages are not kept.
            first.pages = first.pages ? std::pair(std::min(first.pages->first, page), std::max(first.pages->second, page))
                                      : std::pair(page, page);
        }
    }
    return first;
}

SorvelBookPage SorvelBookPage::forFile(const QString& fileHash, qint64 pageIndex, const QList<SetFile>& files)
{
    // One ready entry is enough when several share the id; with an empty list the page counts as
    // processing.
    const bool ready = std::any_of(files.cbegin(), files.cend(), [&](const SetFile& file) {
        return file.id == fileHash && file.ingestState == SetFileIngestState::ready;
    });
    return {.fileHash = fileHash, .pageIndex = pageIndex, .processing = !ready};
}

BookMapProgress SorvelFilePreparationFile::bookMapProgress() const
{
    return status.bookMapProgress(firstLook ? firstLook->pageCount : std::nullopt);
}

bool SorvelFilePreparationFile::isSettled() const
{
    switch (bookMapProgress().kind) {
    case Progress::ready:
    case Progress::uploadStopped:
    case Progress::failed:
    case Progress::skipped:
    case Progress::removed:
    case Progress::errata:
        return true;
    // A kind not listed above counts as still moving. A new final kind has to be added here, or
    // planSettled() would keep waiting for its file when the plan already exists.
    default:
        return false;
    }
}

bool SorvelFilePreparationFile::isScan() const
{
    // Requiring at least one inspected page also keeps the division below from dividing by zero.
    if (!firstLook || !firstLook->inspectedPages || !firstLook->pagesNeedingOcr || *firstLook->inspectedPages < 1 ||
        *firstLook->pagesNeedingOcr < 1)
        return false;
    // The half itself counts: 5 of 10 pages make a scan, 4 of 10 do not.
    return double(*firstLook->pagesNeedingOcr) / double(*firstLook->inspectedPages) >= 0.5;
}

bool SorvelFilePreparationFile::canOpenInReader() const
{
    if (!firstLook)
        return false;
    // Being ready is not required: a file still in progress opens as soon as it has a first look.
    const BookMapProgress progress = bookMapProgress();
    return !progress.isHalted() && progress.kind != Progress::errata;
}

std::optional<SorvelFilePreparationFile::FailureNote> SorvelFilePreparationFile::failureNote() const
{
    // The caller's error wins even when a step has failed as well.
    if (error)
        return FailureNote{*error, true};
    const auto step = std::find_if(status.steps.cbegin(), status.steps.cend(), [](const MaterialPreparationStep& s) {
        return s.state == MaterialPreparationStep::State::failed || s.state == MaterialPreparationStep::State::ended;
    });
    // Only the first failed or ended step is asked. If it has no activity there is no note, even
    // if a later step has one.
    if (step == status.steps.cend() || !step->activity)
        return std::nullopt;
    // An ended step yields a note too, but not one marked as an error.
    return FailureNote{*step->activity, step->state == MaterialPreparationStep::State::failed};
}

std::optional<BookMap> SorvelFilePreparationFile::bookMap() const
{
    if (!firstLook)
        return std::nullopt;
    const QList<BookMapContentsRow> rows = BookMapModel::contentsRows(*firstLook);
    if (rows.isEmpty())
        return std::nullopt;
    // The contents and the page count must carry the same key, since it is what ties the two
    // together in the input.
    const QString key = id.toString(QUuid::WithoutBraces).toUpper();
    BookMapInput input;
    input.contents = {BookMapFileContents{.fileHash = key, .rows = rows}};
    if (firstLook->pageCount)
        input.pageCounts.insert(key, *firstLook->pageCount);
    BookMap map = BookMapModel::build(input);
    // The input built above says nothing of the file's progress, so the notes are dropped
    // afterwards.
    if (isSettled()) {
        for (BookMapFile& file : map.files)
            file.note.reset();
    }
    return map;
}

BookMapMilestone::File SorvelFilePreparationFile::milestoneFile() const
{
    const BookMapProgress progress = bookMapProgress();
    // An errata file reports ready here, although canOpenInReader() refuses it.
    return {.isScan = isScan(),
            .inspectedAt = firstLook ? firstLook->atDate() : std::nullopt,
            .hasFirstQuiz = firstQuiz.has_value(),
            .ready = progress.kind == Progress::ready || progress.kind == Progress::errata,
            .failed = progress.isHalted(),
            .stalled = progress.isStalled(),
            .skipsQuickQuiz = skipsQuickQuiz};
}

QList<BookMapMilestone> SorvelBookMapActions::milestones(const QList<SorvelFilePreparationFile>& files, const QDateTime& now) const
{
    QList<BookMapMilestone::File> facts;
    for (const SorvelFilePreparationFile& file : files)
        facts.append(file.milestoneFile());
    return BookMapMilestone::derive(facts, addsToExistingPlan, planServed, now);
}

bool SorvelBookMapActions::planSettled(const QList<SorvelFilePreparationFile>& files) const
{
    if (!planServed)
        return false;
    // For a new plan, being served is enough. When files join an existing plan, every one of them
    // must be settled too; an empty list passes.
    return !addsToExistingPlan ||
           std::all_of(files.cbegin(), files.cend(), [](const SorvelFilePreparationFile& file) { return file.isSettled(); });
}

bool SorvelBookMapActions::showsPlan(const QList<SorvelFilePreparationFile>& files) const
{
    // Only an existing plan needs the openPlan callback; a newly set up one is shown without it.
    if (addsToExistingPlan && !openPlan)
        return false;
    return planSettled(files);
}

bool SorvelBookMapActions::showsReadyNow(const QList<SorvelFilePreparationFile>& files,
                                         const QList<BookMapMilestone>& milestones) const
{
    // Hiding the quizzes only skips this shortcut; a pending milestone of whatever kind still
    // shows the panel through the last line.
    if (!quizzesHidden) {
        const bool anyQuiz = std::any_of(files.cbegin(), files.cend(), [](const auto& file) { return file.firstQuiz.has_value(); });
        if (anyQuiz || (!milestones.isEmpty() && milestones.first().kind == BookMapMilestone::Kind::firstQuiz))
            return true;
    }
    const bool allSettled = std::all_of(files.cbegin(), files.cend(), [](const auto& file) { return file.isSettled(); });
    if (addsToExistingPlan) {
        // The same conditions as showsPlan() has for an existing plan. If they fail, the
        // milestones decide.
        if (openPlan && planServed && allSettled)
            return true;
    } else if (planServed) {
        return true;
    }
    return !milestones.isEmpty();
}

std::optional<QString> SorvelBookMapActions::firstQuizHint(const QList<SorvelFilePreparationFile>& files,
                                                           const QList<BookMapMilestone>& milestones) const
{
    // While the first quiz is the next milestone, the wording depends on the files: two or more
    // get the plural text, a single scan is told to wait for its first chapter, and the rest, an
    // empty list included, get "in a moment".
    if (!milestones.isEmpty() && milestones.first().kind == BookMapMilestone::Kind::firstQuiz) {
        if (files.size() >= 2)
            return text("First quizzes show up here, one per file, as each file is read.");
        if (files.size() == 1 && files.first().isScan())
            return text("Your first quiz shows up here once we have read the first chapter.");
        return text("Your first quiz shows up here in a moment.");
    }
    const auto inProgress = [](const SorvelFilePreparationFile& file) { return !file.isSettled(); };
    // The same test as planSettled(): once the plan is settled, there is no quiz left to announce
    // with it.
    if (planServed && (!addsToExistingPlan || std::none_of(files.cbegin(), files.cend(), inProgress)))
        return std::nullopt;
    // One file is enough, but it must still be in progress, skip its quick quiz and belong to the
    // plan; for an excluded file the promise below would not hold.
    const bool withPlan = std::any_of(files.cbegin(), files.cend(), [&](const SorvelFilePreparationFile& file) {
        return inProgress(file) && file.skipsQuickQuiz && !file.excludedFromPlan;
    });
    if (withPlan)
        return text("Your first quiz comes with your plan.");
    return std::nullopt;
}

QString stepCountsLabel(const MaterialPreparationStep& step, double done, double total)
{
    using Kind = MaterialPreparationStep::Kind;
    const QString shownDone = step.formatCount(done);
    // The plural count is an int, so the total is rounded and clamped first: 340.4 gives 340, and
    // a negative or non-finite total gives 0.
    const int n = int(std::clamp<qint64>(roundedCount(total), 0, std::numeric_limits<int>::max()));
    switch (step.kind) {
    case Kind::upload:
        // Megabytes have no plural form to choose, so both numbers go through formatCount() and n
        // stays unused.
        return text("%1 of %2 MB transferred").arg(shownDone, step.formatCount(total));
    case Kind::read:
        return QCoreApplication::translate("FilePreparation", "%1 of %Ln pages read", nullptr, pluralCount(n)).arg(shownDone);
    case Kind::structure:
        return QCoreApplication::translate("FilePreparation", "%1 of %Ln pages analyzed", nullptr, pluralCount(n)).arg(shownDone);
    case Kind::search:
        return QCoreApplication::translate("FilePreparation", "%1 of %Ln passages prepared", nullptr, pluralCount(n)).arg(shownDone);
    case Kind::objectives:
        return QCoreApplication::translate("FilePreparation", "%1 of %Ln sections processed", nullptr, pluralCount(n)).arg(shownDone);
    }
    return {};
}

QString sectionPagesText(const UploadObjectivePreview::Section& section)
{
    // Page numbers appear as stored, without an offset. A section from 12 to 12 reads "p. 12"
    // instead of a range.
    const QString pages = section.startPage == section.endPage
                              ? text("p. %1").arg(section.startPage)
                              : text("p. %1–%2").arg(section.startPage).arg(section.endPage);
    // Until the section is ready its objectives are not counted, so an unfinished number never
    // shows.
    if (section.status != UploadObjectivePreview::Section::Status::ready)
        return pages;
    return countedText("FilePreparation", "%Ln objective", "%Ln objectives", section.objectives.size()) + QStringLiteral(" · ") + pages;
}

} // namespace sorvel
