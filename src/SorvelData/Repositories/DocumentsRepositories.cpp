/*
 * Serves a subject's documents and the place of its source files in the study plan, once against
 * the server and once from memory for the demo. On the live side document calls go straight to the
 * API, while a change to the plan structure fetches it, edits it and saves it back inside one turn
 * of a per-subject queue, because two overlapping edits would each save a structure without the
 * other's change. The queue orders only edits that go through the same queue object. The demo side
 * keeps one list of documents per subject under a mutex, filled on first use, and its plan calls
 * change nothing.
 */
#include "SorvelData/Repositories/DocumentsRepositories.h"

#include "SorvelData/APIs/PlanArtifactsAPI.h"
#include "SorvelData/APIs/PlanSchedulesAPI.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/PlanStructureEdits.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace sorvel {

// A ticket per edit and a counter of the ticket being served, per subject: waiting edits are let
// in strictly by ticket, so the first to arrive writes first.
struct SubjectEditQueue::State {
    // Tickets from `serving` up to, but not including, `nextTicket` are still out: the first of
    // them is being served and the rest wait. The two are equal only when nobody holds or awaits a
    // turn.
    struct Line {
        quint64 nextTicket = 0;
        quint64 serving = 0;
    };
    // Guards `lines` only while tickets are taken or advanced; it is not held during an edit, so
    // edits of different subjects can run side by side.
    std::mutex mutex;
    std::condition_variable turnChanged;
    QMap<QString, Line> lines;
};

SubjectEditQueue::SubjectEditQueue() : state_(std::make_unique<State>()) {}
SubjectEditQueue::~SubjectEditQueue() = default;

// Blocks until every earlier ticket of the subject has ended. A subject without a line gets one at
// 0 and 0, so its first edit takes ticket 0 and passes at once. A thread that already holds a turn
// must not ask for another on the same subject, as it would wait for itself.
SubjectEditQueue::Turn::Turn(SubjectEditQueue& queue, const QString& setId) : queue_(queue), setId_(setId)
{
    State& state = *queue_.state_;
    std::unique_lock lock(state.mutex);
    const quint64 ticket = state.lines[setId_].nextTicket++;
    // The line is looked up again at each wake, since other subjects add and remove lines
    // meanwhile. This subject's own line can't go away while the ticket is out.
    state.turnChanged.wait(lock, [&] { return state.lines[setId_].serving == ticket; });
}

// Ends the turn when the object goes out of scope, also when an exception unwinds the edit, so a
// failed edit doesn't hold up those behind it.
SubjectEditQueue::Turn::~Turn()
{
    State& state = *queue_.state_;
    {
        std::lock_guard lock(state.mutex);
        State::Line& line = state.lines[setId_];
        // Drops the line once no ticket is out, which keeps the map from growing with every
        // subject edited. With tickets 0 and 1 out, `nextTicket` is 2: the first end moves
        // `serving` to 1 and keeps the line, the second reaches 2 and removes it. Removing it
        // earlier would restart the count at 0 and strand the waiting ticket.
        if (++line.serving == line.nextTicket)
            state.lines.remove(setId_);
    }
    // All waiters are woken because the subjects share one condition variable: waking a single one
    // could pick a thread whose turn has not come and leave the right one asleep.
    state.turnChanged.notify_all();
}

namespace {

const QString leftOutOfPlan = QStringLiteral("the save left every file out of the plan");

// Stands in for the body in the local copy `createDocument` builds when none was sent, so that
// copy still holds a well-formed document tree.
AnyCodable::Object emptyDocument()
{
    return {{QStringLiteral("type"), AnyCodable::string(QStringLiteral("doc"))},
            {QStringLiteral("content"), AnyCodable::array({})}};
}

// One mapping for both create and update, so the two requests can't drift apart. Fields pass
// through as given, and only the body is converted from its JSON text. The designated initialisers
// must follow the order in which both request types declare their fields.
template <class Input, class Body>
Body documentBody(const Input& input)
{
    return Body{.title = input.title,
                .doc = setDocumentBody(input.docJSON),
                .tags = input.tags,
                .fileHash = input.fileHash,
                .chunkId = input.chunkId,
                .pageIndices = input.pageIndices};
}

// A subject without a plan and a plan whose schedules can't be read both come out as an empty map,
// which suits plain reads.
QMap<QString, SetFileSchedule> schedulesOrEmpty(const std::optional<AnyCodable>& structure)
{
    if (!structure)
        return {};
    return PlanStructureEdits::structureSchedules(*structure).value_or(QMap<QString, SetFileSchedule>{});
}

// Unlike `schedulesOrEmpty`, keeps a reply without readable schedules apart from one with no
// schedules at all, so a caller doesn't take a missing answer for an empty plan.
std::optional<QMap<QString, SetFileSchedule>> savedSchedules(const std::optional<AnyCodable>& saved)
{
    return saved ? PlanStructureEdits::structureSchedules(*saved) : std::nullopt;
}

} // namespace

