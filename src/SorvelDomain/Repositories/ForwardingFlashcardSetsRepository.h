#pragma once

#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingFlashcardSetsRepository : public FlashcardSetsRepository {
public:
    explicit ForwardingFlashcardSetsRepository(std::shared_ptr<FlashcardSetsRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<FlashcardSetsRepository> base;

    QList<FlashcardSet> fetchFlashcardSets() override;
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override;
    void attachCorpus(const QString& setId, const QString& vertical) override;
    CreatedFlashcardSet createFlashcardSet(const QString& description) override;
    void deleteFlashcardSet(const QString& setId) override;
    std::optional<QString> deleteRefusal(const QString& setId) override;
    void renameFlashcardSet(const QString& setId, const QString& name) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingFlashcardSetsRepository>,
              "ForwardingFlashcardSetsRepository forwards every operation of FlashcardSetsRepository");

} // namespace sorvel
