#pragma once

#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// The tutor prompt of a question when no tutor takes it: "Ask AI draft", "This is prepared but
// not sent.", the prompt in full, "Copy" (to the clipboard; the sheet stays) and "Close".
class QuizHelpDraftSheet : public QWidget {
    Q_OBJECT
public:
    QuizHelpDraftSheet(QuizQuestionHelpRequest request, ClipboardClient clipboard, std::function<void()> close,
                       QWidget* parent = nullptr);

    const QuizQuestionHelpRequest& request() const { return request_; }
    void copy();

private:
    QuizQuestionHelpRequest request_;
    ClipboardClient clipboard_;
    std::function<void()> close_;
};

} // namespace sorvel
