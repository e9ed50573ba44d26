#pragma once

#include "SorvelDomain/Onboarding/OnboardingVocabularies.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The learner's academic calendar as onboarding collects it, from syllabi or by hand. Dates, local
// times, zones and confidences are kept exactly as produced: nothing here reads them. Optionals are
// left out when absent; lists are strict (one bad element fails the record that holds it).
namespace sorvel {

// An exam the learner names with its day.
struct OnboardingExam {
    QString label;
    QString examDate;

    // label + "_" + examDate, untrimmed.
    QString id() const { return label + QLatin1Char('_') + examDate; }

    static OnboardingExam fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingExam&) const = default;
};

struct AcademicDeadline {
    QString id;
    QString title;
    AcademicDeadlineKind kind = AcademicDeadlineKind::exam;
    QString date;
    // Page of the source file it was found on.
    std::optional<qint64> page;
    std::optional<QString> sourceFileName;
    std::optional<double> confidence;

    static AcademicDeadline fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AcademicDeadline&) const = default;
};

struct RecommendedTextbook {
    QString id;
    QString title;
    std::optional<QString> authors;
    std::optional<QString> edition;
    std::optional<bool> required;
    std::optional<QString> sourceFileName;
    std::optional<double> confidence;

    static RecommendedTextbook fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const RecommendedTextbook&) const = default;
};

// One date on which a recurring event does not follow its rule.
struct AcademicEventException {
    QString date;
    AcademicEventExceptionStatus status = AcademicEventExceptionStatus::cancelled;
    std::optional<QString> startTimeLocal;
    std::optional<QString> endTimeLocal;
    std::optional<QString> note;

    static AcademicEventException fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AcademicEventException&) const = default;
};

// When an event takes place. The fields are not tied to the mode: a one-off event still carries
// its (usually empty) weekdays and exceptions.
struct AcademicEventOccurrence {
    AcademicEventMode mode = AcademicEventMode::one_off;
    std::optional<QString> date;
    QList<AcademicWeekday> weekdays;
    std::optional<QString> startTimeLocal;
    std::optional<QString> endTimeLocal;
    std::optional<qint64> intervalWeeks;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    QList<AcademicEventException> exceptions;

    static AcademicEventOccurrence fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AcademicEventOccurrence&) const = default;
};

struct AcademicCourseEvent {
    QString id;
    AcademicEventKind kind = AcademicEventKind::lecture;
    QString title;
    AcademicEventOccurrence occurrence;
    std::optional<QString> location;
    std::optional<QString> host;
    std::optional<QString> notes;
    std::optional<QString> sourceFileName;
    std::optional<double> confidence;

    static AcademicCourseEvent fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AcademicCourseEvent&) const = default;
};

// The server's OCR output of one syllabus file.
struct SyllabusOcrArtifact {
    QString fileName;
    std::optional<QString> storagePath;
    std::optional<QString> extractedAt;

    static SyllabusOcrArtifact fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SyllabusOcrArtifact&) const = default;
};

// Everything known about one subject's course. `events`, `syllabusOcrArtifacts` and
// `extractionWarnings` tell absent from empty.
struct OnboardingSubjectSchedule {
    std::optional<QString> subjectId;
    QString subjectName;
    std::optional<QString> courseName;
    std::optional<QString> courseCode;
    // "syllabus" or "manual"; any text is kept.
    QString source;
    QList<QString> sourceFiles;
    std::optional<QString> timeZone;
    QList<RecommendedTextbook> recommendedTextbooks;
    std::optional<QList<AcademicCourseEvent>> events;
    std::optional<QList<SyllabusOcrArtifact>> syllabusOcrArtifacts;
    std::optional<QList<QString>> extractionWarnings;
    QList<AcademicDeadline> deadlines;

    // A schedule the learner makes by hand: only a name and the deadlines given.
    static OnboardingSubjectSchedule manual(QString subjectName, QList<AcademicDeadline> deadlines);

    // `subjectId` when present (an empty one too), else `subjectName`.
    QString id() const { return subjectId.value_or(subjectName); }

    static OnboardingSubjectSchedule fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingSubjectSchedule&) const = default;
};

size_t qHash(const OnboardingExam& exam, size_t seed = 0);
size_t qHash(const AcademicDeadline& deadline, size_t seed = 0);
size_t qHash(const RecommendedTextbook& textbook, size_t seed = 0);
size_t qHash(const AcademicEventException& exception, size_t seed = 0);
size_t qHash(const AcademicEventOccurrence& occurrence, size_t seed = 0);
size_t qHash(const AcademicCourseEvent& event, size_t seed = 0);
size_t qHash(const SyllabusOcrArtifact& artifact, size_t seed = 0);
size_t qHash(const OnboardingSubjectSchedule& schedule, size_t seed = 0);

} // namespace sorvel
