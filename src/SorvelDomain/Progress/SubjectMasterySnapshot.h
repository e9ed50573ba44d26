#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The server's account of how far the learner has mastered the learning objectives (skills) of one
// subject. Read strictly: a missing, null or wrongly typed required member fails the whole snapshot;
// unknown members are ignored; absent optionals are left out when written. Times stay text.
namespace sorvel {

// A section of a source file that skills belong to; identity `id`.
struct SubjectMasteryTopic {
    QString id{};
    std::optional<QString> parentId{};
    QString title{};
    QString fileHash{};
    QList<QString> headingPath{};
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    QString createdAt{};
    QString updatedAt{};

    static SubjectMasteryTopic fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasteryTopic&) const = default;
};

// A learning objective; identity `id` (the `loId` of other records).
struct SubjectMasteryObjective {
    QString id{};
    qint64 revision = 0;
    QString text{};
    QString commandWord{};
    std::optional<QString> moduleLabel{};
    // The server's word for the objective's state; no vocabulary on the client.
    QString status{};
    QString createdAt{};
    QString updatedAt{};

    static SubjectMasteryObjective fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasteryObjective&) const = default;
};

// The learner's state on one objective, on the server's scales.
struct SubjectMasterySkillState {
    QString loId{};
    double mastery = 0;
    double confidence = 0;
    // Answers that bear on the objective.
    qint64 attempts = 0;
    std::optional<double> stabilityDays{};
    std::optional<QString> lastEvidenceAt{};
    QString createdAt{};
    QString updatedAt{};

    static SubjectMasterySkillState fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasterySkillState&) const = default;
};

// One skill: its objective, the learner's state and, when known, its topic (a present topic that
// does not read fails the skill).
struct SubjectMasterySkillRecord {
    SubjectMasteryObjective lo{};
    SubjectMasterySkillState state{};
    std::optional<SubjectMasteryTopic> topic{};

    static SubjectMasterySkillRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasterySkillRecord&) const = default;
};

struct SubjectMasterySummary {
    qint64 skillCount = 0;
    qint64 assessedSkillCount = 0;
    std::optional<double> overallMastery{};
    double coverage = 0;
    qint64 weakSkillCount = 0;
    qint64 recentAttemptCount = 0;
    std::optional<double> overallReadiness{};
    std::optional<double> overallKnowledge{};
    std::optional<double> overallUnderstanding{};
    std::optional<double> overallThinking{};
    std::optional<qint64> atRiskSkillCount{};
    std::optional<QString> nextAssessmentDate{};

    static SubjectMasterySummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasterySummary&) const = default;
};

// The snapshot: the summary, every skill and, as full records of their own, the weak skills, each
// list in the server's order.
struct SubjectMasterySnapshot {
    SubjectMasterySummary summary{};
    QList<SubjectMasterySkillRecord> skills{};
    QList<SubjectMasterySkillRecord> weakSkills{};

    static SubjectMasterySnapshot fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectMasterySnapshot&) const = default;
};

size_t qHash(const SubjectMasteryTopic& topic, size_t seed = 0);
size_t qHash(const SubjectMasteryObjective& objective, size_t seed = 0);
size_t qHash(const SubjectMasterySkillState& state, size_t seed = 0);
size_t qHash(const SubjectMasterySkillRecord& skill, size_t seed = 0);
size_t qHash(const SubjectMasterySummary& summary, size_t seed = 0);
size_t qHash(const SubjectMasterySnapshot& snapshot, size_t seed = 0);

// How well the answers support the measured skills.
enum class SubjectMasteryEvidenceStrength { none, thin, measured };
SORVEL_ENUM_STRINGS(SubjectMasteryEvidenceStrength, {SubjectMasteryEvidenceStrength::none, "none"},
                    {SubjectMasteryEvidenceStrength::thin, "thin"},
                    {SubjectMasteryEvidenceStrength::measured, "measured"})

// What a snapshot's mastery figure rests on, condensed for showing: fractions clamped to 0...1 and
// counts never negative. Derived only; never sent or stored.
struct SubjectMasteryEvidencePresentation {
    // Answers per measured skill from which the evidence counts as measured.
    static constexpr qint64 answersPerMeasuredConcept = 3;

    // Share of the skills that have been measured.
    double seen = 0;
    // The subject's coverage.
    double depth = 0;
    std::optional<double> mastery{};
    qint64 measuredConcepts = 0;
    qint64 totalConcepts = 0;
    // Answers behind the skills (the weak list is not counted twice).
    qint64 answers = 0;
    SubjectMasteryEvidenceStrength strength = SubjectMasteryEvidenceStrength::none;

    static SubjectMasteryEvidencePresentation fromSnapshot(const SubjectMasterySnapshot& snapshot);
    static SubjectMasteryEvidenceStrength strengthForEvidence(qint64 measuredConcepts, qint64 answers);
    bool operator==(const SubjectMasteryEvidencePresentation&) const = default;
};

size_t qHash(const SubjectMasteryEvidencePresentation& presentation, size_t seed = 0);

} // namespace sorvel
