/*
 * Fills the pick screen from one task that reads the figure index and what the file's figures
 * already gave, then keeps the search text and the picks beside that list. A pick is stored as a
 * key made of page and rounded corners, not as a candidate, so the picks, the duplicate filter and
 * the marks for figures without labels all compare the same string. The picked figures and their
 * count are worked out on demand by walking the candidates, so a key without a candidate adds
 * nothing.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPicking.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

// Casting NaN or a double outside the 64-bit range to an integer is undefined in C++, so those
// values are dealt with before the cast.
qint64 roundedCorner(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    // This literal has no exact double and becomes 2^63, one above the largest qint64, so the test
    // must be >= and not >.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

} // namespace

OcclusionFlowPicking::OcclusionFlowPicking(const OcclusionFlowContext& context) : OcclusionFlowPart(context) {}

OcclusionFlowPicking::~OcclusionFlowPicking() = default;

// Page 3 with corners 10.4, 20.5, 99.6 and 200 gives "3:10,21,100,200". Candidates on one page
// whose corners round alike share a key and count as the same place.
QString OcclusionFlowPicking::pickKey(const OcclusionFigureCandidate& candidate)
{
    const OcclusionRegionPt& r = candidate.regionPt;
    return QStringLiteral("%1:%2,%3,%4,%5")
        .arg(candidate.pageIndex)
        .arg(roundedCorner(r.x0))
        .arg(roundedCorner(r.y0))
        .arg(roundedCorner(r.x1))
        .arg(roundedCorner(r.y1));
}

void OcclusionFlowPicking::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    notify();
}

namespace {

// What a run's pick screen reads: the index and what the file's figures already gave.
struct PickScreenRead {
    // The one read that must succeed: its failure fails the whole task, while the other fields
    // stay empty when theirs fails.
    OcclusionFigureIndex index;
    QHash<qint64, qint64> cards{};
    QHash<qint64, qint64> quizzes{};
    QSet<QString> withoutLabels{};
};

} // namespace

void OcclusionFlowPicking::loadIndex()
{
    indexState_ = {};
    notify();
    const OcclusionFlowInputs& inputs = owner_.inputs();
    tasks_.add(runTask(
        this, [repository = inputs.repository, setId = inputs.setId, hash = inputs.fileHash] {
            PickScreenRead read{.index = repository->fetchFigureIndex(setId, hash)};
            // Without them the figures are still picked; they only go unmarked.
            bestEffort("occlusion.madeCards.read_failed", [&] { read.cards = repository->fetchMadeCardCounts(setId, hash); });
            bestEffort("occlusion.madeQuizzes.read_failed", [&] { read.quizzes = repository->fetchMadeQuizCounts(setId, hash); });
            bestEffort("occlusion.withoutLabels.read_failed",
                       [&] { read.withoutLabels = repository->fetchFiguresWithoutLabels(setId, hash); });
            return read;
        },
        [this](const PickScreenRead& read) {
            const OcclusionFigureIndex& index = read.index;
            madeBefore_ = read.cards;
            quizzesBefore_ = read.quizzes;
            withoutLabels_ = read.withoutLabels;
            QList<OcclusionFigureCandidate> candidates;
            QSet<QString> keys;
            for (const OcclusionFiguresPage& page : index.pages) {
                for (const OcclusionFigureCandidate& candidate : page.candidates) {
                    if (candidate.kind != QLatin1String("image"))
                        continue;
                    const QString key = pickKey(candidate);
                    // The first candidate of a place wins and the index's order is kept. A second
                    // one would be picked and unpicked together with the first and would enter the
                    // run as another figure with the same key.
                    if (keys.contains(key))
                        continue;
                    keys.insert(key);
                    candidates.append(candidate);
                }
            }
            candidates_ = std::move(candidates);
            indexState_ = {OcclusionFlowIndexState::Kind::loaded, {}};
            notify();
        },
        [this](const std::exception_ptr& error) {
            // A missing PDF has its own kind and carries no message; any other failure carries the
            // sentence for the learner.
            if (isError<OcclusionNoStoredPdfError>(error))
                indexState_ = {OcclusionFlowIndexState::Kind::noStoredPdf, {}};
            else
                indexState_ = {OcclusionFlowIndexState::Kind::failed, FeatureLog::userMessage(error)};
            notify();
        }));
}

void OcclusionFlowPicking::markNoStoredPdf() { indexState_ = {OcclusionFlowIndexState::Kind::noStoredPdf, {}}; }

QList<OcclusionFigureCandidate> OcclusionFlowPicking::visibleCandidates() const
{
    QList<OcclusionFigureCandidate> visible;
    // The search only filters what is shown: a picked figure it hides stays picked and still goes
    // into the run.
    for (const OcclusionFigureCandidate& candidate : candidates_)
        if (OcclusionQueueRules::matchesSearch(candidate, query_))
            visible.append(candidate);
    return visible;
}

void OcclusionFlowPicking::togglePick(const OcclusionFigureCandidate& candidate)
{
    const QString key = pickKey(candidate);
    if (picked_.contains(key)) {
        picked_.remove(key);
        pickNotice_.reset();
    } else if (picked_.size() < pickLimit) {
        // No notice needs clearing here: it is set only at the limit, and getting below the limit
        // takes a removal, which clears it.
        picked_.insert(key);
    } else {
        pickNotice_ = QCoreApplication::translate("Occlusion", "Up to %Ln figures per run. Start with these, then pick more.",
                                                  nullptr, int(pickLimit));
    }
    notify();
}

// Cards are known by page, not by figure: with cards on page 4 and two figures picked there, both
// count. A page without an entry reads as 0.
qsizetype OcclusionFlowPicking::pickedWithCards() const
{
    qsizetype count = 0;
    for (const OcclusionFigureCandidate& candidate : candidates_)
        if (picked_.contains(pickKey(candidate)) && madeBefore_.value(candidate.pageIndex) > 0)
            ++count;
    return count;
}

QList<OcclusionReviewFigure> OcclusionFlowPicking::pickedFigures() const
{
    QList<OcclusionReviewFigure> figures;
    // Walks the candidates because picked_ is a hash set and has no order of its own.
    for (const OcclusionFigureCandidate& candidate : candidates_) {
        const QString key = pickKey(candidate);
        if (picked_.contains(key))
            figures.append(OcclusionReviewFigure::make(key, OcclusionQueueRules::pageText(candidate),
                                                       candidate.pageIndex, candidate.regionPt, candidate.pagePt));
    }
    return figures;
}

} // namespace sorvel

#include "moc_OcclusionFlowPicking.cpp"
