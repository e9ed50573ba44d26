/*
 * Supplies in-memory repositories for workspace tests, with public switches that make calls fail,
 * wait or return chosen values. The calls read these switches when they run, so a test can change
 * them after handing the repositories out. Switches and counters are mostly atomic, and the rename
 * and deletion lists have a mutex, so calls may run on another thread than the test.
 * WorkspaceRepositories owns one fake of each kind and hands the same ones out through review().
 */
#pragma once

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// A gate a repository call waits at until the test opens it.
class Gate {
public:
    // Counts the caller in before it waits, so waitForWaiter() can tell that a call has arrived.
    // The count is not lowered on leaving, and a caller that finds the gate open is counted too.
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        // Callers and waitForWaiter() share one condition variable under different conditions, so
        // everyone is woken to check their own.
        changed_.notify_all();
        // The condition is tested before sleeping, so an open gate lets the caller straight
        // through. While asleep the wait gives up the mutex, which lets open() take it.
        changed_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Lets a test act while a call is held: close the gate, start the call, wait here, then change
    // things and open. It returns false after five seconds, so a call that doesn't arrive fails
    // the test and doesn't hang it.
    bool waitForWaiter()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return waiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    // Open at first, so tests that don't care about timing need not touch the gate.
    bool open_ = true;

public:
    void close()
    {
        std::lock_guard lock(mutex_);
        // Nobody waits for a closed gate, so no one is notified. A held caller checks open_ again
        // after waking, so closing right after open() can keep it held.
        open_ = false;
    }
};

class FakeFlashcardSets : public FlashcardSetsRepositoryMock {
public:
    static FlashcardSet named(const QString& name)
    {
        FlashcardSet set;
        set.name = name;
        return set;
    }

    // Waits at the gate before reading fetchFails and set, so what a test changes while the call
    // is held decides its answer.
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override
    {
        ++fetches;
        gate.pass();
        if (fetchFails)
            throw SorvelError::network(QStringLiteral("offline"));
        if (!set)
            return std::nullopt;
        // The id goes on a copy, so one stored set answers for whichever id is asked: "set-1" gets
        // Biology with the id "set-1".
        FlashcardSet found = *set;
        found.id = setId;
        return found;
    }
    void renameFlashcardSet(const QString& setId, const QString& name) override
    {
        {
            // Recorded before the wait and the failure, so a test can see a rename that is still
            // unanswered. The inner block drops the mutex before the wait, or a held rename would
            // block deletions and the test's own reads.
            std::lock_guard lock(mutex);
            renames << setId + "|" + name;
        }
        if (holdRenames)
            renameReleases.next(); // a cancelled call leaves here, as a cancelled request does
        if (renameFails)
            throw SorvelError::validation(QStringLiteral("Enter a subject name."));
        // Reached only by a rename that neither failed nor was cancelled, so this count can stay
        // below the length of renames.
        ++renamesAnswered;
    }
    void deleteFlashcardSet(const QString& setId) override
    {
        std::lock_guard lock(mutex);
        // Recorded before the throw, so a failed deletion is listed as well. The lock guard frees
        // the mutex as the exception leaves.
        deletions << setId;
        if (deleteFails)
            throw SorvelError::network(QStringLiteral("offline"));
    }

    // Reset it to have a fetch find no set, which is a different answer from the error fetchFails
    // gives.
    std::optional<FlashcardSet> set = named(QStringLiteral("Biology"));
    std::atomic<bool> fetchFails = false;
    std::atomic<bool> renameFails = false;
    std::atomic<bool> deleteFails = false;
    std::atomic<int> fetches = 0;
    // While set, each rename waits for a value sent on renameReleases.
    std::atomic<bool> holdRenames = false;
    Channel<int> renameReleases;
    std::atomic<int> renamesAnswered = 0;
    Gate gate;
    // Guards renames and deletions. Take it to read them while calls may still be running.
    std::mutex mutex;
    QStringList renames;
    QStringList deletions;
};

class FakeSetFiles : public SetFilesRepositoryMock {
public:
    FakeSetFiles()
    {
        // A default action, which a test can replace with its own expectation. It reads fails and
        // metadata at the time of the call.
        ON_CALL(*this, fetchSubjectBuildMetadata).WillByDefault([this](const QString&) -> std::optional<SubjectBuildMetadata> {
            if (fails)
                throw SorvelError::network(QStringLiteral("offline"));
            return metadata;
        });
    }
    std::optional<SubjectBuildMetadata> metadata = SubjectBuildMetadata{};
    std::atomic<bool> fails = false;
};

class FakeFlashcards : public FlashcardsRepositoryMock {
public:
    FakeFlashcards()
    {
        ON_CALL(*this, fetchCachedQuickStats).WillByDefault([this](const QString&) {
            // Counted before the failure check, so failed reads count too.
            ++reads;
            if (fails)
                throw SorvelError::network(QStringLiteral("offline"));
            QuickStats stats;
            stats.due = due;
            return stats;
        });
    }
    std::atomic<qint64> due = 4;
    std::atomic<bool> fails = false;
    std::atomic<int> reads = 0;
};

class FakeQuizzes : public QuizzesRepositoryMock {
public:
    std::optional<qint64> countQuizzes(const QString&) override
    {
        if (fails)
            throw SorvelError::network(QStringLiteral("offline"));
        return count;
    }
    std::atomic<qint64> count = 2;
    std::atomic<bool> fails = false;
};

class FakeTabPreferences : public ReviewTabPreferencesRepository {
public:
    std::optional<QString> lastTab(const QString& setId) const override { return lastTabs.value(setId); }
    void saveLastTab(const std::optional<QString>& value, const QString& setId) override
    {
        // The log keeps removals as "(removed)", which the hash can't show because the entry is
        // gone from it.
        saved << value.value_or(QStringLiteral("(removed)"));
        if (value)
            lastTabs.insert(setId, *value);
        else
            lastTabs.remove(setId);
    }
    std::optional<QString> practiceSide(const QString& setId) const override { return sides.value(setId); }
    void savePracticeSide(const std::optional<QString>& value, const QString& setId) override
    {
        if (value)
            sides.insert(setId, *value);
    }

    QHash<QString, QString> lastTabs;
    QHash<QString, QString> sides;
    QStringList saved;
};

// The repositories of one workspace, each a fake the test can steer.
struct WorkspaceRepositories {
    // Held by their fake types, so a test can reach the switches that the repository interfaces
    // don't have.
    std::shared_ptr<FakeFlashcardSets> sets = std::make_shared<FakeFlashcardSets>();
    std::shared_ptr<::testing::NiceMock<FakeSetFiles>> setFiles = std::make_shared<::testing::NiceMock<FakeSetFiles>>();
    std::shared_ptr<::testing::NiceMock<FakeFlashcards>> flashcards = std::make_shared<::testing::NiceMock<FakeFlashcards>>();
    std::shared_ptr<::testing::NiceMock<FakeQuizzes>> quizzes = std::make_shared<::testing::NiceMock<FakeQuizzes>>();
    std::shared_ptr<FakeTabPreferences> preferences = std::make_shared<FakeTabPreferences>();

    // Each call makes a new bundle over the same five fakes, so steering a member here affects
    // every bundle made from it.
    ReviewFeatureDependencies review() const
    {
        return ReviewFeatureDependencies{
            .flashcardSetsRepository = sets,
            .flashcardsRepository = flashcards,
            .setFilesRepository = setFiles,
            .tabPreferencesRepository = preferences,
            .quizzesRepository = quizzes,
        };
    }
};

} // namespace sorvel::testing
