#pragma once

#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QMap>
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
    const std::optional<AssessmentLaunchRequest>& activeRequest() const { return activeRequest_; }
    std::optional<qint64> currentProgressResetGeneration() const { return currentProgressResetGeneration_; }

    // The launch a payload asks for: its quiz (the plan task it names as the requested one, a photo
    // answer when "answerMode" is "photo"), else its plan task (with the offered task when it is that
    // task's), else none. Ids count once trimmed and not empty.
    static std::optional<AssessmentLaunchRequest> launchRequest(const std::optional<SubjectTabPayload>& payload,
                                                                const QDateTime& now);
    // What is logged of a payload: the set id, whether there is one, its trimmed ids ("nil" when
    // absent or blank) and its page.
    static QMap<QString, QString> payloadLogFields(const QString& setId, const std::optional<SubjectTabPayload>& payload);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Selection = std::pair<SubjectTab, std::optional<SubjectTabPayload>>;

    void applyPayload();
    void open(const Quiz& quiz);
    void launch(const AssessmentLaunchRequest& request);
    // Pops the host; the selection, when given, follows once the list shows again.
    void closeQuiz(const std::optional<Selection>& selection);
    void applySelectionAfterPop();
    void openGeneration(const std::optional<QuizGenerationRequest>& request);

    QuizzesTabInputs inputs_;
    QStackedWidget* stack_;
    QuizListView* list_;
    QPointer<QWidget> host_;
    QPointer<QWidget> generation_;
    std::optional<AssessmentLaunchRequest> activeRequest_;
    std::optional<qint64> currentProgressResetGeneration_;
    std::optional<Selection> selectionAfterPop_;
    bool payloadApplied_ = false;
};

} // namespace sorvel
