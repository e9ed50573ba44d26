#pragma once

#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingStudyActivityRepository : public StudyActivityRepository {
public:
    explicit ForwardingStudyActivityRepository(std::shared_ptr<StudyActivityRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<StudyActivityRepository> base;

    void recordEvent(const StudyActivityEvent& event) override;
    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override;
    StudyActivityResponse fetchStudyActivity(const QString& timeZone) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingStudyActivityRepository>,
              "ForwardingStudyActivityRepository forwards every operation of StudyActivityRepository");

} // namespace sorvel
