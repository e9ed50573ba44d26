/*
 * Each fake repository joins a domain interface, or a mock of one, with a shared base that does
 * the bookkeeping. An overridden call reports its name and arguments to that base, which logs it,
 * may keep it waiting and may throw, and only then is an answer copied out of the fields the test
 * filled. The log, the errors, the gates and the copying of answers share one mutex, as the code
 * under test may call from other threads. A separate recorder gathers feature log lines in the
 * same guarded way.
 */
#pragma once

// Repositories of the subjects feature in memory: each answers what the test set, fails with the
// error it was given, records its calls in order and may hold a call at a gate.

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/PlannerHomeRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// What a fake's calls share: the log, and the error the next call of a name throws.
class FakeCalls {
public:
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Matches on the start of the entry, so a bare name counts its calls with whatever arguments.
    // count("rename s1") finds "rename s1 Maths" but also "rename s10 Maths".
    qsizetype count(const QString& prefix) const
    {
        std::lock_guard lock(mutex_);
        return std::count_if(calls_.cbegin(), calls_.cend(), [&](const QString& call) { return call.startsWith(prefix); });
    }
    void clear()
    {
        // Only the record is emptied. Errors set by fail and gates set by hold stay in force, so a
        // test can clear the calls of its setup and go on with the same behaviour.
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Every later call of `name` throws the error.
    void fail(const QString& name, std::exception_ptr error)
    {
        std::lock_guard lock(mutex_);
        failures_.insert(name, std::move(error));
    }
    void succeed(const QString& name)
    {
        std::lock_guard lock(mutex_);
        failures_.remove(name);
    }
    // Every later call of `name` waits at the gate first.
    void hold(const QString& name, std::shared_ptr<Gate> gate)
    {
        std::lock_guard lock(mutex_);
        gates_.insert(name, std::move(gate));
    }

protected:
    // Records "name args", waits at its gate, then throws its error if it has one.
    void called(const QString& name, const QString& arguments = {})
    {
        // Gate and error are copied out under the lock and used after it is released. Waiting with
        // the mutex held would block calls() and count() just when a test wants to look at the
        // held call.
        std::shared_ptr<Gate> gate;
        std::exception_ptr error;
        {
            std::lock_guard lock(mutex_);
            // The entry is written before the wait, so a test can see that a call has arrived
            // while it is still held. Without arguments the entry is the bare name, with no space
            // after it.
            calls_.append(arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments);
            gate = gates_.value(name);
            // The error is chosen on arrival: a fail or succeed made while this call waits at its
            // gate changes later calls, not this one. A name without an entry gives a null
            // pointer, which means no error.
            error = failures_.value(name);
        }
        if (gate)
            gate->pass();
        if (error)
            std::rethrow_exception(error);
    }
    // The value comes in by reference and is copied while the lock is held. The mutex is not
    // recursive, so this can't be called from a block that already holds it.
    template <class T>
    T read(const T& value) const
    {
        std::lock_guard lock(mutex_);
        return value;
    }
    mutable std::mutex mutex_;

private:
    QStringList calls_;
    QMap<QString, std::exception_ptr> failures_;
    QMap<QString, std::shared_ptr<Gate>> gates_;
};

// The feature log's entries while it lives.
class FeatureLogEntries {
public:
    // The sink keeps a pointer to this object, so the object must stay where it is for as long as
    // the sink is set.
    FeatureLogEntries()
    {
        FeatureLog::setSink([this](const QString& level, const QString& event, const QString& message) {
            std::lock_guard lock(mutex_);
            entries_ << level + QLatin1Char(' ') + event + QLatin1Char(' ') + message;
        });
    }
    // The sink is taken away before the mutex and the list it writes to are destroyed.
    ~FeatureLogEntries() { FeatureLog::setSink({}); }
    QStringList of(const QString& event)
    {
        // Flushing comes before locking because the sink takes the same mutex to add its entries.
        FeatureLog::flush();
        std::lock_guard lock(mutex_);
        // The spaces on both sides keep "load" from matching "reload". An entry with an empty
        // message still ends in a space, so it is found too.
        return entries_.filter(QLatin1Char(' ') + event + QLatin1Char(' '));
    }

private:
    std::mutex mutex_;
    QStringList entries_;
};

inline std::exception_ptr offline() { return std::make_exception_ptr(SorvelError::network()); }

class FakeSubjects : public FlashcardSetsRepository, public FakeCalls {
public:
    QList<FlashcardSet> sets;
    CreatedFlashcardSet created{QStringLiteral("new-set"), false};

