#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The sentences the coverage card and its sheet make from a ready preview. Pure: values in, texts
// out. Daily times in hours become whole minutes (halves away from zero); a preview's cap of at
// least a minute is the daily time in effect, whatever the hours asked for.
struct CoverageCopy {
    struct Card {
        QString title;
        QString detail;
        bool critical = false;        // the detail reads as a warning
        std::optional<QString> action; // the button, when there is one
        bool opensParts = false;      // the sheet starts on the leave-parts-out page
        bool operator==(const Card&) const = default;
    };
    struct Verdict {
        bool fits = false;
        std::optional<QString> pill;
        std::optional<QString> title;
        std::optional<QString> detail;
        bool operator==(const Verdict&) const = default;
    };

    static Card card(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours, bool onboarding);
    static Verdict verdict(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours, bool inParts);
    // "Kept <kept> of <total>", and " · <t> a day" with a daily time in effect.
    static QString keptLine(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours);
    static QString dailyLine(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours);
    static QString cannotCoverLine(bool partsKeptOnly, const QString& date);
    // "45 min", "2 h", "1 h 30 min"; below zero reads as 0 min.
    static QString minutesText(qint64 minutes);
    // "Tue, Jun 3" in the current locale; a key that is no calendar day comes back unchanged.
    static QString dateText(const QString& dateKey);
    // Parts left out by `excluded` (by file and pages) or, without a list, by their own flags.
    static qint64 leftOutCount(const OnboardingPlanPreview::Ready& ready,
                               const std::optional<QList<OnboardingPageRange>>& excluded);
    // One-based pages: "12" or "12–30".
    static QString pagesText(const OnboardingPlanPreview::Part& part);
    static qint64 partCount(const OnboardingPlanPreview::Ready& ready);

    // The hours as whole minutes, halves away from zero.
    static qint64 minutesOf(double hours);
    // The daily time in effect, in minutes: the cap of at least a minute, else the hours.
    static std::optional<qint64> dailyMinutes(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours);
};

} // namespace sorvel
