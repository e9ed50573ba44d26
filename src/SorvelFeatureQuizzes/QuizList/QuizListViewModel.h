#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class PendingGenerationsStore;

struct QuizListInputs {
    QuizFeatureDependencies dependencies{};
    QString setId{};
    // The quiz the list was opened for; named in the log lines only.
    std::optional<QString> initialQuizId{};
    // The session's store from the bundle when null (a store of the model's own without either).
    PendingGenerationsStore* pendingStore = nullptr;
};

// The quizzes of one subject, without the quizzes a listed slice was cut from, and the question
// imports the learner started that the server has not finished. Repository calls run on the worker
// pool; results arrive on the GUI thread while the model lives, followed by changed().
//
// Each load takes a number and only the latest one publishes (and ends the loading state), so an
// older list that answers late never replaces a newer one. The status pass reads one import at a
// time: "ready" drops the record and reloads before the next, "failed" marks it, 404 drops it, any
// other failure marks its status unavailable.
class QuizListViewModel : public QObject {
    Q_OBJECT
public:
    explicit QuizListViewModel(QuizListInputs inputs, QObject* parent = nullptr);
    ~QuizListViewModel() override;

    const QString& setId() const { return inputs_.setId; }
    const QuizFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    const std::optional<QString>& initialQuizId() const { return inputs_.initialQuizId; }
    PendingGenerationsStore& pendingStore() const { return *store_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<Quiz>& quizzes() const { return quizzes_; }
    const QSet<QString>& importStatusUnavailable() const { return importStatusUnavailable_; }
    // This subject's quiz records that carry a request, in store order.
    QList<PendingGenerationRecord> pendingImports() const;

    // Each `done` runs on the GUI thread when the operation ends, whatever its outcome, while the
    // model lives.
    void load(std::function<void()> done = {});
    // Starts a failed import's request again; nothing for a record without one. Takes a copy: the
    // record leaves the store first.
    void retryImport(PendingGenerationRecord record, std::function<void()> done = {});
    void refreshImportStatus(std::function<void()> done = {});

signals:
    void changed();

private:
    static QList<PendingGenerationRecord> pendingImportsOf(const PendingGenerationsStore& store, const QString& setId);
    void refreshNext(QList<PendingGenerationRecord> records, qsizetype index, std::function<void()> done);

    QuizListInputs inputs_;
    std::unique_ptr<PendingGenerationsStore> ownStore_;
    PendingGenerationsStore* store_;
    bool loading_ = false;
    std::optional<QString> errorMessage_;
    QList<Quiz> quizzes_;
    QSet<QString> importStatusUnavailable_;
    quint64 loadGeneration_ = 0;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