LiveDocumentsRepository::LiveDocumentsRepository(DocumentsAPI api)
    : api_(std::move(api)), edits_(std::make_shared<SubjectEditQueue>())
{
}

QList<SetDocumentListItem> LiveDocumentsRepository::listDocuments(const QString& setId)
{
    QList<SetDocumentListItem> items;
    for (const SetDocumentListItemDTO& item : api_.listDocuments(setId))
        items.append(item.toDomain());
    return items;
}

SetDocument LiveDocumentsRepository::fetchDocument(const QString& setId, const QString& documentId)
{
    return api_.readDocument(setId, documentId).document.toDomain();
}

SetDocument LiveDocumentsRepository::createDocument(const QString& setId, const CreateSetDocumentInput& input)
{
    const auto body = documentBody<CreateSetDocumentInput, CreateSetDocumentRequestDTO>(input);
    // Stays outside the try block: a failed creation must reach the caller, while only the read
    // that follows may fail quietly. Reporting that read as a failure would invite a second
    // attempt and so a duplicate document.
    const QString id = api_.createDocument(setId, body);
    try {
        return api_.readDocument(setId, id).document.toDomain();
    } catch (const std::exception&) {
        // The document exists; the learner sees it as sent rather than a failure.
        SetDocument local;
        // Filled from what was sent and the id the server gave. The dates are not set, since only
        // the server's copy has them.
        local.id = id;
        local.title = input.title.value_or(QString());
        local.tags = input.tags;
        local.fileHash = input.fileHash;
        local.chunkId = input.chunkId;
        local.pageIndices = input.pageIndices;
        local.docJSON = AnyCodable::object(body.doc.value_or(emptyDocument())).jsonString();
        return local;
    }
}

// Reads the document back after the patch, so the caller gets the server's state and not a merge
// made here. There is no local fallback as in `createDocument`: an error from either call goes to
// the caller.
SetDocument LiveDocumentsRepository::updateDocument(const QString& setId, const QString& documentId,
                                                    const UpdateSetDocumentInput& input)
{
    api_.patchDocument(setId, documentId, documentBody<UpdateSetDocumentInput, UpdateSetDocumentRequestDTO>(input));
    return api_.readDocument(setId, documentId).document.toDomain();
}

void LiveDocumentsRepository::deleteDocument(const QString& setId, const QString& documentId)
{
    api_.deleteDocument(setId, documentId);
}

void LiveDocumentsRepository::deleteUploadedFile(const QString& setId, const QString& fileHash)
{
    api_.deleteUploadedFile(setId, fileHash);
}

// Derived from the same schedules as `fileSchedules`, so a subject without a plan has no excluded
// files.
QSet<QString> LiveDocumentsRepository::fetchExcludedFileHashes(const QString& setId)
{
    QSet<QString> excluded;
    const auto schedules = fileSchedules(setId);
    for (auto it = schedules.cbegin(); it != schedules.cend(); ++it) {
        if (it->isExcluded)
            excluded.insert(it.key());
    }
    return excluded;
}

// The false flag doesn't force the reading role: it leaves `includeSource` to find out from the
// coverage units whether the file is practice only.
void LiveDocumentsRepository::applyDetectedFileRole(const QString& setId, const QString& fileHash)
{
    includeSource(setId, fileHash, false);
}

