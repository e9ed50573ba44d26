#pragma once

#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"


#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;

namespace sorvel {

namespace OcclusionViews {
class Pages;
}
class Clock;
class OcclusionReviewView;
class OcclusionFlowViewModel;
class PreferencesStore;
class RandomSource;
class SorvelButton;
class SorvelToastSlot;
class ThemedText;
class UrlFetching;

// One image-occlusion run over one stored PDF, from picking figures to the summary, with its one
// view model. Leaving is guarded: covers not made yet are never dropped without asking, and saves
// in flight are waited for; a failed save keeps the screen open on the summary. The host's
// actions run only after the screen has been dismissed (through `dismiss`, else its sheet host).
// Escape asks to leave the same way as Close.
class OcclusionFlowView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<ImageOcclusionRepository> repository{};
        DocumentsFeatureDependencies dependencies{};
        QString setId{};
        QString fileHash{};
        QString fileName{};
        std::function<void()> onReupload{};
        // True: study the new cards at once; with the ids of the cards the run made (its figures'
        // made cards), so the study starts with them.
        std::function<void(bool study, const QSet<QString>& madeCards)> onOpenFlashcards{};
        std::function<void(const std::optional<QString>& quizId)> onOpenQuiz{};
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        // Where the card style and product are remembered.
        std::shared_ptr<PreferencesStore> preferences{};
        std::shared_ptr<UrlFetching> urlFetcher{};
        // Figure pictures may come over plain http from this machine (a development back end).
        bool allowsLoopbackHttp = false;
        // The PDF cache's folder for the page pictures; its default one when absent.
        std::optional<QString> pdfCacheDirectory{};
        // Closes the presentation; the sheet host holding the screen when empty.
        std::function<void()> dismiss{};
        // After "Make and leave", once every make it started has ended, whether or not the screen
        // still lives: what they made, in the make toast's words, for the host to say in a notice
        // of its own (the screen has gone, or goes, with its toast). Not run when nothing was made,
        // nor while the screen stays open to show a failed make.
        std::function<void(const QString& made)> onMadeAndLeft{};
    };

    explicit OcclusionFlowView(Inputs inputs, QWidget* parent = nullptr);
    ~OcclusionFlowView() override;

    const Inputs& inputs() const { return inputs_; }
    OcclusionFlowViewModel* viewModel() const { return model_; }
    bool isLeaving() const { return leaving_; }
    bool isConfirmingLeave() const { return confirmingLeave_; }

    // Leaves, after asking when covers are not made yet; `afterLeave` runs once the screen went.
    void requestLeave(std::function<void()> afterLeave);
    // The scene became active (true) or went to the background or inactive (false).
    void scenePhaseChanged(bool active);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void leave(std::function<void()> afterLeave, QSet<QString> acceptedFailures);
    // Makes these figures for "Make and leave" and tells the host what they made once all ended.
    void makeAndTell(const QList<QString>& figureIds);
    void renderStage();
    void renderToast();
    void renderConfirmation();
    void askToLeave();
    void endLeaveQuestion();
    void refreshEnabled();
    void dismissScreen();

    Inputs inputs_;
    OcclusionFlowViewModel* model_;
    SorvelButton* close_ = nullptr;
    QWidget* stageHolder_ = nullptr;
    // One page per stage, made the first time the run reaches it and kept.
    OcclusionViews::Pages* stages_ = nullptr;
    QWidget* pick_ = nullptr;
    OcclusionReviewView* review_ = nullptr;
    QWidget* done_ = nullptr;
    SorvelToastSlot* toasts_ = nullptr;
    QPointer<QWidget> toast_;
    QWidget* confirmation_ = nullptr;
    // Where the learner was when the leave question came.
    KeyboardConventions::KeyboardBefore keyboardBefore_;
    bool shownOnce_ = false;
    bool confirmingLeave_ = false;
    std::optional<OcclusionLeaveSummary> prompt_;
    std::function<void()> afterLeave_;
    bool leaving_ = false;
};

} // namespace sorvel
