#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The planner's writes that shape a plan: settings, exam schedule and basis, study focuses, and the
// section and file schedules, with their refusals turned into what the learner is told. A plain value
// over a copy of the session's RestService (PlanAPI::schedules() makes one); every call blocks and
// throws the REST road's errors unless its comment names a mapping.
struct PlanSchedulesAPI {
    // ---- request bodies and replies of this API ----

    struct UpdateLearningPlanSettingsInput {
        qint64 version = 1;
        QString setId{};
        // A negative revision is sent as 0 by whoever fills it.
        qint64 expectedPlannerInputRevision = 0;
        std::optional<LearningPlanConfigUpdate> learningPlanConfig{};
        std::optional<qint64> targetNewCardsPerDay{};

        QJsonValue toJson() const;
        bool operator==(const UpdateLearningPlanSettingsInput&) const = default;
    };

    struct UpdateLearningPlanScheduleInput {
        QString setId{};
        QString examDate{};
        std::optional<QString> reviewStartDate{};
        QString timeZone{};

        QJsonValue toJson() const;
        bool operator==(const UpdateLearningPlanScheduleInput&) const = default;
    };

    struct AnchorExamBasisInput {
        QString setId{};
        QString examDate{};
        std::optional<QString> reviewStartDate{};
        QString curriculumInput{};
        QString timeZone{};

        QJsonValue toJson() const;
        bool operator==(const AnchorExamBasisInput&) const = default;
    };

    // A reply whose content is not read: any JSON value will do, but not an empty body.
    struct UpdateLearningPlanScheduleResponse {
        static UpdateLearningPlanScheduleResponse fromJson(const QJsonValue&) { return {}; }
    };
    using AnchorLearningPlanBasisResponse = UpdateLearningPlanScheduleResponse;

    // What a source-schedule save hands back: the sources as the server wrote them (the caller
    // reads them) and the plan settings when they read.
    struct SourceScheduleSaveResult {
        std::optional<QList<AnyCodable>> sources{};
        std::optional<LearningPlanSettingsSnapshot> settings{};
        bool operator==(const SourceScheduleSaveResult&) const = default;
    };

    RestService rest;

    // ---- learning plan configuration ----

    // A 409 whose body reads as settings becomes LearningPlanSettingsConflict.
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const UpdateLearningPlanSettingsInput& input) const;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) const;
    // A refusal of 400 or more with a "message" becomes ServerRejectionError.
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) const;

    // ---- study focuses ----

    StudyFocuses fetchPlanStructure(const QString& flashcardSetId) const;
    // Refusals become StudyFocusesSaveError: issues (400), a changed list (409), no route (404).
    StudyFocuses saveStudyFocuses(const QString& flashcardSetId, const StudyFocusesWrite& write) const;

    // ---- section and source schedules ----

    QList<SectionScheduleSource> fetchSectionStructure(const QString& flashcardSetId) const;
    // 1 to 200 patches, checked before anything is sent. Refusals become SectionDatesUnavailable
    // or ServerRejectionError with the learner's sentence.
    QList<SectionScheduleSource> saveSectionSchedule(const QString& flashcardSetId,
                                                     const QList<SectionSchedulePatch>& patches) const;
    // Refusals become SetFileDatesUnavailable or ServerRejectionError with the learner's sentence.
    SourceScheduleSaveResult saveSourceSchedule(const QString& flashcardSetId, const SetFileSchedulePatch& patch) const;
    // The learner's sentence for the first issue code of a refused schedule write, if the code is
    // known; the section codes are known only to section writes.
    static std::optional<QString> scheduleRefusalText(const QString& code, bool sectionWrite);
};

} // namespace sorvel