// Settles the role first and edits the plan second. The coverage lookup happens before the turn is
// taken, so a slow reply doesn't hold up other edits of the subject. With `asPractice` true the
// lookup is skipped, as the role is already decided.
void LiveDocumentsRepository::includeSource(const QString& setId, const QString& fileHash, bool asPractice)
{
    bool practice = asPractice;
    if (!practice) {
        QSet<QString> banks;
        try {
            const CoverageUnitsResponse units = PlanArtifactsAPI{api_.rest}.fetchCoverageUnits(setId);
            // Units still being prepared say nothing yet about question banks.
            if (!units.pendingRetryMs)
                banks = AddAllToPlanRow::practiceOnlyFileHashes(units.files);
        } catch (const std::exception&) {
            // Without the units the file goes in as reading, the role most files have.
        }
        practice = banks.contains(fileHash);
    }
    // The structure is fetched inside the turn so that it includes what the previous edit saved;
    // one fetched earlier could write that edit away. Without a plan, or when the edit yields no
    // structure, nothing is saved.
    edits_->run(setId, [&] {
        const auto structure = api_.fetchPlanStructure(setId);
        if (!structure)
            return;
        const auto edited =
            PlanStructureEdits::applyingDetectedRole(*structure, fileHash, PlanEntryRole::forPractice(practice));
        if (edited)
            api_.savePlanStructure(setId, *edited);
    });
}

// An empty result has three causes: no plan, an edit that yields no structure, or a save whose
// reply has no readable schedules. In the last case the change was sent, so an empty result
// doesn't prove that the plan is unchanged.
std::optional<QMap<QString, SetFileSchedule>> LiveDocumentsRepository::editSource(const QString& setId,
                                                                                  const QString& fileHash,
                                                                                  const SetFileSourceEdit& edit)
{
    return edits_->run(setId, [&]() -> std::optional<QMap<QString, SetFileSchedule>> {
        const auto structure = api_.fetchPlanStructure(setId);
        if (!structure)
            return std::nullopt;
        const auto edited = PlanStructureEdits::applyingSourceEdit(*structure, fileHash, edit);
        if (!edited)
            return std::nullopt;
        return savedSchedules(api_.savePlanStructure(setId, *edited));
    });
}

QMap<QString, SetFileSchedule> LiveDocumentsRepository::fileSchedules(const QString& setId)
{
    return schedulesOrEmpty(api_.fetchPlanStructure(setId));
}

// Sends only the patch and not a whole structure, so it takes no turn in the edit queue. Either
// half of the reply may be absent, and that half is then left unset in the result.
SetFileScheduleReply LiveDocumentsRepository::updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch)
{
    const auto saved = PlanSchedulesAPI{api_.rest}.saveSourceSchedule(setId, patch);
    SetFileScheduleReply reply;
    if (saved.sources)
        reply.schedules = PlanStructureEdits::sourceSchedules(*saved.sources);
    if (saved.settings)
        reply.learningPlanConfig = saved.settings->learningPlanConfig;
    return reply;
}

// Returns empty only when nothing was saved, because there is no plan or no inclusion to make.
// Once a save has been sent, the outcome is either the rows found in the plan or an exception.
std::optional<AddedPlanRows> LiveDocumentsRepository::addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                                                   const QSet<QString>& practiceOnly)
{
    return edits_->run(setId, [&]() -> std::optional<AddedPlanRows> {
        const auto structure = api_.fetchPlanStructure(setId);
        if (!structure)
            return std::nullopt;
        const auto inclusion = PlanStructureEdits::includingFiles(*structure, files, practiceOnly);
        if (!inclusion)
            return std::nullopt;
        auto saved = api_.savePlanStructure(setId, inclusion->structure);
        // A save may answer without a structure. The plan is then fetched again within the same
        // turn, before a later edit from this queue can change what is compared.
        if (!saved)
            saved = api_.fetchPlanStructure(setId);
        // The pending rows are checked against the saved plan and not assumed to be in it, because
        // the result is what `undoAddAllToPlan` later reverts.
        auto added = saved ? PlanStructureEdits::addedRows(inclusion->pending, *saved) : std::nullopt;
        if (!added)
            throw SorvelError::validation(leftOutOfPlan);
        return added;
    });
}

// Takes the added rows out of the plan as it stands now, not by restoring a copy from before the
// add, which would also discard edits made in between. The result is empty in the same cases as
// for `editSource`.
std::optional<QMap<QString, SetFileSchedule>> LiveDocumentsRepository::undoAddAllToPlan(const QString& setId,
                                                                                        const AddedPlanRows& added)
{
    return edits_->run(setId, [&]() -> std::optional<QMap<QString, SetFileSchedule>> {
        const auto structure = api_.fetchPlanStructure(setId);
        if (!structure)
            return std::nullopt;
        const auto edited = PlanStructureEdits::revertingRows(*structure, added.rows);
        if (!edited)
            return std::nullopt;
        return savedSchedules(api_.savePlanStructure(setId, *edited));
    });
}

