#pragma once

// Pieces the occlusion flow's tests share: a repository whose every answer the test scripts
// (called on the worker pool) and small figure fixtures.

#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "support/Gate.h"

#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <mutex>

namespace sorvel::testing {

// Each operation runs the test's function; one that is not set answers an empty value. Set the
// functions while no call is in flight. Every call is recorded, in order.
class ScriptedOcclusionRepository final : public ImageOcclusionRepository {
public:
    std::function<OcclusionFigureIndex()> index;
    std::function<OcclusionDetection(qint64 pageIndex)> propose;
    std::function<OcclusionCardsResult(const OcclusionCreateRequest&)> createCards;
    std::function<OcclusionQuizResult(const OcclusionCreateRequest&)> createQuiz;
    std::function<QList<QString>(const QList<QString>&)> deleteCards;
    std::function<void(const QString&)> deleteQuiz;
    std::function<std::optional<QUrl>(const QString& hash)> imageUrl;
    std::function<QHash<qint64, qint64>()> madeCards;
    std::function<QHash<qint64, qint64>()> madeQuizzes;

    // "index", "propose <page>", "cards", "quiz", "delete <ids>", "deleteQuiz <id>", "image <hash>".
    QStringList calls() const;
    void clearCalls();

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& figureHash) override;
    // Not recorded: it goes with the index.
    QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) override;
    QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) override;
    // Kept as the session's would be; not recorded.
    void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) override;
    QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) override;

private:
    void record(const QString& call);
    mutable std::mutex mutex_;
    QStringList calls_;
    QSet<QString> withoutLabels_;
};

// The feature log's entries while it lives ("event key=value ..."), read after a flush.
class FeatureLogEvents {
public:
    FeatureLogEvents();
    ~FeatureLogEvents();
    // The messages of one event.
    QStringList of(const QString& event) const;

private:
    mutable std::mutex mutex_;
    QStringList messages_;
};

// A picture candidate (kind "image" unless given) on a 600 x 800 page.
OcclusionFigureCandidate figureCandidate(qint64 pageIndex, OcclusionRegionPt region,
                                         std::optional<QString> caption = std::nullopt,
                                         QString kind = QStringLiteral("image"));
// The candidates, one page per distinct page index, in order.
OcclusionFigureIndex figureIndex(const QList<OcclusionFigureCandidate>& candidates);

// One mask of a proposal: `decision` "keep" (a clean label), "review" (a doubtful one) or
// "exclude"; its box in fractions of the figure.
struct MaskSpec {
    QString text;
    QString decision = QStringLiteral("keep");
    OcclusionBox box{0.1, 0.1, 0.1, 0.05};
    QString reason{};
};
// A proposal of a 1000 x 800 figure with that hash: "keep" masks as masks, the others as review
// masks.
OcclusionProposal figureProposal(const QString& hash, const QList<MaskSpec>& masks);
OcclusionDetection oneProposal(const OcclusionProposal& proposal);

// The inputs of a flow screen over the repository on the clock; the host's exits, preferences and
// downloads left empty, the PDF cache in its default folder, and dismissal doing nothing.
OcclusionFlowView::Inputs flowInputs(std::shared_ptr<ImageOcclusionRepository> repository, std::shared_ptr<Clock> clock);

// What the learner sees in a screen: its visible widget of that name, laid out with an area (one
// shown before its layout has run has none, and a click on it hits nothing).
template <class T = QWidget>
T* shownIn(const QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>(name))
        if (widget->isVisible() && !widget->rect().isEmpty())
            return widget;
    return nullptr;
}

// Runs the events until the app is at rest (the cap only guards against a hang).
void settle();
// Waits for the widget, then clicks its centre; it must be enabled.
void clickIn(const QWidget* root, const QString& name);

} // namespace sorvel::testing
