#pragma once

#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsForm.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The pages of the subject settings sheet, in picker order.
enum class PlanSettingsSection { general, plan, learning, flashcards };
inline constexpr std::array allPlanSettingsSections{PlanSettingsSection::general, PlanSettingsSection::plan,
                                                    PlanSettingsSection::learning, PlanSettingsSection::flashcards};

// What a save does with the plan settings.
enum class PlanSettingsSaveDecision { skip, showPlanSection, write };

// What the settings sheet takes from the platform: the time and the device's zone.
struct PlanSettingsSheetPlatform {
    RequiredClock clock;
    std::function<QTimeZone()> deviceTimeZone = [] { return QTimeZone::systemTimeZone(); };
};

// The state and rules of the subject settings sheet, apart from its widgets: the draft (the plan
// settings form, the new-card target, the subject name), the load of the latest settings, the save
// decision and date check, the ordered save, the reload after a conflict, the reset and the delete.
// Lives on the GUI thread; every change of state is signalled by changed().
//
// Days are the plan's: its time zone (the stored settings' zone, else the plan snapshot's, else the
// device's) with the study day starting at 04:00, as the planner counts them.
class PlanSettingsSheetModel : public QObject {
    Q_OBJECT
public:
    using Platform = PlanSettingsSheetPlatform;
    enum class SaveIcon { none, progress, checkmark };
    // A save step, in the order the save runs them.
    enum class SaveStep { subjectName, newCardsPerDay, dailyStudyTime, planSettings };

    // `onSaved`: the daily time or the plan settings were saved for a subject that has a plan.
    PlanSettingsSheetModel(PlanSettingsPort* port, std::function<void()> onDismiss, std::function<void()> onSaved,
                           std::optional<SubjectSettingsActions> subjectActions, PlanSettingsSection initialSection,
                           Platform platform, QObject* parent = nullptr);
    ~PlanSettingsSheetModel() override;

    PlanSettingsPort* port() const { return port_; }
    const std::optional<SubjectSettingsActions>& subjectActions() const { return subjectActions_; }

    // ---- view state ----
    PlanSettingsSection section() const { return section_; }
    bool planSectionShown() const { return planSectionShown_; }
    bool didApplyLoadedSettings() const { return didApplyLoadedSettings_; }
    const std::optional<LearningPlanConfigUpdate>& loadedUpdate() const { return loadedUpdate_; }
    const PlanSettingsForm& form() const { return form_; }
    bool customTargetOpen() const { return customTargetOpen_; }
    qint64 newCardsPerDay() const { return newCardsPerDay_; }
    const QString& subjectNameDraft() const { return subjectNameDraft_; }
    bool renamePending() const { return renamePending_; }
    const std::optional<QString>& renameError() const { return renameError_; }
    bool showResetConfirmation() const { return showResetConfirmation_; }
    bool showDeleteConfirmation() const { return showDeleteConfirmation_; }
    bool deletePending() const { return deletePending_; }
    const std::optional<QString>& deleteError() const { return deleteError_; }
    // After a save that stopped part way: what was saved and what was not.
    const std::optional<QString>& partialSaveNote() const { return partialSaveNote_; }

    // ---- edits ----
    void setSection(PlanSettingsSection section);
    void setForm(PlanSettingsForm form);
    void setCustomTargetOpen(bool open);
    // Capped to 0...1000.
    void setNewCardsPerDay(qint64 value);
    QString newCardsPerDayText() const;
    // Keeps the first four numeric characters of the typed text; 0 when they are no decimal number.
    void setNewCardsPerDayText(const QString& typed);
    void setSubjectNameDraft(const QString& draft);
    // The host's subject got another title: an untouched draft follows it.
    void setSubjectTitle(const QString& title);
    void setShowResetConfirmation(bool shown);
    // Asks for the confirmation, or tells at once as the delete error why the subject cannot be
    // deleted.
    void requestDelete();
    void setShowDeleteConfirmation(bool shown);

