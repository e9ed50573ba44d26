/*
 * Keeps the library's cached subjects, folders, schedules and today's counts, turns them into the
 * rows of a list, and carries out the learner's changes. Reads and writes go through runTask,
 * whose callbacks fill the caches; rebuildTree then derives the tree from folders and subjects,
 * and refreshRows derives the rows from the tree, the open state and the query. Folder edits,
 * moves and deletions share sendWrite, which brings the caches up to date before it reports back.
 * A count of answered writes lets load notice that its reads are stale. Listeners learn of new
 * state through changed().
 */
#include "SorvelFeatureSubjects/Library/LibraryViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <limits>

namespace sorvel {

namespace {

// The key is passed as Qt's disambiguation, so a translation is found by the context "Library",
// the text and the key together; changing one of them loses the existing translation.
QString libraryText(const char* text, const char* key) { return QCoreApplication::translate("Library", text, key); }

void warn(const char* event, const QString& setId, const std::exception_ptr& error)
{
    FeatureLog::warn(QString::fromLatin1(event), {{QStringLiteral("setId"), setId}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
}

// What the three reads of one load brought; applied together once the last one is back.
struct LoadResults {
    // Counts the reads still out. A read that fails counts down too, so the last answer applies
    // the results whatever the outcomes were.
    int waiting = 0;
    std::optional<QList<FlashcardSet>> sets;
    // Of the three reads only this one keeps its error, since it alone becomes the message the
    // learner gets. The others just leave their result empty.
    std::exception_ptr setsError;
    std::optional<LibraryState> library;
    // Empty both when the read failed and when it succeeded without a plan; load treats the two
    // alike.
    std::optional<PlannerTodayResponse> today;
};

// Calling an empty std::function throws std::bad_function_call. Methods pass their optional
// callback through here first, so that every later path can call it without a check.
std::function<void()> orNothing(std::function<void()> done)
{
    return done ? std::move(done) : [] {};
}

} // namespace

LibraryViewModel::LibraryViewModel(LibraryDependencies dependencies, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), clock_(std::move(clock))
{
}

LibraryViewModel::~LibraryViewModel() = default;

// Put together anew on each call from the rows and the open editor, so starting or cancelling an
// edit needs no refresh of rows_, just the changed() signal.
QList<LibraryListItem> LibraryViewModel::listItems() const
{
    return LibraryFolderRules::listItems(rows_, editing_, tree_.folders);
}

// A query alters which rows are visible but not the tree, so the rows alone are worked out again.
void LibraryViewModel::setQuery(const QString& query)
{
    query_ = query;
    refreshRows();
    emit changed();
}

// ---- loading ----

void LibraryViewModel::load(bool includeToday, std::function<void()> done)
{
    // Shared by the callbacks of all the reads, which outlive this call; the last of them to
    // arrive applies what was gathered.
    auto results = std::make_shared<LoadResults>();
    results->waiting = includeToday ? 3 : 2;
    // The write count is copied when the reads start. Comparing it with the member once they are
    // back shows whether a write was answered in between, and every round of reading again takes a
    // fresh copy. The caller's callback travels along, so it runs once, after the round that was
    // applied.
    auto arrived = [this, results, includeToday, writes = writesAnswered_, done = orNothing(std::move(done))] {
        if (--results->waiting > 0)
            return;
        // A write answered while this read was out: what the read holds may be from before it, and
        // would put back what the learner just moved. The library is read again instead.
        if (writes != writesAnswered_)
            return load(includeToday, done);
        // A failed read of the subjects leaves the former ones in place and only sets the message;
        // a successful one also clears whatever message stood before.
        if (results->sets) {
            QMap<QString, FlashcardSet> byId;
            for (const FlashcardSet& set : *results->sets) {
                // Should an id come twice, the first subject of that id is kept.
                if (!byId.contains(set.id))
                    byId.insert(set.id, set);
            }
            sets_ = std::move(byId);
            errorMessage_.reset();
        } else {
            errorMessage_ = FeatureLog::userMessage(results->setsError);
        }
        // Without an answer the folders stay as last known, and no message tells of it.
        if (results->library)
            folders_ = results->library->folders;
        if (includeToday) {
            // Unlike the folders, today's plan is replaced even when its read brought nothing:
            // today_ becomes empty and the counts are made from an empty list, so no old number
            // stays on a subject.
            today_ = results->today;
            QList<std::pair<QString, PlanTaskStatus>> items;
            if (today_) {
                for (const PlannerTodayItem& item : today_->items)
                    items.append({item.subjectId, item.status});
            }
            todayCounts_ = LibraryTreeModel::todayCounts(items);
        }
        rebuildTree();
        done();
    };
    tasks_.add(runTask(
        this, [repository = dependencies_.libraryRepository] { return repository->fetchLibrary(); },
        [results, arrived](const LibraryState& state) {
            results->library = state;
            arrived();
        },
        [arrived](const std::exception_ptr&) { arrived(); }));
    if (includeToday) {
        tasks_.add(runTask(
            this,
            [repository = dependencies_.plannerHomeRepository, zone = QString::fromUtf8(QTimeZone::systemTimeZoneId())] {
                return repository->fetchPlannerToday(zone);
            },
            [results, arrived](const std::optional<PlannerTodayResponse>& today) {
                results->today = today;
                arrived();
            },
            [arrived](const std::exception_ptr&) { arrived(); }));
    }
    tasks_.add(runTask(
        this, [repository = dependencies_.flashcardSetsRepository] { return repository->fetchFlashcardSets(); },
        [results, arrived](const QList<FlashcardSet>& sets) {
            results->sets = sets;
            arrived();
        },
        [results, arrived](const std::exception_ptr& error) {
            results->setsError = error;
            arrived();
        }));
}

// Reads today's plan alone. It touches neither folders nor subjects, so it needs no check against
// answered writes. Here a failed read changes nothing and the former counts stay, whereas load
// would clear them.
void LibraryViewModel::loadToday()
{
    tasks_.add(runTask(
        this,
        [repository = dependencies_.plannerHomeRepository, zone = QString::fromUtf8(QTimeZone::systemTimeZoneId())] {
            return repository->fetchPlannerToday(zone);
        },
        [this](const std::optional<PlannerTodayResponse>& today) {
            today_ = today;
            QList<std::pair<QString, PlanTaskStatus>> items;
            if (today_)
                for (const PlannerTodayItem& item : today_->items)
                    items.append({item.subjectId, item.status});
            todayCounts_ = LibraryTreeModel::todayCounts(items);
            rebuildTree();
        },
        [](const std::exception_ptr&) {}));
}

// To be called after each change to folders_ or to the subjects' placements in sets_: tree_ is
// derived from both and is not updated in any other way. Iterators into the old tree must not be
// used after it.
void LibraryViewModel::rebuildTree()
{
    tree_ = LibraryTreeModel::buildTree(folders_, librarySetInputs(sets_));
    refreshRows();
    emit changed();
}

void LibraryViewModel::refreshRows()
{
    const std::optional<LibrarySearch> search = LibraryTreeModel::search(query_, tree_.folders, tree_.subjects);
    // Has to be set before visibleRows runs, because the isOpen callback given to it reads
    // searchOpen_. In the other order the rows would follow the previous query's open state.
    searchOpen_ = search ? std::optional<QSet<QString>>(search->open) : std::nullopt;
    rows_ = LibraryTreeModel::visibleRows(tree_, [this](const QString& key) { return isOpen(key); },
                                          search ? std::optional<QSet<QString>>(search->keys) : std::nullopt);
}

// While a search is on, the search alone decides what is open and toggled_ is not consulted, so
// the learner's own choices come back unchanged once the query is cleared.
bool LibraryViewModel::isOpen(const QString& key) const
{
    if (searchOpen_)
        return searchOpen_->contains(key);
    // toggled_ holds departures from the default, not open rows. A subject starts closed, so being
    // in the set means open; any other key starts open, so being in the set means closed. A key
    // never touched needs no entry.
    if (key.startsWith(QLatin1String("subject:")))
        return toggled_.contains(key);
    return !toggled_.contains(key);
}

// Flips a row against its default: remove tells whether the key was there, and if it was not, it
// is inserted. Two calls in a row therefore restore the first state.
void LibraryViewModel::toggle(const LibraryRow& row)
{
    if (!toggled_.remove(row.key))
        toggled_.insert(row.key);
    refreshRows();
    emit changed();
}

void LibraryViewModel::expand(const QString& key)
{
    if (searchOpen_ ? searchOpen_->contains(key) : isOpen(key))
        return;
    // With no search on, the key is known to be closed here, so one flip opens it whatever its
    // default: a closed folder is in the set and leaves it, a closed subject is absent and enters
    // it.
    if (!toggled_.remove(key))
        toggled_.insert(key);
    refreshRows();
    emit changed();
}

// ---- files ----

void LibraryViewModel::loadSchedules(const QString& setId)
{
    if (!schedules_.contains(setId))
        fetchSchedules(setId);
}

// Reads a subject's schedules at most once at a time and keeps them. The callback also runs at
// once when they are already there or a read is still out, so it does not by itself promise that
// schedules_ has an entry. A caller who wants fresh values has to remove the old entry first.
void LibraryViewModel::fetchSchedules(const QString& setId, std::function<void()> done)
{
    done = orNothing(std::move(done));
    if (schedules_.contains(setId) || schedulesLoading_.contains(setId))
        return done();
    schedulesLoading_.insert(setId);
    tasks_.add(runTask(
        this, [repository = dependencies_.documentsRepository, setId] { return repository->fileSchedules(setId); },
        [this, setId, done](const Schedules& schedules) {
            schedulesLoading_.remove(setId);
            schedules_.insert(setId, schedules);
            emit changed();
            done();
        },
        [this, setId, done](const std::exception_ptr& error) {
            // Told nobody; the next call tries again.
            schedulesLoading_.remove(setId);
            warn("library.schedules.load.failed", setId, error);
            done();
        }));
}

// The state of processing comes before the schedule: a file in processing or failed shows that,
// whatever its schedule says. A file without an ingest state counts as ready. An empty result
// means there is nothing to show beside the name.
std::optional<LibraryFileStatus> LibraryViewModel::fileStatus(const QString& setId, const LibraryFileEntry& entry) const
{
    switch (entry.ingestState.value_or(SetFileIngestState::ready)) {
    case SetFileIngestState::processing: {
        // Missing counts become 0 and a negative processed count is raised to 0. With 3 of 8 pages
        // done the share is 37.5, cut to 37; with 8 of 8 it is 99; with no known page count it is
        // 0.
        const qint64 pages = entry.pageCount.value_or(0);
        const qint64 done = std::max<qint64>(0, entry.processedPageCount.value_or(0));
        if (pages <= 0)
            return LibraryFileStatus::gettingReady(0);
        // A file still being processed shows at most 99; the division cannot overflow.
        const qint64 percent = done >= pages ? 99 : qint64((long double)done * 100 / (long double)pages);
        // For very large counts the floating-point quotient can round up to 100 although pages are
        // left; the minimum keeps it at 99.
        return LibraryFileStatus::gettingReady(std::min<qint64>(99, percent));
    }
    case SetFileIngestState::failed:
        return LibraryFileStatus::of(LibraryFileStatus::Kind::needsAttention);
    case SetFileIngestState::ready:
        break;
    }
    std::optional<SetFileSchedule> schedule;
    if (const auto subject = schedules_.constFind(setId); subject != schedules_.cend()) {
        if (const auto file = subject->constFind(entry.hash); file != subject->cend())
            schedule = *file;
    }
    return scheduleStatus(schedule, entry);
}

// A schedule, where there is one, outweighs the file's own plannerParticipation, which is read
// only without one. Suspension is tested before eligibility, so a suspended file shows as
// suspended even if it is also not eligible.
std::optional<LibraryFileStatus> LibraryViewModel::scheduleStatus(const std::optional<SetFileSchedule>& schedule,
                                                                  const LibraryFileEntry& entry)
{
    if (schedule) {
        if (schedule->isSuspended)
            return LibraryFileStatus::of(LibraryFileStatus::Kind::suspended);
        if (schedule->isStudyEligible)
            return std::nullopt;
        return LibraryFileStatus::of(LibraryFileStatus::Kind::notInPlan);
    }
    if (entry.plannerParticipation == QLatin1String("excluded"))
        return LibraryFileStatus::of(LibraryFileStatus::Kind::notInPlan);
    return std::nullopt;
}

// Answers yes only from a loaded schedule. While the subject's schedules are unread, or the file
// has none, the answer is no.
bool LibraryViewModel::canPutBack(const QString& setId, const QString& fileHash) const
{
    const auto subject = schedules_.constFind(setId);
    if (subject == schedules_.cend())
        return false;
    const auto file = subject->constFind(fileHash);
    return file != subject->cend() && !file->isStudyEligible;
}

// The counterpart of canPutBack: it yields a schedule only for an eligible file, so for one file
// the two never both apply. bury and setSuspended take an empty result as nothing to change.
std::optional<SetFileSchedule> LibraryViewModel::planSchedule(const QString& setId, const QString& fileHash) const
{
    const auto subject = schedules_.constFind(setId);
    if (subject == schedules_.cend())
        return std::nullopt;
    const auto file = subject->constFind(fileHash);
    if (file == subject->cend() || !file->isStudyEligible)
        return std::nullopt;
    return *file;
}

// A subject that is unknown or has no plan configuration still gets a calendar, made without one.
// The time comes from the injected clock, the zone from the system.
SetFileStudyCalendar LibraryViewModel::studyCalendar(const QString& setId) const
{
    const auto set = sets_.constFind(setId);
    return SetFileStudyCalendar::make(set != sets_.cend() ? set->learningPlanConfig : std::nullopt, clock_->now(),
                                      QTimeZone::systemTimeZone());
}

QList<qint64> LibraryViewModel::buryDays(const QString& setId, const SetFileSchedule& schedule) const
{
    return offeredBuryDays(studyCalendar(setId), schedule);
}

// Offers 1, 3 and 7 days, less those that would pass the last day the calendar allows for the
// finish date. If that last day is two days after the study date, only 1 is offered; without a
// last day, each count that has a day key is. A suspended file gets none.
QList<qint64> LibraryViewModel::offeredBuryDays(const SetFileStudyCalendar& calendar, const SetFileSchedule& schedule)
{
    if (schedule.isSuspended)
        return {};
    const std::optional<QString> last = calendar.finishByBounds(schedule.finishBy).second;
    QList<qint64> days;
    for (const qint64 count : {1, 3, 7}) {
        // The day keys are compared as text, which is right only as long as their text order is
        // their date order.
        const std::optional<QString> key = calendar.dayKey(calendar.studyDate, count);
        if (key && (!last || *key <= *last))
            days.append(count);
    }
    return days;
}

// The day is counted from the calendar's study date. If no key can be made for it, or the file has
// no eligible schedule, nothing is sent and the callback still runs.
void LibraryViewModel::bury(const QString& setId, const QString& fileHash, qint64 days, std::function<void()> done)
{
    done = orNothing(std::move(done));
    const SetFileStudyCalendar calendar = studyCalendar(setId);
    const std::optional<QString> key = calendar.dayKey(calendar.studyDate, days);
    const std::optional<SetFileSchedule> current = planSchedule(setId, fileHash);
    if (!key || !current)
        return done();
    saveSchedule(setId, fileHash,
                 {current->sourceId, SchedulePatch<QString>::keep(), SchedulePatch<QString>::set(*key), SchedulePatch<bool>::keep()},
                 *current, std::move(done));
}

// Resuming clears the field instead of setting it to false; the other fields of the patch are
// kept. A file that is not study-eligible ends here without a request.
void LibraryViewModel::setSuspended(bool suspended, const QString& setId, const QString& fileHash, std::function<void()> done)
{
    done = orNothing(std::move(done));
    const std::optional<SetFileSchedule> current = planSchedule(setId, fileHash);
    if (!current)
        return done();
    saveSchedule(setId, fileHash,
                 {current->sourceId, SchedulePatch<QString>::keep(), SchedulePatch<QString>::keep(),
                  suspended ? SchedulePatch<bool>::set(true) : SchedulePatch<bool>::clear()},
                 *current, std::move(done));
}

// The cache changes only once the request is answered, so after a failure the file still shows its
// former schedule, along with the message.
void LibraryViewModel::saveSchedule(const QString& setId, const QString& fileHash, const SetFileSchedulePatch& patch,
                                    const SetFileSchedule& current, std::function<void()> done)
{
    tasks_.add(runTask(
        this, [repository = dependencies_.documentsRepository, setId, patch] { return repository->updateSourceSchedule(setId, patch); },
        [this, setId, fileHash, patch, current, done](const SetFileScheduleReply& reply) {
            // The reply holds every file of the subject; without it, the schedule read before the
            // request gets the change.
            if (reply.schedules)
                schedules_.insert(setId, *reply.schedules);
            else if (schedules_.contains(setId))
                schedules_[setId].insert(fileHash, current.applying(patch));
            errorMessage_.reset();
            emit changed();
            done();
        },
        [this, setId, done](const std::exception_ptr& error) {
            warn("library.schedule.save.failed", setId, error);
            errorMessage_ = LibraryFolderRules::changeFailedText();
            emit changed();
            done();
        }));
}

void LibraryViewModel::putBack(const QString& setId, const QString& fileHash, std::function<void()> done)
{
    done = orNothing(std::move(done));
    tasks_.add(runTask(
        this, [repository = dependencies_.documentsRepository, setId, fileHash] { repository->applyDetectedFileRole(setId, fileHash); },
        [this, setId, done] {
            // The entry must go before fetchSchedules is called, which returns early for a subject
            // it already has. The schedules are read after the load, and the callback runs when
            // that read has ended.
            schedules_.remove(setId);
            emit changed();
            load(true, [this, setId, done] { fetchSchedules(setId, done); });
        },
        [this, setId, done](const std::exception_ptr& error) {
            warn("library.putBack.failed", setId, error);
            errorMessage_ = LibraryFolderRules::changeFailedText();
            emit changed();
            done();
        }));
}

// Nothing is taken out of the caches by hand; after the deletion everything is loaded again and
// the callback waits for that. A failure leaves the lists as they are and sets the message.
void LibraryViewModel::deleteFile(const QString& setId, const QString& fileHash, std::function<void()> done)
{
    done = orNothing(std::move(done));
    tasks_.add(runTask(
        this, [repository = dependencies_.documentsRepository, setId, fileHash] { repository->deleteUploadedFile(setId, fileHash); },
        [this, done] { load(true, done); },
        [this, done](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            emit changed();
            done();
        }));
}

// ---- subjects ----

void LibraryViewModel::renameSubject(const QString& setId, const QString& name,
                                     std::function<void(const std::optional<QString>&)> done)
{
    if (!done)
        done = [](const std::optional<QString>&) {};
    // The callback gets an empty optional for success and otherwise the sentence to show. An
    // invalid or duplicate name is answered right away, with no request made.
    if (const std::optional<QString> invalid = SubjectName::validationMessage(name))
        return done(invalid);
    const QString clean = SubjectName::normalized(name);
    if (const std::optional<QString> other = duplicateSubjectName(clean, setId))
        return done(QCoreApplication::translate("Library", "You already have a subject named \u201C%1\u201D.").arg(*other));
    // Success is reported only after the reload, so the callback finds the new name in place if
    // the reads went through. A failure goes to the callback alone and leaves errorMessage_
    // untouched.
    tasks_.add(runTask(
        this, [repository = dependencies_.flashcardSetsRepository, setId, clean] { repository->renameFlashcardSet(setId, clean); },
        [this, done] { load(true, [done] { done(std::nullopt); }); },
        [done](const std::exception_ptr& error) { done(FeatureLog::userMessage(error)); }));
}

// Names need to differ only among subjects of the same folder, or among the unfiled ones. The
// subject itself is skipped, so changing just the case of its name is allowed. The sibling's own
// spelling is returned for the message: typing "biology" beside "Biology" gives "Biology".
std::optional<QString> LibraryViewModel::duplicateSubjectName(const QString& name, const QString& excluding) const
{
    const auto subject = tree_.subjects.constFind(excluding);
    if (subject == tree_.subjects.cend())
        return std::nullopt;
    // The unfiled subjects also serve when the subject names a folder the tree does not hold.
    QList<QString> siblings = tree_.unfiledIds;
    if (subject->folderId) {
        if (const auto folder = tree_.folders.constFind(*subject->folderId); folder != tree_.folders.cend())
            siblings = folder->subjectIds;
    }
    for (const QString& id : siblings) {
        const auto sibling = tree_.subjects.constFind(id);
        if (id == excluding || sibling == tree_.subjects.cend())
            continue;
        if (QString::compare(sibling->name, name, Qt::CaseInsensitive) == 0)
            return sibling->name;
    }
    return std::nullopt;
}

void LibraryViewModel::deleteSubject(const QString& setId, std::function<void(bool deleted)> done)
{
    if (!done)
        done = [](bool) {};
    tasks_.add(runTask(
        this, [repository = dependencies_.flashcardSetsRepository, setId] { repository->deleteFlashcardSet(setId); },
        [this, done] { load(true, [done] { done(true); }); },
        [this, done](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            emit changed();
            done(false);
        }));
}

// Asked directly, without a task, so the answer is there before a deletion is offered or tried. An
// empty result, which a missing repository gives too, means no reason to refuse.
std::optional<QString> LibraryViewModel::deleteRefusal(const QString& setId) const
{
    const auto& repository = dependencies_.flashcardSetsRepository;
    return repository ? repository->deleteRefusal(setId) : std::nullopt;
}

std::optional<QString> LibraryViewModel::fileDeleteRefusal(const QString& setId, const QString& fileHash) const
{
    const auto& repository = dependencies_.documentsRepository;
    return repository ? repository->fileDeleteRefusal(setId, fileHash) : std::nullopt;
}

// Either number may be missing: an unknown subject has no due count, and one without tasks today
// has no entry in todayCounts_. Both are passed on as empty, not as 0.
std::optional<LibraryBadge> LibraryViewModel::badge(const QString& subjectId) const
{
    std::optional<qint64> due;
    if (const auto set = sets_.constFind(subjectId); set != sets_.cend())
        due = LibraryTreeModel::dueCount(set->reviewSummary, clock_->now());
    const auto today = todayCounts_.constFind(subjectId);
    return LibraryTreeModel::badge(due, today != todayCounts_.cend() ? std::optional<qint64>(*today) : std::nullopt);
}

qint64 LibraryViewModel::subjectCount(const QString& folderId) const
{
    return LibraryTreeModel::subjectIdsUnder(folderId, tree_).size();
}

std::optional<SubjectTabPayload> LibraryViewModel::openPayload(const LibraryFileEntry& entry)
{
    if (!entry.isPdf())
        return std::nullopt;
    SubjectTabPayload payload;
    payload.fileHash = entry.hash;
    payload.open = SubjectOpenTarget::pdf;
    return payload;
}

// ---- folders ----

QString LibraryViewModel::newFolderText()
{
    return libraryText("New folder", "library.folder.newFolder");
}

QString LibraryViewModel::unfiledText() { return libraryText("Unfiled", "library.rail.unfiled"); }

QString LibraryViewModel::topLevelText() { return libraryText("Top level", "library.move.topLevel"); }

// Replaces the current notice and everything tied to its time: the running timer, the mark that it
// was timed and the hold. The new one gets no timer here; that begins with noticeShown, and a
// notice that is only spoken gets none, so it stays until it is replaced or dismissed.
void LibraryViewModel::post(LibraryNotice notice)
{
    notice_ = std::move(notice);
    noticeTask_.cancel();
    noticeTimed_.reset();
    noticeHold_.reset();
    emit changed();
}

void LibraryViewModel::noticeShown(quint64 id)
{
    // The learner's time runs from when they can see it, once: shown again it keeps its own.
    if (!notice_ || notice_->id != id || !notice_->shown || noticeTimed_ == id)
        return;
    // Set before the task starts, so that a second report of the same notice returns early and
    // does not begin its time anew.
    noticeTimed_ = id;
    noticeTask_ = runTask(
        this, [clock = clock_] { clock->sleep(noticeLifetime); },
        [this, id] {
            // Its own notice only: a newer one has its own time.
            if (notice_ && notice_->id == id && noticeHold_.ranOut())
                dismissNotice(id);
        },
        "library.notice.expiry");
    // The same task is kept twice: noticeTask_ lets post cancel it, tasks_ holds it with the
    // others.
    tasks_.add(noticeTask_);
}

// A notice can go in two ways: at the end of its time if ranOut() agrees, or here when hold() says
// so. Both end in dismissNotice.
void LibraryViewModel::holdNotice(bool held)
{
    if (noticeHold_.hold(held) && notice_)
        dismissNotice(notice_->id);
}

void LibraryViewModel::startNewFolder(const std::optional<QString>& parentId)
{
    // The parent is opened first so that the editor, which stands among its contents, has a
    // visible place.
    if (parentId)
        expand(LibraryKey::folder(*parentId));
    editing_ = LibraryFolderEditing::newFolder(parentId);
    emit changed();
}

void LibraryViewModel::startRename(const QString& folderId)
{
    editing_ = LibraryFolderEditing::rename(folderId);
    emit changed();
}

// Cancelling a rename remembers its folder in editedFolder_, as committing one does. A cancelled
// new folder has no id to remember.
void LibraryViewModel::cancelEditing()
{
    if (editing_ && editing_->kind == LibraryFolderEditing::Kind::rename)
        editedFolder_ = editing_->folderId;
    editing_.reset();
    emit changed();
}

// The id guards against a late call: a request to dismiss notice 4 does nothing once notice 5
// stands.
void LibraryViewModel::dismissNotice(quint64 id)
{
    if (!notice_ || notice_->id != id)
        return;
    notice_.reset();
    emit changed();
}

// Ends the open editor by a rename or a new folder. The callback gets an empty optional when the
// editor has closed, or a sentence when it stays open, so that the learner can correct the name in
// place.
void LibraryViewModel::commitEditing(const QString& name, std::function<void(const std::optional<QString>&)> done)
{
    if (!done)
        done = [](const std::optional<QString>&) {};
    if (!editing_)
        return done(std::nullopt);
    QString clean = LibraryFolderRules::cleanName(name);
    const auto close = [this, done] {
        editing_.reset();
        emit changed();
        done(std::nullopt);
    };
    if (editing_->kind == LibraryFolderEditing::Kind::rename) {
        const QString folderId = editing_->folderId;
        editedFolder_ = folderId;
        const auto folder = tree_.folders.constFind(folderId);
        // A folder that is gone, an empty name or an unchanged one closes the editor as if it were
        // cancelled; no request and no notice follow.
        if (folder == tree_.folders.cend() || clean.isEmpty() || clean == folder->name)
            return close();
        if (LibraryFolderRules::isNameTaken(tree_, folder->parentId, clean, folderId))
            return done(LibraryFolderRules::nameTakenText(clean));
        sendWrite([repository = dependencies_.libraryRepository, folderId, clean] { return repository->renameFolder(folderId, clean); },
                  clean, [this, clean, close, done](const std::optional<QString>& failure) {
                      if (failure)
                          return done(failure);
                      post(LibraryNotice(libraryText("Renamed to %1.", "library.folder.renamed").arg(clean), false));
                      close();
                  });
        return;
    }
    const std::optional<QString> parentId = editing_->parentId;
    // Unlike a rename, an empty name does not cancel here: the folder gets the default name, which
    // then has to pass the same check for a taken name.
    if (clean.isEmpty())
        clean = newFolderText();
    if (LibraryFolderRules::isNameTaken(tree_, parentId, clean, std::nullopt))
        return done(LibraryFolderRules::nameTakenText(clean));
    // The ids from before the request. When the callback runs, sendWrite has refreshed folders_,
    // and the new folder is the one whose id is missing here. If reading the folders again failed,
    // none matches and editedFolder_ keeps its value.
    QSet<QString> known;
    for (const LibraryFolder& folder : std::as_const(folders_))
        known.insert(folder.id);
    sendWrite([repository = dependencies_.libraryRepository, parentId, clean] { return repository->createFolder(clean, parentId); },
              clean, [this, clean, parentId, known, close, done](const std::optional<QString>& failure) {
                  if (failure)
                      return done(failure);
                  // The folder that came of it: the one of that name and place not there before.
                  for (const LibraryFolder& folder : std::as_const(folders_))
                      if (!known.contains(folder.id) && folder.name == clean && folder.parentId == parentId)
                          editedFolder_ = folder.id;
                  post(LibraryNotice(libraryText("Folder %1 created.", "library.folder.created").arg(clean), false));
                  close();
              });
}

// The shared path of all folder writes. On success and on failure alike the tree is rebuilt before
// the callback runs, so callers may read folders_ and tree_ there but must not keep iterators from
// before the call. The callback gets an empty optional or the sentence for the failure.
void LibraryViewModel::sendWrite(WriteRequest request, std::optional<QString> name,
                                 std::function<void(const std::optional<QString>&)> done)
{
    tasks_.add(runTask(
        this, std::move(request),
        [this, done](const LibraryWriteReply& reply) {
            // Raised as soon as the answer is in and before anything is applied, so a load still
            // out will see that its reads may be older. A failed write counts as well.
            ++writesAnswered_;
            // Placements go into sets_ first, because the rebuild that follows on either branch
            // takes each subject's folder and order from there.
            applyPlacements(reply.placements);
            if (reply.library) {
                folders_ = reply.library->folders;
                rebuildTree();
                done(std::nullopt);
            } else {
                // The reply came without the library, so the folders are read separately. The
                // write itself succeeded, and that is what the callback hears even if this read
                // fails.
                resyncFolders([done] { done(std::nullopt); });
            }
        },
        [this, name, done](const std::exception_ptr& error) {
            ++writesAnswered_;
            FeatureLog::warn(QStringLiteral("library.folders.write.failed"), {{QStringLiteral("error"), FeatureLog::errorText(error)}});
            // Stays empty for an exception that is not a LibraryError; the sentence is then chosen
            // without a code.
            std::optional<LibraryErrorCode> code;
            inspectError(error, [&](const std::exception& failure) {
                if (const auto* refusal = dynamic_cast<const LibraryError*>(&failure))
                    code = refusal->code;
            });
            const QString sentence = LibraryFolderRules::writeFailureMessage(code, name);
            resyncFolders([done, sentence] { done(sentence); });
        }));
}

// Changes the cached subjects in place and skips ids it does not know. It neither rebuilds the
// tree nor signals, which is left to the caller.
void LibraryViewModel::applyPlacements(const QList<LibraryPlacement>& placements)
{
    for (const LibraryPlacement& placement : placements) {
        const auto set = sets_.find(placement.setId);
        if (set == sets_.end())
            continue;
        set->libraryFolderId = placement.folderId;
        set->libraryOrder = placement.order;
    }
}

// Reads the folders but not the subjects, so where subjects stand after a write depends on
// applyPlacements. The callback runs after a failed read too.
void LibraryViewModel::resyncFolders(std::function<void()> done)
{
    tasks_.add(runTask(
        this, [repository = dependencies_.libraryRepository] { return repository->fetchLibrary(); },
        [this, done](const LibraryState& state) {
            folders_ = state.folders;
            rebuildTree();
            done();
        },
        [this, done](const std::exception_ptr&) {
            // The folders as last known stay; the write's own outcome stands.
            rebuildTree();
            done();
        }));
}

void LibraryViewModel::place(const LibraryPlaceInput& input, std::function<void()> done)
{
    done = orNothing(std::move(done));
    // One placement at a time: a second one asked for while the first is out is dropped, not
    // queued, though its callback still runs.
    if (isPlacing_)
        return done();
    if (const std::optional<LibraryErrorCode> code = LibraryTreeModel::placementError(input.kind, input.id, input.parentId, tree_)) {
        // Only a move that would nest too deep is explained to the learner; other refusals end
        // silently.
        if (*code == LibraryErrorCode::folderDepth)
            post(LibraryNotice(LibraryFolderRules::tooDeepText(), true));
        return done();
    }
    // A name can clash only in a new parent, so a folder reordered among its present siblings is
    // not checked.
    const std::optional<QString> currentParent = LibraryTreeModel::currentParent(input.kind, input.id, tree_);
    if (input.kind == LibraryItemKind::folder && currentParent != input.parentId
        && LibraryFolderRules::isNameTaken(tree_, input.parentId, input.name, input.id)) {
        post(LibraryNotice(LibraryFolderRules::nameTakenText(input.name), true));
        return done();
    }
    // The siblings as they stood before the move. The callback runs on the rebuilt tree, where the
    // old position can no longer be found.
    const QList<QString> source = LibraryFolderRules::siblingIds(tree_, input.kind, currentParent);
    // Set after the last early return and cleared in the callback of sendWrite, which runs for
    // both outcomes. A return added between the two would block every later move.
    isPlacing_ = true;
    const LibraryPlacementRequest request{input.kind, input.id, input.parentId, input.index};
    sendWrite([repository = dependencies_.libraryRepository, request] { return repository->placeLibraryItem(request); },
              input.name, [this, input, currentParent, source, done](const std::optional<QString>& failure) {
                  const qsizetype from = source.indexOf(input.id);
                  if (failure) {
                      post(LibraryNotice(*failure, true));
                  } else if (currentParent == input.parentId && input.index && from >= 0) {
                      // Positions are spoken from 1. Among the siblings A, B and C, moving C to
                      // index 0 is below its old index 2, so it moved up to position 1 of 3;
                      // moving A to index 2 is down to position 3 of 3.
                      const qint64 position = *input.index + 1;
                      post(LibraryNotice(*input.index < from
                                             ? LibraryFolderRules::movedUpText(input.name, position, source.size())
                                             : LibraryFolderRules::movedDownText(input.name, position, source.size()),
                                         false));
                  } else {
                      // Reached for a move to another parent and also for one without an index.
                      // The fallback names the place outside all folders: unfiled for a subject,
                      // top level for a folder.
                      QString destination = input.kind == LibraryItemKind::subject ? unfiledText() : topLevelText();
                      if (input.parentId) {
                          // Opens the destination so that the moved item can be seen in it.
                          expand(LibraryKey::folder(*input.parentId));
                          if (const auto folder = tree_.folders.constFind(*input.parentId); folder != tree_.folders.cend())
                              destination = folder->name;
                      }
                      post(LibraryNotice(libraryText("Moved to %1", "library.move.movedTo").arg(destination), true));
                  }
                  // Cleared before the callback, which may thus start the next placement itself.
                  isPlacing_ = false;
                  done();
              });
}

void LibraryViewModel::deleteFolder(const QString& folderId, std::function<void()> done)
{
    done = orNothing(std::move(done));
    const auto folder = tree_.folders.constFind(folderId);
    if (folder == tree_.folders.cend())
        return done();
    // Its subfolders move up beside the folders of its parent: no two may share a name there.
    for (const QString& childId : folder->folderIds) {
        const auto child = tree_.folders.constFind(childId);
        if (child == tree_.folders.cend())
            continue;
        // The folder being deleted is left out of the comparison, so a subfolder may bear the same
        // name as its parent. The first clash stops the deletion before anything is sent.
        if (LibraryFolderRules::isNameTaken(tree_, folder->parentId, child->name, folderId)) {
            post(LibraryNotice(LibraryFolderRules::nameTakenText(child->name), true));
            return done();
        }
    }
    QList<LibraryPlacement> moved;
    if (const std::optional<LibraryDeletePreview> preview = LibraryTreeModel::deletePreview(folders_, librarySetInputs(sets_), folderId)) {
        for (const LibrarySetInput& input : preview->sets) {
            // Of the preview only the subjects directly in this folder are taken; those inside its
            // subfolders keep their folder and need no new placement. A missing order becomes 0.
            if (folder->subjectIds.contains(input.id))
                moved.append({input.id, input.libraryFolderId, input.libraryOrder.value_or(0)});
        }
    }
    // Copied now because the callback runs after the tree was rebuilt, when the iterator is no
    // longer valid and the folder may be gone.
    const QString name = folder->name;
    // The server's placements are its own; the subjects stand where the preview put them.
    sendWrite(
        [repository = dependencies_.libraryRepository, folderId, moved] {
            // The library from the reply is passed on, while its placements are exchanged for the
            // ones worked out above, which sendWrite then applies to the cached subjects.
            const LibraryWriteReply reply = repository->deleteFolder(folderId);
            return LibraryWriteReply{reply.library, std::nullopt, moved};
        },
        std::nullopt, [this, name, done](const std::optional<QString>& failure) {
            post(LibraryNotice(failure ? *failure : LibraryFolderRules::deletedText(name), true));
            done();
        });
}

} // namespace sorvel
