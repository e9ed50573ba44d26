/*
 * Lets a test decide when, in which order and with what result the calls of a cards repository
 * end. A repository call records its arguments, then blocks its calling thread in HeldCalls until
 * the test answers the promise at that call's index. The usual order is to start the work, wait
 * for the call count, then answer by index. A call left unanswered keeps its thread blocked, so a
 * test has to answer what it starts.
 */
#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvel::testing {

// The slug is fixed, and without a date updatedAt is a null QDateTime.
inline FlashcardDeckShare deckShare(const QString& url, qint64 count, const QDateTime& updatedAt = {}, bool existing = false)
{
    FlashcardDeckShare share;
    share.slug = QStringLiteral("s");
    share.url = url;
    share.cardCount = count;
    share.updatedAt = updatedAt;
    share.existing = existing;
    return share;
}

inline FlashcardApkgExport apkg(const QString& url)
{
    FlashcardApkgExport exported;
    exported.url = url;
    return exported;
}

// Calls of one kind held until the test answers them, in any order.
template <class T>
class HeldCalls {
public:
    // Registers a promise for this call and blocks until it is answered. The future is taken
    // before the promise is published, and the lock is released before blocking, so other calls
    // can register and the test can answer at once. An exception set on the promise is rethrown
    // here, into the code that made the call.
    T wait()
    {
        auto answer = std::make_shared<std::promise<T>>();
        auto future = answer->get_future();
        {
            std::lock_guard lock(mutex_);
            answers_.push_back(answer);
        }
        arrived_.notify_all();
        return future.get();
    }
    // Gives up after five seconds and returns false. Answered calls stay in the list, so the count
    // covers all calls so far: to wait for a second call, ask for 2 even when the first has been
    // answered.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return answers_.size() >= count; });
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }
    // Indexes follow arrival and start at 0; one not yet reached throws std::out_of_range. The
    // reference stays valid after the lock is gone, since entries are never removed and growth of
    // the vector moves pointers, not promises. A promise takes one answer; a second one throws.
    std::promise<T>& at(std::size_t index)
    {
        std::lock_guard lock(mutex_);
        return *answers_.at(index);
    }
    void fail(std::size_t index, const QString& message)
    {
        at(index).set_exception(std::make_exception_ptr(Error(message)));
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::shared_ptr<std::promise<T>>> answers_;
};

// A cards repository whose list, delete, state, share and export calls wait for the test; what it
// was asked is recorded.
class HeldFlashcardsRepository : public FlashcardsRepository {
public:
    HeldFlashcardsRepository() : FlashcardsRepository(Clock::system()) {}
    using FlashcardsRepository::loadReviewSession;
    HeldCalls<QList<Flashcard>> lists;
    HeldCalls<void> deletes;
    HeldCalls<void> changes;
    HeldCalls<FlashcardDeckShare> shares;
    HeldCalls<void> revokes;
    HeldCalls<FlashcardApkgExport> exports;
    // Guards the records below, apart from the locks inside each HeldCalls. The methods release it
    // before they wait; holding it there would block the next call that has something to record.
    std::mutex mutex;
    QList<QString> deletedIds;
    QList<std::pair<QList<QString>, FlashcardStateChange>> changed;
    QList<bool> shareRefreshes;
    // An empty optional stands for a request without card ids, which differs from a list that is
    // empty.
    QList<std::optional<QList<QString>>> exportedIds;
    int drops = 0;
    int listCalls = 0;
    // When set, lists answer at once with these cards instead of waiting.
    std::optional<QList<Flashcard>> listReply;

    // Affects later calls; a list call already waiting still needs its own answer.
    void answerListsWith(const QList<Flashcard>& cards)
    {
        std::lock_guard lock(mutex);
        listReply = cards;
    }
    int listCount()
    {
        std::lock_guard lock(mutex);
        return listCalls;
    }

    QList<Flashcard> fetchFlashcards(const QString&) override { return {}; }
    // listCalls also counts the calls answered at once from listReply, which lists.count() does
    // not see.
    QList<Flashcard> listFlashcards(const QString&, const std::optional<FlashcardFileScope>&) override
    {
        {
            std::lock_guard lock(mutex);
            ++listCalls;
            if (listReply)
                return *listReply;
        }
        return lists.wait();
    }
    void dropCachedCardMetas(const QString&) override
    {
        std::lock_guard lock(mutex);
        ++drops;
    }
    FlashcardReviewSession loadReviewSession(const QString&, qint64) override { return {}; }
    QuickStats fetchCachedQuickStats(const QString&) override { return {}; }
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString&) override { return std::nullopt; }
    void submitReview(const QString&, const QString&, FlashcardReviewRating, std::optional<std::chrono::duration<double>>) override {}
    void changeCardState(const QString&, const QList<QString>& ids, const FlashcardStateChange& change) override
    {
        {
            std::lock_guard lock(mutex);
            changed.append({ids, change});
        }
        changes.wait();
    }
    // The id is recorded before the answer, so a delete that later fails is in deletedIds too.
    void deleteCard(const QString&, const QString& id) override
    {
        {
            std::lock_guard lock(mutex);
            deletedIds.append(id);
        }
        deletes.wait();
    }
    FlashcardDeckShare createOrRefreshShare(const QString&, bool refresh) override
    {
        {
            std::lock_guard lock(mutex);
            shareRefreshes.append(refresh);
        }
        return shares.wait();
    }
    void revokeShare(const QString&) override { revokes.wait(); }
    FlashcardApkgExport exportApkg(const QString&, const std::optional<QList<QString>>& ids) override
    {
        {
            std::lock_guard lock(mutex);
            exportedIds.append(ids);
        }
        return exports.wait();
    }
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> previewIntervals(const QString&, const QString&,
                                                                                     const QDateTime&) override
    {
        return {};
    }
};

} // namespace sorvel::testing
