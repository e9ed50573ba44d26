#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheetModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelSheetHost;

// The "Subject settings" sheet of one subject: the page picker over the general, plan, learning
// and flashcards pages, the Done button and the save bar with the error callouts above it (in view
// whatever the page's scroll position). It draws its model
// and sends every edit to it; nothing is written before the learner saves, and Done or Escape over
// edits not saved asks before dropping them. Accessibility
// identifiers are object names ("subjectSettings.section", "subjectSettings.save", ...). The port
// stays the caller's.
class PlanSettingsSheet : public QWidget {
    Q_OBJECT
public:
    PlanSettingsSheet(PlanSettingsPort* port, std::function<void()> onDismiss, std::function<void()> onSaved,
                      std::optional<SubjectSettingsActions> subjectActions, PlanSettingsSection initialSection,
                      PlanSettingsSheetModel::Platform platform, QWidget* parent = nullptr);

    PlanSettingsSheetModel* model() const { return model_; }
    // The confirmations while they are shown: sheets of the window, as the dashboard's delete asks.
    QWidget* resetConfirmation() const;
    QWidget* deleteConfirmation() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // While a delete runs, the window holding the sheet neither closes nor takes Escape.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeGeneralPage();
    QWidget* makePlanPage();
    QWidget* makeLearningPage();
    QWidget* makeFlashcardsPage();
    QWidget* makeCallouts();
    void refresh();
    void refreshCallouts();
    void showConfirmations();
    // Runs `apply` on every refresh; controls write to the model only outside a refresh.
    void onRefresh(std::function<void()> apply) { refreshers_ << std::move(apply); }
    bool refreshing() const { return refreshing_; }
    void editForm(const std::function<void(PlanSettingsForm&)>& change);
    // Done and Escape: the sheet goes, asking first while it holds edits not saved.
    void leave();

    PlanSettingsSheetModel* model_ = nullptr;
    // One page per section, only the chosen one shown, so the column is as tall as that page.
    QList<QWidget*> pages_;
    QVBoxLayout* calloutLayout_ = nullptr;
    QString calloutKey_{};
    SorvelButton* saveButton_ = nullptr;
    QList<std::function<void()>> refreshers_;
    bool refreshing_ = false;
    // Last: the questions live on the window and go first with the sheet, without an answer.
    SorvelHeldSheet resetConfirmation_;
    SorvelHeldSheet deleteConfirmation_;
    SorvelHeldSheet discardQuestion_;
};

} // namespace sorvel
