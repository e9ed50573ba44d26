#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The coverage map of a subject: for each source file, the units of its material the back end
// tracks and how far the learner has got with each. Dates stay the server's text. Vocabularies read
// an unlisted string as `unknown` (written back as "unknown") and fail only on a value that is not
// a string, which the enclosing record may turn into its default.
namespace sorvel {

// Where a done-by date comes from: a finish-by date set for the material, or the plan's forecast.
enum class CoverageDoneByBasis { finishBy, forecast, unknown };
SORVEL_ENUM_STRINGS(CoverageDoneByBasis, {CoverageDoneByBasis::finishBy, "finish_by"},
                    {CoverageDoneByBasis::forecast, "forecast"}, {CoverageDoneByBasis::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(CoverageDoneByBasis, CoverageDoneByBasis::unknown)

// How the map shows a unit: not read yet, read, read and quizzed, passed a spaced review.
enum class CoverageMapState { new_, read, checked, solid, unknown };
SORVEL_ENUM_STRINGS(CoverageMapState, {CoverageMapState::new_, "new"}, {CoverageMapState::read, "read"},
                    {CoverageMapState::checked, "checked"}, {CoverageMapState::solid, "solid"},
                    {CoverageMapState::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(CoverageMapState, CoverageMapState::unknown)

// "not_started" and "unstarted" are two statuses of their own.
enum class CoverageUnitStatus { notStarted, unstarted, started, read, checked, completed, unknown };
SORVEL_ENUM_STRINGS(CoverageUnitStatus, {CoverageUnitStatus::notStarted, "not_started"},
                    {CoverageUnitStatus::unstarted, "unstarted"}, {CoverageUnitStatus::started, "started"},
                    {CoverageUnitStatus::read, "read"}, {CoverageUnitStatus::checked, "checked"},
                    {CoverageUnitStatus::completed, "completed"}, {CoverageUnitStatus::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(CoverageUnitStatus, CoverageUnitStatus::unknown)

enum class CoverageUnitKind {
    tocSection,
    questionSection,
    learningObjectiveItem,
    learningObjectiveSection,
    fallbackChunkGroup,
    answerKey,
    solutionSection,
    exampleSection,
    unknown
};
SORVEL_ENUM_STRINGS(CoverageUnitKind, {CoverageUnitKind::tocSection, "toc_section"},
                    {CoverageUnitKind::questionSection, "question_section"},
                    {CoverageUnitKind::learningObjectiveItem, "learning_objective_item"},
                    {CoverageUnitKind::learningObjectiveSection, "learning_objective_section"},
                    {CoverageUnitKind::fallbackChunkGroup, "fallback_chunk_group"},
                    {CoverageUnitKind::answerKey, "answer_key"}, {CoverageUnitKind::solutionSection, "solution_section"},
                    {CoverageUnitKind::exampleSection, "example_section"}, {CoverageUnitKind::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(CoverageUnitKind, CoverageUnitKind::unknown)

// Buried sets a unit aside until a date; suspended keeps it out of the plan until it is resumed.
enum class CoverageUnitHoldKind { buried, suspended, unknown };
SORVEL_ENUM_STRINGS(CoverageUnitHoldKind, {CoverageUnitHoldKind::buried, "buried"},
                    {CoverageUnitHoldKind::suspended, "suspended"}, {CoverageUnitHoldKind::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(CoverageUnitHoldKind, CoverageUnitHoldKind::unknown)

// The vocabularies hash by their raw text.
inline size_t qHash(CoverageDoneByBasis v, size_t seed = 0) { return qHash(toRaw(v), seed); }
inline size_t qHash(CoverageMapState v, size_t seed = 0) { return qHash(toRaw(v), seed); }
inline size_t qHash(CoverageUnitStatus v, size_t seed = 0) { return qHash(toRaw(v), seed); }
inline size_t qHash(CoverageUnitKind v, size_t seed = 0) { return qHash(toRaw(v), seed); }
inline size_t qHash(CoverageUnitHoldKind v, size_t seed = 0) { return qHash(toRaw(v), seed); }

// A date by which something is expected to be done, as the back end chose it. Both keys required.
struct CoverageDoneBy {
    QString date{};
    CoverageDoneByBasis basis = CoverageDoneByBasis::unknown;

    static CoverageDoneBy fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageDoneBy&) const = default;
};

size_t qHash(const CoverageDoneBy& doneBy, size_t seed = 0);

// A hold the learner put on a unit. Read on its own it is strict.
struct CoverageUnitHold {
    using Kind = CoverageUnitHoldKind;

    Kind kind = Kind::unknown;
    std::optional<QString> until{};

    static CoverageUnitHold fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageUnitHold&) const = default;
};

size_t qHash(const CoverageUnitHold& hold, size_t seed = 0);

// A labelled page range of a file's outline. Read leniently: only a value that is not an object
// fails; a missing end page is the start page.
struct CoverageOutlineGroup {
    QString label{};
    qint64 startPage = 0;
    qint64 endPage = 0;

    static CoverageOutlineGroup fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageOutlineGroup&) const = default;
};

size_t qHash(const CoverageOutlineGroup& group, size_t seed = 0);

// One unit of the map. Read leniently: only a value that is not an object, a missing or non-text
// id, or a title or page of the wrong type fails it; every other bad value takes its default.
// Built in memory with the id, kind, title, pages, minutes, status, hold and map state only.
struct CoverageUnit {
    QString id{};
    CoverageUnitKind kind = CoverageUnitKind::unknown;
    QString title{};
    QList<QString> headingPath{};
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    double estimatedMinutes = 0;
    std::optional<QString> moduleLabel{};
    std::optional<QString> sourceTitle{};
    std::optional<qint64> documentSequence{};
    std::optional<qint64> unitSequence{};
    CoverageUnitStatus status = CoverageUnitStatus::unknown;
    std::optional<QString> completedAt{};
    std::optional<QString> sourceId{};
    std::optional<CoverageUnitHold> held{};
    std::optional<QString> finishBy{};
    // Whether the server sent a "finishBy" key at all, null included: a unit it said nothing about
    // stays apart from one whose finish-by it cleared. Never written.
    bool finishByServed = false;
    QList<QString> focusIds{};
    std::optional<QString> forecastDate{};
    std::optional<CoverageDoneBy> doneBy{};
    std::optional<QString> readAt{};
    std::optional<qint64> checkCount{};
    std::optional<CoverageMapState> mapState{};

    static CoverageUnit fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageUnit&) const = default;

    // The served map state when it is a known one, else the one the status implies; `solid` comes
    // only from the server.
    CoverageMapState effectiveMapState() const;
};

size_t qHash(const CoverageUnit& unit, size_t seed = 0);

// One source file of the subject. Read strictly: one bad key fails the file and the reply.
struct CoverageUnitsFile {
    QString fileHash{};
    std::optional<QString> sourceId{};
    std::optional<QString> fileTitle{};
    std::optional<CoverageDoneBy> doneBy{};
    QList<CoverageUnit> units{};
    std::optional<QList<CoverageOutlineGroup>> outline{};
    // The file holds questions.
    std::optional<bool> questionPdf{};

    static CoverageUnitsFile fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageUnitsFile&) const = default;
};

size_t qHash(const CoverageUnitsFile& file, size_t seed = 0);

// The coverage-units reply. While the map is still being built the server answers "pending"
// with a retry delay instead of files.
struct CoverageUnitsResponse {
    static constexpr qint64 defaultPendingRetryMs = 2000;

    QList<CoverageUnitsFile> files{};
    // Milliseconds to wait before reading again; only for a pending reply, never written.
    std::optional<qint64> pendingRetryMs{};

    static CoverageUnitsResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageUnitsResponse&) const = default;
};

size_t qHash(const CoverageUnitsResponse& response, size_t seed = 0);

} // namespace sorvel
