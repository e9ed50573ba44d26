/*
 * Keeps a subject's files and their study schedules, and sends changes to them. A schedule save
 * shows at once, as a patch laid over the last schedules the server gave, and then waits its turn,
 * since one save is sent at a time. `scheduleWrites_` rises whenever a save or source edit is
 * asked for or answered, which lets a slower schedule read notice that its answer is out of date.
 * Source edits wait until the saves asked for before them have ended. Deletes run independently of
 * that queue.
 */
#include "SorvelFeatureDocuments/SetFilesViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace sorvel {

namespace {

// Learnt from the server, for every subject, until the session ends (GUI thread only).
bool finishByUnsupported = false;
// Set when a save fails with `SetFileDatesUnavailable`; the flag above is set when a save succeeds
// but the reply holds another finish-by day.
bool fileDatesUnsupported = false;

QList<SetFile> pdfsOf(const QList<SetFile>& files)
{
    // Usually every file is a PDF: the list is then shared, not copied file by file.
    if (std::all_of(files.cbegin(), files.cend(), [](const SetFile& file) { return file.isPdf(); }))
        return files;
    QList<SetFile> pdfs;
    for (const SetFile& file : files) {
        if (file.isPdf())
            pdfs.append(file);
    }
    return pdfs;
}

void warn(const char* event, const QString& setId, const std::exception_ptr& error)
{
    FeatureLog::warn(QString::fromLatin1(event), {{QStringLiteral("setId"), setId},
                                                  {QStringLiteral("error"), FeatureLog::errorText(error)}});
}

} // namespace

