/*
 * Serves the learner's subjects in two ways: the live side forwards each call to the document
 * store or the REST API, the demo side builds its list in memory. In the demo, listed() joins the
 * fixed subjects with the created ones, and fetchFlashcardSets() lays renames and placements over
 * them. Those records of the session share one mutex. As listed(), fetchFlashcardSets() and
 * deleteRefusal() lock it themselves and it isn't recursive, a method has to call them before it
 * takes the lock.
 */
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"

#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Subjects/SubjectName.h"

#include <QCoreApplication>

#include <algorithm>

namespace sorvel {

LiveFlashcardSetsRepository::LiveFlashcardSetsRepository(FlashcardSetsStore store, FlashcardSetsAPI api)
    : store_(std::move(store)), api_(std::move(api))
{
}

QList<FlashcardSet> LiveFlashcardSetsRepository::fetchFlashcardSets()
{
    return store_.listSets();
}

std::optional<FlashcardSet> LiveFlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    return store_.fetchSet(setId);
}

void LiveFlashcardSetsRepository::attachCorpus(const QString& setId, const QString& vertical)
{
    api_.attachCorpus(setId, vertical);
}

CreatedFlashcardSet LiveFlashcardSetsRepository::createFlashcardSet(const QString& name)
{
    return api_.createSubject(name);
}

void LiveFlashcardSetsRepository::deleteFlashcardSet(const QString& setId)
{
    api_.deleteSubject(setId);
}

void LiveFlashcardSetsRepository::renameFlashcardSet(const QString& setId, const QString& name)
{
    store_.renameSet(setId, name);
}

DemoFlashcardSetsRepository::DemoFlashcardSetsRepository(DemoLaunchArguments launchArguments,
                                                         std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                                                         std::shared_ptr<DemoMadeSubjects> made)
    : launchArguments_(orApplicationArguments(std::move(launchArguments))), clock_(std::move(clock)),
      random_(std::move(random)), made_(made ? std::move(made) : std::make_shared<DemoMadeSubjects>())
{
}

QList<FlashcardSet> DemoFlashcardSetsRepository::fetchFlashcardSets()
{
    QList<FlashcardSet> sets = listed();
    std::lock_guard lock(mutex_);
    for (FlashcardSet& set : sets) {
        set.name = renamed_.value(set.id, set.name);
        // Folder and order are replaced together, so a placement without a folder also takes a
        // subject out of its built-in one: demo-set-1 placed in no folder stops showing
        // demo-folder.
        if (const auto placed = placements_.constFind(set.id); placed != placements_.cend()) {
            set.libraryFolderId = placed->folderId;
            set.libraryOrder = placed->order;
        }
    }
    return sets;
}

void DemoFlashcardSetsRepository::place(const LibraryPlacement& placement)
{
    const QList<FlashcardSet> sets = listed();
    if (std::none_of(sets.cbegin(), sets.cend(), [&](const FlashcardSet& set) { return set.id == placement.setId; }))
        return;
    std::lock_guard lock(mutex_);
    placements_.insert(placement.setId, {placement.folderId, placement.order});
}

void DemoFlashcardSetsRepository::unfile(const QString& folderId, const std::optional<QString>& parentId)
{
    // The list with placements laid over it is needed here, not listed(): a subject moved into the
    // folder during the session has that folder only in placements_. If demo-set-2 was placed in
    // demo-folder with order 2.5, unfiling to no parent leaves it with no folder and still order
    // 2.5.
    const QList<FlashcardSet> sets = fetchFlashcardSets();
    std::lock_guard lock(mutex_);
    for (const FlashcardSet& set : sets)
        if (set.libraryFolderId == folderId)
            placements_.insert(set.id, {parentId, set.libraryOrder});
}