// ---- demo ----

namespace {

const QString demoDocumentId = QStringLiteral("doc-1");

} // namespace

// `writtenAt_` reads the member `clock_`, since the parameter has been moved from by then. This
// needs a clock that isn't null and `clock_` declared ahead of `writtenAt_`, as members are
// initialised in order of declaration.
DemoDocumentsRepository::DemoDocumentsRepository(std::shared_ptr<Clock> clock, std::shared_ptr<const DemoMadeSubjects> made)
    : clock_(std::move(clock)), made_(std::move(made)), writtenAt_(clock_->now())
{
}

// Built anew at each call but dated with the time of construction, so repeated reads agree. It
// carries its text as HTML only and has no `docJSON` until a write gives one.
SetDocument DemoDocumentsRepository::demoDocument(const QString& id) const
{
    const QDateTime now = writtenAt_;
    SetDocument document;
    document.id = id;
    document.title = QStringLiteral("Lecture Notes");
    document.tags = QList<QString>{QStringLiteral("bio")};
    document.createdAt = now;
    document.updatedAt = now;
    document.docHtml = QStringLiteral("<h2>Lecture Notes</h2><p>Demo content.</p>");
    return document;
}

// The caller must hold `mutex_` for as long as it uses the returned reference, which points into
// the shared map. A subject made in the session starts empty and another starts with the demo
// note. The filling happens once: after the last document is deleted the empty list is still
// found, so the note doesn't come back to the list.
QList<SetDocument>& DemoDocumentsRepository::documentsOf(const QString& setId)
{
    auto found = documents_.find(setId);
    if (found == documents_.end())
        found = documents_.insert(setId, madeInSession(made_.get(), setId) ? QList<SetDocument>{}
                                                                           : QList<SetDocument>{demoDocument(demoDocumentId)});
    return *found;
}

QList<SetDocumentListItem> DemoDocumentsRepository::listDocuments(const QString& setId)
{
    std::lock_guard lock(mutex_);
    QList<SetDocumentListItem> items;
    for (const SetDocument& document : std::as_const(documentsOf(setId))) {
        SetDocumentListItem item;
        item.id = document.id;
        item.title = document.title;
        item.tags = document.tags;
        item.fileHash = document.fileHash;
        item.generation = document.generation;
        item.createdAt = document.createdAt;
        item.updatedAt = document.updatedAt;
        items.append(item);
    }
    return items;
}

// An id that isn't held, even one just deleted, gets the demo note under that id instead of an
// error. That note is not stored, so it doesn't appear in the list.
SetDocument DemoDocumentsRepository::fetchDocument(const QString& setId, const QString& documentId)
{
    std::lock_guard lock(mutex_);
    for (const SetDocument& document : std::as_const(documentsOf(setId)))
        if (document.id == documentId)
            return document;
    return demoDocument(documentId);
}

namespace {

// What a write sets on a demo document: the fields given, dated now.
template <typename Input>
void write(SetDocument& document, const Input& input, const QDateTime& now)
{
    if (input.title)
        document.title = input.title;
    // The HTML belongs to the text being replaced, so it is dropped with it; kept, it would show
    // the old content beside the new. A write without a body, such as a change of tags, leaves
    // both as they are.
    if (input.docJSON) {
        document.docJSON = input.docJSON;
        document.docHtml.reset();
    }
    if (input.tags)
        document.tags = input.tags;
    if (input.fileHash)
        document.fileHash = input.fileHash;
    if (input.chunkId)
        document.chunkId = input.chunkId;
    if (input.pageIndices)
        document.pageIndices = input.pageIndices;
    document.updatedAt = now;
}

} // namespace

SetDocument DemoDocumentsRepository::createDocument(const QString& setId, const CreateSetDocumentInput& input)
{
    SetDocument document;
    document.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Title and body get empty values first, so a document created without them has an empty title
    // and a valid empty tree instead of unset fields.
    document.title = QString();
    document.createdAt = clock_->now();
    document.docJSON = QStringLiteral("{\"content\":[],\"type\":\"doc\"}");
    // Passes the creation time on, so both dates of a new document are equal; a second clock
    // reading could differ.
    write(document, input, *document.createdAt);
    std::lock_guard lock(mutex_);
    documentsOf(setId).append(document);
    return document;
}

