#pragma once

#include "SorvelDomain/Onboarding/AcademicSchedule.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What the server read from one uploaded syllabus file. Every list is required.
struct SyllabusExtractionItem {
    SyllabusExtractionStatus status = SyllabusExtractionStatus::ok;
    QString fileName;
    // May be empty.
    QString courseName;
    std::optional<QString> courseCode;
    // May be empty.
    QString suggestedSubjectName;
    std::optional<QString> timeZone;
    QList<RecommendedTextbook> recommendedTextbooks;
    QList<AcademicCourseEvent> events;
    QList<SyllabusOcrArtifact> uploadOcrArtifacts;
    QList<AcademicDeadline> deadlines;
    QList<QString> warnings;
    std::optional<QString> examName;

    // Nothing for a failed extraction (status error), else the schedule the file describes, named by
    // the first non-blank of the suggested name, the course name and the file's stem, or "Study
    // material".
    std::optional<OnboardingSubjectSchedule> makeSubjectSchedule() const;

    static SyllabusExtractionItem fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SyllabusExtractionItem&) const = default;
};

size_t qHash(const SyllabusExtractionItem& item, size_t seed = 0);

} // namespace sorvel
