#pragma once

#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;

class OnboardingRepository;

// Which public curriculum the imported PDF details matched: the candidates worth offering, each
// with its confidence and "Confirm", "Not this", and after a failure the message with "Retry
// curriculum search". Search and confirmation write their replies into the draft, also when the
// section has closed by then (the draft is the learner's, not the section's); the host hears when
// one starts and when it ends (however it ends).
class CurriculumMatchSection : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OnboardingStepContext context;
        std::shared_ptr<OnboardingRepository> repository;
        std::function<void(bool working)> onWorkingChanged;
    };

    // Inputs are cut to this many user-perceived characters.
    static constexpr qsizetype inputLimit = 200;
    // A reply's automatic match this sure is applied at once.
    static constexpr double applyConfidence = 0.9;

    explicit CurriculumMatchSection(Inputs inputs, QWidget* parent = nullptr);
    ~CurriculumMatchSection() override;

    void refresh();
    void search();
    void confirm(const OnboardingCurriculumMatch& candidate);
    // Whole percents: below 0 or not a number gives 0, above 1 counts as 1, the rest truncated.
    static qint64 confidencePercent(double confidence);
    bool isResolving() const { return resolving_; }
    const std::optional<QString>& inferenceError() const { return error_; }

private:
    void setResolving(bool resolving);
    void failed(const std::exception_ptr& error);
    void render();

    Inputs in_;
    bool resolving_ = false;
    std::optional<QString> error_;
    QVBoxLayout* layout_;
    // The section's parts, each keyed by what it shows.
    SorvelKeyedBox* parts_ = nullptr;
    bool renderQueued_ = false;
};

} // namespace sorvel
