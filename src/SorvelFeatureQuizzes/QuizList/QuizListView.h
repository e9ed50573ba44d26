#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class Clock;
class QuizListViewModel;
struct PendingGenerationRecord;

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
// imports and generations, then the quizzes (or the empty state). It loads when it comes on screen,
// returns to the quiz it was left at, and polls the imports every 2 s while one has no error (the
// polling starts afresh whenever the pending records change). Refresh (the key, or the context
// menu) reloads. A reload that brings what is shown already changes nothing on screen (the rows,
// their places and the focus in them stay), and "Loading..." shows only while nothing is listed yet.
class QuizListView : public QWidget {
    Q_OBJECT
public:
    explicit QuizListView(QuizListViewInputs inputs, QWidget* parent = nullptr);
    ~QuizListView() override;

    QuizListViewModel* viewModel() const { return model_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    // What the list shows, as text: the same shown twice is not built again.
    QStringList shownNow() const;
    bool showsLoading() const;
    QWidget* pendingRow(const PendingGenerationRecord& record);
    QWidget* quizRow(const Quiz& quiz);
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
    QList<QString> pollKey_;
    quint64 pollGeneration_ = 0;
    TaskHandle pollSleep_;
    std::optional<QStringList> shown_;
    bool restoringAnchor_ = false;
    bool onScreen_ = false;
};

} // namespace sorvel
