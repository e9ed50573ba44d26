#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace sorvel {

struct OcclusionProposal;

// What kind of text stays visible on a card.
enum class OcclusionVisibleCategory { note, heading, text, piece, speck };
SORVEL_ENUM_STRINGS(OcclusionVisibleCategory, {OcclusionVisibleCategory::note, "note"},
                    {OcclusionVisibleCategory::heading, "heading"}, {OcclusionVisibleCategory::text, "text"},
                    {OcclusionVisibleCategory::piece, "piece"}, {OcclusionVisibleCategory::speck, "speck"})
inline constexpr std::array<OcclusionVisibleCategory, 5> allOcclusionVisibleCategories{
    OcclusionVisibleCategory::note, OcclusionVisibleCategory::heading, OcclusionVisibleCategory::text,
    OcclusionVisibleCategory::piece, OcclusionVisibleCategory::speck};

struct OcclusionVisibleCounts {
    qint64 note = 0;
    qint64 heading = 0;
    qint64 text = 0;
    qint64 piece = 0;
    qint64 speck = 0;

    qint64& operator[](OcclusionVisibleCategory category);
    qint64 operator[](OcclusionVisibleCategory category) const;
    qint64 total() const;
    bool operator==(const OcclusionVisibleCounts&) const = default;
};

// A text of a figure that stays visible on the card.
struct OcclusionVisibleText {
    QString id;
    QString text;
    OcclusionBox box;
    OcclusionVisibleCategory category = OcclusionVisibleCategory::speck;
    QString reason;

    // "All 4 pieces read on it are running text (2), a heading (1), or a speck (1).", or
    // "Nothing was read on it." when every count is zero; the list is the locale's "or" list.
    static QString summary(const OcclusionVisibleCounts& counts);
    bool operator==(const OcclusionVisibleText&) const = default;
};

// Why a label is asked about.
enum class OcclusionAskReason { fragment, unsure, lowConfidence, unchecked };
SORVEL_ENUM_STRINGS(OcclusionAskReason, {OcclusionAskReason::fragment, "fragment"},
                    {OcclusionAskReason::unsure, "unsure"}, {OcclusionAskReason::lowConfidence, "low-confidence"},
                    {OcclusionAskReason::unchecked, "unchecked"})
QString occlusionAskReasonExplanation(OcclusionAskReason reason);

// A detection proposal sorted into labels to cover, labels to check and texts left visible.
struct OcclusionFigurePlan {
    enum class State { ready, nothing, incomplete };

    State state = State::nothing;
    // Kept masks; they need no check.
    QList<OcclusionMask> clean;
    // Masks the detection wants checked.
    QList<OcclusionMask> questions;
    // Every mask of a figure whose label check did not finish.
    QList<OcclusionMask> unchecked;
    QList<OcclusionVisibleText> visible;
    // `visible` counted by category.
    OcclusionVisibleCounts visibleCounts;

    bool operator==(const OcclusionFigurePlan&) const = default;
};
SORVEL_ENUM_STRINGS(OcclusionFigurePlan::State, {OcclusionFigurePlan::State::ready, "ready"},
                    {OcclusionFigurePlan::State::nothing, "nothing"},
                    {OcclusionFigurePlan::State::incomplete, "incomplete"})

size_t qHash(const OcclusionVisibleCounts& counts, size_t seed = 0);
size_t qHash(const OcclusionVisibleText& text, size_t seed = 0);

namespace OcclusionQueueRules {

// Decisions are compared exactly ("Keep" is not "keep"); masks come out in reading order.
OcclusionFigurePlan planFigure(const OcclusionProposal& proposal);
// The category of a visible text, from the detection's reason (trimmed, any case, by prefix).
OcclusionVisibleCategory visibleCategory(const std::optional<QString>& reason);
// Why a label is asked about, from the detection's reason (trimmed, any case, by prefix).
OcclusionAskReason askReason(const std::optional<QString>& reason);
// "You asked to check this one."
QString askedNote();
// "Not checked: the label check did not finish on this figure."
QString unfinishedNote();

} // namespace OcclusionQueueRules

} // namespace sorvel