SetDocument DemoDocumentsRepository::updateDocument(const QString& setId, const QString& documentId, const UpdateSetDocumentInput& input)
{
    const QDateTime now = clock_->now();
    std::lock_guard lock(mutex_);
    QList<SetDocument>& documents = documentsOf(setId);
    // Iterates by mutable reference so that the write lands in the stored document; the copy
    // returned is taken after it.
    for (SetDocument& document : documents) {
        if (document.id == documentId) {
            write(document, input, now);
            return document;
        }
    }
    // A read of an id it does not hold answers the demo's note under that id: the same goes here.
    SetDocument document = demoDocument(documentId);
    // The write goes on top of the note's own fields and the result is stored, so later reads
    // return it. Updating an unknown id with tags alone therefore gives a document titled "Lecture
    // Notes" with its HTML text and the new tags.
    write(document, input, now);
    documents.append(document);
    return document;
}

void DemoDocumentsRepository::deleteDocument(const QString& setId, const QString& documentId)
{
    std::lock_guard lock(mutex_);
    documentsOf(setId).removeIf([&](const SetDocument& document) { return document.id == documentId; });
}

namespace {

struct DemoGuidePart {
    QString heading;
    QString text;
};

// What each section of the demo's PDF teaches, by its id.
QString demoSectionText(const QString& unitId)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Documents", text); };
    if (unitId == QLatin1String("demo-unit-1"))
        return tr("Every living thing is made of cells: the membrane encloses the cytoplasm, and the nucleus holds the "
                  "cell's DNA.");
    if (unitId == QLatin1String("demo-unit-2"))
        return tr("The cell membrane is a selectively permeable barrier: it controls what enters and leaves the cell, "
                  "by diffusion, osmosis and active transport.");
    if (unitId == QLatin1String("demo-unit-3"))
        return tr("Mitochondria make most of the cell's ATP by cellular respiration; ribosomes build proteins from the "
                  "instructions carried by mRNA.");
    if (unitId == QLatin1String("demo-unit-4"))
        return tr("Mitosis gives two identical diploid cells, for growth and repair; meiosis gives four genetically "
                  "distinct haploid gametes.");
    // Reached by every id not named above, so a section added to the demo's coverage units gets
    // this text until it has a branch of its own.
    return tr("Questions on the chapter, to check what was read.");
}

// The parts of a guide of the demo's PDF on the page indices asked (every page when none): a part
// for each section they reach, in the PDF's order, and one for each run of pages outside them.
QList<DemoGuidePart> demoGuideParts(const QList<qint64>& pageIndices)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Documents", text); };
    QList<CoverageUnit> sections;
    for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
        sections += file.units;
    QList<qint64> pages = pageIndices;
    if (pages.isEmpty())
        for (const CoverageUnit& unit : std::as_const(sections))
            for (qint64 page = unit.pageStart; page <= unit.pageEnd; ++page)
                pages.append(page);
    // Sorting and removing duplicates is what lets the loop below work in one pass: a run is
    // recognised by the next page being exactly one higher, and a section by its pages coming
    // together.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());

    QList<DemoGuidePart> parts;
    QString lastSection;
    // The open run of pages outside every section, as zero-based first and last index, both
    // included; empty when no run is open.
    std::optional<std::pair<qint64, qint64>> loose;
    // Turns the open run into a part and closes it; without one it does nothing, so it can be
    // called freely. Headings count from 1: a run from 4 to 4 gives "Page 5", one from 4 to 6
    // "Pages 5-7".
    const auto endLoose = [&] {
        if (!loose)
            return;
        parts.append({loose->first == loose->second ? tr("Page %1").arg(loose->first + 1)
                                                    : tr("Pages %1-%2").arg(loose->first + 1).arg(loose->second + 1),
                      QString::fromLatin1(DemoUploadsRepository::demoPageSentence)});
        loose.reset();
    };
    for (const qint64 page : std::as_const(pages)) {
        const auto section = std::find_if(sections.cbegin(), sections.cend(), [page](const CoverageUnit& unit) {
            return unit.pageStart <= page && page <= unit.pageEnd;
        });
        if (section == sections.cend()) {
            // With pages 7, 8 and 10 all outside the sections, 7 opens a run and 8 extends it.
            // Then 10 is not 9, so "Pages 8-9" is added and a new run starts, which ends as "Page
            // 11".
            if (loose && loose->second + 1 == page)
                loose->second = page;
            else {
                endLoose();
                loose = std::pair{page, page};
            }
            continue;
        }
        // The run has to be closed before the section's part is added, or the parts would leave
        // page order.
        endLoose();
        // Further pages of a section already added give no second part. Remembering the last one
        // is enough because the pages are sorted.
        if (section->id == lastSection)
            continue;
        lastSection = section->id;
        parts.append({section->title, demoSectionText(section->id)});
    }
    // A run that reaches the last page has nothing after it to close it and would otherwise be
    // lost.
    endLoose();
    return parts;
}

} // namespace

