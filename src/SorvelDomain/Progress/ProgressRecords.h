#pragma once

#include <QJsonObject>

// Progress, focus and mastery records that the repository ports hand on. Each is kept in its JSON
// form until its fields are modelled; it is passed through unchanged.
namespace sorvel {

// The server's study-activity summary: today, time zone, weekly target, streak and days.
struct StudyActivityResponse {
    QJsonObject json;

    bool operator==(const StudyActivityResponse&) const = default;
};

// The study focuses of a subject, with the digest of the stored set.
struct StudyFocuses {
    QJsonObject json;

    bool operator==(const StudyFocuses&) const = default;
};

// A write of a subject's study focuses, guarded by the digest read before.
struct StudyFocusesWrite {
    QJsonObject json;

    bool operator==(const StudyFocusesWrite&) const = default;
};

// The mastery snapshot of a subject: a summary, its skills and its weak skills.
struct SubjectMasterySnapshot {
    QJsonObject json;

    bool operator==(const SubjectMasterySnapshot&) const = default;
};

// The learning-objective progress after a quiz.
struct QuizLoProgress {
    QJsonObject json;

    bool operator==(const QuizLoProgress&) const = default;
};

// The learning-objective overview of a subject.
struct SubjectLoOverview {
    QJsonObject json;

    bool operator==(const SubjectLoOverview&) const = default;
};

// The learning objectives by page span.
struct SpanObjectives {
    QJsonObject json;

    bool operator==(const SpanObjectives&) const = default;
};

} // namespace sorvel
