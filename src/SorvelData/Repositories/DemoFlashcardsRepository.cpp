#include "SorvelData/Repositories/DemoFlashcardsRepository.h"

#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

DemoFlashcardsRepository::DemoFlashcardsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                                   QUrl websiteURL, std::optional<QTimeZone> timeZone,
                                                   std::shared_ptr<SorvelDomainEventCenter> events)
    : FlashcardsRepository(clock, std::move(timeZone)),
      launchArguments_(orApplicationArguments(std::move(launchArguments))),
      clock_(std::move(clock)), websiteURL_(std::move(websiteURL)), events_(std::move(events))
{
}

QList<Flashcard> DemoFlashcardsRepository::fetchFlashcards(const QString& setId)
{
    const bool fromDeck = launchArguments_().contains(QStringLiteral("-ui-testing-card-moves"));
    const auto card = [&](const QString& suffix, const QString& question, const QString& answer) {
        Flashcard made;
        made.id = setId + suffix;
        made.setId = setId;
        made.questionHTML = question;
        made.answerHTML = answer;
        if (fromDeck) {
            CardMeta meta;
            meta.id = made.id;
            meta.fileHash = demoDeckHash;
            made.meta = std::move(meta);
        }
        return made;
    };
    return {card(QStringLiteral("-c1"), QStringLiteral("<h2>What is a cell?</h2><p>The basic unit of life.</p>"),
                 QStringLiteral("<p>A cell is the smallest unit of life that can replicate independently.</p>")),
            card(QStringLiteral("-c2"), QStringLiteral("<h2>Define oxidation</h2>"),
                 QStringLiteral("<p>Loss of electrons (OIL RIG).</p>"))};
}

FlashcardReviewSession DemoFlashcardsRepository::loadReviewSession(const QString& setId, qint64 dailyNewCardLimit)
{
    FlashcardReviewSession session;
    session.cards = fetchFlashcards(setId);
    session.totalCardCount = session.cards.size();
    session.dueCardCount = session.cards.size();
    session.dailyNewCardsRemaining = std::max<qint64>(0, dailyNewCardLimit);
    return session;
}

QuickStats DemoFlashcardsRepository::fetchCachedQuickStats(const QString&)
{
    return {.total = 42, .unseen = 10, .queued = 5, .inQueue = 15, .due = 12, .good = 8, .buried = 2, .suspended = 5,
            .learnedToday = 3};
}

std::optional<qint64> DemoFlashcardsRepository::fetchTargetNewCardsPerDay(const QString&)
{
    return storedTargetNewCardsPerDay;
}

// The demo keeps no card's state, but a change is posted as the live repository posts it.
void DemoFlashcardsRepository::submitReview(const QString& setId, const QString&, FlashcardReviewRating,
                                            std::optional<std::chrono::duration<double>>)
{
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, setId));
}

void DemoFlashcardsRepository::changeCardState(const QString& setId, const QList<QString>&, const FlashcardStateChange&)
{
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, setId));
}

void DemoFlashcardsRepository::deleteCard(const QString& setId, const QString&)
{
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, setId));
}

FlashcardSaveResult DemoFlashcardsRepository::saveCard(const QString& setId, const QString&, const QString&,
                                                       const QList<QString>&)
{
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, setId));
    return {.ok = true, .created = false, .warnings = {}};
}

FlashcardDeckShare DemoFlashcardsRepository::createOrRefreshShare(const QString& setId, bool)
{
    QUrl url = websiteURL_;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/d/demo-") + setId);
    const QDateTime now = clock_->now();
    return {.slug = QStringLiteral("demo-") + setId,
            .url = url.toString(),
            .cardCount = 2,
            .createdAt = now,
            .updatedAt = now,
            .existing = false};
}

void DemoFlashcardsRepository::revokeShare(const QString&) {}

FlashcardApkgExport DemoFlashcardsRepository::exportApkg(const QString&, const std::optional<QList<QString>>&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("Flashcards", "Anki export in demo mode"));
}

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
DemoFlashcardsRepository::previewIntervals(const QString&, const QString&, const QDateTime& now)
{
    // The demo's cards are never stored as reviewed, so each is new whenever it is shown.
    return scheduleReview(std::nullopt, {}, now);
}

} // namespace sorvel
