#pragma once

#include "SorvelData/APIs/FlashcardSetsAPI.h"
#include "SorvelData/DocumentStores/FlashcardSetsStore.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <QMap>
#include <memory>
#include <mutex>

namespace sorvel {

// The signed-in learner's subjects: read from the document database (listing, single read,
// renaming) and created, deleted and given a corpus through the REST API. Errors pass unchanged,
// except the API's mapping of a refused creation to ServerRejectionError.
class LiveFlashcardSetsRepository final : public FlashcardSetsRepository {
public:
    LiveFlashcardSetsRepository(FlashcardSetsStore store, FlashcardSetsAPI api);

    QList<FlashcardSet> fetchFlashcardSets() override;
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override;
    void attachCorpus(const QString& setId, const QString& vertical) override;
    CreatedFlashcardSet createFlashcardSet(const QString& name) override;
    void deleteFlashcardSet(const QString& setId) override;
    // The name is normalised and checked by the store before anything is written.
    void renameFlashcardSet(const QString& setId, const QString& name) override;

private:
    FlashcardSetsStore store_;
    FlashcardSetsAPI api_;
};

// The subjects of the demo session: three fixed subjects (a fourth with the launch argument
// "-ui-testing-card-moves"), dated at the time of the call, then the subjects created in this
// session, in the order they were made. A created subject gets a new id and is kept for as long as
// the repository lives (one demo session), so the learner finds it listed and named; where the
// library placed a subject is kept alike, so every listing shows it in the folder it was moved to;
// a rename is kept for any subject; a subject made in the session can be deleted, a fixed one (what
// the demo's plan, cards and chats stand on) is refused before the learner is asked, with a sentence
// saying so; attaching a corpus is not offered. Safe to call from any thread.
class DemoFlashcardSetsRepository final : public FlashcardSetsRepository {
public:
    // The launch arguments are asked for on every listing (the application's when no function is
    // given); a subject created is told to `made` (a list of its own when none is given).
    DemoFlashcardSetsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                std::shared_ptr<RandomSource> random = RandomSource::system(),
                                std::shared_ptr<DemoMadeSubjects> made = nullptr);

    QList<FlashcardSet> fetchFlashcardSets() override;
    // "demo-set-" and a new lower-case UUID; never reused.
    CreatedFlashcardSet createFlashcardSet(const QString& name) override;
    // The name checked and normalised as the live store does, then kept.
    void renameFlashcardSet(const QString& setId, const QString& name) override;
    // Only a subject made in the session; any other is refused with deleteRefusal's sentence.
    void deleteFlashcardSet(const QString& setId) override;
    // For every subject but those made in the session.
    std::optional<QString> deleteRefusal(const QString& setId) override;
    // The subject's name as every listing shows it; none for an unknown id.
    std::optional<QString> nameOf(const QString& setId);

    // The subject's folder and order from now on (an unknown subject is kept for nothing).
    void place(const LibraryPlacement& placement);
    // The subjects of a folder that went move up to its parent and keep their orders.
    void unfile(const QString& folderId, const std::optional<QString>& parentId);

private:
    QList<FlashcardSet> listed();

    DemoLaunchArguments launchArguments_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<DemoMadeSubjects> made_;
    std::mutex mutex_;
    QList<FlashcardSet> created_;
    // Fixed subjects renamed, by id.
    QMap<QString, QString> renamed_;
    struct Placed {
        std::optional<QString> folderId;
        std::optional<double> order;
    };
    QMap<QString, Placed> placements_;
};

} // namespace sorvel
