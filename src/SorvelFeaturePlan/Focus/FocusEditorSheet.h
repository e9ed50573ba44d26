#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class FocusChecklistRow;
class SorvelBookMapBrowser;
class SorvelButton;
class SorvelKeyedBox;
class SorvelSegmentedControl;

// The sheet in which one study focus is created, edited or removed: name, optional finish-by
// day, order, and a checklist of the subject's files in the plan (whole files, or sections picked
// in each file's book map). It takes itself away (SorvelFormSheet::dismiss) on Cancel and once a
// save or removal landed.
class FocusEditorSheet : public SorvelFormSheet {
    Q_OBJECT
public:
    FocusEditorSheet(FocusesViewModel* focuses, FocusEditorTarget target, SectionMapViewModel::Phase phase,
                     FocusCalendar calendar, QHash<QString, QString> fileNames, std::function<void()> onChooseFiles,
                     QWidget* parent = nullptr);

    std::optional<StudyFocus> editingFocus() const;
    FocusEditorDraft workingDraft() const;
    const QList<SectionMapGroup>& groups() const { return groups_; }
    qsizetype outOfPlan() const { return outOfPlan_; }
    const std::optional<QString>& error() const { return error_; }

    // The edits the controls make.
    void setTitle(const QString& title);
    void setFinishByOn(bool on);
    void setFinishBy(const QDate& day);
    void setOrder(StudyFocusOrder order);
    void toggleFile(const QString& fileHash);
    void toggleOpen(const QString& fileHash);
    void pickSections(const QString& fileHash, const QSet<QString>& picked);
    void setPhase(SectionMapViewModel::Phase phase);

    // The "Save" and "Remove focus" actions (the latter after its confirmation).
    void commit();
    void remove();

signals:
    // A save or removal landed; the sheet is being dismissed.
    void saved();

private:
    void reseed();
    void edit(const std::function<FocusEditorDraft(FocusEditorDraft)>& change);
    void render();
    void makeChecklistStates(QWidget* checklist);
    void renderChecklist(const FocusEditorDraft& draft);
    // Sets what the file's row shows: its check, its arrow, its sections while open.
    void showFile(FocusChecklistRow* row, const SectionMapGroup& group, const FocusEditorDraft& draft);
    void handleOutcome(const FocusSaveOutcome& outcome);

    QPointer<FocusesViewModel> focuses_;
    FocusEditorTarget target_;
    SectionMapViewModel::Phase phase_;
    FocusCalendar calendar_;
    QHash<QString, QString> fileNames_;
    std::function<void()> onChooseFiles_;

    std::optional<FocusEditorDraft> draft_;
    std::optional<FocusEditorDraft> seed_;
    std::optional<QString> error_;
    QList<SectionMapGroup> groups_;
    qsizetype outOfPlan_ = 0;
    QHash<QString, BookMap> maps_;
    std::optional<QString> lastDigest_;
    bool confirmingRemove_ = false;

    QLineEdit* title_;
    QCheckBox* finishByToggle_;
    QDateEdit* date_;
    SorvelSegmentedControl* order_;
    QVBoxLayout* checklist_;
    QWidget* loadingRow_ = nullptr;
    QWidget* unavailableRow_ = nullptr;
    // The files' rows, by file.
    SorvelKeyedBox* fileRows_ = nullptr;
    QLabel* outOfPlanLine_;
    QWidget* chooseFiles_ = nullptr;
    QLabel* errorLine_;
    SorvelButton* save_;
    SorvelButton* removeButton_;
    QWidget* confirmRow_;
    bool rendering_ = false;
};

} // namespace sorvel
