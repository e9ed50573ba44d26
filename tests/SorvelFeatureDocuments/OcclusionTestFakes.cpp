#include "SorvelFeatureDocuments/OcclusionTestFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvel::testing {

// Returns a copy taken under the lock, so the test can inspect it while workers go on recording.
QStringList ScriptedOcclusionRepository::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void ScriptedOcclusionRepository::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The lock ends with this method, before the caller runs the scripted function. A scripted
// function may therefore block, or call calls() itself, without holding up other threads.
void ScriptedOcclusionRepository::record(const QString& call)
{
    std::lock_guard lock(mutex_);
    calls_.append(call);
}

OcclusionFigureIndex ScriptedOcclusionRepository::fetchFigureIndex(const QString&, const QString&)
{
    record(QStringLiteral("index"));
    // An empty std::function tests false; invoking it would throw std::bad_function_call, hence
    // the fallback value.
    return index ? index() : OcclusionFigureIndex{};
}

OcclusionDetection ScriptedOcclusionRepository::proposeFigure(const QString&, const QString&, qint64 pageIndex,
                                                              const OcclusionRegionPt&)
{
    // Only the page is noted, so two regions on page 3 both read "propose 3".
    record(QStringLiteral("propose %1").arg(pageIndex));
    return propose ? propose(pageIndex) : OcclusionDetection{};
}

OcclusionCardsResult ScriptedOcclusionRepository::createOcclusionCards(const QString&,
                                                                       const OcclusionCreateRequest& request)
{
    record(QStringLiteral("cards"));
    return createCards ? createCards(request) : OcclusionCardsResult{};
}

OcclusionQuizResult ScriptedOcclusionRepository::createOcclusionQuiz(const QString&, const OcclusionCreateRequest& request)
{
    record(QStringLiteral("quiz"));
    return createQuiz ? createQuiz(request) : OcclusionQuizResult{};
}

QList<QString> ScriptedOcclusionRepository::deleteOcclusionCards(const QString&, const QList<QString>& cardIds)
{
    // Ids keep the order given: a and b are recorded as "delete a,b", and an empty list as "delete
    // " with its trailing space.
    record(QStringLiteral("delete ") + QStringList(cardIds).join(u','));
    return deleteCards ? deleteCards(cardIds) : QList<QString>{};
}

void ScriptedOcclusionRepository::deleteOcclusionQuiz(const QString&, const QString& quizId)
{
    record(QStringLiteral("deleteQuiz ") + quizId);
    if (deleteQuiz)
        deleteQuiz(quizId);
}

std::optional<QUrl> ScriptedOcclusionRepository::fetchFigureImageURL(const QString&, const QString& figureHash)
{
    record(QStringLiteral("image ") + figureHash);
    return imageUrl ? imageUrl(figureHash) : std::nullopt;
}

QHash<qint64, qint64> ScriptedOcclusionRepository::fetchMadeCardCounts(const QString&, const QString&)
{
    return madeCards ? madeCards() : QHash<qint64, qint64>{};
}

QHash<qint64, qint64> ScriptedOcclusionRepository::fetchMadeQuizCounts(const QString&, const QString&)
{
    return madeQuizzes ? madeQuizzes() : QHash<qint64, qint64>{};
}

void ScriptedOcclusionRepository::noteFigureWithoutLabels(const QString&, const QString&, const QString& figureKey)
{
    const std::lock_guard lock(mutex_);
    // One set serves every set id and file hash, and a key noted twice is held once. clearCalls()
    // leaves it alone.
    withoutLabels_.insert(figureKey);
}

QSet<QString> ScriptedOcclusionRepository::fetchFiguresWithoutLabels(const QString&, const QString&)
{
    const std::lock_guard lock(mutex_);
    return withoutLabels_;
}

FeatureLogEvents::FeatureLogEvents()
{
    // The sink captures this object, so it must be removed before the object dies.
    FeatureLog::setSink([this](const QString&, const QString&, const QString& message) {
        std::lock_guard lock(mutex_);
        messages_.append(message);
    });
}

FeatureLogEvents::~FeatureLogEvents()
{
    // Clears the sink whoever installed it, so two of these objects should not overlap in time.
    FeatureLog::setSink(nullptr);
}

