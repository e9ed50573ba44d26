#pragma once

#include "../APIs/ApiTestSupport.h"
#include "../DocumentStores/StoreTestSupport.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

namespace sorvel::testing {

// A card document as a grade leaves it.
inline DocumentFields reviewedCardDocument(const QDateTime& due, qint64 reps = 2)
{
    FSRSCard card;
    card.due = due;
    card.stability = 3;
    card.difficulty = 5;
    card.reps = reps;
    card.state = reps == 0 ? FSRSState::new_ : FSRSState::review;
    card.lastReview = due.addDays(-3);
    return {{"reviewDetails", map({{"type", str("fsrs")}, {"card", map(firestoreFields(card))}})}};
}

// A card never reviewed, made at `createdAt`.
inline DocumentFields newCardDocument(const QDateTime& createdAt)
{
    DocumentFields fields = reviewedCardDocument(createdAt.addDays(365), 0);
    fields.insert("createdAt", stamp(createdAt));
    return fields;
}

// The live flashcards of user "u1" over the in-memory database and a loopback API server; the
// subject "s1" exists.
class LiveFlashcardsTest : public DocumentStoreTest {
protected:
    LiveFlashcardsTest() { put(subject, {{"name", str("Biology")}}); }

    LiveFlashcardsRepository makeRepository() const
    {
        return LiveFlashcardsRepository(CardsStore(QStringLiteral("u1"), app, clock, zone), cache, server.service(), clock,
                                        zone);
    }

    // A usable stored summary: `learnedToday` cards first reviewed today, 10 good cards due later,
    // 40 unseen and 3 queued, 4 buried, 5 suspended, 99 in all.
    void storeSummary(qint64 learnedToday, std::optional<qint64> target = std::nullopt, bool needsRecompute = false)
    {
        const QString laterHour = QString::number(clock->now().toMSecsSinceEpoch() / 3'600'000 + 5);
        DocumentFields summary{{"schemaVersion", integer(1)}, {"total", integer(99)}, {"unseen", integer(40)},
                               {"queued", integer(3)}, {"buried", integer(4)}, {"suspended", integer(5)},
                               {"reviewDueByEpochHour", map({{laterHour, integer(10)}})},
                               {"firstReviewByAnkiDay",
                                map({{ReviewSummaryQuickStatsDeriver::ankiDayKey(clock->now()), integer(learnedToday)}})}};
        if (needsRecompute)
            summary.insert("needsRecompute", boolean(true));
        DocumentFields fields{{"name", str("Biology")}, {"cardsManifest", map({{"reviewSummaryV1", map(summary)}})}};
        if (target)
            fields.insert("targetNewCardsPerDay", integer(*target));
        put(subject, fields);
    }

    // Stores card documents under their ids in as few commits as the database allows.
    void putCards(const QList<std::pair<QString, DocumentFields>>& documents) const
    {
        WriteBatch batch;
        for (const auto& [id, fields] : documents) {
            WriteFields write;
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                write.insert(it.key(), it.value());
            batch.set(cards.document(id), write);
            if (batch.size() == WriteBatch::maximumWrites) {
                database->commit(batch);
                batch = WriteBatch();
            }
        }
        if (!batch.isEmpty())
            database->commit(batch);
    }

    // Counts the queries of the subject's card collection from now on; `during` runs inside each.
    void countCardQueries(std::function<void()> during = {})
    {
        cardQueries = 0;
        database->setFaultHook([this, during](InMemoryDocumentDatabase::Operation operation, const QString& path) {
            if (operation == InMemoryDocumentDatabase::Operation::query && path == cardsPath) {
                ++cardQueries;
                if (during)
                    during();
            }
        });
    }

    QTimeZone zone = QTimeZone::utc();
    std::shared_ptr<QuickStatsCache> cache = std::make_shared<QuickStatsCache>(clock);
    ApiServer server;
    LiveFlashcardsRepository repository = makeRepository();
    DocumentPath subject = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1"));
    CollectionPath cards = subject.collection(QStringLiteral("cards"));
    CollectionPath contents = subject.collection(QStringLiteral("cardContent"));
    CollectionPath logs = subject.collection(QStringLiteral("reviewLogs"));
    QString cardsPath = QStringLiteral("/userFlashcardSets/u1/flashcardSets/s1/cards");
    std::atomic<int> cardQueries{0};
};

} // namespace sorvel::testing
