#pragma once

#include "SorvelData/APIs/AssetsAPI.h"
#include "SorvelData/APIs/ImageOcclusionAPI.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <memory>
#include <mutex>

namespace sorvel {

// The figures of each of a subject's files that were read and had no labels, in memory: they go
// with the session whose repository holds them. Any thread.
class OcclusionFiguresWithoutLabels {
public:
    void note(const QString& setId, const QString& fileHash, const QString& figureKey);
    QSet<QString> of(const QString& setId, const QString& fileHash) const;

private:
    mutable std::mutex mutex_;
    // By subject and file.
    QHash<std::pair<QString, QString>, QSet<QString>> keys_;
};

// The subject's quizzes made from a file's figures, counted by the page of their figure (the first
// figure question's page). Blocks: it lists the subject's quizzes and reads those of the file.
QHash<qint64, qint64> occlusionQuizzesByPage(QuizzesRepository& quizzes, const QString& setId, const QString& fileHash);

// Image occlusion over the occlusion endpoints, the signed asset URLs and the card delete of the
// flashcards repository. The four figure calls map refusals for the occlusion flow: no stored PDF
// becomes OcclusionNoStoredPdfError, a refusal with a sentence ServerRejectionError; an
// app-update requirement and everything else pass unchanged.
class LiveImageOcclusionRepository final : public ImageOcclusionRepository {
public:
    static constexpr qint64 figureUrlLifetimeSeconds = 3600;

    LiveImageOcclusionRepository(ImageOcclusionAPI api, AssetsAPI assets, std::shared_ptr<FlashcardsRepository> flashcards,
                                 std::shared_ptr<QuizzesRepository> quizzes = nullptr);

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    // One card at a time, in order; a failure does not stop the rest.
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    // `figureHash` names the figure's image.
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& figureHash) override;
    // Read from the subject's cards.
    QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) override;
    // Read from the subject's quizzes; none without `quizzes`.
    QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) override;
    void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) override;
    QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) override;

private:
    ImageOcclusionAPI api_;
    AssetsAPI assets_;
    std::shared_ptr<FlashcardsRepository> flashcards_;
    std::shared_ptr<QuizzesRepository> quizzes_;
    OcclusionFiguresWithoutLabels withoutLabels_;
};

// Image occlusion in the demo session: three fixed figures of a twelve-page document, the same for
// every subject and file. Proposals take 2.5 s (on the clock given, cancellable); the cards made
// join the session's cards (one per item, the figure drawn in) and leave them when their make is
// taken back; a quiz made joins the session's quizzes (one question per item, its label asked
// among the figure's others) and leaves them alike; figure images are drawn on request.
class DemoImageOcclusionRepository final : public ImageOcclusionRepository {
public:
    struct Label {
        // What the reading gave, which may be wrong.
        QString text;
        OcclusionBox box;
        QString reason;
        // What the figure itself says, where the reading got it wrong; a learner's fix matches it.
        QString printed = {};
        const QString& onThePage() const { return printed.isEmpty() ? text : printed; }
    };
    struct DemoFigure {
        qint64 pageIndex = 0;
        std::optional<QString> caption;
        QString heading;
        // 64 characters; also the key of the figure's image.
        QString hash;
        QList<Label> keep;
        QList<Label> review;
        QList<Label> dropped;
    };

    static constexpr qint64 pageCount = 12;
    // Where each figure sits on its US Letter page, in points from the top-left corner.
    static constexpr OcclusionRegionPt figureRegion{60, 140, 552, 492};
    static constexpr std::chrono::milliseconds proposalDelay{2500};

    // Without `cards` the cards are counted, not made; without `quizzes` a quiz is counted alike.
    explicit DemoImageOcclusionRepository(std::shared_ptr<Clock> clock, std::shared_ptr<DemoFlashcardsRepository> cards = nullptr,
                                          std::shared_ptr<DemoQuizzesRepository> quizzes = nullptr);

    // The process-wide table, made on first use and never changed.
    static const QList<DemoFigure>& figures();

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    // A page without a demo figure is refused: ServerRejectionError 400, "Page is out of range.".
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    // A PNG data URL drawn for the figure with this hash; nothing for another hash. Drawing text
    // needs the application's font database: without a GUI application it fails (SorvelError
    // unknown, "demo figure context").
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& figureHash) override;
    // Read from the session's cards; none without `cards`.
    QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) override;
    // Read from the session's quizzes; none without `quizzes`.
    QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) override;
    void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) override;
    QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) override;

    // The items a request makes: masks outside every group, plus one per group.
    static qint64 itemCount(const OcclusionCreateRequest& request);
    // The PNG of a demo figure, 1400 x 1000 pixels.
    static QByteArray renderFigure(const DemoFigure& figure);
    // The same drawing as PDF page operators over `figureRegion` of a page `pageHeight` points
    // high, its labels in the font resource /F1.
    static QByteArray figurePageContent(const DemoFigure& figure, double pageHeight);

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<DemoFlashcardsRepository> cards_;
    std::shared_ptr<DemoQuizzesRepository> quizzes_;
    OcclusionFiguresWithoutLabels withoutLabels_;
    std::mutex mutex_;
    // Cards made so far, so every card's id is new.
    qint64 made_ = 0;
    // Quizzes made so far, likewise.
    qint64 quizzesMade_ = 0;
};

} // namespace sorvel
