#pragma once

#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SorvelPeekSheet;

// The generation sheet over its view model (which it takes over): loading, a load failure with
// Retry, an invitation to upload when no file can be a source, or the form (the recipe, its
// notices, the customise section, AI strength and submit). Each is a page made once; a change of
// the model sets its values on them, so the control the learner is on, what is typed and the
// scroll place stay. It loads the files when first shown, the sections whenever their key changes,
// and closes its sheet after a start that succeeded.
class GenerationFlowView : public QWidget {
    Q_OBJECT
public:
    using Tool = GenerationFlowTool;

    struct Options {
        Tool tool = Tool::flashcards;
        std::optional<QString> headerNote{};
        std::function<void()> onOpenDocuments{};
    };

    enum class State { loading, loadFailure, noSource, form };

    GenerationFlowView(GenerationFlowViewModel* viewModel, Options options, QWidget* parent = nullptr);
    ~GenerationFlowView() override;

    GenerationFlowViewModel* viewModel() const { return viewModel_; }
    const Options& options() const { return options_; }
    State state() const;
    QString actionTitle() const;
    // The sheet's title, by its own bar or the peek sheet it opens in.
    QString sheetTitle() const;
    bool isCustomizeExpanded() const { return expanded_; }
    // The learner's size choice: nothing yet, large, or the opening height.
    std::optional<bool> chosenLarge() const { return chosenLarge_; }
    // 620 for a quiz, else 456, scaled with the text size.
    int openingHeight() const;
    bool wantsLarge() const;
    // Updates the scope and starts the tool's job; the sheet closes once it has started.
    void submit();
    // The peek sheet it opens in, told by its presenter as it makes it: the sheet's bar shows its
    // title (its own bar hides), and the sheet only ever asked to grow, its resting height the
    // presenter's.
    void setPeekSheet(SorvelPeekSheet* peek);

    QSize sizeHint() const override;
    // It scrolls itself: a sheet around it gives it the room there is, not the height its texts
    // would take at that width (which put its action bar below the sheet's edge).
    bool hasHeightForWidth() const override { return false; }

signals:
    // The sheet is done (a start succeeded, or the learner left it).
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts;

    void modelChanged();
    void render();
    void refreshForm();
    void refreshCustomize();
    void refreshLive();
    void buildPages();
    QWidget* buildForm();
    QWidget* buildRecipe();
    QWidget* buildCustomize();
    QWidget* buildActionBar();
    // Turns off each control whose option the session makes nothing different for; answers the
    // sentences that say so, each once.
    QStringList refuseUnfollowed(const QList<std::pair<QWidget*, GenerationOption>>& controls);
    // The text size decides widths and whether a row's value stands beside its label or under it.
    void applyTextSize();
    void setExpanded(bool expanded);
    void applySize();
    void dismiss();

    GenerationFlowViewModel* viewModel_;
    Options options_;
    QPointer<SorvelPeekSheet> peek_;
    bool expanded_ = false;
    std::optional<bool> chosenLarge_;
    bool started_ = false;
    bool awaitingOutcome_ = false;
    bool rendering_ = false;
    bool renderAgain_ = false;
    std::optional<std::optional<QString>> chapterKey_;
    std::optional<bool> importKey_;
    std::unique_ptr<Parts> parts_;
    QPointer<QWidget> sizingWindow_;
};

SORVEL_ENUM_STRINGS(GenerationFlowView::State, {GenerationFlowView::State::loading, "loading"},
                    {GenerationFlowView::State::loadFailure, "loadFailure"},
                    {GenerationFlowView::State::noSource, "noSource"}, {GenerationFlowView::State::form, "form"})

} // namespace sorvel
