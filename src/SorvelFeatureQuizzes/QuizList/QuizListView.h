#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class Clock;
class SorvelButton;
class SorvelLazyColumn;
class QuizListViewModel;

struct QuizListViewInputs {
    // The view takes it over.
    QuizListViewModel* viewModel = nullptr;
    // Row ages and the 2 s status polling run on it.
    std::shared_ptr<Clock> clock{};
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    std::function<void(const Quiz& quiz)> onOpenQuiz{};
    // No request: a new quiz; a request: generate from a failed import's source.
    std::function<void(const std::optional<QuizGenerationRequest>& request)> onGenerateQuiz{};
    std::function<void()> onUploadPDF{};
};

// A subject's quizzes tab: "Make Quizzes" and "Upload PDF", the running, failed and unchecked
// imports and generations, then the quizzes (or the empty state). It loads when it first comes on
// screen and again when this subject's quizzes change, returns to the quiz it was left at, and
// polls the imports every 2 s while one has no error (the polling starts afresh whenever the
// pending records change). Refresh (the key, or the context menu) reloads. Rows are kept by their
// record: a changed record changes its row in place, only rows that came or went are made or
// removed (the keyboard on one that goes moving by the keyed list's rule, else to "Make Quizzes"),
// and "Loading..." shows only while nothing is listed yet.
class QuizListView : public QWidget {
    Q_OBJECT
public:
    explicit QuizListView(QuizListViewInputs inputs, QWidget* parent = nullptr);
    ~QuizListView() override;

    QuizListViewModel* viewModel() const { return model_; }
    void refresh();
    // The control of the quiz's row the keyboard goes back to (its Start, else the row while it
    // can be opened); none while the list shows no such row.
    QWidget* controlOf(const QString& quizId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Row;
    class QuizRow;
    class PendingRow;
    void build();
    void render();
    bool showsLoading() const;
    // What a pending record's row is (failed, unchecked, importing, generating): a record that
    // becomes another is another row.
    QString pendingShape(const PendingGenerationRecord& record) const;
    Row* pendingRow(const PendingGenerationRecord& record);
    // A row of the list: a record being made, or a quiz, under its key.
    struct Listed {
        QString key;
        std::variant<PendingGenerationRecord, Quiz> item;
    };
    void updatePendingRow(PendingRow& row, const PendingGenerationRecord& record);
    void updatePendingRow(PendingRow& row, const Listed& listed);
    void updateQuizRow(QuizRow& row, const Listed& listed);
    QWidget* makeRow(const Listed& listed);
    void open(const Quiz& quiz);
    void recordsChanged();
    void restartPolling();
    void poll(quint64 generation);
    void afterLoad();
    void storeAnchor();

    QuizListViewInputs inputs_;
    QuizListViewModel* model_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    SorvelButton* make_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    std::optional<QString> shownError_;
    SorvelLazyColumn* rows_ = nullptr;
    QWidget* empty_ = nullptr;
    // What the rows stand for, in their order: a pending record or a quiz.
    QDateTime shownAt_;
    QList<QString> pollKey_;
    quint64 pollGeneration_ = 0;
    TaskHandle pollSleep_;
    bool restoringAnchor_ = false;
    bool onScreen_ = false;
    bool readOnce_ = false;
};

} // namespace sorvel
