#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"
#include "SorvelDomain/Quiz/QuizCompletionResults.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class QuizzesRepository;

// The results of one quiz completion and the objectives it assessed, read from the server on the
// worker pool. Every completion read takes the next generation and clears what is shown; an answer
// of an older generation (a completion read or an objectives read started before the newest
// completion read) is dropped. The model starts in the loading state and reads nothing by itself.
class QuizResultsViewModel : public QObject {
    Q_OBJECT
public:
    QuizResultsViewModel(std::shared_ptr<QuizzesRepository> repository, QuizCompletionReference reference,
                         QObject* parent = nullptr);
    ~QuizResultsViewModel() override;

    const std::shared_ptr<QuizzesRepository>& repository() const { return repository_; }
    const QuizCompletionReference& reference() const { return reference_; }
    const std::optional<QuizCompletionResults>& result() const { return result_; }
    const std::optional<QuizCompletionObjectives>& objectives() const { return objectives_; }
    bool isLoading() const { return loading_; }
    bool objectivesLoading() const { return objectivesLoading_; }
    // The server no longer holds this completion's exact results.
    bool isUnavailable() const { return unavailable_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    qint64 generation() const { return generation_; }

    // Reads the completion and, when it is available, its objectives. `done` runs when the read (and
    // the objectives read it started) has ended or was dropped, while the model lives.
    void load(std::function<void()> done = {});
    // Reads the objectives of the loaded completion again; nothing without one.
    void loadObjectives(std::function<void()> done = {});
    // Stops the reads in flight; their answers never arrive.
    void cancel();

signals:
    void changed();

private:
    std::shared_ptr<QuizzesRepository> repository_;
    QuizCompletionReference reference_;
    std::optional<QuizCompletionResults> result_;
    std::optional<QuizCompletionObjectives> objectives_;
    bool loading_ = true;
    bool objectivesLoading_ = false;
    bool unavailable_ = false;
    std::optional<QString> errorMessage_;
    qint64 generation_ = 0;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
