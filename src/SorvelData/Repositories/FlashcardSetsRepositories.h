#pragma once

#include "SorvelData/APIs/FlashcardSetsAPI.h"
#include "SorvelData/DocumentStores/FlashcardSetsStore.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <memory>
#include <mutex>

namespace sorvel {

class DemoLibraryStore;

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
// the repository lives (one demo session), so the learner finds it listed and named; attaching,
// deleting and renaming are not offered. Safe to call from any thread.
class DemoFlashcardSetsRepository final : public FlashcardSetsRepository {
public:
    // The launch arguments are asked for on every listing (the application's when no function is
    // given).
    // The subjects stand where the learner placed them in `library` (the shared store when none).
    DemoFlashcardSetsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                         std::shared_ptr<RandomSource> random = RandomSource::system(),
                                         std::shared_ptr<DemoLibraryStore> library = nullptr);

    QList<FlashcardSet> fetchFlashcardSets() override;
    // "demo-set-" and a new lower-case UUID; never reused.
    CreatedFlashcardSet createFlashcardSet(const QString& name) override;

private:
    DemoLaunchArguments launchArguments_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<DemoLibraryStore> library_;
    std::mutex mutex_;
    QList<FlashcardSet> created_;
};

} // namespace sorvel