QStringList FeatureLogEvents::of(const QString& event) const
{
    // Flushed before locking: the sink takes the same mutex, so waiting for delivery while holding
    // it could deadlock.
    FeatureLog::flush();
    std::lock_guard lock(mutex_);
    QStringList found;
    // The space after the name stops prefix matches: "pdf.open" finds "pdf.open page=2" but not
    // "pdf.opened page=2".
    for (const QString& message : messages_)
        if (message == event || message.startsWith(event + u' '))
            found.append(message);
    return found;
}

OcclusionFigureCandidate figureCandidate(qint64 pageIndex, OcclusionRegionPt region, std::optional<QString> caption,
                                         QString kind)
{
    return {.pageIndex = pageIndex,
            .regionPt = region,
            .pagePt = {600, 800},
            .kind = std::move(kind),
            .caption = std::move(caption),
            .heading = std::nullopt};
}

OcclusionFigureIndex figureIndex(const QList<OcclusionFigureCandidate>& candidates)
{
    // The map sorts by page and merges repeats: candidates on pages 3, 1, 3 give page 1, then page
    // 3 with its two candidates in the order given.
    QMap<qint64, OcclusionFiguresPage> pages;
    for (const OcclusionFigureCandidate& candidate : candidates) {
        OcclusionFiguresPage& page = pages[candidate.pageIndex];
        page.pageIndex = candidate.pageIndex;
        page.pagePt = candidate.pagePt;
        page.candidates.append(candidate);
    }
    // The page count is fixed and does not follow the candidates' indexes.
    return {.pageCount = 20, .pages = pages.values()};
}

OcclusionProposal figureProposal(const QString& hash, const QList<MaskSpec>& masks)
{
    OcclusionProposal proposal;
    proposal.figure.hash = hash;
    proposal.figure.width = 1000;
    proposal.figure.height = 800;
    proposal.figure.source.regionPt = {100, 200, 400, 500};
    QList<OcclusionMask> review;
    for (qsizetype i = 0; i < masks.size(); ++i) {
        const MaskSpec& spec = masks[i];
        // Ids count over all specs, not per list: keep, review, keep gives masks m0 and m2 and
        // review mask m1.
        OcclusionMask mask{.id = QStringLiteral("m%1").arg(i),
                           .box = spec.box,
                           .label = spec.text,
                           .source = QStringLiteral("ocr"),
                           .confidence = 0.9,
                           .selection = OcclusionSelection{spec.decision, spec.reason, std::nullopt}};
        if (spec.decision == QLatin1String("keep"))
            proposal.masks.append(mask);
        else
            review.append(mask);
    }
    // With no doubtful or excluded mask, reviewMasks stays at its default instead of holding an
    // empty list.
    if (!review.isEmpty())
        proposal.reviewMasks = review;
    return proposal;
}

OcclusionDetection oneProposal(const OcclusionProposal& proposal)
{
    return {.proposals = {proposal}, .layout = {}};
}

OcclusionFlowView::Inputs flowInputs(std::shared_ptr<ImageOcclusionRepository> repository, std::shared_ptr<Clock> clock)
{
    return {.repository = std::move(repository),
            .dependencies = {},
            .setId = QStringLiteral("set"),
            .fileHash = QStringLiteral("file"),
            .fileName = QStringLiteral("Heart.pdf"),
            .onReupload = {},
            .onOpenFlashcards = {},
            .onOpenQuiz = {},
            .clock = std::move(clock),
            .random = std::make_shared<SeededRandom>(7),
            .preferences = {},
            .urlFetcher = {},
            .allowsLoopbackHttp = false,
            .pdfCacheDirectory = std::nullopt,
            .dismiss = [] {}};
}

void settle() { settleOrFail(Settling::Held::work); }

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test runs on.
void clickIn(const QWidget* root, const QString& name)
{
    QWidget* widget = nullptr;
    // The lookup is repeated on each pass because the widget may be created or laid out late. On a
    // timeout the pointer is still null, which the next check reports.
    processEventsUntil([&] { return (widget = shownIn(root, name)) != nullptr; });
    ASSERT_NE(widget, nullptr) << "never shown: " << name.toStdString();
    ASSERT_TRUE(widget->isEnabled()) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

} // namespace sorvel::testing
