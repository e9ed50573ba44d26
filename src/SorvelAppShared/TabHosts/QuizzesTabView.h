#pragma once

#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <memory>

class QStackedWidget;

namespace sorvel {

class AssessmentSessionHost;
class Clock;
class PendingGenerationsStore;
class RandomSource;
class QuizListView;
struct Quiz;
struct QuizGenerationRequest;

struct QuizzesTabInputs {
    SubjectQuizzesTabContext context{};
    SubjectWorkspaceDependencies dependencies{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    // The process's shared store when null.
    PendingGenerationsStore* pendingStore = nullptr;
};

// A subject's quizzes place: the quiz list, and a quiz opened from it in the assessment host pushed
// on the place's own stack; leaving the quiz pops it. Making a quiz opens the generation sheet for
// the quiz tool (from a failed import's request, when the list gives one); uploading a PDF opens
// the documents place's upload screen.
class QuizzesTabView : public QWidget {
    Q_OBJECT
public:
    explicit QuizzesTabView(QuizzesTabInputs inputs, QWidget* parent = nullptr);

    QuizListView* listView() const { return list_; }
    AssessmentSessionHost* openQuiz() const;
    // The screen on top of the place's stack: the list or the host.
    QWidget* currentScreen() const;
    QSize sizeHint() const override;

private:
    void open(const Quiz& quiz);
    void closeQuiz();
    void openGeneration(const std::optional<QuizGenerationRequest>& request);

    QuizzesTabInputs inputs_;
    QStackedWidget* stack_;
    QuizListView* list_;
    QPointer<QWidget> host_;
    QPointer<QWidget> generation_;
};

} // namespace sorvel
