#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The decisions of one file's preparation row, as functions over values: the size and status lines,
// the time estimates, the overall bar (its phase, its target and the peak that keeps it from moving
// back within a phase), the read sample behind the reading estimate, and the steps list.
struct PreparationFileRules {
    enum class BarPhase { upload, read, failed, settled };
    struct Peak {
        BarPhase phase = BarPhase::upload;
        double value = 0;
        bool operator==(const Peak&) const = default;
    };
    struct ReadSample {
        QDateTime at{};
        double pages = 0;
        bool operator==(const ReadSample&) const = default;
    };
    enum class StatusTone { normal, stale, failed };
    struct StatusLine {
        QString title{};
        std::optional<QString> subtitle{};
        StatusTone tone = StatusTone::normal;
        bool operator==(const StatusLine&) const = default;
    };
    // What a step's status column says, and in which colour.
    enum class StepTone { secondary, accent, primary, warning, danger };
    struct StepStatus {
        QString text{};
        StepTone tone = StepTone::secondary;
        bool operator==(const StepStatus&) const = default;
    };

    // What the row knows besides its file.
    struct Inputs {
        std::optional<double> transferRate{};
        std::optional<SorvelObjectivesPhase> phase{};
        QList<UploadObjectivePreview::Section> sections{};
        std::optional<ReadSample> readSample{};
        QDateTime now{};
    };

    static const MaterialPreparationStep* firstStep(const MaterialPreparationStatus& status, MaterialPreparationStep::Kind kind);
    // "12.0 MB · 240 pages".
    static std::optional<QString> sizeLine(const MaterialPreparationStatus& status);
    static StatusLine statusLine(const SorvelFilePreparationFile& file, const Inputs& in);
    static std::optional<qint64> transferMinutesLeft(const MaterialPreparationStep& upload, std::optional<double> rate);
    static std::optional<qint64> readingMinutesLeft(double done, double total, const std::optional<ReadSample>& sample,
                                                    const QDateTime& now);
    static BarPhase barPhase(const MaterialPreparationStatus& status);
    static Peak barTarget(const MaterialPreparationStatus& status);
    static Peak raisedPeak(const Peak& peak, const Peak& target);
    static double displayedFraction(const Peak& peak, const Peak& target);
    // `done` of the first running read step.
    static std::optional<double> runningReadPages(const MaterialPreparationStatus& status);
    static std::optional<ReadSample> nextReadSample(const std::optional<ReadSample>& sample, std::optional<double> pages,
                                                    const QDateTime& now);

    // ---- the steps list ----
    static QString stepName(MaterialPreparationStep::Kind kind);
    static QString stoppedLabel(MaterialPreparationStep::Kind kind);
    static MaterialPreparationStep::State stepDisplayState(const MaterialPreparationStep& step,
                                                           std::optional<SorvelObjectivesPhase> phase);
    static StepStatus stepStatus(const MaterialPreparationStep& step, const MaterialPreparationStatus& status,
                                 std::optional<SorvelObjectivesPhase> phase);
    // The status text with a running count before " /" widened to the total, so the column keeps its width.
    static QString stepStatusReserve(const MaterialPreparationStep& step, const StepStatus& status);
    static std::optional<MaterialPreparationStep::Kind> autoOpenedStepKind(const MaterialPreparationStatus& status);
    static bool opensCard(const MaterialPreparationStep& step, const MaterialPreparationStatus& status);
    static QList<MaterialPreparationStep::Metric> transferMetrics(const MaterialPreparationStep& step, std::optional<double> rate);
    static bool objectivesDetailShown(std::optional<bool> open, std::optional<SorvelObjectivesPhase> phase);
    static bool objectivesExpandable(std::optional<SorvelObjectivesPhase> phase);
};

// The one line over several files: "3 files · 1 readable · 1 stopped · 1 reading".
QString filePreparationSummary(const QList<SorvelFilePreparationFile>& files);

} // namespace sorvel
