/*
 * Holds the state behind a subject's documents home and carries out what the learner does there.
 * Views read the getters and redraw on changed(); their actions come back as method calls that
 * update a member or start work in one of the two view models. Loads run as tasks whose results
 * land in members, and section results are combined with the visible files to give the section
 * count. Failures of deletes, schedule saves and source edits meet in one action error. A sheet's
 * follow-up step waits in a member until the view reports, through sheetDismissed(), that the
 * sheet has gone.
 */
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Library/BookMap.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelPlaces/Documents/DocumentsSectionsSheet.h"

#include <QPointer>
#include <utility>

namespace sorvel {

namespace {

// Calls `done` once it has been called `count` times.
std::function<void()> afterAll(int count, std::function<void()> done)
{
    // Copies of the returned function share this counter, so one copy can go to each load. With a
    // count of 2 the calls leave 1, then 0, and `done` runs on the second; further calls go below
    // 0 and do nothing. The count must be at least 1, and as the counter is a plain int, the calls
    // must come from one thread.
    auto remaining = std::make_shared<int>(count);
    return [remaining, done = std::move(done)] {
        if (--*remaining == 0 && done)
            done();
    };
}

QList<QString> idsOf(const QList<SetFile>& files)
{
    QList<QString> ids;
    ids.reserve(files.size());
    for (const SetFile& file : files)
        ids.append(file.id);
    return ids;
}

} // namespace

// The view models are built from inputs_, not from the parameter, which has been moved from by
// then. This relies on inputs_ being declared before them in the class.
DocumentsHomeModel::DocumentsHomeModel(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)),
      files_(new SetFilesViewModel(inputs_.documents, inputs_.setId, inputs_.clock, inputs_.deviceZone, this)),
      documents_(new DocumentsViewModel(inputs_.documents, inputs_.setId, this))
{
    connect(files_, &SetFilesViewModel::changed, this, &DocumentsHomeModel::filesChanged);
    connect(documents_, &DocumentsViewModel::changed, this, &DocumentsHomeModel::changed);
    if (inputs_.uploads) {
        // Taken before connecting, so the first upload signal is compared with real counts and
        // reloads only if something moved since.
        uploadCounts_ = {inputs_.uploads->countUploadedItems(), inputs_.uploads->countReadyItems()};
        connect(inputs_.uploads.get(), &UploadViewModel::changed, this, &DocumentsHomeModel::uploadsChanged);
    }
}

// The loads' completions write to members through `this`, so they are cancelled here, before any
// member is destroyed.
DocumentsHomeModel::~DocumentsHomeModel() { tasks_.cancelAll(); }

// ---- derived lists ----

QList<SetDocumentListItem> DocumentsHomeModel::studyGuides() const
{
    QList<SetDocumentListItem> guides;
    for (const SetDocumentListItem& item : documents_->documents())
        if (DocumentsHomeRules::isStudyGuide(item))
            guides.append(item);
    return guides;
}

// The exact complement of studyGuides(): both apply the same rule to the same list, so a document
// is in one of the two and keeps its listed order.
QList<SetDocumentListItem> DocumentsHomeModel::notes() const
{
    QList<SetDocumentListItem> notes;
    for (const SetDocumentListItem& item : documents_->documents())
        if (!DocumentsHomeRules::isStudyGuide(item))
            notes.append(item);
    return notes;
}

bool DocumentsHomeModel::showsAddMaterials() const
{
    // An empty list alone is not enough: before the first listing it only means nothing is known
    // yet, and with uploads in the queue a file is already on its way.
    return files_->visibleFiles().isEmpty() && files_->hasListedFiles() && !(inputs_.uploads && inputs_.uploads->hasItems());
}

std::optional<SetFileIngestStatus> DocumentsHomeModel::status(const SetFile& file) const
{
    return file.ingestStatus(inputs_.documents.isReadingFile(inputs_.setId, file.id));
}

