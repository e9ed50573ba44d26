#pragma once

#include "SorvelDomain/Quiz/QuizCompletion.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class QuizzesRepository;

// The results of one completed quiz. So far a titled page with the way back to the subject's tasks;
// the results themselves come with the quiz results feature.
class QuizResultsView : public QWidget {
    Q_OBJECT
public:
    QuizResultsView(std::shared_ptr<QuizzesRepository> repository, QuizCompletionReference reference,
                    std::function<void()> onBackToTasks, QWidget* parent = nullptr);

    const QuizCompletionReference& reference() const { return reference_; }

private:
    std::shared_ptr<QuizzesRepository> repository_;
    QuizCompletionReference reference_;
};

} // namespace sorvel
