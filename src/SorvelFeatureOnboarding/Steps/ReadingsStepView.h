#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

namespace sorvel {

class CoverageCard;
class CurrentFocusPicker;
class DailyTimeSection;
class OnboardingChoiceCard;
class OnboardingGoalDateView;
class OnboardingRepository;
class PreferencesStore;
struct SetFile;

// Whether the plan schedules readings of the learner's PDF before practice or plans quizzes only,
// with what the planner needs for it: the exam date, the daily time and study days, the coverage
// preview of the first subject (loaded again whenever its request changes; only the newest
// request's answer is kept) and what the learner is on now.
class ReadingsStepView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OnboardingStepContext context;
        std::shared_ptr<OnboardingRepository> repository;
        // Where the coverage card counts as seen; without it the card is shown but not marked.
        std::shared_ptr<PreferencesStore> preferences;
        QList<SetFile> setFiles;
    };

    static constexpr std::chrono::seconds previewLimit{600};

    explicit ReadingsStepView(Inputs inputs, QWidget* parent = nullptr);
    ~ReadingsStepView() override;

    void refresh();
    void setSetFiles(QList<SetFile> files);
    // Present only for scheduled readings of a first subject with an exam from tomorrow on.
    static std::optional<CoveragePreviewRequest> coverageRequest(const OnboardingDraft& draft, const QDateTime& now,
                                                                 const QTimeZone& zone);
    const std::optional<CoveragePreviewLoaded>& preview() const { return preview_; }
    bool isLoadingPreview() const;
    CurrentFocusPicker* focusPicker() const { return focus_; }
    // The coverage card of the loaded preview, while one shows.
    CoverageCard* coverageCard() const { return card_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadPreviewIfChanged();
    void showCoverageCard();

    Inputs in_;
    std::optional<CoveragePreviewLoaded> preview_;
    std::optional<CoveragePreviewRequest> requested_;
    bool requestedOnce_ = false;
    OnboardingGoalDateView* goalDate_;
    OnboardingChoiceCard* scheduled_;
    OnboardingChoiceCard* questionsOnly_;
    DailyTimeSection* dailyTime_;
    QWidget* coverage_;
    CoverageCard* card_ = nullptr;
    QSet<QString> markedSets_;
    CurrentFocusPicker* focus_;
    struct Load;
    std::unique_ptr<Load> load_;
};

} // namespace sorvel