    // The sets as they stood when asked: a held read answers late with what it read then.
    QList<FlashcardSet> fetchFlashcardSets() override
    {
        // Copied before called(), unlike the other answers here, so that sets changed during a
        // hold don't show up in this reply.
        QList<FlashcardSet> asked = read(sets);
        called(QStringLiteral("fetch"));
        return asked;
    }
    CreatedFlashcardSet createFlashcardSet(const QString& name) override
    {
        called(QStringLiteral("create"), name);
        // Read after the gate, so a test can still change the answer while the call is held.
        return read(created);
    }
    void attachCorpus(const QString& setId, const QString& vertical) override
    {
        called(QStringLiteral("attach"), setId + QLatin1Char(' ') + vertical);
    }
    void renameFlashcardSet(const QString& setId, const QString& name) override
    {
        called(QStringLiteral("rename"), setId + QLatin1Char(' ') + name);
    }
    void deleteFlashcardSet(const QString& setId) override { called(QStringLiteral("delete"), setId); }
    // The subjects refused a delete, with the sentence each is refused with.
    QMap<QString, QString> refusals;
    std::optional<QString> deleteRefusal(const QString& setId) override
    {
        // Looking up the entry rather than its value keeps a refusal with an empty sentence apart
        // from no refusal. The question isn't logged, and fail and hold have no effect on it.
        const auto refusal = refusals.constFind(setId);
        return refusal != refusals.cend() ? std::optional<QString>(*refusal) : std::nullopt;
    }
};

class FakeSubjectPlan : public SubjectPlanRepositoryMock, public FakeCalls {
public:
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) override
    {
        // Only an exam basis is accepted: with another alternative std::get throws
        // std::bad_variant_access before anything is recorded. A missing review start is logged as
        // "-", so the fields keep their places.
        const auto& exam = std::get<LearningPlanBasis::Exam>(basis.basis);
        called(QStringLiteral("anchor"), QStringList{setId, exam.examDate, exam.reviewStartDate.value_or(QStringLiteral("-")),
                                                     exam.curriculumInput, timeZone}
                                             .join(QLatin1Char(' ')));
    }
};

class FakePlanner : public PlannerHomeRepositoryMock, public FakeCalls {
public:
    std::optional<PlannerTodayResponse> today;

    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override
    {
        called(QStringLiteral("today"), timeZone.value_or(QString()));
        return read(today);
    }
};

class FakeDocuments : public DocumentsRepositoryMock, public FakeCalls {
public:
    QMap<QString, QMap<QString, SetFileSchedule>> schedules;
    SetFileScheduleReply reply;
    QList<SetFileSchedulePatch> patches;

    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override
    {
        called(QStringLiteral("schedules"), setId);
        // The whole map is copied under the lock and searched afterwards. A set without schedules
        // gives an empty map.
        return read(schedules).value(setId);
    }
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override
    {
        {
            // The patch is stored before called(), so an update that is held or fails has still
            // left its patch. The block ends first because called() takes the same mutex.
            std::lock_guard lock(mutex_);
            patches.append(patch);
        }
        called(QStringLiteral("update"), setId + QLatin1Char(' ') + patch.sourceId);
        return read(reply);
    }
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override
    {
        called(QStringLiteral("putBack"), setId + QLatin1Char(' ') + fileHash);
    }
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override
    {
        called(QStringLiteral("deleteFile"), setId + QLatin1Char(' ') + fileHash);
    }
    // The files refused a delete, by hash, with the sentence each is refused with.
    QMap<QString, QString> refusals;
    // Refusals go by file hash alone, so one entry holds for the file in whatever set is asked
    // about.
    std::optional<QString> fileDeleteRefusal(const QString&, const QString& fileHash) override
    {
        const auto refusal = refusals.constFind(fileHash);
        return refusal != refusals.cend() ? std::optional<QString>(*refusal) : std::nullopt;
    }
};

class FakeLibrary : public LibraryRepository, public FakeCalls {
public:
    LibraryState state;
    // Folders made and renamed are kept in `state`, as the server keeps them.
    bool keepsWrites = false;
    // What a write answers; the current state is added unless `replyWithoutState`.
    QList<LibraryPlacement> placements;
    bool replyWithoutState = false;

    LibraryState fetchLibrary() override
    {
        called(QStringLiteral("fetchLibrary"));
        return read(state);
    }
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentId) override
    {
        called(QStringLiteral("createFolder"), name + QLatin1Char(' ') + parentId.value_or(QStringLiteral("-")));
        // Reached only when called() didn't throw, so a failed create leaves the state as it was.
        if (keepsWrites) {
            std::lock_guard lock(mutex_);
            LibraryFolder made;
            // Id and order both come from the number of folders before the new one: with two
            // folders present it becomes "made-2" with order 2.
            made.id = QStringLiteral("made-") + QString::number(state.folders.size());
            made.name = name;
            made.parentId = parentId;
            made.order = double(state.folders.size());
            state.folders.append(made);
        }
        return writeReply();
    }
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override
    {
        called(QStringLiteral("renameFolder"), folderId + QLatin1Char(' ') + name);
        if (keepsWrites) {
            std::lock_guard lock(mutex_);
            // An id that isn't found changes nothing and still gets a normal reply.
            for (LibraryFolder& folder : state.folders)
                if (folder.id == folderId)
                    folder.name = name;
        }
        return writeReply();
    }
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& request) override
    {
        // A missing parent or index is logged as "-", so index 0 stays distinct from no index. The
        // placement is only recorded and never changes the state, whatever keepsWrites says.
        called(QStringLiteral("place"), QStringList{toRaw(request.kind), request.id, request.parentId.value_or(QStringLiteral("-")),
                                                    request.index ? QString::number(*request.index) : QStringLiteral("-")}
                                            .join(QLatin1Char(' ')));
        return writeReply();
    }
    LibraryWriteReply deleteFolder(const QString& folderId) override
    {
        called(QStringLiteral("deleteFolder"), folderId);
        return writeReply();
    }

private:
    LibraryWriteReply writeReply() const
    {
        // Takes the lock itself, so the writes above close their own locked block before they ask
        // for the reply.
        std::lock_guard lock(mutex_);
        LibraryWriteReply reply;
        if (!replyWithoutState)
            reply.library = state;
        reply.placements = placements;
        return reply;
    }
};

} // namespace sorvel::testing
