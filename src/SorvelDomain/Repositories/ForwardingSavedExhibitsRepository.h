#pragma once

#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingSavedExhibitsRepository : public SavedExhibitsRepository {
public:
    explicit ForwardingSavedExhibitsRepository(std::shared_ptr<SavedExhibitsRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<SavedExhibitsRepository> base;

    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override;
    void saveExhibit(const SavedExhibit& exhibit) override;
    void deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId) override;
    void updateExhibitTags(const QString& setId, const QString& fileHash, const QString& imageId,
                           const QList<QString>& tags) override;
    void updateExhibitNote(const QString& setId, const QString& fileHash, const QString& imageId,
                           const std::optional<QString>& note) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingSavedExhibitsRepository>,
              "ForwardingSavedExhibitsRepository forwards every operation of SavedExhibitsRepository");

} // namespace sorvel
