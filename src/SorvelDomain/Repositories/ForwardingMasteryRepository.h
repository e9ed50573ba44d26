#pragma once

#include "SorvelDomain/Repositories/MasteryRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingMasteryRepository : public MasteryRepository {
public:
    explicit ForwardingMasteryRepository(std::shared_ptr<MasteryRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<MasteryRepository> base;

    SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) override;
    QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) override;
    std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId) override;
    std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingMasteryRepository>,
              "ForwardingMasteryRepository forwards every operation of MasteryRepository");

} // namespace sorvel
