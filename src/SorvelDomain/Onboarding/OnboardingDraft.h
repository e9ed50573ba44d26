#pragma once

#include "SorvelDomain/Onboarding/OnboardingCurriculum.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"
#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include <QDateTime>
#include <QMap>
#include <QTimeZone>

namespace sorvel {

// A learner's onboarding in progress, kept on the device between runs. Stored drafts of any
// earlier form are read leniently: out-of-range values are repaired, a missing key takes its
// default. Operations that need the date take the moment and the zone whose calendar they use.
class OnboardingDraft {
public:
    // Drafts started by the current flow; a stored draft without a version is an older one.
    static constexpr qint64 currentFlowVersion = 2;
    static constexpr qsizetype goalTextLimit = 100;

    // Minutes and hours per day, the hours re-derived from the whole minutes.
    struct DailyStudyBudget {
        qint64 minutes = 0;
        double hours = 0;
        bool operator==(const DailyStudyBudget&) const = default;
    };

    QList<OnboardingStudySelection> studyOptionSelections{};
    bool materialPreparationComplete = false;
    std::optional<QString> inferredCurriculumId{};
    std::optional<QString> inferredCurriculumDisplayName{};
    std::optional<OnboardingCurriculumResolution> curriculumInference{};
    std::optional<QString> publicCurriculumVertical{};
    // The review start holds the system's suggestion, not the learner's choice.
    bool reviewStartDateIsSuggested = false;
    std::optional<QString> identityGoalDate{};
    double targetStudyHoursPerDay = 1.0;
    qint64 weeklyStudyDays = 5;
    QList<OnboardingPageRange> excludedParts{};
    // Absent: not answered yet.
    std::optional<OnboardingCurrentFocusAnswer> currentFocus{};
    // Goal text typed per track, restored when the learner switches back; never stored.
    QMap<OnboardingStudyTrack, QString> typedStudyGoals{};
    qint64 flowVersion = currentFlowVersion;
    qint64 lastStepIndex = 0;
    std::optional<OnboardingStudyTrack> studyTrack{};
    std::optional<QString> major{};
    std::optional<QString> professionalExamType{};
    std::optional<QString> learningGoal{};
    // The first one carries the primary goal's deadline.
    QList<OnboardingSubjectSchedule> courseSchedules{};
    std::optional<QString> reviewStartDate{};
    std::optional<OnboardingCoachingStyle> coachingStyle{};
    std::optional<QString> motivationPhrase{};
    QList<QString> materialFileNames{};
    bool noMaterialsYet = false;
    std::optional<QString> noMaterialsSubjectName{};
    bool readingScheduleConfirmed = false;
    bool aiStudyPlannerEnabled = true;
    bool pureLearningMode = false;
    std::optional<qint64> notificationReminderHour{};
    std::optional<bool> notificationQuietHoursEnabled{};

    // Three fields keep the current focus consistent when they change; construction and decoding
    // set them without those rules.
    const QList<OnboardingMaterialFile>& materialBatch() const { return materialBatch_; }
    // Clears a focus picked before there were files, drops members of files that left, and an exam
    // type that came from a file no longer in the batch.
    void setMaterialBatch(QList<OnboardingMaterialFile> batch);
    const std::optional<QString>& firstUploadedSetId() const { return firstUploadedSetId_; }
    // Another subject clears the focus.
    void setFirstUploadedSetId(std::optional<QString> setId);
    // The primary goal is kept first.
    const QList<OnboardingExam>& upcomingExams() const { return upcomingExams_; }
    // Drops a focus finish-by day after the earliest exam from today's study day on.
    void setUpcomingExams(QList<OnboardingExam> exams, const QDateTime& now, const QTimeZone& zone);

    bool hasMaterials() const { return !materialBatch_.isEmpty() || !materialFileNames.isEmpty(); }
    std::optional<QString> primaryExamDate() const;
    bool showsPlanPreview() const { return readingScheduleConfirmed && !pureLearningMode && firstUploadedSetId_.has_value(); }
    std::optional<QString> firstExtractedSubject() const;
    std::optional<QString> firstMaterialExamName() const;
    int resumeStepIndex(const QDateTime& now, const QTimeZone& zone) const;
    DailyStudyBudget dailyStudyBudget() const;
    std::optional<OnboardingPlanShape> planShape() const;
    void choosePlanShape(OnboardingPlanShape shape);

    OnboardingAnswers makeAnswers(const QDateTime& now, const QTimeZone& zone) const;
    std::optional<OnboardingTutor> makeTutor() const;
    void applyInferredCurriculum(const std::optional<OnboardingCurriculum>& curriculum);

    // Catalogue study options: storing them resets the other ways of starting, and a study-option
    // draft answers from its selections alone.
    void applyStudyOptionSelections(QList<OnboardingStudySelection> selections, const QDateTime& now,
                                    const QTimeZone& zone);
    OnboardingAnswers studyOptionAnswers(const QTimeZone& zone) const;

    // Goals (OnboardingDraftGoals.cpp): the track's goal text, the primary goal entry first in the
    // exams and its deadline in the first course schedule are kept in step.
    std::optional<QString>* trackGoalField();
    const std::optional<QString>* trackGoalField() const;
    std::optional<QString> trackGoalText() const;
    std::optional<QString> materialGoalSuggestion() const;
    void selectStudyTrack(OnboardingStudyTrack track);
    void adoptExamTrackFromMaterials();
    void syncPrimaryGoal(const QString& examDateKey, const QDateTime& now, const QTimeZone& zone);
    void startWithoutMaterials(const QDateTime& now, const QTimeZone& zone);
    std::optional<QString> knownProfessionalExam() const;
    void setKnownProfessionalExam(const std::optional<QString>& exam);

    // Reads an older draft's exam day from its selections when it has no exams yet, which needs the
    // moment and the zone.
    static OnboardingDraft fromJson(const QJsonValue& value, const QDateTime& now, const QTimeZone& zone);
    QJsonValue toJson() const;
    bool operator==(const OnboardingDraft&) const = default;

private:
    QList<OnboardingMaterialFile> materialBatch_{};
    std::optional<QString> firstUploadedSetId_{};
    QList<OnboardingExam> upcomingExams_{};

    friend size_t qHash(const OnboardingDraft& draft, size_t seed);
};

size_t qHash(const OnboardingDraft& draft, size_t seed = 0);

} // namespace sorvel