// Builds the whole guide before taking the lock and returns the id under which `fetchDocument`
// finds it. A section title wins over the page range in the title, and the range over the general
// one; the content depends on the pages alone.
QString DemoDocumentsRepository::addStudyGuide(const QString& setId, const QString& fileHash,
                                               const QList<qint64>& pageIndices, const std::optional<QString>& sectionTitle)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Documents", text); };
    SetDocument guide;
    guide.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    guide.title = tr("Study Guide: The Cell");
    if (!pageIndices.isEmpty()) {
        // The indices may come in any order, so the ends are searched for. Indices 4, 2 and 3 give
        // "Pages 3-5"; gaps don't show, so 2 and 9 give "Pages 3-10".
        const auto [first, last] = std::minmax_element(pageIndices.cbegin(), pageIndices.cend());
        guide.title = *first == *last ? tr("Study Guide: Page %1").arg(*first + 1)
                                      : tr("Study Guide: Pages %1-%2").arg(*first + 1).arg(*last + 1);
    }
    if (sectionTitle)
        guide.title = tr("Study Guide: %1").arg(*sectionTitle);
    guide.fileHash = fileHash;
    // Marked completed from the start, since the content is written in this same call and there is
    // no generation to wait for.
    guide.generation = SetDocumentGeneration{.kind = QStringLiteral("studyGuide"), .status = QStringLiteral("completed")};
    guide.createdAt = clock_->now();
    guide.updatedAt = guide.createdAt;
    // What the pages asked for teach, in the editor's own tree of headings and paragraphs: each
    // section of the demo's PDF they reach, by its title, and the pages outside every section by
    // their own text; the whole PDF when no pages were asked for.
    QJsonArray content;
    const auto add = [&](const QString& type, const QString& text) {
        QJsonObject node{{QStringLiteral("type"), type},
                         {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                            {QStringLiteral("text"), text}}}}};
        if (type == QLatin1String("heading"))
            node.insert(QStringLiteral("attrs"), QJsonObject{{QStringLiteral("level"), 2}});
        content.append(node);
    };
    for (const DemoGuidePart& part : demoGuideParts(pageIndices)) {
        add(QStringLiteral("heading"), part.heading);
        add(QStringLiteral("paragraph"), part.text);
    }
    guide.docJSON = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("doc")}, {QStringLiteral("content"), content}})
            .toJson(QJsonDocument::Compact));
    std::lock_guard lock(mutex_);
    documentsOf(setId).append(guide);
    return guide.id;
}

// The demo's PDF is what its plan, cards and tutor are about: a deletion would leave them all
// pointing at nothing, so it is refused at once, saying so.
void DemoDocumentsRepository::deleteUploadedFile(const QString& setId, const QString& fileHash)
{
    // The dereference relies on `fileDeleteRefusal` giving a text for every file. If it ever
    // returns empty for some, this method must handle that case first.
    throw SorvelError::validation(*fileDeleteRefusal(setId, fileHash));
}

std::optional<QString> DemoDocumentsRepository::fileDeleteRefusal(const QString&, const QString&)
{
    return QCoreApplication::translate("Documents", "The demo keeps its PDF: files can't be deleted in the demo.");
}
QSet<QString> DemoDocumentsRepository::fetchExcludedFileHashes(const QString&) { return {}; }
void DemoDocumentsRepository::applyDetectedFileRole(const QString&, const QString&) {}
void DemoDocumentsRepository::includeSource(const QString&, const QString&, bool) {}

std::optional<QMap<QString, SetFileSchedule>> DemoDocumentsRepository::editSource(const QString&, const QString&,
                                                                                  const SetFileSourceEdit&)
{
    // The same answer the live repository gives when there is no plan to edit.
    return std::nullopt;
}

QMap<QString, SetFileSchedule> DemoDocumentsRepository::fileSchedules(const QString&) { return {}; }

} // namespace sorvel
