#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace sorvel {

class Clock;
class CoverageResultView;
class CoverageSaveFailure;
class DailyStudyTimeControl;
class LeavePartsOutView;
class OnboardingRepository;
class SorvelButton;
class SorvelSheetHost;
class ThemedText;

// Where the learner changes a subject's daily study time and the parts left out of its plan,
// against a fresh coverage preview for every change (asked 0.3 s after it, so quick changes ask
// once). Done hands both to the host's save; the sheet closes on success and shows the host's
// failure text otherwise. In onboarding it is the leave-parts-out page alone.
class DailyStudyTimeSheet : public QWidget {
    Q_OBJECT
public:
    // The host's save; it answers a failure text, or nothing once saved.
    using SaveDone = std::function<void(std::optional<QString>)>;
    using Save = std::function<void(std::optional<double>, std::optional<QList<OnboardingPageRange>>, SaveDone)>;

    struct Inputs {
        CoveragePreviewRequest request{};
        std::optional<CoveragePreviewLoaded> loaded{};
        std::shared_ptr<OnboardingRepository> repository{};
        Save onDone{};
        bool partsOnly = false;
        bool startsOnParts = false;
        std::shared_ptr<Clock> clock{};
        std::function<QTimeZone()> deviceTimeZone{};
    };

    explicit DailyStudyTimeSheet(Inputs inputs, QWidget* parent = nullptr);
    ~DailyStudyTimeSheet() override;

    // The sheet over `parent`'s window ("coverage.sheet"), up when returned; `onDismiss` runs once
    // it went, however it went. While a save runs only Cancel closes it.
    static SorvelSheetHost* present(QWidget* parent, Inputs inputs, std::function<void()> onDismiss = {});

    // The card's request with the sheet's hours and parts.
    CoveragePreviewRequest currentRequest() const;
    bool isCurrent() const { return preview_ && preview_->request == currentRequest(); }
    bool keepsNone() const;
    const std::optional<double>& hours() const { return hours_; }
    void setHours(std::optional<double> hours);
    const std::optional<QList<OnboardingPageRange>>& excludedParts() const { return excludedParts_; }
    void setExcludedParts(std::optional<QList<OnboardingPageRange>> parts);
    const std::optional<CoveragePreviewLoaded>& preview() const { return preview_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& failure() const { return failure_; }
    bool showingParts() const { return showingParts_; }
    void setShowingParts(bool showing);

    void save();
    void loadPreview();
    // A time or parts changed from what the sheet opened with and not saved.
    bool hasUnsavedEdits() const;
    // Escape: with a change not saved it asks first, else the sheet closes.
    void leave();

signals:
    // The whole sheet is to close (saved, or Cancel).
    void closeRequested();

private:
    QWidget* makeDailyPage();
    LeavePartsOutView* makePartsPage(bool pushed);
    void refresh();

    Inputs inputs_;
    std::optional<double> hours_;
    std::optional<QList<OnboardingPageRange>> excludedParts_;
    bool customOpen_ = false;
    bool saving_ = false;
    std::optional<QString> failure_;
    std::optional<CoveragePreviewLoaded> preview_;
    bool showingParts_ = false;
    TaskHandle previewTask_{};

    QStackedWidget* stack_ = nullptr;
    QWidget* dailyPage_ = nullptr;
    LeavePartsOutView* partsPage_ = nullptr;
    DailyStudyTimeControl* control_ = nullptr;
    CoverageResultView* result_ = nullptr;
    CoverageSaveFailure* failureLine_ = nullptr;
    QWidget* partsRow_ = nullptr;
    ThemedText* partsSummary_ = nullptr;
    SorvelButton* done_ = nullptr;
    // Last, so it goes before the parts it asks about.
    SorvelHeldSheet discardQuestion_;
};

} // namespace sorvel
