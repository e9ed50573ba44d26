#pragma once

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Onboarding/AcademicSchedule.h"
#include "SorvelDomain/Onboarding/OnboardingFocus.h"
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"
#include "SorvelDomain/Onboarding/OnboardingVocabularies.h"

#include <QList>
#include <QString>
#include <optional>

// Onboarding records that the onboarding ports hand on: the catalogue's study options, the answers
// onboarding submits and the server's record of them. The draft is in OnboardingDraft.h.
namespace sorvel {

// A prepared study option of the server's catalogue. The two flags keep none and false apart;
// rules only ask whether they are true.
struct OnboardingStudyOption {
    struct Document {
        QString name{};

        static Document fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Document&) const = default;
    };

    QString id{};
    QString vertical{};
    QString title{};
    QString code{};
    QString subjectName{};
    QString parent{};
    QString provider{};
    QString group{};
    QList<Document> documents{};
    std::optional<bool> examOnly{};
    std::optional<bool> exclusive{};

    static OnboardingStudyOption fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingStudyOption&) const = default;
};

// A catalogue option the learner chose; it is its option for identity and equality.
struct OnboardingStudySelection {
    OnboardingStudyOption option{};

    const QString& id() const { return option.id; }

    // The catalogue's options that some selection names, in catalogue order and with the
    // catalogue's current values; fewer than passed when the catalogue dropped one.
    static QList<OnboardingStudySelection> reconciled(const QList<OnboardingStudySelection>& selections,
                                                      const QList<OnboardingStudyOption>& catalogue);
    // The picker's tap: off when chosen; an exclusive option alone; any other option after the
    // chosen ones that are not exclusive.
    static QList<OnboardingStudySelection> toggled(const OnboardingStudyOption& option,
                                                   const QList<OnboardingStudySelection>& selections);

    static OnboardingStudySelection fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingStudySelection&) const = default;
};

// The learner's daily study time; the study-budget endpoint carries the same object.
struct OnboardingStudyBudget {
    qint64 minutesPerDay = 0;

    static OnboardingStudyBudget fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingStudyBudget&) const = default;
};

// The learner's answers to the onboarding questions, as submitted and as the server stores them.
// Absent optionals are left out; the one null written is a skipped current focus. Nothing here
// checks the day keys or the time zone.
struct OnboardingAnswers {
    std::optional<QList<QString>> studyOptionIds{};
    std::optional<OnboardingStudyTrack> studyTrack{};
    // Answers of the retired tracks with a blank major read their old "graduateSchoolType".
    std::optional<QString> major{};
    std::optional<QString> professionalExamType{};
    std::optional<QString> learningGoal{};
    std::optional<bool> aiStudyPlannerEnabled{};
    std::optional<QString> reviewStartDate{};
    std::optional<bool> pureLearningMode{};
    QList<OnboardingExam> upcomingExams{};
    QList<OnboardingSubjectSchedule> courseSchedules{};
    std::optional<OnboardingCoachingStyle> coachingStyle{};
    std::optional<QString> motivationPhrase{};
    std::optional<QString> timeZone{};
    std::optional<QString> publicCurriculumVertical{};
    std::optional<QString> firstUploadedSetId{};
    std::optional<QString> inferredCurriculumId{};
    std::optional<OnboardingStudyBudget> studyBudget{};
    std::optional<double> targetStudyHoursPerDay{};
    // A count of days, not particular weekdays.
    std::optional<qint64> weeklyStudyDays{};
    std::optional<QList<OnboardingPageRange>> excludedPageRanges{};
    // Never fails the record: an unreadable focus reads as unanswered.
    std::optional<OnboardingCurrentFocusAnswer> currentFocus{};

    static OnboardingAnswers fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingAnswers&) const = default;
};

// The server's onboarding record of the account.
struct OnboardingResponse {
    // What onboarding settled for the AI tutor.
    struct Tovo {
        std::optional<QString> focusSubjectId{};

        static Tovo fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Tovo&) const = default;
    };

    qint64 version = 0;
    bool completed = false;
    // Timestamps as sent; not parsed here.
    std::optional<QString> completedAt{};
    std::optional<QString> updatedAt{};
    std::optional<OnboardingAnswers> answers{};
    std::optional<QString> firstUploadSetId{};
    std::optional<Tovo> tovo{};

    static OnboardingResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingResponse&) const = default;
};

size_t qHash(const OnboardingStudyOption::Document& document, size_t seed = 0);
size_t qHash(const OnboardingStudyOption& option, size_t seed = 0);
size_t qHash(const OnboardingStudySelection& selection, size_t seed = 0);
size_t qHash(const OnboardingStudyBudget& budget, size_t seed = 0);
size_t qHash(const OnboardingAnswers& answers, size_t seed = 0);
size_t qHash(const OnboardingResponse::Tovo& tovo, size_t seed = 0);
size_t qHash(const OnboardingResponse& response, size_t seed = 0);

} // namespace sorvel
