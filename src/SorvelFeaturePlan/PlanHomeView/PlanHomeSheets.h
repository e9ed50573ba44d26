#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <functional>
#include <optional>

class QWidget;

namespace sorvel {

class PlanHomeScreenPort;
class PlanHomeSettingsPort;
class SorvelSheetHost;

// The plan home's other sheets: add-all-to-plan while its model presents it (closed with the
// model), the plan settings while the screen shows them (opening on the plan section), and the
// focus editor while the focuses model names a target and a plan is shown (it loads the Book map
// when the map has no files yet).
class PlanHomeSheets : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        // The plan settings were saved.
        std::function<void()> onPlanUpdated{};
        std::optional<SubjectSettingsActions> subjectActions{};
        // The focus editor's choose-files action; none when the host cannot open tabs.
        std::function<void()> chooseFiles{};
        std::function<QTimeZone()> deviceTimeZone{};
        // The plan settings sheet's time; the screen's.
        RequiredClock clock;
    };

    PlanHomeSheets(PlanHomeModels models, PlanHomeScreenPort& screen, QWidget* anchor, Inputs inputs,
                   QObject* parent = nullptr);

    // The screen calls this after every change of its showingPlanSettings.
    void showingPlanSettingsChanged();
    // The subject's current name, for the settings sheet open now and the next one.
    void setSubjectTitle(const QString& title);

    SorvelSheetHost* addAllSheet() const;
    SorvelSheetHost* settingsSheet() const;
    SorvelSheetHost* focusEditorSheet() const;

private:
    void syncAddAll();
    void syncFocusEditor();

    PlanHomeModels models_;
    PlanHomeScreenPort& screen_;
    QPointer<QWidget> anchor_;
    Inputs inputs_;
    PlanHomeSettingsPort* settingsPort_ = nullptr;
    std::optional<QString> focusEditorTarget_;
    // Last: the sheets go first as the screen goes, without running their dismissal.
    SorvelHeldSheet addAll_;
    SorvelHeldSheet settings_;
    SorvelHeldSheet focusEditor_;
};

} // namespace sorvel
