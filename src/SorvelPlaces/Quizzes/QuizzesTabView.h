#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"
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
class QuizSupportSheets;
class UploadViewModel;
struct Quiz;
struct QuizGenerationRequest;

struct QuizzesTabInputs {
    SubjectQuizzesTabContext context{};
    SubjectWorkspaceDependencies dependencies{};
    // The subject's shared upload model, shown by the upload screen pushed from the list.
    std::shared_ptr<UploadViewModel> uploadViewModel{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    // The process's shared store when null.
    PendingGenerationsStore* pendingStore = nullptr;
};

// A subject's quizzes place: the quiz list, and a quiz opened from it or from a payload in the
// assessment host pushed on the place's own stack; leaving the quiz pops it, and the tab switch it
// asked for follows once the list is back. A payload naming a quiz or a plan task opens it once (a
// repeat of the launch on show is ignored) and is consumed. Making a quiz opens the generation
// sheet for the quiz tool (from a failed import's request, when the list gives one); uploading a
// PDF pushes the subject's upload screen.
class QuizzesTabView : public QWidget, public SubjectTabHost {
    Q_OBJECT
public:
    explicit QuizzesTabView(QuizzesTabInputs inputs, QWidget* parent = nullptr);

    // A changed payload is applied at once, as it is each time the list comes on screen.
    void apply(const SubjectQuizzesTabContext& context) override;
    void returnToFirstScreen() override { closeUploadFlow(); }
    const std::shared_ptr<UploadViewModel>& uploadViewModel() const { return inputs_.uploadViewModel; }
    bool showingUploadFlow() const { return !upload_.isNull(); }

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
    // The list is on screen again (or for the first time).
    void rootAppeared();
    void showUploadFlow();
    void closeUploadFlow();
    void keyboardBackToTheList();
    QWidget* openerInTheList() const;
    void openGeneration(const std::optional<QuizGenerationRequest>& request);

    QuizzesTabInputs inputs_;
    QStackedWidget* stack_;
    QuizListView* list_;
    QPointer<QWidget> host_;
    QPointer<QWidget> upload_;
    // The help and source sheets beside the list; the quiz screens raise theirs in the host.
    QuizSupportSheets* supportSheets_ = nullptr;
    std::optional<AssessmentLaunchRequest> activeRequest_;
    // The list's control that opened the screen pushed over it.
    QPointer<QWidget> pushedFrom_;
    // The quiz the host that went showed: its row takes the keyboard back when no control of the
    // list opened it (a plan task, a link) or that control went.
    std::optional<QString> quizLeft_;
    std::optional<qint64> currentProgressResetGeneration_;
    std::optional<Selection> selectionAfterPop_;
    bool appeared_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet generation_;
};

} // namespace sorvel
