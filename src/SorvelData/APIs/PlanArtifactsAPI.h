#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskQuizArtifactPreparation.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The planner's task artifacts and narration, and the coverage map with the activity reports that
// feed it. A plain value over a copy of the session's RestService (PlanAPI::artifacts() makes one);
// every call blocks and throws the REST road's errors unless its comment names a mapping.
struct PlanArtifactsAPI {
    // Both absent: the body is {}.
    struct PreparePlanTaskNarrationArtifactInput {
        std::optional<QString> reason{};
        std::optional<bool> force{};

        static PreparePlanTaskNarrationArtifactInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PreparePlanTaskNarrationArtifactInput&) const = default;
    };

    RestService rest;

    // ---- task artifacts and narration ----

    PlanTaskArtifactResponse fetchTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId) const;
    PlanTaskQuizArtifactPreparationResult prepareTaskQuizArtifact(const QString& flashcardSetId,
                                                                  const QString& taskId,
                                                                  const PreparePlanTaskQuizArtifactInput& input) const;
    PlanTaskArtifactResponse fetchTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId) const;
    PlanTaskArtifactResponse prepareTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId,
                                                          const PreparePlanTaskNarrationArtifactInput& input) const;
    PlanTaskArtifactResponse fetchNarrationByPage(const QString& flashcardSetId, const QString& fileHash,
                                                  qint64 pageIndex) const;

    // ---- coverage and activity reports ----

    CoverageUnitsResponse fetchCoverageUnits(const QString& flashcardSetId) const;
    // 409 "admission_epoch_stale" and 404 "section_not_found" become their errors;
    // "planner_protocol_retired" becomes ServerRejectionError.
    PlanActivityResult reportPlanActivity(const QString& flashcardSetId, const PlanActivityRequest& request) const;

    // A JSON null reply gives none.
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& flashcardSetId,
                                                                 const CoverageActivityRequest& request) const;
};

} // namespace sorvel
