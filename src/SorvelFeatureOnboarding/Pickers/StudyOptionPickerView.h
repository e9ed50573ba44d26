#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class OnboardingRepository;
class SorvelButton;
class SorvelKeyedBox;
class StudyOptionPickerViewModel;
class ThemedText;

// "Or choose prepared study materials": the server's catalogue in collapsible subject categories,
// searchable, where the learner picks one or more options (an exclusive one alone). It writes the
// selection only after a load (the chosen options refreshed from the catalogue) and on a tap, and
// tells the host whether the catalogue can be used: false when a load starts, true after one
// succeeded. Every showing loads the catalogue again.
class StudyOptionPickerView : public QWidget {
    Q_OBJECT
public:
    StudyOptionPickerView(Binding<QList<OnboardingStudySelection>> selection, std::shared_ptr<OnboardingRepository> repository,
                          std::function<void(bool available)> onAvailabilityChanged, QWidget* parent = nullptr);
    ~StudyOptionPickerView() override;

    StudyOptionPickerViewModel* viewModel() const { return model_; }
    QLineEdit* searchField() const { return search_; }
    // Reads the selection again (after the host changed it).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void render();
    class CategorySection;
    QWidget* optionRow(const OnboardingStudyOption& option, bool selected);

    Binding<QList<OnboardingStudySelection>> selection_;
    std::function<void(bool)> onAvailabilityChanged_;
    StudyOptionPickerViewModel* model_;
    QWidget* loading_;
    QWidget* failure_;
    ThemedText* failureText_;
    QWidget* catalogue_;
    QLineEdit* search_;
    SorvelButton* clearSearch_;
    ThemedText* count_;
    QVBoxLayout* categories_;
    SorvelKeyedBox* categoryList_ = nullptr;
    ThemedText* empty_;
    bool renderQueued_ = false;
};

} // namespace sorvel
