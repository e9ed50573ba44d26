/*
 * Keeps a learner's draft of one subject's settings, compares it with what the port has loaded and
 * writes the differences as a chain of asynchronous steps. The opening load runs snapshot, study
 * budget, plan settings and then onboarding days, and its callbacks give up when the sheet has
 * gone or been hidden since. Two kinds of baseline exist: the loaded ones decide what a save
 * writes, the kept ones decide whether leaving would lose edits. A save freezes the changes in a
 * shared job, runs its steps one after another and stops at the first failure, after which the
 * stored state is loaded again if part of it was written.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsSheetModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsTexts.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>

namespace sorvel {

namespace {

QString tr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("Plan", text, key); }

// Stands in wherever the settings hold no target of their own or have not been loaded.
constexpr qint64 defaultNewCardsPerDay = 25;
constexpr qint64 maximumNewCardsPerDay = 1000;
constexpr auto dismissPause = std::chrono::milliseconds(700);

// The plan settings case breaks out to the final return, so the function returns a name on every
// path, and the switch has no default so that the compiler can warn about an enumerator left out.
QString stepName(PlanSettingsSheetModel::SaveStep step)
{
    switch (step) {
    case PlanSettingsSheetModel::SaveStep::subjectName:
        //: A part of the subject settings named in the note after a save that stopped part way
        return tr("subject name");
    case PlanSettingsSheetModel::SaveStep::newCardsPerDay:
        //: A part of the subject settings named in the note after a save that stopped part way
        return tr("new cards per day");
    case PlanSettingsSheetModel::SaveStep::dailyStudyTime:
        //: A part of the subject settings named in the note after a save that stopped part way
        return tr("daily study time");
    case PlanSettingsSheetModel::SaveStep::planSettings:
        break;
    }
    //: A part of the subject settings named in the note after a save that stopped part way
    return tr("plan settings");
}

// Absent, empty and unrecognized identifiers all give nullopt, so callers can fall through to
// their next source instead of working with an invalid zone.
std::optional<QTimeZone> knownZone(const std::optional<QString>& identifier)
{
    if (!identifier || identifier->isEmpty() || !QTimeZone::isTimeZoneIdAvailable(identifier->toUtf8()))
        return std::nullopt;
    return QTimeZone(identifier->toUtf8());
}

} // namespace

// What one press of the save button writes, taken when it is pressed, and how far it got.
struct PlanSettingsSheetModel::SaveJob {
    // An engaged optional means that its step runs; an empty one means that nothing changed there
    // and no step is made.
    std::optional<QString> newName{};
    std::optional<qint64> newCardsPerDay{};
    std::optional<qint64> budgetMinutes{};
    std::optional<LearningPlanConfigUpdate> update{};
    // Holds the finished steps in order, so it is a prefix of steps() and its size is the index of
    // the step to run next.
    QList<SaveStep> saved{};
    // What the steps go through; the sheet is told while it shows, the steps go on without it.
    QPointer<PlanSettingsSheetModel> sheet{};
    QPointer<PlanSettingsPort> port{};
    // A copy of the rename callback, so that the step does not have to reach it through the sheet.
    std::function<void(const QString& newTitle, ActionCompletion done)> rename{};

    // The list is rebuilt from the optionals at each call, so they must stay unchanged while the
    // job runs. With a new name and a plan update it is subject name, plan settings; once one step
    // is saved, index 1 picks the plan settings.
    QList<SaveStep> steps() const
    {
        QList<SaveStep> list;
        if (newName)
            list << SaveStep::subjectName;
        if (newCardsPerDay)
            list << SaveStep::newCardsPerDay;
        if (budgetMinutes)
            list << SaveStep::dailyStudyTime;
        if (update)
            list << SaveStep::planSettings;
        return list;
    }
};

PlanSettingsSheetModel::PlanSettingsSheetModel(PlanSettingsPort* port, std::function<void()> onDismiss,
                                               std::function<void()> onSaved,
                                               std::optional<SubjectSettingsActions> subjectActions,
                                               PlanSettingsSection initialSection, Platform platform, QObject* parent)
    : QObject(parent), port_(port), onDismiss_(std::move(onDismiss)), onSaved_(std::move(onSaved)),
      subjectActions_(std::move(subjectActions)), platform_(std::move(platform)), section_(initialSection)
{
    subjectNameDraft_ = subjectActions_ ? subjectActions_->subjectTitle : QString();
    // today() reads both the port and the platform, so the form is seeded in the body, after the
    // members are set.
    form_ = PlanSettingsForm::seeded(port_ ? port_->snapshot() : std::nullopt, today());
    // Without this baseline an untouched sheet would already count as holding edits.
    keepShownAsTaken();
    if (port_) {
        const auto settings = port_->learningPlanSettings();
        // Remembered so that a change signal carrying the same stored target leaves a typed number
        // alone.
        seenStoredTarget_ = settings ? settings->targetNewCardsPerDay : std::nullopt;
        connect(port_.data(), &PlanSettingsPort::changed, this, &PlanSettingsSheetModel::onPortChanged);
    }
}

PlanSettingsSheetModel::~PlanSettingsSheetModel() = default;

// ---- edits ----

void PlanSettingsSheetModel::setSection(PlanSettingsSection section)
{
    section_ = section;
    // Leaving the page does not clear the flag: planSaveDecision() needs to know whether the
    // learner has seen the plan dates at all.
    if (section == PlanSettingsSection::plan)
        planSectionShown_ = true;
    notify();
}

void PlanSettingsSheetModel::setForm(PlanSettingsForm form)
{
    // An equal form causes no notification, so a control that writes back the value it was just
    // given does not start another round.
    if (form_ == form)
        return;
    form_ = std::move(form);
    notify();
}

void PlanSettingsSheetModel::setCustomTargetOpen(bool open)
{
    customTargetOpen_ = open;
    notify();
}

void PlanSettingsSheetModel::setNewCardsPerDay(qint64 value)
{
    newCardsPerDay_ = std::clamp<qint64>(value, 0, maximumNewCardsPerDay);
    notify();
}

QString PlanSettingsSheetModel::newCardsPerDayText() const { return QString::number(newCardsPerDay_); }

void PlanSettingsSheetModel::setNewCardsPerDayText(const QString& typed)
{
    // The first four characters with a numeric value, whole characters (an astral digit is one);
    // they count only when they are plain decimal digits.
    QString kept;
    qsizetype keptCount = 0;
    for (const QStringView character : text::graphemes(typed)) {
        if (keptCount == 4)
            break;
        if (text::hasNumericValue(text::firstCodePoint(character))) {
            kept += character;
            ++keptCount;
        }
    }
    // Text that gives no number counts as 0, and the setter then applies the upper limit: typing
    // 12a345 keeps 1234, which becomes 1000.
    setNewCardsPerDay(text::parseDecimalInt64(kept).value_or(0));
}

void PlanSettingsSheetModel::setSubjectNameDraft(const QString& draft)
{
    if (subjectNameDraft_ == draft)
        return;
    subjectNameDraft_ = draft;
    // The error belonged to the previous draft and would be misleading beside the new one.
    renameError_.reset();
    notify();
}

void PlanSettingsSheetModel::setSubjectTitle(const QString& title)
{
    if (!subjectActions_ || subjectActions_->subjectTitle == title)
        return;
    // The draft follows a title changed elsewhere only while it is untouched, so this comparison
    // has to come before the title is replaced. With the title Biology, a draft of Biology follows
    // to Botany, while a draft of Bio 2 stays.
    if (subjectNameDraft_ == subjectActions_->subjectTitle)
        subjectNameDraft_ = title;
    subjectActions_->subjectTitle = title;
    notify();
}

void PlanSettingsSheetModel::setShowResetConfirmation(bool shown)
{
    showResetConfirmation_ = shown;
    notify();
}

void PlanSettingsSheetModel::requestDelete()
{
    // A delete that cannot happen is told under its row at once, never after a confirmation.
    deleteError_ = subjectActions_ && subjectActions_->deleteRefusal ? subjectActions_->deleteRefusal() : std::nullopt;
    // Asking again also replaces the error of an earlier attempt, either with the current refusal
    // or with nothing.
    showDeleteConfirmation_ = !deleteError_;
    notify();
}

void PlanSettingsSheetModel::setShowDeleteConfirmation(bool shown)
{
    showDeleteConfirmation_ = shown;
    notify();
}

// ---- derived values ----

QTimeZone PlanSettingsSheetModel::planTimeZone() const
{
    // The zone of the plan settings wins over the snapshot's, and the device's is the last resort.
    // An identifier the system does not know is passed over rather than ending the search.
    if (port_) {
        const auto settings = port_->learningPlanSettings();
        if (settings && settings->learningPlanConfig)
            if (auto zone = knownZone(settings->learningPlanConfig->timeZone))
                return *zone;
        const auto snapshot = port_->snapshot();
        if (snapshot)
            if (auto zone = knownZone(snapshot->timeZone))
                return *zone;
    }
    return platform_.deviceTimeZone();
}

QDate PlanSettingsSheetModel::today() const
{
    // The day is taken in the plan's zone, so around midnight it can differ from the date on the
    // device.
    return QDate::fromString(PlannerStudyDay::dayKey(platform_.clock->now(), planTimeZone()), u"yyyy-MM-dd");
}

QDate PlanSettingsSheetModel::earliestPlanDate() const { return today().addDays(1); }

bool PlanSettingsSheetModel::hasUnattemptedQuestionSections() const
{
    const auto snapshot = port_ ? port_->snapshot() : std::nullopt;
    return snapshot && snapshot->coverage.unattemptedQuestionSectionCount.value_or(0) > 0;
}

bool PlanSettingsSheetModel::planWriteInFlight() const
{
    return port_ && (port_->scheduleUpdatePending() || port_->recomputePending() || port_->resetProgressPending());
}

// The controls stay locked until settings are present, as well as during a load or any plan write.
bool PlanSettingsSheetModel::controlsDisabled() const
{
    return !port_ || !port_->learningPlanSettings() || port_->learningPlanSettingsLoadPending() || planWriteInFlight();
}

qint64 PlanSettingsSheetModel::loadedNewCardsPerDay() const
{
    const auto settings = port_ ? port_->learningPlanSettings() : std::nullopt;
    return settings ? settings->targetNewCardsPerDay.value_or(defaultNewCardsPerDay) : defaultNewCardsPerDay;
}

bool PlanSettingsSheetModel::newCardsPerDayChanged() const
{
    // False until settings are loaded; otherwise the difference from the default number could be
    // mistaken for an edit.
    return port_ && port_->learningPlanSettings() && newCardsPerDay_ != loadedNewCardsPerDay();
}

// Decides what a save does with the plan part. With an exam date stored, only a changed form is
// written. With none stored, a form whose plan page has been shown is written even if unchanged,
// because the date on view is not stored yet; a changed form whose page was not shown first leads
// the learner to that page.
PlanSettingsSaveDecision PlanSettingsSheetModel::planSaveDecision() const
{
    if (!loadedUpdate_)
        return PlanSettingsSaveDecision::skip;
    // The comparison is between updates, not forms, so a form difference that does not reach the
    // update is no change.
    const bool changed = form_.makeUpdate(hasUnattemptedQuestionSections()) != *loadedUpdate_;
    const auto settings = port_ ? port_->learningPlanSettings() : std::nullopt;
    const bool serverNeedsExamDate =
        !settings || !settings->learningPlanConfig || !settings->learningPlanConfig->examDate;
    if (serverNeedsExamDate) {
        if (planSectionShown_)
            return PlanSettingsSaveDecision::write;
        return changed ? PlanSettingsSaveDecision::showPlanSection : PlanSettingsSaveDecision::skip;
    }
    return changed ? PlanSettingsSaveDecision::write : PlanSettingsSaveDecision::skip;
}

bool PlanSettingsSheetModel::budgetChanged() const
{
    // No target means there is nothing to write. With a target but no loaded budget, any value
    // counts as a change; otherwise the two are compared in minutes, the unit of the loaded
    // budget.
    if (!form_.targetStudyHoursPerDay)
        return false;
    const std::optional<qint64> minutes = planSettingsMinutes(*form_.targetStudyHoursPerDay);
    return !form_.loadedBudgetMinutes || form_.loadedBudgetMinutes != minutes;
}

bool PlanSettingsSheetModel::nameChanged() const
{
    // Both names are normalized first, so a difference that normalizing removes does not enable a
    // save.
    return subjectActions_
           && SubjectName::normalized(subjectNameDraft_) != SubjectName::normalized(subjectActions_->subjectTitle);
}

// Tells whether a save has something to write, which is not the same as unsaved edits: showing the
// plan page of a subject without a stored exam date is enough here, though the learner has changed
// nothing.
bool PlanSettingsSheetModel::hasPendingChanges() const
{
    return planSaveDecision() != PlanSettingsSaveDecision::skip || budgetChanged() || nameChanged()
           || newCardsPerDayChanged();
}

bool PlanSettingsSheetModel::hasUnsavedEdits() const
{
    // A running save holds its own copies of the values and goes on without the sheet, so leaving
    // now does not need a question.
    if (saving())
        return false;
    // The name counts as edited only when it differs from the subject's title and also from the
    // name on show when the last save finished.
    const bool nameEdited = nameChanged()
                            && (!savedName_ || SubjectName::normalized(subjectNameDraft_) != SubjectName::normalized(*savedName_));
    return form_ != keptForm_ || newCardsPerDay_ != keptNewCardsPerDay_ || nameEdited;
}

// Moves only the baseline for the question on leaving. The loaded values stay as they are, so this
// does not change what a save would write.
void PlanSettingsSheetModel::keepShownAsTaken()
{
    keptForm_ = form_;
    keptNewCardsPerDay_ = newCardsPerDay_;
}

bool PlanSettingsSheetModel::canSave() const
{
    if (!hasPendingChanges() || renamePending_ || deletePending_)
        return false;
    // Each part is held back only by its own conditions, so a change of the name alone can be
    // saved while the plan controls are locked or the plan dates are invalid.
    if (planSaveDecision() != PlanSettingsSaveDecision::skip
        && (controlsDisabled() || planDateValidationMessage()))
        return false;
    if ((newCardsPerDayChanged() || budgetChanged()) && controlsDisabled())
        return false;
    if (!nameChanged())
        return true;
    // The name is validated only when it was changed, so an existing title that breaks the rules
    // does not block the other parts.
    return !SubjectName::validationMessage(subjectNameDraft_);
}

std::optional<QString> PlanSettingsSheetModel::planDateValidationMessage() const
{
    // The review start day takes part in the check only while it is switched on; its stored date
    // is ignored otherwise.
    const std::optional<QString> target = form_.hasReviewStartDate
                                              ? std::optional<QString>(formatPlanSettingsDay(form_.reviewStartDate))
                                              : std::nullopt;
    return PlanSettingsTexts::planDaysValidationMessage(target, formatPlanSettingsDay(form_.examDate),
                                                        formatPlanSettingsDay(today()));
}

bool PlanSettingsSheetModel::saving() const { return renamePending_ || (port_ && port_->scheduleUpdatePending()); }

QString PlanSettingsSheetModel::saveButtonTitle() const
{
    if (saving())
        return tr("Saving…");
    return hasPendingChanges() ? tr("Save changes") : tr("No changes");
}

PlanSettingsSheetModel::SaveIcon PlanSettingsSheetModel::saveButtonIcon() const
{
    if (saving())
        return SaveIcon::progress;
    return port_ && port_->scheduleUpdateJustSucceeded() ? SaveIcon::checkmark : SaveIcon::none;
}

QString PlanSettingsSheetModel::studyTimeZoneName() const
{
    std::optional<QString> identifier;
    if (port_) {
        const auto settings = port_->learningPlanSettings();
        if (settings && settings->learningPlanConfig)
            identifier = settings->learningPlanConfig->timeZone;
        if (!identifier) {
            const auto snapshot = port_->snapshot();
            if (snapshot && !snapshot->timeZone.isEmpty())
                identifier = snapshot->timeZone;
        }
    }
    // The device's zone is named only when neither the settings nor the snapshot give one.
    const QString id = identifier.value_or(QString::fromUtf8(platform_.deviceTimeZone().id()));
    return PlanSettingsTexts::timeZoneName(id, platform_.clock->now());
}

std::optional<QString> PlanSettingsSheetModel::conflictLine() const
{
    // The line quotes the revision of the loaded settings, so a conflict without settings shows
    // nothing.
    const auto settings = port_ ? port_->learningPlanSettings() : std::nullopt;
    if (!port_ || !port_->learningPlanSettingsConflictDetected() || !settings)
        return std::nullopt;
    return tr("Latest server revision: %1. Your draft remains unchanged.").arg(settings->plannerInputRevision);
}

QString PlanSettingsSheetModel::reloadButtonTitle() const
{
    return port_ && port_->learningPlanSettings() ? tr("Reload latest settings") : tr("Try loading settings again");
}

bool PlanSettingsSheetModel::reloadEnabled() const
{
    // Missing settings do not disable this, unlike the other plan controls, because reloading is
    // how a failed load is tried again.
    return port_ && !port_->learningPlanSettingsLoadPending() && !planWriteInFlight();
}

bool PlanSettingsSheetModel::resetRowEnabled() const
{
    // The row also stays locked for as long as the port reports a reset that has just succeeded,
    // which prevents a second one before the sheet goes.
    return port_ && !planWriteInFlight() && !port_->resetProgressJustSucceeded() && !deletePending_;
}

bool PlanSettingsSheetModel::deleteRowEnabled() const
{
    return subjectActions_ && !planWriteInFlight() && !deletePending_ && !renamePending_;
}

QString PlanSettingsSheetModel::deleteConfirmationTitle() const
{
    return tr("This permanently deletes “%1” and its documents, flashcards, quizzes, and progress. This can’t be "
              "undone.")
        .arg(subjectActions_ ? subjectActions_->subjectTitle : QString());
}

// ---- loading ----

bool PlanSettingsSheetModel::loadGenerationIsCurrent(qint64 generation) const
{
    // A load carries the generation it started with. If it started at 0 and the sheet was hidden
    // meanwhile, the counter is at 1 and the late answer is dropped.
    return generation == loadGeneration_ && port_;
}

void PlanSettingsSheetModel::appear()
{
    // A sheet opened directly on the plan page has not passed through setSection(), so the flag is
    // set here.
    if (section_ == PlanSettingsSection::plan && !planSectionShown_) {
        planSectionShown_ = true;
        notify();
    }
    // Loads once per model: a later appearance does nothing after a successful load or during a
    // running one, but tries again if the last load brought no settings.
    if (didApplyLoadedSettings_ || loadRunning_ || !port_)
        return;
    loadRunning_ = true;
    const qint64 generation = loadGeneration_;
    const QPointer<PlanSettingsSheetModel> self(this);
    // The snapshot comes first because applying the settings reads the review weekday and the
    // unattempted question sections from it.
    if (!port_->snapshot()) {
        port_->refetchSnapshot([self, generation] {
            if (self)
                self->loadSettingsThenApply(generation);
        });
        return;
    }
    loadSettingsThenApply(generation);
}

void PlanSettingsSheetModel::disappear()
{
    // Makes the callbacks of the running load stale, and clearing the flag below lets the next
    // appearance start a fresh one.
    ++loadGeneration_;
    loadRunning_ = false;
}

void PlanSettingsSheetModel::loadSettingsThenApply(qint64 generation)
{
    if (!loadGenerationIsCurrent(generation))
        return;
    const QPointer<PlanSettingsSheetModel> self(this);
    // The budget has to arrive before the settings, since applyLoadedSettings() reads both when
    // the second answer comes.
    port_->loadStudyBudget([self, generation] {
        if (!self || !self->loadGenerationIsCurrent(generation))
            return;
        self->port_->loadPlanSettings([self, generation] {
            if (!self || !self->loadGenerationIsCurrent(generation))
                return;
            self->loadRunning_ = false;
            const auto settings = self->port_->learningPlanSettings();
            // No settings means that the load failed. The applied flag stays false, so the next
            // appearance tries again.
            if (!settings)
                return;
            self->applyLoadedSettings(*settings);
            self->didApplyLoadedSettings_ = true;
            self->prefillFromOnboarding(generation);
        });
    });
}

void PlanSettingsSheetModel::prefillFromOnboarding(qint64 generation)
{
    const auto settings = port_->learningPlanSettings();
    const QPointer<PlanSettingsSheetModel> self(this);
    port_->loadAccountOnboarding(settings ? settings->learningPlanConfig : std::nullopt,
                                 [self, generation](std::optional<PlanSettingsPort::OnboardingDays> days) {
                                     if (!self || !self->loadGenerationIsCurrent(generation) || !days
                                         || !days->examDate)
                                         return;
                                     const bool includeEocq = self->hasUnattemptedQuestionSections();
                                     // The onboarding days fill only a plan draft that still
                                     // matches what was loaded; one the learner has begun to
                                     // change is left alone.
                                     if (!self->loadedUpdate_ || self->form_.makeUpdate(includeEocq) != *self->loadedUpdate_)
                                         return;
                                     const std::optional<QDate> exam = parsePlanSettingsDay(days->examDate);
                                     if (!exam)
                                         return;
                                     PlanSettingsForm form = self->form_;
                                     form.examDate = *exam;
                                     if (const auto start = parsePlanSettingsDay(days->reviewStartDate)) {
                                         form.hasReviewStartDate = true;
                                         form.reviewStartDate = *start;
                                     }
                                     self->form_ = form;
                                     // The baseline moves along with the filled dates, so they do
                                     // not count as edits and do not trigger a write by
                                     // themselves.
                                     self->loadedUpdate_ = form.makeUpdate(includeEocq);
                                     self->keepShownAsTaken();
                                     // The dates have just changed, so an earlier look at the plan
                                     // page no longer counts; only a page on view now shows the
                                     // new ones.
                                     self->planSectionShown_ = self->section_ == PlanSettingsSection::plan;
                                     self->notify();
                                 });
}

// Replaces the draft with the stored values and resets both baselines, so a caller that wants to
// keep edits must copy them first and put them back afterwards.
void PlanSettingsSheetModel::applyLoadedSettings(const LearningPlanSettingsSnapshot& settings)
{
    const auto snapshot = port_ ? port_->snapshot() : std::nullopt;
    const bool served = snapshot && snapshot->reviewWeekday.served;
    const std::optional<qint64> weekday =
        snapshot && snapshot->reviewWeekday.value ? std::optional<qint64>(*snapshot->reviewWeekday.value) : std::nullopt;
    PlanSettingsForm form = form_;
    form.applyLoadedConfig(settings.learningPlanConfig, today(), served, weekday);
    form.applyBudget(port_ ? port_->studyBudgetMinutes() : std::nullopt);
    form_ = form;
    customTargetOpen_ = false;
    newCardsPerDay_ = settings.targetNewCardsPerDay.value_or(defaultNewCardsPerDay);
    // Has to follow the assignment of the form, because the baseline is the update the freshly
    // loaded form would produce.
    loadedUpdate_ = form_.makeUpdate(hasUnattemptedQuestionSections());
    keepShownAsTaken();
    notify();
}

void PlanSettingsSheetModel::onPortChanged()
{
    const auto settings = port_ ? port_->learningPlanSettings() : std::nullopt;
    const std::optional<qint64> target = settings ? settings->targetNewCardsPerDay : std::nullopt;
    // The port signals many kinds of change, and only a moved stored target may replace the number
    // shown. If the target goes from 25 to 40, a draft of 30 becomes 40; if it stays at 25, the
    // draft stays at 30.
    if (target != seenStoredTarget_) {
        seenStoredTarget_ = target;
        newCardsPerDay_ = loadedNewCardsPerDay();
        keptNewCardsPerDay_ = newCardsPerDay_;
    }
    notify();
}

void PlanSettingsSheetModel::reloadLatestSettings()
{
    if (!port_)
        return;
    const QPointer<PlanSettingsSheetModel> self(this);
    port_->loadStudyBudget([self] {
        if (!self || !self->port_)
            return;
        self->port_->loadPlanSettings([self] {
            if (!self || !self->port_)
                return;
            // The draft and the note about a partial save are dropped only once settings are
            // there; a reload that brings none leaves both in place.
            if (const auto settings = self->port_->learningPlanSettings()) {
                self->partialSaveNote_.reset();
                self->applyLoadedSettings(*settings);
                self->didApplyLoadedSettings_ = true;
            }
        });
    });
}

// ---- saving ----

void PlanSettingsSheetModel::save()
{
    const PlanSettingsSaveDecision decision = planSaveDecision();
    // Nothing is written on this press, not even a changed name. Switching the page marks the plan
    // as shown, so the next press decides to write.
    if (decision == PlanSettingsSaveDecision::showPlanSection) {
        setSection(PlanSettingsSection::plan);
        return;
    }
    auto job = std::make_shared<SaveJob>();
    if (nameChanged())
        job->newName = subjectNameDraft_;
    if (newCardsPerDayChanged())
        job->newCardsPerDay = newCardsPerDay_;
    job->budgetMinutes = form_.changedBudgetMinutes();
    // The update is left out unless the plan is to be written, and then the job has no plan
    // settings step.
    if (decision == PlanSettingsSaveDecision::write)
        job->update = form_.makeUpdate(hasUnattemptedQuestionSections());
    partialSaveNote_.reset();
    notify();
    runSave(std::move(job));
}

void PlanSettingsSheetModel::runSave(std::shared_ptr<SaveJob> job)
{
    job->sheet = this;
    job->port = port_;
    if (subjectActions_)
        job->rename = subjectActions_->rename;
    runSaveStep(job);
}

void PlanSettingsSheetModel::runSaveStep(const std::shared_ptr<SaveJob>& job)
{
    const QList<SaveStep> steps = job->steps();
    const qsizetype next = job->saved.size();
    if (next == steps.size() || !job->port) {
        if (job->sheet)
            job->sheet->finishSave(job);
        return;
    }
    const SaveStep step = steps.at(next);
    // Each step leads to the next whether or not the sheet still shows: a save the learner asked
    // for goes to its end while the plan home lives; only what the sheet shows needs the sheet.
    auto stepDone = [job, step](bool succeeded) {
        if (!succeeded) {
            if (job->sheet)
                job->sheet->saveStepFailed(job, step);
            return;
        }
        // Recorded before the next call, because the number of saved steps selects what runs next;
        // without it the same step would run again.
        job->saved << step;
        runSaveStep(job);
    };
    switch (step) {
    case SaveStep::subjectName: {
        if (!job->rename) {
            stepDone(false);
            return;
        }
        if (job->sheet) {
            job->sheet->renamePending_ = true;
            job->sheet->notify();
        }
        job->rename(*job->newName, [job, stepDone](std::exception_ptr error) {
            if (PlanSettingsSheetModel* sheet = job->sheet) {
                sheet->renamePending_ = false;
                // The rename is the first step, so stopping here leaves everything else unwritten.
                // The general page is brought up because the name is edited there.
                if (error) {
                    sheet->renameError_ = FeatureLog::userMessage(error);
                    sheet->section_ = PlanSettingsSection::general;
                    sheet->notify();
                    return;
                }
                // The subject now carries the new name; it is the baseline of later edits.
                if (sheet->subjectActions_)
                    sheet->subjectActions_->subjectTitle = *job->newName;
                sheet->notify();
            } else if (error) {
                return;
            }
            stepDone(true);
        });
        return;
    }
    case SaveStep::newCardsPerDay:
        job->port->saveNewCardsPerDay(*job->newCardsPerDay, stepDone);
        return;
    case SaveStep::dailyStudyTime:
        // The flag is true only when no plan settings step follows, so it tells the port whether
        // this is the last write of the job.
        job->port->updateStudyBudget(*job->budgetMinutes, !job->update.has_value(), stepDone);
        return;
    case SaveStep::planSettings:
        job->port->savePlanSettings(*job->update, true, stepDone);
        return;
    }
}

void PlanSettingsSheetModel::saveStepFailed(std::shared_ptr<SaveJob> job, SaveStep failed)
{
    // The rename callback has already shown its own error and page.
    if (failed == SaveStep::subjectName)
        return;
    if (job->saved.isEmpty()) {
        // Nothing reached the server: the draft stays as it is, with the budget as stored.
        if (failed == SaveStep::planSettings) {
            PlanSettingsForm form = form_;
            form.applyBudget(port_ ? port_->studyBudgetMinutes() : std::nullopt);
            form_ = form;
        }
        notify();
        return;
    }

    // Some changes are stored and some are not: say which, and show what the server now holds
    // while keeping the draft of what was not saved.
    QStringList saved;
    for (SaveStep step : job->saved)
        saved << stepName(step);
    QStringList notSaved;
    for (SaveStep step : job->steps())
        if (!job->saved.contains(step))
            notSaved << stepName(step);
    const QString separator = tr(", ", "planSettings.partialSave.separator");
    QString note = tr("Saved: %1. Not saved: %2.").arg(saved.join(separator), notSaved.join(separator));
    if (const auto error = port_ ? port_->planSettingsError() : std::nullopt)
        note = *error + QLatin1Char(' ') + note;

    // The drafts are copied now because applying the stored settings overwrites them.
    const PlanSettingsForm draft = form_;
    const qint64 draftNewCards = newCardsPerDay_;
    // A part is kept only if it belonged to the job and was not saved. If the budget was stored
    // and the plan settings failed, the plan draft comes back and the budget is taken from the
    // server.
    const bool keepPlanDraft = job->update && !job->saved.contains(SaveStep::planSettings);
    const bool keepBudgetDraft = job->budgetMinutes && !job->saved.contains(SaveStep::dailyStudyTime);
    const bool keepNewCardsDraft = job->newCardsPerDay && !job->saved.contains(SaveStep::newCardsPerDay);
    const QPointer<PlanSettingsSheetModel> self(this);
    auto restoreDraft = [self, note, draft, draftNewCards, keepPlanDraft, keepBudgetDraft, keepNewCardsDraft] {
        if (!self)
            return;
        if (const auto settings = self->port_ ? self->port_->learningPlanSettings() : std::nullopt) {
            self->applyLoadedSettings(*settings);
            self->didApplyLoadedSettings_ = true;
        }
        PlanSettingsForm form = self->form_;
        if (keepPlanDraft) {
            // The budget just loaded is set aside before the whole draft replaces the form;
            // otherwise the old baseline would return with it and a stored budget would look
            // unsaved.
            const auto loadedMinutes = form.loadedBudgetMinutes;
            const auto loadedHours = form.targetStudyHoursPerDay;
            form = draft;
            form.loadedBudgetMinutes = loadedMinutes;
            form.targetStudyHoursPerDay = loadedHours;
        }
        // Only the hours come back. The loaded minutes stay those of the server, so
        // budgetChanged() can still see the difference.
        if (keepBudgetDraft)
            form.targetStudyHoursPerDay = draft.targetStudyHoursPerDay;
        // Applying the settings has already moved the kept baseline to the stored values, so a
        // restored draft that differs from them counts as unsaved and leaving asks about it.
        self->form_ = form;
        if (keepNewCardsDraft)
            self->newCardsPerDay_ = draftNewCards;
        self->partialSaveNote_ = note;
        self->notify();
    };
    // Shown at once, without waiting for the reload to bring the stored values.
    partialSaveNote_ = note;
    notify();
    if (!port_) {
        restoreDraft();
        return;
    }
    port_->loadStudyBudget([self, restoreDraft] {
        if (!self || !self->port_)
            return;
        self->port_->loadPlanSettings(restoreDraft);
    });
}

void PlanSettingsSheetModel::finishSave(std::shared_ptr<SaveJob> job)
{
    keepShownAsTaken();
    // Lets hasUnsavedEdits() accept this name even where the subject's title does not match it.
    savedName_ = subjectNameDraft_;
    // A saved budget or plan keeps the sheet up for a moment before it goes; a save of only the
    // name or the new cards closes it at once.
    if (job->budgetMinutes || job->update) {
        // Only a subject with a plan has today's tasks to follow the new settings; one studied
        // without a plan is told nothing of a plan.
        if (onSaved_ && port_ && port_->snapshot())
            onSaved_();
        dismissAfterPause();
        return;
    }
    if (onDismiss_)
        onDismiss_();
}

void PlanSettingsSheetModel::dismissAfterPause()
{
    const QPointer<PlanSettingsSheetModel> self(this);
    auto dismiss = [self] {
        if (self && self->onDismiss_)
            self->onDismiss_();
    };
    // The wait goes through the platform's clock, inside a task, and a failed wait dismisses as
    // well, so the sheet is not left open by it. The clock is captured itself, so the task does
    // not read it through the model.
    runTask(
        this, [clock = platform_.clock] { clock->sleep(dismissPause); }, dismiss,
        [dismiss](const std::exception_ptr&) { dismiss(); });
}

void PlanSettingsSheetModel::done()
{
    // Ignored while a delete runs, whose own callback closes the sheet on success.
    if (!deletePending_ && onDismiss_)
        onDismiss_();
}

// ---- reset and delete ----

void PlanSettingsSheetModel::resetProgress()
{
    showResetConfirmation_ = false;
    notify();
    if (!port_)
        return;
    const QPointer<PlanSettingsSheetModel> self(this);
    port_->resetProgress([self] {
        // An error keeps the sheet open so that the learner can read it.
        if (!self || !self->port_ || self->port_->planSettingsError())
            return;
        self->dismissAfterPause();
    });
}

void PlanSettingsSheetModel::deleteSubject()
{
    showDeleteConfirmation_ = false;
    // A second confirmation during a running delete only closes the question and does not send
    // another request.
    if (deletePending_ || !subjectActions_ || !subjectActions_->delete_) {
        notify();
        return;
    }
    // Set before the call, so that a callback arriving immediately still clears it afterwards.
    deletePending_ = true;
    deleteError_.reset();
    notify();
    const QPointer<PlanSettingsSheetModel> self(this);
    subjectActions_->delete_([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error) {
            self->deleteError_ = FeatureLog::userMessage(error);
        } else if (self->onDismiss_) {
            self->onDismiss_();
        }
        // Dismissing can destroy this model, so the pointer is checked again before its members
        // are touched.
        if (!self)
            return;
        self->deletePending_ = false;
        self->notify();
    });
}

} // namespace sorvel

#include "moc_PlanSettingsSheetModel.cpp"
