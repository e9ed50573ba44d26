/*
 * Runs two reads through the repository, first the completion and then the objectives for the same
 * reference. Both keep their state in members and announce each step with `changed`, which carries
 * no data, so a listener asks the getters again. `generation_` ties them together: `load` raises
 * it, `loadObjectives` only copies it, and an answer whose copy no longer matches leaves the state
 * alone.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsViewModel.h"

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

namespace sorvel {

namespace {

// Calling an empty std::function throws, and both loads default `done` to an empty one.
void finish(const std::function<void()>& done)
{
    if (done)
        done();
}

} // namespace

QuizResultsViewModel::QuizResultsViewModel(std::shared_ptr<QuizzesRepository> repository,
                                           QuizCompletionReference reference, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), reference_(std::move(reference))
{
}

QuizResultsViewModel::~QuizResultsViewModel() { tasks_.cancelAll(); }

void QuizResultsViewModel::cancel() { tasks_.cancelAll(); }

void QuizResultsViewModel::load(std::function<void()> done)
{
    // Two quick loads take 1 and 2; the answer carrying 1 then runs its own `done` but leaves
    // `loading_` true for the second read.
    const qint64 generation = ++generation_;
    result_.reset();
    objectives_.reset();
    unavailable_ = false;
    errorMessage_.reset();
    loading_ = true;
    emit changed();
    tasks_.add(runTask(
        this, [repository = repository_, reference = reference_] { return repository->readCompletion(reference); },
        [this, generation, done](const QuizCompletionReadResult& read) {
            if (generation != generation_)
                return finish(done);
            loading_ = false;
            if (const QuizCompletionResults* results = read.content()) {
                result_ = *results;
                // Announced before the objectives start, so listeners can show the result while
                // those are still being read. `done` passes on to that second read.
                emit changed();
                loadObjectives(done);
                return;
            }
            unavailable_ = true;
            emit changed();
            finish(done);
        },
        [this, generation, done](const std::exception_ptr&) {
            if (generation == generation_) {
                loading_ = false;
                errorMessage_ = QuizViews::text("Results could not be loaded.");
                emit changed();
            }
            finish(done);
        }));
}

void QuizResultsViewModel::loadObjectives(std::function<void()> done)
{
    if (!result_)
        return finish(done);
    // Not raised here, so repeating the objectives read keeps the completion on show valid.
    const qint64 generation = generation_;
    objectivesLoading_ = true;
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = repository_, reference = reference_] { return repository->readCompletionObjectives(reference); },
        [this, generation, done](const QuizCompletionObjectivesResult& read) {
            if (generation == generation_) {
                objectivesLoading_ = false;
                if (const QuizCompletionObjectives* objectives = read.content()) {
                    objectives_ = *objectives;
                } else {
                    // An objectives answer without content takes the whole result down, whereas an
                    // exception below drops just the objectives.
                    result_.reset();
                    objectives_.reset();
                    unavailable_ = true;
                }
                emit changed();
            }
            finish(done);
        },
        [this, generation, done](const std::exception_ptr&) {
            if (generation == generation_) {
                objectivesLoading_ = false;
                objectives_.reset();
                emit changed();
            }
            finish(done);
        }));
}

} // namespace sorvel

#include "moc_QuizResultsViewModel.cpp"
