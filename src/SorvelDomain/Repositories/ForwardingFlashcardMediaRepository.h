#pragma once

#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingFlashcardMediaRepository : public FlashcardMediaRepository {
public:
    explicit ForwardingFlashcardMediaRepository(std::shared_ptr<FlashcardMediaRepository> base)
        : base(std::move(base))
    {
    }

    const std::shared_ptr<FlashcardMediaRepository> base;

    QString hydrateHTML(const QString& setId, const QString& html) override;
    void prewarm(const QString& setId, const QList<QString>& htmls) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingFlashcardMediaRepository>,
              "ForwardingFlashcardMediaRepository forwards every operation of FlashcardMediaRepository");

} // namespace sorvel