    // ---- derived values ----
    QTimeZone planTimeZone() const;
    // The plan's current study day.
    QDate today() const;
    // Tomorrow of the plan's study day: the first day the date pickers offer.
    QDate earliestPlanDate() const;
    bool hasUnattemptedQuestionSections() const;
    bool planWriteInFlight() const;
    bool controlsDisabled() const;
    qint64 loadedNewCardsPerDay() const;
    bool newCardsPerDayChanged() const;
    PlanSettingsSaveDecision planSaveDecision() const;
    bool budgetChanged() const;
    bool nameChanged() const;
    bool hasPendingChanges() const;
    // The learner changed something since the settings were last taken in or saved, and no save
    // of it runs: what leaving now would drop. What a save would write of itself (a seeded exam
    // date, a budget never stored) is not the learner's.
    bool hasUnsavedEdits() const;
    bool canSave() const;
    std::optional<QString> planDateValidationMessage() const;
    bool saving() const;
    QString saveButtonTitle() const;
    SaveIcon saveButtonIcon() const;
    // The read-only study time zone: the stored zone's localised name, else the identifier as stored.
    QString studyTimeZoneName() const;
    // "Latest server revision: N. Your draft remains unchanged." after a conflict.
    std::optional<QString> conflictLine() const;
    QString reloadButtonTitle() const;
    bool reloadEnabled() const;
    bool resetRowEnabled() const;
    bool deleteRowEnabled() const;
    QString deleteConfirmationTitle() const;

    // ---- actions ----
    // "Done": closes without saving; refused while a delete runs.
    void done();
    // The sheet came on screen: records a plan page shown and loads the latest settings once.
    void appear();
    // The sheet went away: a load in progress stops.
    void disappear();
    void applyLoadedSettings(const LearningPlanSettingsSnapshot& settings);
    void save();
    void reloadLatestSettings();
    // The reset confirmed in its dialog.
    void resetProgress();
    // The delete confirmed in its dialog.
    void deleteSubject();

signals:
    void changed();

private:
    struct SaveJob;

    void notify() { emit changed(); }
    void onPortChanged();
    void loadSettingsThenApply(qint64 generation);
    void prefillFromOnboarding(qint64 generation);
    void runSave(std::shared_ptr<SaveJob> job);
    static void runSaveStep(const std::shared_ptr<SaveJob>& job);
    void saveStepFailed(std::shared_ptr<SaveJob> job, SaveStep failed);
    void finishSave(std::shared_ptr<SaveJob> job);
    void dismissAfterPause();
    // What the sheet shows now is what is kept: nothing the learner did is unsaved.
    void keepShownAsTaken();
    bool loadGenerationIsCurrent(qint64 generation) const;

    QPointer<PlanSettingsPort> port_;
    std::function<void()> onDismiss_;
    std::function<void()> onSaved_;
    std::optional<SubjectSettingsActions> subjectActions_;
    Platform platform_;

    PlanSettingsSection section_;
    bool planSectionShown_ = false;
    bool showResetConfirmation_ = false;
    bool didApplyLoadedSettings_ = false;
    std::optional<LearningPlanConfigUpdate> loadedUpdate_{};
    PlanSettingsForm form_{};
    // The form, new-card target and name as last taken in or saved, to tell the learner's edits.
    PlanSettingsForm keptForm_{};
    qint64 keptNewCardsPerDay_ = 25;
    std::optional<QString> savedName_{};
    bool customTargetOpen_ = false;
    qint64 newCardsPerDay_ = 25;
    QString subjectNameDraft_{};
    bool renamePending_ = false;
    std::optional<QString> renameError_{};
    bool showDeleteConfirmation_ = false;
    bool deletePending_ = false;
    std::optional<QString> deleteError_{};
    std::optional<QString> partialSaveNote_{};

    // Grows when the sheet goes away, so a load that began before stops at its next step.
    qint64 loadGeneration_ = 0;
    bool loadRunning_ = false;
    // The stored new-card target last seen, to follow its changes.
    std::optional<qint64> seenStoredTarget_{};
};

} // namespace sorvel
