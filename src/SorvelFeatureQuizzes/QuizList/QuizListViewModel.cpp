/*
 * Loads a subject's quizzes and settles its pending quiz imports against the server. load()
 * replaces the quiz list and tells the view through changed(); refreshImportStatus() walks the
 * imports one after another and removes, fails or flags each by the answer it gets. The pending
 * records live in the store, while this class keeps the ids whose status could not be checked.
 * Callers can pass a done function to chain steps, which is how the view's polling waits for a
 * round to end.
 */
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListRows.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Lets callers leave out the done function; calling an empty std::function would throw.
void finish(const std::function<void()>& done)
{
    if (done)
        done();
}

std::optional<qint64> httpStatusOf(const std::exception_ptr& error)
{
    std::optional<qint64> status;
    inspectError(error, [&status](const std::exception& failure) {
        // The cast goes sideways from std::exception to another base of the same object, so it
        // works for any error type that also implements the interface. Other errors leave the
        // status empty.
        if (const auto* provider = dynamic_cast<const HTTPStatusProviding*>(&failure))
            status = provider->httpStatusCode();
    });
    return status;
}

} // namespace

// The store is the one passed in, else the shared one from the dependencies, else a private one,
// so store_ is never null after construction. Its initializer reads inputs_, which therefore has
// to be declared before it.
QuizListViewModel::QuizListViewModel(QuizListInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)),
      store_(inputs_.pendingStore ? inputs_.pendingStore : inputs_.dependencies.pendingGenerations.get())
{
    if (!store_) {
        ownStore_ = std::make_unique<PendingGenerationsStore>(nullptr, Clock::system());
        store_ = ownStore_.get();
    }
}

QuizListViewModel::~QuizListViewModel() { tasks_.cancelAll(); }

QList<PendingGenerationRecord> QuizListViewModel::pendingImports() const { return pendingImportsOf(*store_, inputs_.setId); }

// Needs no view model, so the callback in retryImport() can use it after the model is gone.
// Generations without a request are left out, as there is no import to ask about.
QList<PendingGenerationRecord> QuizListViewModel::pendingImportsOf(const PendingGenerationsStore& store, const QString& setId)
{
    QList<PendingGenerationRecord> imports;
    for (const PendingGenerationRecord& record : store.records(setId, PendingGenerationKind::quiz))
        if (record.hasRequest())
            imports.append(record);
    return imports;
}

// Several loads may overlap, and only the latest may change the state. If load 5 starts while 4 is
// running, the answer to 4 is dropped, but its done function still runs. The old quizzes stay in
// place during a load and after a failed one.
void QuizListViewModel::load(std::function<void()> done)
{
    const QString initial = inputs_.initialQuizId.value_or(QStringLiteral("nil"));
    FeatureLog::info(QStringLiteral("quiz.list.load.start"), {{QStringLiteral("setId"), inputs_.setId},
                                                              {QStringLiteral("initialQuizId"), initial}});
    const quint64 generation = ++loadGeneration_;
    loading_ = true;
    errorMessage_.reset();
    // Emitted before the task starts, so the view can show the loading state and take down an old
    // error.
    emit changed();
    tasks_.add(runTask(
        this, [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId] { return repository->listQuizzes(setId); },
        [this, generation, initial, done](const QList<Quiz>& listed) {
            if (generation == loadGeneration_) {
                quizzes_ = withoutSliceParents(listed);
                const bool containsInitial = inputs_.initialQuizId
                    && std::any_of(quizzes_.cbegin(), quizzes_.cend(),
                                   [this](const Quiz& quiz) { return quiz.id == *inputs_.initialQuizId; });
                FeatureLog::info(QStringLiteral("quiz.list.load.success"),
                                 {{QStringLiteral("setId"), inputs_.setId},
                                  {QStringLiteral("count"), QString::number(quizzes_.size())},
                                  {QStringLiteral("initialQuizId"), initial},
                                  {QStringLiteral("containsInitial"), containsInitial ? QStringLiteral("true") : QStringLiteral("false")},
                                  {QStringLiteral("quizIds"), quizIdSummary(quizzes_)}});
                loading_ = false;
                emit changed();
            }
            // Outside the generation check on purpose: polling and refreshNext() wait for this
            // call, and an overtaken load would otherwise leave them stuck.
            finish(done);
        },
        [this, generation, initial, done](const std::exception_ptr& error) {
            if (generation == loadGeneration_) {
                errorMessage_ = FeatureLog::userMessage(error);
                FeatureLog::error(QStringLiteral("quiz.list.load.failed"),
                                  {{QStringLiteral("setId"), inputs_.setId},
                                   {QStringLiteral("initialQuizId"), initial},
                                   {QStringLiteral("error"), FeatureLog::errorText(error)},
                                   {QStringLiteral("userMessage"), FeatureLog::aboutError(*errorMessage_, error)}});
                loading_ = false;
                emit changed();
            }
            finish(done);
        }));
}

