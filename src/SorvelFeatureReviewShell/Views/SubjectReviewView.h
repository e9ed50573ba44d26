#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureReviewShell/Places/SubjectPlaces.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelDomainEventCenter;
class SubjectReviewViewModel;
class ThemedText;

// The workspace a subject opens into: the header with the subject's title, the place bar and the
// settings button; the "Plan updated" banner under it while the plan has just changed; and the
// content of the current place, built by the place factories (or the missing-subject state). The
// subject settings open as a sheet and the tutor chat as the assistant of the documents place.
// Every switch of tab goes through selectTab.
//
// The content of a place is built again when the place, the practice side or the assistant changes,
// when a counter that asks the place to reload grows, and when a new payload arrives; a payload the
// place has consumed does not rebuild it.
class SubjectReviewView : public QWidget {
    Q_OBJECT
public:
    // `clock` gives the dates of the loads.
    SubjectReviewView(SubjectWorkspaceInput input, RequiredClock clock,
                               QWidget* parent = nullptr);
    // The settings sheet goes with the screen, without its dismissal.
    ~SubjectReviewView() override;

    SubjectReviewViewModel* viewModel() const { return viewModel_; }

    // Settings opens the settings sheet and changes nothing else; chat shows the documents with the
    // assistant; the other tabs move to their place and close the assistant. All but settings
    // replace the pending payload with `payload`.
    void selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload);
    SubjectTab selectedTab() const;

    bool showsAssistant() const { return macShowsAssistant_; }
    bool showingSettings() const;
    // The settings sheet over the window while it is shown.
    SorvelSheetHost* settingsSheet() const;
    bool showingPlanUpdated() const { return showingPlanUpdated_; }
    qint64 settingsDismissals() const { return settingsDismissals_; }
    bool subjectDeleted() const { return subjectDeleted_; }
    // The content of the place on show (or the missing-subject state).
    QWidget* content() const { return content_; }

signals:
    // A place tab other than the settings was chosen and its place is on show.
    void placeChosen(SubjectTab tab);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ContentKey {
        bool missing = false;
        SubjectPlace place = SubjectPlace::plan;
        PracticeSide side = PracticeSide::quizzes;
        bool assistant = false;
        qint64 settingsDismissals = 0;
        bool operator==(const ContentKey&) const = default;
    };

    QWidget* makeHeader();
    void refresh();
    void refreshHeader();
    void refreshContent();
    QWidget* makeContent();
    SubjectHomeTabContext homeContext();
    SubjectDocumentsTabContext documentsContext();
    SubjectFlashcardsTabContext flashcardsContext();
    SubjectQuizzesTabContext quizzesContext();
    // Hands the current context to the place on show; false when it cannot take one in place.
    bool applyToContent();
    QWidget* makeMissingState();
    SubjectSettingsActions settingsActions();
    SubjectSelectTab selectTabAction();
    std::function<void()> consumePayloadAction();
    void showSettings();
    void settingsSheetClosed();
    void settingsSheetDismissed();
    void setShowingPlanUpdated(bool showing);
    void appear();
    // After the current event, the place takes the keyboard unless it has it already; with
    // `onlyFromThisView`, only from elsewhere in this view (its header).
    void landInThePlaceLater(bool onlyFromThisView);

    SubjectWorkspaceNavigationActions workspaceActions_;
    SubjectTabFactories tabFactories_;
    std::shared_ptr<Clock> clock_;
    SubjectReviewViewModel* viewModel_ = nullptr;

    bool subjectDeleted_ = false;
    bool showingPlanUpdated_ = false;
    qint64 settingsDismissals_ = 0;
    SubjectChatPlacement chat_;
    // The session's drafts when it keeps them, so the workspace going loses no unsent text.
    std::shared_ptr<SessionDrafts> sessionDrafts_;
    std::shared_ptr<SubjectChatDrafts> documentsChats_;
    const std::shared_ptr<SubjectLeftReview> leftReview_ = std::make_shared<SubjectLeftReview>();
    bool macShowsAssistant_ = false;
    bool selecting_ = false;

    ThemedText* title_ = nullptr;
    QList<std::pair<SubjectTab, SorvelButton*>> placeButtons_;
    QVBoxLayout* topBar_ = nullptr;
    QWidget* header_ = nullptr;
    std::shared_ptr<SorvelDomainEventCenter> road_;
    QWidget* banner_ = nullptr;
    QHBoxLayout* contentRow_ = nullptr;
    QWidget* contentColumn_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<ContentKey> builtKey_;
    std::optional<SubjectTabPayload> builtPayload_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet settingsSheet_;
};

} // namespace sorvel
