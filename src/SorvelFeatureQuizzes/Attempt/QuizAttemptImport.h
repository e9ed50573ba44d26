#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <functional>
#include <optional>

namespace sorvel {

// An imported quiz's pages that failed: the preparation screen's summary, the page retry and its
// status, and suggested answers for questions the source did not answer. `done` runs on the GUI
// thread when the call ended (or did nothing).
class QuizAttemptImport : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptImport(const QuizAttemptContext& context);
    ~QuizAttemptImport() override;

    const std::optional<QString>& importRetryRequestId() const { return importRetryRequestId_; }
    bool importRetryPosting() const { return importRetryPosting_; }
    const std::optional<QString>& importRetryError() const { return importRetryError_; }
    bool isGeneratingSuggestedAnswer() const { return isGeneratingSuggestedAnswer_; }

    // The retry still open: this model's, else the quiz's, unless the import summary completed it.
    std::optional<QString> importRequestId() const;
    QString importSummaryText() const;
    void retryImport(std::function<void()> done = {});
    void checkImportRetryStatus(std::function<void()> done = {});
    void clearImportRetry();
    void generateSuggestedAnswer(const QString& questionId, std::function<void()> done = {});

private:
    std::optional<QString> importRetryRequestId_{};
    bool importRetryPosting_ = false;
    std::optional<QString> importRetryError_{};
    bool isGeneratingSuggestedAnswer_ = false;
};

} // namespace sorvel