// Sends a failed import's request again in place of the old record. The record is taken by value
// because it is removed from the store first and may have to be put back. Without a request
// nothing changes and done runs at once.
void QuizListViewModel::retryImport(PendingGenerationRecord record, std::function<void()> done)
{
    if (!record.request) {
        finish(done);
        return;
    }
    store_->remove(record.id);
    const QPointer<QuizListViewModel> self(this);
    // The store answers whether or not the list still shows: a retry that failed for good puts its
    // failed row back in the store either way, so the list shows it when it opens again.
    store_->track(inputs_.setId, record.label, *record.request, inputs_.dependencies.generationRepository,
                  [self, store = store_, setId = inputs_.setId, record, done](const std::exception_ptr& error) {
                      if (error) {
                          const QList<PendingGenerationRecord> imports = pendingImportsOf(*store, setId);
                          // Looks for the retried import by its request, since the new record need
                          // not have the old id. If no error-free one is left, the old record goes
                          // back with the new message; if there is one, it is flagged as
                          // unchecked.
                          const auto fresh = std::find_if(imports.cbegin(), imports.cend(), [&record](const auto& r) {
                              return !r.error && r.request == record.request;
                          });
                          if (fresh == imports.cend()) {
                              store->insert(record, FeatureLog::userMessage(error));
                          } else if (self) {
                              // The request may still be running; only its status is unknown.
                              self->importStatusUnavailable_.insert(fresh->id);
                              emit self->changed();
                          }
                      }
                      if (self)
                          finish(done);
                  });
}

void QuizListViewModel::refreshImportStatus(std::function<void()> done)
{
    refreshNext(pendingImports(), 0, std::move(done));
}

// Asks about one import at a time over a fixed copy of the list. With a failed record at 0 and
// running ones at 1 and 2, it skips 0, asks for 1, then for 2, and calls done at index 3. Imports
// added meanwhile wait for the next round.
void QuizListViewModel::refreshNext(QList<PendingGenerationRecord> records, qsizetype index, std::function<void()> done)
{
    while (index < records.size() && records.at(index).error)
        ++index;
    if (index >= records.size()) {
        finish(done);
        return;
    }
    const PendingGenerationRecord record = records.at(index);
    const auto next = [this, records, index, done] { refreshNext(records, index + 1, done); };
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, id = record.id] {
            return repository->importRequestStatus(setId, id);
        },
        [this, record, next](const QuizImportRequestStatus& status) {
            // remove() is true only if the id was flagged, so the view is told only when a card
            // changes back from unchecked.
            if (importStatusUnavailable_.remove(record.id))
                emit changed();
            if (status.status == QLatin1String("ready")) {
                store_->remove(record.id);
                // The next import is asked about only after the reload has ended. load() calls
                // next after a failure too, so the chain goes on.
                load(next);
                return;
            }
            // Any other status counts as still running and leaves the record as it is.
            if (status.status == QLatin1String("failed"))
                store_->markFailed(record.id,
                                   status.error.value_or(QCoreApplication::translate("Quizzes", "Could not import these questions.")),
                                   status.reason);
            next();
        },
        [this, record, next](const std::exception_ptr& error) {
            // A 404 means the server doesn't know the import, so its record is dropped. Any other
            // error, including one without an HTTP status, says nothing about the import; it is
            // kept and flagged as unchecked.
            if (httpStatusOf(error) == 404) {
                store_->remove(record.id);
            } else {
                importStatusUnavailable_.insert(record.id);
                emit changed();
            }
            next();
        }));
}

} // namespace sorvel

#include "moc_QuizListViewModel.cpp"
