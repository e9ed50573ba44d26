#pragma once

#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizCompletionTab.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class QuizResultsAnswers;
class QuizResultsObjectivesPanel;
class QuizResultsSummary;
class QuizResultsViewModel;
class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;
class QuizzesRepository;

struct QuizResultsInputs {
    std::shared_ptr<QuizzesRepository> repository{};
    QuizCompletionReference reference{};
    std::function<void()> onBackToTasks{};
    // Figures and answer photos; without a fetcher they show their placeholders.
    QuizImageSource imageSource{};
};

// The results of one completed quiz: "Back to Tasks", then the unavailable panel, the loading line,
// the failure with "Try again", or the header, the Summary / Answers tabs and the tab's content.
// Reads when it comes on screen and again on "Try again", Refresh (the key or the context menu) and
// whenever the application becomes active; the chosen tab survives the reloads.
class QuizResultsView : public QWidget {
    Q_OBJECT
public:
    explicit QuizResultsView(QuizResultsInputs inputs, QWidget* parent = nullptr);
    ~QuizResultsView() override;

    const QuizCompletionReference& reference() const { return inputs_.reference; }
    QuizResultsViewModel* viewModel() const { return model_; }
    QuizCompletionTab tab() const { return tab_; }
    void setTab(QuizCompletionTab tab);
    // The application came to the front again (not its first activation).
    void applicationBecameActive();
    void reload();

    // "Sep 3, 2026, 4:05 PM" for an internet date-time with or without fractions; anything else as given.
    static QString completionTimeText(const QString& completedAt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void render();
    void renderObjectives();
    QWidget* messagePanel(ThemedText* title, const QString& message);

    QuizResultsInputs inputs_;
    QuizResultsViewModel* model_;
    QVBoxLayout* content_;
    QWidget* unavailable_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* error_ = nullptr;
    ThemedText* errorTitle_ = nullptr;
    SorvelButton* retry_ = nullptr;
    QWidget* result_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* completedAt_ = nullptr;
    SorvelSegmentedControl* tabs_ = nullptr;
    QuizResultsSummary* summary_ = nullptr;
    ThemedText* unanswered_ = nullptr;
    QuizResultsObjectivesPanel* objectivesPanel_ = nullptr;
    QWidget* answersHolder_ = nullptr;
    QuizResultsAnswers* answers_ = nullptr;
    QuizCompletionTab tab_ = QuizCompletionTab::summary;
    bool started_ = false;
};

} // namespace sorvel
