#pragma once

#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What a coverage preview of a subject's plan is asked for: the exam day, the daily hours and the
// parts of the material left out.
struct CoveragePreviewRequest {
    QString setId{};
    QString examDate{};
    std::optional<double> hours{};
    std::optional<QList<OnboardingPageRange>> excludedParts{};
    // The outer level says whether a review start is given at all; a given one may be none.
    std::optional<std::optional<QString>> reviewStartDate{};
    std::optional<qint64> weeklyStudyDays{};

    bool operator==(const CoveragePreviewRequest&) const = default;
};

} // namespace sorvel
