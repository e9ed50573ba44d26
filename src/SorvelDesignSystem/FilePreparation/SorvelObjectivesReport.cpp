/*
 * Keeps one slot per objectives view and merges them on reading, the first present value winning.
 * `reported` follows the merged result rather than the single slot, so a change hidden behind an
 * earlier slot stays silent.
 */
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"

namespace sorvel {

// Slots are never removed, so an index stays valid for the life of the report.
int SorvelObjectivesReport::join()
{
    slots_.append(Slot{});
    return int(slots_.size() - 1);
}

void SorvelObjectivesReport::report(int slot, std::optional<SorvelObjectivesPhase> phase,
                                    std::optional<QList<UploadObjectivePreview::Section>> sections)
{
    if (slot < 0 || slot >= slots_.size())
        return;
    // Taken before the slot is overwritten, to compare afterwards.
    const auto before = std::pair(this->phase(), this->sections());
    slots_[slot] = Slot{phase, std::move(sections)};
    if (before != std::pair(this->phase(), this->sections()))
        emit reported();
}

void SorvelObjectivesReport::leave(int slot) { report(slot, std::nullopt, std::nullopt); }

std::optional<SorvelObjectivesPhase> SorvelObjectivesReport::phase() const
{
    for (const Slot& slot : slots_) {
        if (slot.phase)
            return slot.phase;
    }
    return std::nullopt;
}

// May come from another slot than the phase does. A present but empty list counts and ends the
// search.
std::optional<QList<UploadObjectivePreview::Section>> SorvelObjectivesReport::sections() const
{
    for (const Slot& slot : slots_) {
        if (slot.sections)
            return slot.sections;
    }
    return std::nullopt;
}

void SorvelObjectivesReport::setDetailShown(bool shown)
{
    if (shown == detailShown_)
        return;
    detailShown_ = shown;
    emit detailShownChanged();
}

} // namespace sorvel

#include "moc_SorvelObjectivesReport.cpp"
