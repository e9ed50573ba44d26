#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileRules.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QAbstractButton;

namespace sorvel {

class SorvelButton;
class SorvelKeyedSlot;
class SorvelObjectivesReport;
class StageBar;

// One file's row in the list form of the preparation card: its header, the collapsed status (line,
// bar that never moves back within a phase, retry, the sections of a single ready file) or every
// step on request, the caller's objectives view, the outputs line, the caller's accessory and the
// "See every step" / "Hide steps" toggle. The row keeps its state (peak, read sample, open steps)
// while `setFile` gives it the same file's newer status.
class PreparationFileView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        SorvelFilePreparationFile file{};
        // One of several files: smaller title, no sections list.
        bool batch = false;
        std::optional<double> transferRate{};
        bool showsOutputs = false;
        std::function<void()> onRetryIndexing{};
        SorvelFileAccessory accessory{};
        SorvelFileObjectives objectives{};
    };

    explicit PreparationFileView(Inputs inputs, QWidget* parent = nullptr);

    void setFile(const SorvelFilePreparationFile& file, bool batch, std::optional<double> transferRate);
    const SorvelFilePreparationFile& file() const { return in_.file; }
    bool showsSteps() const { return showSteps_; }
    const PreparationFileRules::Peak& peak() const { return peak_; }
    double displayedFraction() const;
    PreparationFileRules::StatusLine statusLine() const;

private:
    void render();
    void renderNow();
    void renderCollapsed(QVBoxLayout* into);
    void renderSteps(QVBoxLayout* into);
    QWidget* stepEntry(const MaterialPreparationStep& step, bool last);
    QWidget* stepCard(const MaterialPreparationStep& step);
    QWidget* sectionsList();
    void toggleSteps();
    PreparationFileRules::Inputs ruleInputs() const;

    Inputs in_;
    SorvelObjectivesReport* report_;
    QWidget* objectivesView_ = nullptr;
    StageBar* bar_;
    QVBoxLayout* body_;
    QWidget* dynamic_ = nullptr;
    // The line under the status, kept across its redraws so the keyboard stays on its toggle: the
    // steps' toggle and the caller's accessory, made anew with each status.
    QWidget* actions_;
    SorvelButton* stepsToggle_;
    SorvelKeyedSlot* accessory_;
    quint64 accessoryDrawn_ = 0;
    bool rendering_ = false;
    bool renderAgain_ = false;
    bool showSteps_ = false;
    bool showAllSections_ = false;
    int accessoryRoom_ = 0;
    std::optional<bool> objectivesOpen_;
    PreparationFileRules::Peak peak_{};
    std::optional<PreparationFileRules::ReadSample> readSample_;
};

} // namespace sorvel
