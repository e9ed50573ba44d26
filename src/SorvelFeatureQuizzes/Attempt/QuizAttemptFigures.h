#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <QMap>
#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>

namespace sorvel {

// The quiz's figure images: each hash resolved once to its address (or marked failed), and the
// first load prewarms every figure of the attempt's questions.
class QuizAttemptFigures : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptFigures(const QuizAttemptContext& context);
    ~QuizAttemptFigures() override;

    const QMap<QString, QUrl>& figureURLByHash() const { return figureURLByHash_; }
    const QSet<QString>& failedFigureHashes() const { return failedFigureHashes_; }
    const QSet<QString>& loadingFigureHashes() const { return loadingFigureHashes_; }

    // `done` runs on the GUI thread once the figure resolved (or at once when known or loading).
    void loadFigure(const QString& hash, std::function<void()> done = {});

private:
    void prefetchQuizFigures();
    void finishFigureLoad(const QString& hash, const std::optional<QString>& url, bool firstLoad);

    QMap<QString, QUrl> figureURLByHash_{};
    QSet<QString> failedFigureHashes_{};
    QSet<QString> loadingFigureHashes_{};
};

} // namespace sorvel
