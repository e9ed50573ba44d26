#pragma once

#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace sorvel {

// Which date of a section is picked.
enum class SectionDatePick { finishBy, bury };

// The days a section's date may take, as plan days (dates in the plan's time zone).
struct SectionDateRange {
    QString lowerKey{};
    std::optional<QString> upperKey{};
    QDate lower{};
    // Never before `lower`; the far future when open.
    QDate upper{};
    bool cappedByReviewStart = false;
    // A finish-by day runs up to the exam day at most.
    bool cappedByExam = false;
    // The day shown first, inside the range.
    QDate firstDay{};

    // `now` stands in for a lower key that does not parse.
    static SectionDateRange make(SectionDatePick pick, const SectionHoldTarget& target, const QDateTime& now);
    // The day key of a picked day: the plan day itself, whatever the device's zone.
    static QString dayKey(const QDate& day);
};

} // namespace sorvel