QList<FlashcardSet> DemoFlashcardSetsRepository::listed()
{
    const QStringList arguments = launchArguments_();
    // Read once, so that the fixed subjects of one listing carry equal dates.
    const QDateTime now = clock_->now();
    const auto subject = [&](const QString& id, const QString& name, qint64 cardCount) {
        FlashcardSet set;
        set.id = id;
        set.name = name;
        set.createdAt = now;
        set.updatedAt = now;
        set.cardCount = cardCount;
        set.path = QString();
        return set;
    };

    FlashcardSet biology = subject(QStringLiteral("demo-set-1"), QStringLiteral("Biology 101"), 24);
    biology.libraryFolderId = QStringLiteral("demo-folder");

    FlashcardSet chemistry = subject(QStringLiteral("demo-set-2"), QStringLiteral("Organic Chem"), 18);
    if (arguments.contains(QStringLiteral("-ui-testing-chat-scope")))
        chemistry.libraryFolderId = QStringLiteral("demo-folder");

    QList<FlashcardSet> sets{biology, chemistry, subject(QStringLiteral("demo-set-3"), QStringLiteral("History: WW2"), 30)};
    if (arguments.contains(QStringLiteral("-ui-testing-card-moves")))
        sets.append(subject(QStringLiteral("demo-set-4"), QStringLiteral("Biology 2"), 0));
    LibraryFileEntry pdf;
    pdf.hash = QStringLiteral("demo-file-hash");
    pdf.fileName = DemoUploadsRepository::demoPdfName(arguments);
    pdf.contentType = QStringLiteral("application/pdf");
    pdf.pageCount = DemoUploadsRepository::demoPdfPageCount;
    // The fixed subjects are built from locals, so the lock is first needed here, to read
    // created_.
    std::lock_guard lock(mutex_);
    sets += created_;
    // The library lists what the subject's Documents list: the sample PDF wherever it is held.
    for (FlashcardSet& set : sets)
        if (made_->holdsPdf(set.id))
            set.libraryFiles = QList<LibraryFileEntry>{pdf};
    return sets;
}

void DemoFlashcardSetsRepository::renameFlashcardSet(const QString& setId, const QString& name)
{
    const QString normalized = SubjectName::normalized(name);
    // Checked before the subject is looked up, so a bad name fails alike for known and unknown
    // ids.
    if (const auto message = SubjectName::validationMessage(normalized))
        throw SorvelError::validation(*message);
    const QList<FlashcardSet> sets = listed();
    std::lock_guard lock(mutex_);
    // A made subject is renamed in place, so deleting it later takes the name with it and leaves
    // nothing to clear in renamed_.
    for (FlashcardSet& made : created_)
        if (made.id == setId) {
            made.name = normalized;
            return;
        }
    // An id that no listing has is passed over without an error.
    if (std::any_of(sets.cbegin(), sets.cend(), [&](const FlashcardSet& set) { return set.id == setId; }))
        renamed_.insert(setId, normalized);
}

void DemoFlashcardSetsRepository::deleteFlashcardSet(const QString& setId)
{
    // An unknown id gets the same refusal as a fixed subject, and so does a second deletion of a
    // subject already gone.
    if (const std::optional<QString> refusal = deleteRefusal(setId))
        throw SorvelError::notConfigured(QStringLiteral("delete-flashcard-set"), *refusal);
    std::lock_guard lock(mutex_);
    created_.removeIf([&](const FlashcardSet& set) { return set.id == setId; });
    placements_.remove(setId);
}

std::optional<QString> DemoFlashcardSetsRepository::deleteRefusal(const QString& setId)
{
    std::lock_guard lock(mutex_);
    if (std::any_of(created_.cbegin(), created_.cend(), [&](const FlashcardSet& set) { return set.id == setId; }))
        return std::nullopt;
    return QCoreApplication::translate("Subjects",
                                       "The demo doesn't delete its sample subjects. You can delete a subject you made in it.");
}

std::optional<QString> DemoFlashcardSetsRepository::nameOf(const QString& setId)
{
    // Goes through the full listing so that a rename counts: demo-set-1 renamed to "Cells" answers
    // "Cells", not "Biology 101".
    for (const FlashcardSet& set : fetchFlashcardSets())
        if (set.id == setId)
            return set.name;
    return std::nullopt;
}

CreatedFlashcardSet DemoFlashcardSetsRepository::createFlashcardSet(const QString& name)
{
    FlashcardSet set;
    // The UUID keeps the id apart from the fixed ones, demo-set-1 to demo-set-4, which share the
    // prefix.
    set.id = QStringLiteral("demo-set-") + randomUuidText(*random_).toLower();
    set.name = name;
    set.createdAt = clock_->now();
    set.updatedAt = set.createdAt;
    set.cardCount = 0;
    set.path = QString();
    // Told to made_ before it joins created_, so a listing taken between the two steps can't show
    // a subject that made_ hasn't heard of, and listed() asks made_ about each one.
    made_->add(set.id);
    std::lock_guard lock(mutex_);
    created_.append(set);
    return {set.id, false};
}

} // namespace sorvel
