#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

struct SectionSchedulePatch;

// The schedule of one section (a page range) of a file.
struct SectionScheduleRow {
    qint64 start = 0;
    qint64 end = 0;
    std::optional<QString> finishBy;
    std::optional<QString> buriedUntil;
    // Rows made by `applying` hold true or nothing, never false.
    std::optional<bool> suspended;

    // The section's row after `patch`; the patch's page numbers are used, not the previous row's.
    static SectionScheduleRow applying(const SectionSchedulePatch& patch, const std::optional<SectionScheduleRow>& previous);
    // The row seen as a file schedule, so the file rules apply to sections too.
    static SetFileSchedule asFileSchedule(const std::optional<SectionScheduleRow>& row, const QString& sourceId);

    // Pages are read leniently (integers, fractions, numeric texts); a row without a start page
    // fails with keyNotFound "A section row has pages.". Dates and the flag of the wrong type read
    // as absent.
    static SectionScheduleRow fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SectionScheduleRow&) const = default;
};

// One file of the subject with its own dates and its section rows, as the section-schedule
// route answers it. Decoded only.
struct SectionScheduleSource {
    QString id;
    std::optional<QString> fileHash;
    std::optional<QString> finishBy;
    std::optional<QString> buriedUntil;
    bool suspended = false;
    // `served` tells whether the reply carried the key; rows that fail to decode are dropped.
    PlanServedValue<QList<SectionScheduleRow>> sectionSchedule;

    // The first row of exactly this page range.
    std::optional<SectionScheduleRow> row(qint64 start, qint64 end) const;

    static SectionScheduleSource fromJson(const QJsonValue& value);
    bool operator==(const SectionScheduleSource&) const = default;
};

// A change of the dates of one section. Encoded only.
struct SectionSchedulePatch {
    QString sourceId;
    qint64 start = 0;
    qint64 end = 0;
    SchedulePatch<QString> finishBy;
    SchedulePatch<QString> buriedUntil;
    SchedulePatch<bool> suspended;

    bool isEmpty() const { return finishBy.isKeep() && buriedUntil.isKeep() && suspended.isKeep(); }
    SetFileSchedulePatch asFilePatch() const { return {sourceId, finishBy, buriedUntil, suspended}; }
    // The patch that undoes this one against the section's previous row today, or nothing.
    std::optional<SectionSchedulePatch> undoPatch(const std::optional<SectionScheduleRow>& previous,
                                                  const QString& today) const;

    QJsonValue toJson() const;
    bool operator==(const SectionSchedulePatch&) const = default;
};

// The limits on one batch of section changes.
class SectionScheduleBatchError : public Error {
public:
    enum class Case { empty, tooMany };
    static constexpr qsizetype maximumBatch = 200;

    explicit SectionScheduleBatchError(Case errorCase);
    Case errorCase() const { return case_; }
    bool operator==(const SectionScheduleBatchError& other) const { return case_ == other.case_; }

    // Throws empty for no patch and tooMany for more than 200; the contents are not looked at.
    static void check(const QList<SectionSchedulePatch>& patches);

private:
    Case case_;
};

// The server does not offer section dates (yet).
class SectionDatesUnavailable : public Error {
public:
    SectionDatesUnavailable();
    bool operator==(const SectionDatesUnavailable&) const { return true; }
};

} // namespace sorvel
