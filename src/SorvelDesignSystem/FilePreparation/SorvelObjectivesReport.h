#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"

#include <QList>
#include <QObject>
#include <optional>

namespace sorvel {

// The channel between a file row and the caller's objectives views under it. Upward, each view
// reports its phase and sections in its own slot (slots in view order); the row reads the first
// present phase and the first present sections. Downward, the row says whether the views show
// their detail (true unless a row says otherwise).
class SorvelObjectivesReport : public QObject {
    Q_OBJECT
public:
    explicit SorvelObjectivesReport(QObject* parent = nullptr) : QObject(parent) {}

    // A new slot after every slot taken so far.
    int join();
    void report(int slot, std::optional<SorvelObjectivesPhase> phase,
                std::optional<QList<UploadObjectivePreview::Section>> sections);
    // The view is gone: its slot reports nothing any more.
    void leave(int slot);

    std::optional<SorvelObjectivesPhase> phase() const;
    std::optional<QList<UploadObjectivePreview::Section>> sections() const;

    bool detailShown() const { return detailShown_; }
    void setDetailShown(bool shown);

signals:
    void reported();
    void detailShownChanged();

private:
    struct Slot {
        std::optional<SorvelObjectivesPhase> phase;
        std::optional<QList<UploadObjectivePreview::Section>> sections;
    };
    QList<Slot> slots_;
    bool detailShown_ = true;
};

} // namespace sorvel
