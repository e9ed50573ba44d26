#include "SorvelData/Repositories/FlashcardSetsRepositories.h"

#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"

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
                                                         std::shared_ptr<DemoLibraryStore> library)
    : launchArguments_(orApplicationArguments(std::move(launchArguments))), clock_(std::move(clock)),
      random_(std::move(random)), library_(library ? std::move(library) : DemoLibraryStore::shared())
{
}

QList<FlashcardSet> DemoFlashcardSetsRepository::fetchFlashcardSets()
{
    const QStringList arguments = launchArguments_();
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
    LibraryFileEntry file;
    file.hash = QStringLiteral("demo-file-hash");
    file.fileName = DemoUploadsRepository::demoPdfName(arguments);
    file.contentType = QStringLiteral("application/pdf");
    file.pageCount = DemoUploadsRepository::demoPdfPageCount;
    biology.libraryFiles = QList<LibraryFileEntry>{file};

    FlashcardSet chemistry = subject(QStringLiteral("demo-set-2"), QStringLiteral("Organic Chem"), 18);
    if (arguments.contains(QStringLiteral("-ui-testing-chat-scope")))
        chemistry.libraryFolderId = QStringLiteral("demo-folder");

    QList<FlashcardSet> sets{biology, chemistry, subject(QStringLiteral("demo-set-3"), QStringLiteral("History: WW2"), 30)};
    if (arguments.contains(QStringLiteral("-ui-testing-card-moves")))
        sets.append(subject(QStringLiteral("demo-set-4"), QStringLiteral("Biology 2"), 0));
    std::lock_guard lock(mutex_);
    return library_->placed(sets + created_);
}

CreatedFlashcardSet DemoFlashcardSetsRepository::createFlashcardSet(const QString& name)
{
    FlashcardSet set;
    set.id = QStringLiteral("demo-set-") + randomUuidText(*random_).toLower();
    set.name = name;
    set.createdAt = clock_->now();
    set.updatedAt = set.createdAt;
    set.cardCount = 0;
    set.path = QString();
    std::lock_guard lock(mutex_);
    created_.append(set);
    return {set.id, false};
}

} // namespace sorvel