DocumentsFileMenu DocumentsHomeModel::fileMenu(const SetFile& file) const
{
    // Options that rest on an optional repository are switched by whether it was supplied, so the
    // menu does not offer what this model was not given the means to do.
    return DocumentsFileMenu::make({
        .file = file,
        .status = status(file),
        .schedule = files_->scheduleIfAvailable(file),
        .calendar = files_->studyCalendar(),
        .canOcclude = bool(inputs_.documents.imageOcclusionRepository),
        .hasSections = bool(inputs_.planRepository),
        .hasAskAboutFile = inputs_.asksAboutFiles,
    });
}

DocumentsHomeRules::RowFacts DocumentsHomeModel::rowFacts(const SetFile& file) const
{
    // A snapshot for one drawing of the row: the clock is read at each call, so facts kept longer
    // grow stale. A file without an imported-question entry counts as 0.
    return {
        .status = status(file),
        .schedule = files_->schedule(file),
        .isExcluded = files_->excludedSourceIds().contains(file.id),
        .isOutOfPlan = files_->isExcludedFromPlan(file),
        .calendar = files_->studyCalendar(),
        .importedQuestions = importedQuestions_.value(file.id, 0),
        .deleting = files_->deletingIds().contains(file.id),
        .now = inputs_.clock->now(),
        .zone = inputs_.deviceZone,
    };
}

// ---- loads ----

void DocumentsHomeModel::refreshAll(std::function<void()> done)
{
    // The 4 must equal the number of loads that receive `one`. Too high and `done` never runs; too
    // low and it runs while a load is still going. For the same reason the loads below call back
    // on every way out, including a missing repository and a failed read.
    const auto one = afterAll(4, std::move(done));
    files_->load(one);
    documents_->load(one);
    loadImportedQuestions(one);
    loadSectionUnits(one);
}

void DocumentsHomeModel::refreshFilesAndSections(std::function<void()> done)
{
    const auto one = afterAll(2, std::move(done));
    files_->load(one);
    loadSectionUnits(one);
}

void DocumentsHomeModel::loadImportedQuestions(std::function<void()> done)
{
    const auto repository = inputs_.generation.quizzesRepository;
    if (!repository) {
        if (done)
            done();
        return;
    }
    // The work runs off the GUI thread, so it captures copies of the repository and set id and
    // leaves the model alone; only the completion touches members.
    tasks_.add(runTask(
        this, [repository, setId = inputs_.setId] { return indexImportedQuizzes(repository->listImportQuizzes(setId)); },
        [this, done](const QMap<QString, qint64>& counts) {
            importedQuestions_ = counts;
            emit changed();
            if (done)
                done();
        },
        // The counts only add to the rows; a failed read keeps the last ones.
        [done](const std::exception_ptr&) {
            if (done)
                done();
        }));
}

