#pragma once

#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class CurriculumMatchSection;
class MaterialPreparationPanel;
class OnboardingContainerViewModel;
class OnboardingGoalDateView;
class SorvelButton;
class SorvelFileChooserTile;
class StudyOptionPickerView;
class ThemedText;

// The first step, "Materials": the learner picks the PDFs they study from, starts without any, or
// chooses prepared study options. Once a batch exists the preparation panel takes the whole step;
// PDF details imported before show with their exam date and curriculum match.
class MaterialsStepView : public QWidget {
    Q_OBJECT
public:
    enum class Content { panel, withoutMaterials, pdfDetails, choice };

    struct Inputs {
        OnboardingStepContext context;
        OnboardingContainerViewModel* preparation = nullptr;
        std::function<void(bool working)> onWorkingChanged;
        std::function<void(bool available)> onCatalogAvailabilityChanged;
    };

    explicit MaterialsStepView(Inputs inputs, QWidget* parent = nullptr);

    void refresh();
    Content content() const { return shown_; }
    static Content contentFor(const OnboardingDraft& draft);
    const std::optional<QString>& importError() const { return importError_; }
    // Opens the file chooser (several PDFs).
    void choosePdfs();
    // What the chooser answered: the picks are checked by the model off the GUI thread, the refused
    // ones said here, the rest imported.
    void picked(const QStringList& paths);

    StudyOptionPickerView* picker() const { return picker_; }
    MaterialPreparationPanel* panel() const { return panel_; }
    CurriculumMatchSection* curriculum() const { return curriculum_; }

private:
    void startWithoutMaterials();
    void haveAPdf();
    void setImportError(std::optional<QString> error);
    // Shows `error` on `line` (none hides it), and brings a new one into view.
    void showError(ThemedText* line, const std::optional<QString>& error);

    Inputs in_;
    Content shown_ = Content::choice;
    std::optional<QString> importError_;
    QWidget* header_;
    QWidget* choice_;
    SorvelFileChooserTile* tile_;
    StudyOptionPickerView* picker_;
    QWidget* withoutMaterials_;
    QLineEdit* subjectName_;
    OnboardingGoalDateView* withoutMaterialsDate_;
    QWidget* details_;
    QVBoxLayout* detailNames_;
    QStringList shownNames_;
    OnboardingGoalDateView* detailsDate_;
    CurriculumMatchSection* curriculum_;
    MaterialPreparationPanel* panel_;
    ThemedText* preparationError_;
    ThemedText* importErrorText_;
    QScrollArea* scroll_;
};

} // namespace sorvel
