/*
 * Keeps three sheets in step with the state that asks for them: each sync compares the wanted
 * state with the held sheet, then dismisses or presents. Add-all and the focus editor follow their
 * models' changes, the settings sheet follows calls from the screen. Control also runs the other
 * way, as a sheet's dismissal handler resets the state that opened it. Handlers let go of the
 * sheet before that reset, so a sync it sets off finds nothing left to dismiss.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSettingsPort.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"

namespace sorvel {

PlanHomeSheets::PlanHomeSheets(PlanHomeModels models, PlanHomeScreenPort& screen, QWidget* anchor, Inputs inputs,
                               QObject* parent)
    : QObject(parent), models_(std::move(models)), screen_(screen), anchor_(anchor), inputs_(std::move(inputs))
{
    // Without a view model there is no port, and showingPlanSettingsChanged() then returns before
    // opening anything.
    if (models_.viewModel)
        settingsPort_ = new PlanHomeSettingsPort(models_.viewModel, this);
    if (models_.addAll)
        connect(models_.addAll, &AddAllToPlanModel::changed, this, &PlanHomeSheets::syncAddAll);
    if (models_.focuses)
        onPartChanged(models_.focuses, this, [focuses = models_.focuses] { return focuses->editor(); },
                      [this] { syncFocusEditor(); });
    // The models or the screen may already ask for a sheet at construction, before any change is
    // reported, so each one is synced once by hand.
    syncAddAll();
    syncFocusEditor();
    showingPlanSettingsChanged();
}

SorvelSheetHost* PlanHomeSheets::addAllSheet() const
{
    return addAll_.get();
}

SorvelSheetHost* PlanHomeSheets::settingsSheet() const
{
    return settings_.get();
}

SorvelSheetHost* PlanHomeSheets::focusEditorSheet() const
{
    return focusEditor_.get();
}

void PlanHomeSheets::syncAddAll()
{
    AddAllToPlanModel* model = models_.addAll;
    if (!model || !anchor_)
        return;
    // The hold is released before dismissing, so the handler below finds `addAll_` empty and does
    // not close a model that is already closed.
    if (!model->isPresented() && addAll_.get())
        addAll_.release()->dismiss();
    if (model->isPresented() && !addAll_.get())
        addAll_ = SorvelSheetHost::present(anchor_, new AddAllToPlanSheet(model), [this, model] {
            if (addAll_.get()) {
                // Cleared before close(), because the model's change signal leads back into
                // syncAddAll().
                addAll_ = nullptr;
                model->close();
            }
        });
}

void PlanHomeSheets::showingPlanSettingsChanged()
{
    if (!anchor_ || !settingsPort_)
        return;
    const bool showing = screen_.showingPlanSettings();
    if (!showing && settings_.get()) {
        SorvelSheetHost* sheet = settings_.get();
        // Dismissed while still held, unlike the other two sheets, so the handler does its full
        // work, including onSheetDismissed.
        sheet->dismiss();
    }
    if (!showing || settings_.get())
        return;
    auto* sheet = new PlanSettingsSheet(
        settingsPort_, [this] { screen_.setShowingPlanSettings(false); }, inputs_.onPlanUpdated, inputs_.subjectActions,
        PlanSettingsSection::plan, {.clock = inputs_.clock});
    settings_ = SorvelSheetHost::present(anchor_, sheet, [this] {
        settings_ = nullptr;
        // False already when the screen itself asked for the closing; the flag is written only
        // when the sheet was dismissed first.
        if (screen_.showingPlanSettings())
            screen_.setShowingPlanSettings(false);
        if (inputs_.subjectActions && inputs_.subjectActions->onSheetDismissed)
            inputs_.subjectActions->onSheetDismissed();
    });
}

void PlanHomeSheets::setSubjectTitle(const QString& title)
{
    // The stored title serves the next sheet, which is built from these actions; the open sheet is
    // updated through its model below.
    if (inputs_.subjectActions)
        inputs_.subjectActions->subjectTitle = title;
    if (auto* sheet = settings_.get() ? qobject_cast<PlanSettingsSheet*>(settings_->sheet()) : nullptr)
        sheet->model()->setSubjectTitle(title);
}

void PlanHomeSheets::syncFocusEditor()
{
    FocusesViewModel* focuses = models_.focuses;
    if (!focuses || !anchor_)
        return;
    const std::optional<FocusEditorTarget> target = focuses->editor();
    const std::optional<QString> id = target ? std::optional(target->id()) : std::nullopt;
    // Compares ids so that a repeated target keeps its sheet. With a sheet open for "a" and a new
    // target "b", the old sheet goes and a new one is made below; with no target it only goes.
    if (focusEditor_.get() && id != focusEditorTarget_) {
        focusEditorTarget_.reset();
        // Released first so that the handler returns early; otherwise its setEditor(std::nullopt)
        // would wipe out the new target.
        focusEditor_.release()->dismiss();
    }
    // The conditional yields a temporary optional, kept alive by the const reference until the
    // function ends.
    const auto& snapshot = models_.viewModel ? models_.viewModel->snapshot() : std::nullopt;
    if (!target || focusEditor_.get() || !snapshot)
        return;
    SectionMapViewModel* map = models_.sectionMap;
    const QTimeZone device = inputs_.deviceTimeZone ? inputs_.deviceTimeZone() : QTimeZone::systemTimeZone();
    // Without a map the editor starts in the loading phase with no file names.
    auto* sheet = new FocusEditorSheet(focuses, *target, map ? map->phase() : SectionMapViewModel::Phase::loading(),
                                       PlanBookMapMode::focusCalendar(*snapshot, device),
                                       map ? map->fileNames() : QHash<QString, QString>{}, inputs_.chooseFiles);
    focusEditorTarget_ = id;
    // Sections are picked from the map, so a map without files is read again.
    if (map && !(map->phase().isLoaded() && !map->phase().files.isEmpty()))
        map->load();
    focusEditor_ = SorvelSheetHost::present(anchor_, sheet, [this, focuses] {
        if (!focusEditor_.get())
            return;
        focusEditor_ = nullptr;
        focusEditorTarget_.reset();
        focuses->setEditor(std::nullopt);
    });
}

} // namespace sorvel

#include "moc_PlanHomeSheets.cpp"