SetFilesViewModel::SetFilesViewModel(DocumentsFeatureDependencies dependencies, QString setId,
                                     std::shared_ptr<Clock> clock, QTimeZone deviceZone, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , setId_(std::move(setId))
    , clock_(std::move(clock))
    , deviceZone_(std::move(deviceZone))
{
}

SetFilesViewModel::~SetFilesViewModel()
{
    // Queued saves go unsent and their callers are not called back: the owner is going too.
    tasks_.cancelAll();
}

void SetFilesViewModel::resetServerSupport()
{
    finishByUnsupported = false;
    fileDatesUnsupported = false;
}

void SetFilesViewModel::load(std::function<void()> done)
{
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    // The files are taken in once their schedules are in too, so no row is drawn among the active
    // files and then moved under Set aside.
    auto remaining = std::make_shared<int>(2);
    // Carries the file result to whichever request ends last. It stays empty when that read
    // throws, and the error callback has then already set the message.
    auto read = std::make_shared<std::optional<SetFilesAndPlanConfig>>();
    // Counts 2, 1, 0: the first ending only lowers the count, the second publishes everything.
    // Failures must count as well, or `isLoading_` would stay true and `done` would never run.
    auto finishOne = [this, remaining, read, done] {
        if (--*remaining != 0)
            return;
        if (*read) {
            if (const auto* files = (*read)->files.value()) {
                files_ = *files;
                pdfs_ = pdfsOf(files_);
                hasListedFiles_ = true;
            } else {
                errorMessage_ = FeatureLog::userMessage((*read)->files.error());
            }
            // The plan config can fail apart from the files. That is only logged, and the config
            // held before stays in use.
            if (const auto* config = (*read)->learningPlanConfig.value())
                learningPlanConfig_ = *config;
            else
                warn("documents.plan-config.load.failed", setId_, (*read)->learningPlanConfig.error());
        }
        isLoading_ = false;
        emit changed();
        if (done)
            done();
    };
    tasks_.add(runTask(
        this,
        [repository = dependencies_.setFilesRepository, setId = setId_] {
            return repository->readFilesAndPlanConfig(setId);
        },
        [read, finishOne](const SetFilesAndPlanConfig& files) {
            *read = files;
            finishOne();
        },
        [this, finishOne](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            finishOne();
        }));
    loadSchedules(false, finishOne);
}

// Without `force` the answer is used only if no save or edit came in between: a read started at
// count 4 is dropped once a save makes it 5. Reloads after a save or edit pass `force`, because
// their answer must replace the local state even while other saves are queued. `done` runs whether
// the answer is applied, dropped or failed.
void SetFilesViewModel::loadSchedules(bool force, std::function<void()> done)
{
    const quint64 writes = scheduleWrites_;
    tasks_.add(runTask(
        this,
        [repository = dependencies_.documentsRepository, setId = setId_] { return repository->fileSchedules(setId); },
        [this, force, writes, done](const QMap<QString, SetFileSchedule>& schedules) {
            if (force || (writes == scheduleWrites_ && queuedSaves_.isEmpty()))
                applyServerSchedules(schedules);
            done();
        },
        [this, done](const std::exception_ptr& error) {
            warn("documents.structure.load.failed", setId_, error);
            done();
        }));
}

// Keeps the server's schedules unpatched in `serverSchedules_` and shows a copy with the queued
// patches replayed in the order they were asked for. A reply to the first of two saves therefore
// does not undo the second on screen. Patches for files the server no longer lists are skipped.
void SetFilesViewModel::applyServerSchedules(const QMap<QString, SetFileSchedule>& schedules)
{
    serverSchedules_ = schedules;
    QMap<QString, SetFileSchedule> shown = schedules;
    for (const QueuedSave& save : queuedSaves_) {
        const auto entry = shown.find(save.fileId);
        if (entry != shown.end())
            *entry = entry->applying(save.patch);
    }
    schedules_ = std::move(shown);
    emit changed();
}

void SetFilesViewModel::saveSchedule(const SetFile& file, const SetFileSchedulePatch& patch,
                                     std::function<void(SetFileScheduleSave)> done)
{
    // A file without a schedule entry has nothing to patch, so the save fails at once, with no
    // request and no message.
    const auto entry = schedules_.find(file.id);
    if (entry == schedules_.end()) {
        if (done)
            done(SetFileScheduleSave::failed);
        return;
    }
    errorMessage_.reset();
    // The raised counter does two jobs: it outdates schedule reads already running, and it gives
    // this save a unique number for `dequeueSave` to find it by.
    const QueuedSave save{++scheduleWrites_, file.id, patch};
    queuedSaves_.append(save);
    isSavingSchedule_ = true;
    *entry = entry->applying(patch);
    ++savesAsked_;
    // `sends_` holds only saves not sent yet, while `queuedSaves_` keeps a save until it is
    // answered.
    sends_.push_back({save, std::move(done)});
    emit changed();
    if (!sending_)
        sendNextSave();
}

void SetFilesViewModel::sendNextSave()
{
    if (sends_.empty()) {
        sending_ = false;
        return;
    }
    sending_ = true;
    // Copied, because `pop_front` destroys the element and the callbacks below need it later.
    const Send send = sends_.front();
    sends_.pop_front();
    // Not in the task bag: a save on the wire finishes even when the model goes.
    runTask(
        this,
        [repository = dependencies_.documentsRepository, setId = setId_, patch = send.save.patch] {
            return repository->updateSourceSchedule(setId, patch);
        },
        [this, send](const SetFileScheduleReply& reply) {
            // Must precede `applyServerSchedules`, which would otherwise replay this save's patch
            // over the reply and hide what the server really stored.
            dequeueSave(send.save.write);
            if (reply.learningPlanConfig)
                learningPlanConfig_ = reply.learningPlanConfig;
            // A reply without schedules needs a reload. The save counts as ended only after that,
            // so the next one is not sent before it.
            if (!reply.schedules) {
                emit changed();
                loadSchedules(true, [this, send] { finishSave(send, SetFileScheduleSave::saved); });
                return;
            }
            applyServerSchedules(*reply.schedules);
            // A successful reply can still hold another day than the one asked for, say Monday
            // instead of Friday. The server's day is already on screen by then, and the outcome
            // tells the caller that the date was not taken.
            const auto& askedDay = send.save.patch.finishBy;
            if (askedDay.isSet() && !reply.schedules->isEmpty()) {
                const auto entry = reply.schedules->constFind(send.save.fileId);
                if (entry != reply.schedules->cend() && entry->finishBy != askedDay.content) {
                    errorMessage_ = QCoreApplication::translate("SetFiles", "Finish-by dates aren't available yet.");
                    setUnsupported(finishByUnsupported);
                    finishSave(send, SetFileScheduleSave::finishByUnavailable);
                    return;
                }
            }
            finishSave(send, SetFileScheduleSave::saved);
        },
        [this, send](const std::exception_ptr& error) {
            // Once the save is out of the queue, reapplying the last server schedules takes its
            // patch off the screen and keeps those of the saves still waiting.
            dequeueSave(send.save.write);
            applyServerSchedules(serverSchedules_);
            if (isError<SetFileDatesUnavailable>(error))
                setUnsupported(fileDatesUnsupported);
            errorMessage_ = FeatureLog::userMessage(error);
            emit changed();
            // The reload leaves `errorMessage_` alone, so the failure's sentence stays visible.
            loadSchedules(true, [this, send] { finishSave(send, SetFileScheduleSave::failed); });
        });
}

// Order matters: the save is counted as ended, its caller is told, edits that waited for it start,
// and only then does the next save go out.
void SetFilesViewModel::finishSave(const Send& send, SetFileScheduleSave outcome)
{
    ++savesEnded_;
    const QPointer<SetFilesViewModel> self(this);
    // `sending_` is still true here, so a save asked for inside this callback is only queued and
    // goes out through `sendNextSave` below.
    if (send.done)
        send.done(outcome);
    if (!self) // the caller let the model go
        return;
    // Each edit waits for the number of saves asked for when it came. With three asked and one
    // ended it runs once `savesEnded_` reaches 3, and a fourth save asked for later does not hold
    // it back. `takeAt` shifts the rest down, so the index moves only when nothing was removed.
    for (qsizetype i = 0; i < waitingEdits_.size();) {
        if (waitingEdits_[i].afterSave <= savesEnded_) {
            const auto run = waitingEdits_.takeAt(i).run;
            run();
        } else {
            ++i;
        }
    }
    sendNextSave();
}

void SetFilesViewModel::dequeueSave(quint64 write)
{
    queuedSaves_.removeIf([write](const QueuedSave& save) { return save.write == write; });
    isSavingSchedule_ = !queuedSaves_.isEmpty();
    // Raised a second time for reads started while the save was on the wire: one started at 5 may
    // hold the state from before the save, and is dropped because the count is now 6.
    ++scheduleWrites_;
}

void SetFilesViewModel::setUnsupported(bool& flag)
{
    flag = true;
    emit changed();
}

void SetFilesViewModel::editFileSource(const SetFile& file, const SetFileSourceEdit& edit, std::function<void()> done)
{
    errorMessage_.reset();
    // Outdates schedule reads already running, even if the edit itself still has to wait for
    // earlier saves.
    ++scheduleWrites_;
    emit changed();
    auto run = [this, fileId = file.id, edit, done] { sendEdit(fileId, edit, done); };
    if (savesEnded_ >= savesAsked_)
        run();
    else
        waitingEdits_.append({savesAsked_, std::move(run)});
}

void SetFilesViewModel::sendEdit(const QString& fileId, const SetFileSourceEdit& edit, std::function<void()> done)
{
    // Raises the count again when the edit ends, for the same reason as in `dequeueSave`. It must
    // come after the forced reload, so it is passed as that reload's `done`.
    auto finish = [this, done] {
        ++scheduleWrites_;
        if (done)
            done();
    };
    // Not in the task bag, so the destructor does not cancel an edit already sent.
    runTask(
        this,
        [repository = dependencies_.documentsRepository, setId = setId_, fileId, edit] {
            return repository->editSource(setId, fileId, edit);
        },
        [this, finish](const std::optional<QMap<QString, SetFileSchedule>>& schedules) {
            if (schedules) {
                applyServerSchedules(*schedules);
                finish();
            } else {
                loadSchedules(true, finish);
            }
        },
        [this, finish](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            emit changed();
            loadSchedules(true, finish);
        });
}

void SetFilesViewModel::dismissError(const QString& message)
{
    if (errorMessage_ != message)
        return;
    errorMessage_.reset();
    emit changed();
}

std::optional<QString> SetFilesViewModel::deleteRefusal(const SetFile& file) const
{
    const auto& repository = dependencies_.documentsRepository;
    // Without a repository there is no refusal to report.
    return repository ? repository->fileDeleteRefusal(setId_, file.id) : std::nullopt;
}

void SetFilesViewModel::deleteFile(const SetFile& file, std::function<void(bool)> done)
{
    // A second delete of the same file while the first runs is answered with false at once and
    // leaves the message untouched. The id is released on success and failure alike, so a failed
    // delete can be tried again.
    if (deletingIds_.contains(file.id)) {
        if (done)
            done(false);
        return;
    }
    deletingIds_.insert(file.id);
    errorMessage_.reset();
    emit changed();
    const QString fileId = file.id;
    runTask(
        this,
        [repository = dependencies_.documentsRepository, setId = setId_, fileId] {
            repository->deleteUploadedFile(setId, fileId);
        },
        [this, fileId, done] {
            // Removed by id from the list held now, since a load may have replaced `files_`
            // meanwhile. `pdfs_` is derived from it and must be rebuilt with every change.
            files_.removeIf([&](const SetFile& listed) { return listed.id == fileId; });
            pdfs_ = pdfsOf(files_);
            deletingIds_.remove(fileId);
            emit changed();
            if (done)
                done(true);
        },
        [this, fileId, done](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            deletingIds_.remove(fileId);
            emit changed();
            if (done)
                done(false);
        });
}

QList<SetFile> SetFilesViewModel::visibleFiles() const { return pdfs_; }

// Reads `isExcluded`, whereas `isExcludedFromPlan` goes by `isStudyEligible`.
QSet<QString> SetFilesViewModel::excludedSourceIds() const
{
    QSet<QString> ids;
    for (auto it = schedules_.cbegin(); it != schedules_.cend(); ++it) {
        if (it->isExcluded)
            ids.insert(it.key());
    }
    return ids;
}

bool SetFilesViewModel::isExcludedFromPlan(const SetFile& file) const
{
    // The schedule entry wins because it includes patches still being saved; the file's own flag
    // serves only while there is no entry, as before the first schedules arrive.
    const auto entry = schedules_.constFind(file.id);
    if (entry != schedules_.cend())
        return !entry->isStudyEligible;
    return file.isExcludedFromPlan();
}

SetFileStudyCalendar SetFilesViewModel::studyCalendar() const
{
    // Built anew on each call, so the study date follows the clock and the latest plan config.
    return SetFileStudyCalendar::make(learningPlanConfig_, clock_->now(), deviceZone_);
}

bool SetFilesViewModel::finishByAvailable() const { return !finishByUnsupported; }

bool SetFilesViewModel::fileDatesAvailable() const { return !fileDatesUnsupported; }

std::optional<SetFileSchedule> SetFilesViewModel::schedule(const SetFile& file) const
{
    // Empty both for a file without an entry and for one that is not eligible for study, so
    // callers cannot tell the two apart here.
    const auto entry = schedules_.constFind(file.id);
    if (entry == schedules_.cend() || !entry->isStudyEligible)
        return std::nullopt;
    return *entry;
}

std::optional<SetFileSchedule> SetFilesViewModel::scheduleIfAvailable(const SetFile& file) const
{
    return fileDatesUnsupported ? std::nullopt : schedule(file);
}

bool SetFilesViewModel::calendarState(const SetFile& file) const
{
    const auto entry = schedule(file);
    if (!entry)
        return false;
    return entry->isHeld(studyCalendar().studyDate);
}

} // namespace sorvel

#include "moc_SetFilesViewModel.cpp"
