#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <functional>
#include <optional>

namespace sorvel {

// A photo sent as the answer of the current long-answer question: its upload's part sent (0 to 1),
// or the sentence of its failure.
class QuizAttemptPhotoAnswer : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptPhotoAnswer(const QuizAttemptContext& context);
    ~QuizAttemptPhotoAnswer() override;

    bool isSubmittingPhotoAnswer() const { return isSubmittingPhotoAnswer_; }
    double photoAnswerProgress() const { return photoAnswerProgress_; }
    const std::optional<QString>& photoAnswerError() const { return photoAnswerError_; }

    // Sends the image file at `imagePath`. The file is removed once the call returned, whatever it
    // answered. Success counts the question as answered by photo, keeps a returned grade, saves the
    // progress on the device and moves on; a failure leaves its sentence in photoAnswerError.
    // `done` runs on the GUI thread when it ended (or did nothing).
    void submitPhotoAnswer(const QString& imagePath, std::function<void()> done = {});
    // A new attempt lets go of the refresh under way.
    void stopRefresh();

private:
    bool isSubmittingPhotoAnswer_ = false;
    double photoAnswerProgress_ = 0;
    std::optional<QString> photoAnswerError_{};
    TaskHandle photoAnswerRefreshTask_;
};

} // namespace sorvel