void DocumentsHomeModel::loadSectionUnits(std::function<void()> done)
{
    const auto repository = inputs_.planRepository;
    if (!repository) {
        if (done)
            done();
        return;
    }
    // With reads 1 and 2 started, sectionReads_ is 2, so the result of read 1 is ignored whenever
    // it arrives. Its `done` still runs, because a refresh may be counting on it.
    const quint64 token = ++sectionReads_;
    tasks_.add(runTask(
        this, [repository, setId = inputs_.setId] { return repository->fetchCoverageUnits(setId).files; },
        [this, token, done](const QList<CoverageUnitsFile>& units) {
            // Only the latest read may land: an older one finishing last is dropped.
            if (token == sectionReads_) {
                sectionUnits_ = units;
                updateSectionCount();
                emit changed();
            }
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            // A cancelled read is no failure and is not logged. After a real one the units and
            // count of the last good read stay in place, and no alert is raised.
            if (!isError<CancellationError>(error))
                FeatureLog::warn(QStringLiteral("documents.sections.count_failed"),
                                 {{QStringLiteral("setId"), inputs_.setId}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
            if (done)
                done();
        }));
}

void DocumentsHomeModel::updateSectionCount()
{
    // No units means they were never read, so the count is unknown rather than 0. Units that were
    // read but are empty go on to the map below.
    if (!sectionUnits_) {
        sectionCount_.reset();
        return;
    }
    const BookMap map = BookMapModel::build(
        DocumentsSectionsSheet::documentsBookMapInput(DocumentsSectionsSheet::Scope(files_->visibleFiles()), *sectionUnits_));
    sectionCount_ = map.counts.all;
}

void DocumentsHomeModel::filesChanged()
{
    // The count covers the visible files: one leaving the list leaves the count at once.
    QList<QString> ids = idsOf(files_->visibleFiles());
    // files_ also signals for changes that leave the list alone, such as a new error or schedule.
    // Comparing ids avoids rebuilding the book map for those: [a, b] to [a] rebuilds, while [a, b]
    // with a changed status does not. Order counts too, so a reordered list rebuilds.
    if (ids != visibleIds_) {
        visibleIds_ = std::move(ids);
        updateSectionCount();
    }
    emit changed();
}

void DocumentsHomeModel::uploadsChanged()
{
    const std::pair<int, int> counts{inputs_.uploads->countUploadedItems(), inputs_.uploads->countReadyItems()};
    // Only a change in the counts asks for a reload: (2, 1) to (2, 2) does, while a signal that
    // leaves the pair at (2, 1) just redraws. This keeps frequent upload signals from starting a
    // read each time.
    const bool reload = uploadCounts_ && *uploadCounts_ != counts;
    uploadCounts_ = counts;
    if (reload)
        refreshFilesAndSections();
    emit changed();
}

// ---- the sheet ----

void DocumentsHomeModel::setSheet(std::optional<DocumentsSheet> sheet)
{
    sheet_ = std::move(sheet);
    emit changed();
}

void DocumentsHomeModel::leaveSheetThen(std::function<void()> then)
{
    // Stored before the sheet is cleared, because setSheet() signals at once and a view may report
    // the dismissal from within that signal. Clearing the sheet does not run the step by itself;
    // that is left to sheetDismissed().
    afterSheet_ = std::move(then);
    setSheet(std::nullopt);
}

void DocumentsHomeModel::sheetDismissed()
{
    sheet_.reset();
    // The step is taken out before it runs, and the sheet is already cleared, so a step that opens
    // another sheet or stores a new follow-up does not have it wiped here. A second dismissal
    // finds nothing to run.
    const auto then = std::exchange(afterSheet_, nullptr);
    if (then)
        then();
    emit changed();
}

SetFile DocumentsHomeModel::latestCopy(const SetFile& file) const
{
    for (const SetFile& listed : files_->visibleFiles())
        if (listed.id == file.id)
            return listed;
    return file;
}

// ---- what the home opens ----

void DocumentsHomeModel::setOpenPdf(std::optional<SetFile> file)
{
    // Worked out before openPdf_ is overwritten. After openPdfAt(file, 4), closing drops page 4,
    // so a later setOpenPdf(file) carries no page.
    const bool closing = openPdf_ && !file;
    openPdf_ = std::move(file);
    // The next file opened without a page starts where its own rule says.
    if (closing)
        openPdfPage_.reset();
    emit changed();
}

void DocumentsHomeModel::openPdfAt(const SetFile& file, qint64 pageIndex)
{
    // Page and file are both set before the single signal, so a listener never sees the new file
    // with the old page.
    openPdfPage_ = pageIndex;
    openPdf_ = file;
    emit changed();
}

void DocumentsHomeModel::setOpenDocument(std::optional<SetDocumentListItem> document)
{
    openDocument_ = std::move(document);
    emit changed();
}

void DocumentsHomeModel::setShowsNewNote(bool shows)
{
    showsNewNote_ = shows;
    emit changed();
}

void DocumentsHomeModel::closeReaderForUpload()
{
    // Set before the reader closes, since closing signals at once and a listener may already ask
    // for the waiting upload.
    uploadAfterPop_ = true;
    setOpenPdf(std::nullopt);
}

bool DocumentsHomeModel::takeUploadAfterPop() { return std::exchange(uploadAfterPop_, false); }

// ---- deletes ----

void DocumentsHomeModel::setFileToDelete(std::optional<SetFile> file)
{
    // A file that cannot be deleted is said so at once, in place of the question.
    if (std::optional<QString> refusal = file ? files_->deleteRefusal(*file) : std::nullopt) {
        actionError_ = std::move(refusal);
        file.reset();
    }
    fileToDelete_ = std::move(file);
    emit changed();
}

void DocumentsHomeModel::setDocumentToDelete(std::optional<SetDocumentListItem> document)
{
    documentToDelete_ = std::move(document);
    emit changed();
}

void DocumentsHomeModel::deleteFile(const SetFile& file, std::function<void()> done)
{
    // The delete can outlast this model, hence the QPointer; if the model has gone, `done` is not
    // called either. Otherwise `done` runs after success and failure alike, so it must not be read
    // as proof that the file was deleted.
    files_->deleteFile(file, [self = QPointer(this), done](bool deleted) {
        if (!self)
            return;
        if (deleted) {
            if (self->inputs_.uploads)
                self->inputs_.uploads->resumeMonitoring();
        } else {
            self->actionError_ = self->files_->errorMessage();
            emit self->changed();
        }
        if (done)
            done();
    });
}

void DocumentsHomeModel::deleteDocument(const SetDocumentListItem& document, std::function<void()> done)
{
    // The view model deletes by position, so the position is looked up by id now rather than
    // carried over from when the question was asked. With ids [a, b, c], deleting c passes offset
    // 2.
    const QList<SetDocumentListItem>& listed = documents_->documents();
    const auto at = std::find_if(listed.cbegin(), listed.cend(), [&](const SetDocumentListItem& item) { return item.id == document.id; });
    // Gone meanwhile (a load removed it): nothing to delete.
    if (at == listed.cend()) {
        if (done)
            done();
        return;
    }
    documents_->deleteAtOffsets({int(at - listed.cbegin())}, [self = QPointer(this), done] {
        if (!self)
            return;
        self->actionError_ = self->documents_->errorMessage();
        emit self->changed();
        if (done)
            done();
    });
}

void DocumentsHomeModel::clearActionError()
{
    // Said once, in the alert: the list's own error line does not say it again after.
    if (const std::optional<QString> said = std::exchange(actionError_, std::nullopt)) {
        // actionError_ does not record which view model raised it, so both are told, with the text
        // itself to say which message is meant.
        files_->dismissError(*said);
        documents_->dismissError(*said);
    }
    emit changed();
}

// ---- schedules ----

void DocumentsHomeModel::applyScheduleAction(const SetFile& file, const DocumentsScheduleAction& action)
{
    const auto schedule = files_->scheduleIfAvailable(file);
    if (!schedule)
        return;
    using Kind = DocumentsScheduleAction::Kind;
    // These two kinds carry no day yet. They only open the date sheet; the chosen day comes back
    // through pickScheduleDate().
    if (action.kind == Kind::pickBuryDate || action.kind == Kind::pickFinishBy) {
        setSheet(DocumentsSheet::scheduleDate(
            file, action.kind == Kind::pickBuryDate ? DocumentsScheduleDatePick::bury : DocumentsScheduleDatePick::finishBy));
        return;
    }
    const auto change = DocumentsHomeRules::scheduleChange(file, action, *schedule, files_->schedules().value(file.id),
                                                           files_->studyCalendar());
    // No change means nothing is sent and no undo is offered. The inverse is worked out from the
    // schedule as it was before the save, because afterwards the old values are gone.
    if (change)
        sendScheduleChange(file, change->patch, std::nullopt, change->message, change->inverse);
}

void DocumentsHomeModel::pickScheduleDate(DocumentsScheduleDatePick pick, const SetFile& file, const QString& dayKey)
{
    if (pick == DocumentsScheduleDatePick::bury)
        applyScheduleAction(file, DocumentsScheduleAction::bury(dayKey));
    else
        setFinishBy(file, dayKey);
}

void DocumentsHomeModel::setFinishBy(const SetFile& file, const QString& dayKey)
{
    const auto schedule = files_->scheduleIfAvailable(file);
    if (!schedule)
        return;
    const auto change = DocumentsHomeRules::finishByChange(file, dayKey, *schedule, files_->schedules().value(file.id),
                                                           files_->studyCalendar());
    sendScheduleChange(file, change.patch, std::nullopt, change.message, change.inverse);
}

// Serves both a fresh change and its undo. A fresh change passes a message and, where there is
// one, the inverse patch, and on success becomes the one pending undo, replacing any earlier one.
// An undo passes itself as `undoing` and no message. The callback captures copies, as the
// arguments may be gone when the save ends.
void DocumentsHomeModel::sendScheduleChange(const SetFile& file, const SetFileSchedulePatch& patch,
                                            const std::optional<DocumentsScheduleUndo>& undoing,
                                            const std::optional<QString>& message,
                                            const std::optional<SetFileSchedulePatch>& inverse)
{
    files_->saveSchedule(file, patch, [self = QPointer(this), file, undoing, message, inverse](SetFileScheduleSave result) {
        if (!self)
            return;
        // The undo is spent whether or not its save worked. Both checks compare first, because by
        // now another undo may be on its way or a newer change may be the pending one, and those
        // must stay.
        if (undoing) {
            if (self->sendingUndo_ == undoing->id)
                self->sendingUndo_.reset();
            if (self->scheduleUndo_ == undoing)
                self->scheduleUndo_.reset();
        }
        if (result != SetFileScheduleSave::saved) {
            // A pending undo of that file no longer describes it; those of other files stay.
            if (self->scheduleUndo_ && self->scheduleUndo_->file.id == file.id)
                self->scheduleUndo_.reset();
            self->actionError_ = self->files_->errorMessage();
        } else if (message) {
            // An undo brings no message, so it can never itself be undone.
            self->scheduleUndo_ = DocumentsScheduleUndo{
                .id = QUuid::fromString(randomUuidText(*self->inputs_.random)), .file = file, .message = *message, .inverse = inverse};
        }
        emit self->changed();
    });
}

void DocumentsHomeModel::undoScheduleChange(const DocumentsScheduleUndo& undo)
{
    // Without an inverse there is nothing to send, and a repeated call for the undo already on its
    // way would send the same patch twice.
    if (!undo.inverse || sendingUndo_ == undo.id)
        return;
    // Set before the signal, so views that ask isSendingUndo() during the redraw already get true.
    sendingUndo_ = undo.id;
    emit changed();
    sendScheduleChange(undo.file, *undo.inverse, undo, std::nullopt, std::nullopt);
}

void DocumentsHomeModel::expireScheduleUndo(const DocumentsScheduleUndo& undo)
{
    // A newer change replaced it, or its undo is on the wire and will clear it.
    if (scheduleUndo_ != undo || sendingUndo_ == undo.id)
        return;
    scheduleUndo_.reset();
    emit changed();
}

void DocumentsHomeModel::editFileSource(const SetFile& file, const SetFileSourceEdit& edit)
{
    // The same callback serves success and failure; the outcome is read from the view model's
    // error message. The edit may end after this model has gone, which the QPointer catches.
    files_->editFileSource(file, edit, [self = QPointer(this)] {
        if (!self)
            return;
        // A successful edit also clears an alert left by an earlier failure.
        self->actionError_ = self->files_->errorMessage();
        emit self->changed();
    });
}

} // namespace sorvel

#include "moc_DocumentsHomeModel.cpp"
