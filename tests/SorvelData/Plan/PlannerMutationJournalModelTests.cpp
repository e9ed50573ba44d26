// The planner journal against a plain reference model: seeded random sequences of appends, resets,
// attempts, successors, acknowledgements, prunes, discards, removals and restarts, with writes
// failing on purpose at both failure points, compared with the model after every step: the list in
// memory, the file on disk, the next sequence and what the read operations answer.
//
// SORVEL_JOURNAL_MODEL_SEQUENCES sets the number of sequences (default 2000, 250 under the
// sanitizers); a failure names the seed that reproduces it.
#include "PlannerJournalFixtures.h"

#include "SorvelStorage/PosixFiles.h"

#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Journal = PlannerMutationJournal;
using Record = JournalRecord;
using Payload = JournalPayload;
using Point = AtomicMutationJournalWriteFailurePoint;
using State = PlannerMutationDeliveryState;
using Ack = PlannerMutationAcknowledgement;

// Draw::action produces the other six kinds; a reset comes from the journal's beginReset, and
// runSequence registers it afterwards. A record can stay in the list as acknowledged only if it is
// complete, finalize or admit, because acknowledge() removes the rest.
enum class Kind { reset, admit, complete, finalize, startTask, startNext, handoff };

// What the model knows of a record from the way it was made; it never asks the payload.
struct Info {
    QString setId;
    Kind kind = Kind::complete;
    QString taskId;
    bool skip = false;
    // Set only when the record itself carries a generation. When it is empty, Model::known() falls
    // back on what the acknowledgement or the chosen successor tells.
    std::optional<qint64> generation;
};

// Times the model orders by their position; "soon" reads as no time.
const QStringList times{"2026-01-05T10:00:00Z", "2026-01-05T11:00:00.000Z", "2026-01-05T11:00:00.001Z",
                        "2026-01-05T12:00:00Z"};
// Gives the position in the list, 0 to 3, so "2026-01-05T11:00:00.001Z" ranks 2, just above the
// same hour at rank 1. A text outside the list has no rank, and reflects() then refuses the
// comparison.
std::optional<qint64> timeRank(const QString& text)
{
    const qsizetype i = times.indexOf(text);
    // The second and third differ by a millisecond; the first two by an hour.
    return i < 0 ? std::nullopt : std::optional<qint64>(i);
}

// The milliseconds are written out even when zero: 1500 gives "1970-01-01T00:00:01.500Z". append()
// uses this text for the completion time it fills in, so it must match the journal's character for
// character.
QString createdText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

// Each changing operation builds the complete next list from memory and passes it to write(),
// which alone decides what reaches disk and memory. An operation that has nothing to change
// returns true without calling write(), so an armed failure must not show there. reload() stands
// for a restart.
class Model {
public:
    QList<Record> memory;
    // Differs from memory after a write that failed past the rename: the file holds the new list,
    // memory the old one. The next successful write, built from memory, or a reload brings them
    // together again.
    QList<Record> disk;
    bool fileExists = false;
    quint64 nextSequence = 1;
    std::optional<Point> failure;
    // Must have an entry before a record reaches memory or disk: looking up an unknown id yields a
    // default Info, whose empty set id matches neither set. Entries outlast their records, since a
    // reload can bring back a record that was on disk but not in memory.
    QHash<QString, Info> infos;

    // False when the write fails (and the operation with it).
    bool write(const QList<Record>& next)
    {
        // The new content exists only in the temporary file here, so neither the journal file nor
        // memory changes.
        if (failure == Point::afterTemporaryFileSync)
            return false;
        disk = next;
        fileExists = true;
        // The file has already been replaced when this failure strikes. The operation still counts
        // as failed, so memory keeps the old list.
        if (failure == Point::afterRename)
            return false;
        memory = next;
        return true;
    }

    qsizetype find(const QString& id) const
    {
        for (qsizetype i = 0; i < memory.size(); ++i)
            if (memory[i].id == id)
                return i;
        return -1;
    }

    // Returns the earliest pending reset of the set. The pointer goes into memory and is good only
    // until the next successful write replaces that list.
    const Record* pendingReset(const QString& setId) const
    {
        for (const Record& r : memory)
            if (infos[r.id].kind == Kind::reset && r.deliveryState == State::pending && infos[r.id].setId == setId)
                return &r;
        return nullptr;
    }

    // Null unless acknowledgement, admission and attachment are all present. The result points
    // into the given record and must not outlive it.
    static const PlanTaskAttemptAttachment* attachment(const Record& r)
    {
        if (!r.acknowledgement || !r.acknowledgement->assessmentAdmission || !r.acknowledgement->assessmentAdmission->attachment)
            return nullptr;
        return &*r.acknowledgement->assessmentAdmission->attachment;
    }

    // The record's own generation wins, then the attachment's, then the one observed by the
    // selected successor. Empty means unknown, which prune() and discard() both treat like
    // generation 0.
    std::optional<qint64> known(const Record& r) const
    {
        if (infos[r.id].generation)
            return infos[r.id].generation;
        if (const auto* a = attachment(r))
            return a->progressResetGeneration;
        return r.selectedSuccessor ? r.selectedSuccessor->observedProgressResetGeneration : std::nullopt;
    }

    static bool completes(const Info& info)
    {
        return info.kind == Kind::complete || info.kind == Kind::finalize;
    }

    // Tells whether the snapshot already shows this completion or skip, so that the record is no
    // longer needed. A listed task decides by its status; only if neither task id is listed do the
    // plan versions decide.
    bool reflects(const Record& r, const std::optional<Ack>& ack, const SubjectPlanSnapshot& p) const
    {
        const Info& info = infos[r.id];
        // A missing generation equals 0 here, and only the record's own counts: one known merely
        // through its attachment still compares as 0.
        if (info.generation.value_or(0) != p.progressResetGeneration.value_or(0))
            return false;
        QStringList ids;
        if (!info.taskId.isEmpty())
            ids.append(info.taskId);
        if (ack && ack->completedTaskId)
            ids.append(*ack->completedTaskId);
        for (const SubjectPlanTask& task : p.tasks)
            if (ids.contains(task.id))
                return task.status.value == (info.skip ? PlanTaskStatusCase::skipped : PlanTaskStatusCase::done);
        if (!ack || !ack->plan)
            return false;
        const PlannerPlanVersion& v = *ack->plan;
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        // Only revisions named by the acknowledgement are compared. One that the snapshot lacks
        // counts as the lowest number, so an acknowledged inputsRevision of 1 is not reached by a
        // snapshot without one.
        if ((v.inputsRevision && p.inputsRevision.value_or(lowest) < *v.inputsRevision)
            || (v.projectionRevision && p.projectionRevision.value_or(lowest) < *v.projectionRevision)
            || (v.artifactRevision && p.artifactRevision.value_or(lowest) < *v.artifactRevision)
            || (v.planRevision && p.planRevision.value_or(lowest) < *v.planRevision))
            return false;
        if (p.subjectId != v.subjectId || p.date != v.date)
            return false;
        // An unreadable time on either side makes this false: the snapshot's falls to the lowest
        // value, the acknowledgement's rises to the highest. Equal times are enough.
        return timeRank(p.asOf).value_or(lowest) >= timeRank(v.asOf).value_or(std::numeric_limits<qint64>::max());
    }

    // Removal in one write. When every record is kept the write is skipped, so the operation
    // succeeds even with a failure armed and no file is created.
    template <class Keep>
    bool filter(Keep keep)
    {
        QList<Record> next;
        for (const Record& r : memory)
            if (keep(r))
                next.append(r);
        return next.size() == memory.size() || write(next);
    }

    // ---- the operations: false when the real one must fail ----

    bool append(const Record& record)
    {
        // The id is the identity of an action, so a repeat changes nothing. The exception is an
        // acknowledged admission, which becomes pending again in its old place, with its sequence,
        // attempt count and acknowledgement untouched.
        if (const qsizetype i = find(record.id); i >= 0) {
            if (infos[record.id].kind != Kind::admit || memory[i].deliveryState != State::acknowledged)
                return true;
            QList<Record> next = memory;
            next[i].deliveryState = State::pending;
            return write(next);
        }
        Record stored = record;
        stored.sequence = nextSequence;
        // A completion without input is stored with one: status "done" at the record's creation
        // time. The new payload is built in full before the assignment replaces the one that
        // `bare` points into.
        if (const auto* bare = stored.payload.as<Payload::Complete>(); bare && !bare->input) {
            CompletePlanTaskInput input;
            input.status = "done";
            input.completedAt = createdText(record.createdAtMs);
            stored.payload = Payload::complete(bare->setId, bare->taskId, input);
        }
        QList<Record> next = memory;
        next.append(stored);
        if (!write(next))
            return false;
        // The number is used up only once the write has succeeded. After a failed append the next
        // one gets the same sequence, even if the failed record did reach the file.
        ++nextSequence;
        return true;
    }

    // An unknown id is no error and writes nothing. Passing no error clears the one left by an
    // earlier attempt.
    bool attempt(const QString& id, const std::optional<QString>& error, qint64 now)
    {
        const qsizetype i = find(id);
        if (i < 0)
            return true;
        QList<Record> next = memory;
        ++next[i].attemptCount;
        next[i].lastAttemptAtMs = now;
        next[i].lastError = error;
        return write(next);
    }

    // Unlike the other operations, this one must fail for an unknown id, as it has no task to
    // answer with. The first choice stays in force: a second call returns the stored task and
    // writes nothing, whatever task it brings.
    bool successor(const QString& id, const SubjectPlanTask& task, std::optional<SubjectPlanTask>& inForce)
    {
        const qsizetype i = find(id);
        if (i < 0)
            return false;
        if (memory[i].selectedSuccessor) {
            inForce = memory[i].selectedSuccessor;
            return true;
        }
        QList<Record> next = memory;
        next[i].selectedSuccessor = task;
        inForce = task;
        return write(next);
    }

    bool remove(const QString& id)
    {
        return filter([&](const Record& r) { return r.id != id; });
    }

    // Overwrites an earlier acknowledgement, also with an empty one, and clears the last error.
    // The record keeps its place and sequence.
    bool mark(const QString& id, const std::optional<Ack>& ack)
    {
        const qsizetype i = find(id);
        if (i < 0)
            return true;
        QList<Record> next = memory;
        next[i].deliveryState = State::acknowledged;
        next[i].acknowledgement = ack;
        next[i].lastError.reset();
        return write(next);
    }

    // The order of the cases matters. An admission that got an attachment is marked and kept
    // before the completed run is looked at; other acknowledgements first drop the records
    // attached to that run. Then a record that completes nothing goes, and a completion goes only
    // if the snapshot already shows it.
    bool acknowledge(const QString& id, const std::optional<Ack>& ack, const std::optional<SubjectPlanSnapshot>& snapshot)
    {
        const qsizetype i = find(id);
        if (i < 0)
            return true;
        // A copy, because the filter below may replace memory and even remove this very record.
        // After that the index is stale, so remove() and mark() search by id again and do nothing
        // if it has gone.
        const Record found = memory[i];
        const Info info = infos[id];
        if (info.kind == Kind::admit && ack && ack->assessmentAdmission && ack->assessmentAdmission->attachment)
            return mark(id, ack);
        if (ack && ack->completedRunId) {
            const QString run = *ack->completedRunId;
            // This can be the first of two writes in one operation. If it fails the rest is not
            // tried, and the record stays unacknowledged in memory.
            if (!filter([&](const Record& r) { return !attachment(r) || attachment(r)->runId != run; }))
                return false;
        }
        if (!completes(info))
            return remove(id);
        if (snapshot && reflects(found, ack, *snapshot))
            return remove(id);
        return mark(id, ack);
    }

    // Compares generations before content. With a snapshot at generation 1, an acknowledged record
    // at 0 goes and one at 2 stays, as the snapshot is older than it.
    bool prune(const QString& setId, const SubjectPlanSnapshot& p)
    {
        const qint64 s = p.progressResetGeneration.value_or(0);
        return filter([&](const Record& r) {
            if (r.deliveryState == State::pending || infos[r.id].setId != setId)
                return true;
            const qint64 k = known(r).value_or(0);
            if (k != s)
                return k > s;
            // An admission of the current generation stays whatever the plan shows. A completion
            // whose generation 2 is known only from its attachment stays too under a snapshot at
            // 2, because reflects() reads its own missing generation as 0.
            return infos[r.id].kind == Kind::admit || !reflects(r, r.acknowledgement, p);
        });
    }

    bool removeAcknowledged(const QString& setId)
    {
        return filter([&](const Record& r) {
            return r.deliveryState == State::pending || infos[r.id].kind == Kind::admit || infos[r.id].setId != setId;
        });
    }

    // Without a generation the earliest pending reset is the boundary, and it goes along with what
    // came before it: of sequences 3, 4 (the reset) and 5, only 5 stays. If no reset is pending,
    // the set is emptied.
    bool discard(const QString& setId, std::optional<qint64> g)
    {
        if (!g) {
            const Record* reset = pendingReset(setId);
            const std::optional<quint64> cutoff = reset ? std::optional(reset->sequence) : std::nullopt;
            return filter([&](const Record& r) { return infos[r.id].setId != setId || (cutoff && r.sequence > *cutoff); });
        }
        return filter([&](const Record& r) {
            if (infos[r.id].setId != setId)
                return true;
            const auto k = known(r);
            // An unknown generation counts as 0, so such a record survives only a boundary of 0 or
            // less. Pending resets carry none and therefore go at boundary 1.
            return k ? *k >= *g : *g <= 0;
        });
    }

    // Memory is lost and taken from the file, so a change that failed after the rename takes
    // effect here. Sequences restart without gaps: 2 and 5 become 1 and 2, and the next is 3.
    void reload()
    {
        failure.reset();
        memory = fileExists ? disk : QList<Record>{};
        for (qsizetype i = 0; i < memory.size(); ++i)
            memory[i].sequence = quint64(i + 1);
        // Renumbering changes the file as well, but only when a number really moved.
        if (fileExists && memory != disk)
            disk = memory;
        nextSequence = quint64(memory.size() + 1);
    }

    QList<Record> pending(const QString& setId) const
    {
        QList<Record> out;
        for (const Record& r : memory)
            if (r.deliveryState == State::pending && infos[r.id].setId == setId)
                out.append(r);
        return out; // appended in sequence order already
    }

    // Takes pending and acknowledged records alike, since an acknowledged completion stays in the
    // journal until a plan shows it. Skips are left to skips(), and a missing generation matches 0
    // on both sides.
    QList<PlannerCompletionOverlay> completions(const QString& setId, std::optional<qint64> g) const
    {
        QList<PlannerCompletionOverlay> out;
        for (const Record& r : memory) {
            const Info& info = infos[r.id];
            if (info.setId == setId && info.generation.value_or(0) == g.value_or(0) && completes(info) && !info.skip)
                out.append({idsOf(info, r), r.createdAtMs});
        }
        return out;
    }

    QList<QList<QString>> skips(const QString& setId, std::optional<qint64> g) const
    {
        QList<QList<QString>> out;
        for (const Record& r : memory) {
            const Info& info = infos[r.id];
            if (info.setId == setId && info.generation.value_or(0) == g.value_or(0) && info.skip)
                out.append(idsOf(info, r));
        }
        return out;
    }

private:
    // Holds the record's own task id and, if different, the acknowledged one. Sorting makes the
    // order independent of which is which: own t3 with acknowledged t1 gives t1, t3.
    static QList<QString> idsOf(const Info& info, const Record& r)
    {
        QStringList ids{info.taskId};
        if (r.acknowledgement && r.acknowledgement->completedTaskId && *r.acknowledgement->completedTaskId != info.taskId)
            ids.append(*r.acknowledgement->completedTaskId);
        ids.sort();
        return ids;
    }
};

// Draws the actions, acknowledgements and snapshots of one sequence from a small universe, so that
// ids, tasks, runs and generations meet often.
class Draw {
public:
    explicit Draw(quint64 seed) : engine_(seed) {}

    // Gives 0 to n - 1, and n must be at least 1, so pick() must not get an empty list. The
    // standard leaves the distribution's algorithm to the library, so a seed repeats its sequence
    // only with the same one.
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(engine_)); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    template <class T>
    T pick(const QList<T>& from) { return from.at(below(int(from.size()))); }

    QString setId() { return pick(QStringList{"s1", "s2"}); }
    QString taskId() { return pick(QStringList{"t1", "t2", "t3", "t4"}); }
    std::optional<qint64> generation() { return pick(QList<std::optional<qint64>>{std::nullopt, 0, 1, 2}); }
    // For actions whose key does not hold the generation: one generation per key.
    static std::optional<qint64> generationOf(const QString& key)
    {
        // The same key must give the same generation: runSequence overwrites the Info of a
        // repeated id while the model keeps the first record. The fixed hash seed keeps this
        // stable between runs. Remainder 0 means no generation; 1, 2 and 3 mean 0, 1 and 2.
        const size_t n = qHash(key, 0) % 4;
        return n == 0 ? std::nullopt : std::optional<qint64>(qint64(n) - 1);
    }

    std::pair<Record, Info> action(qint64 createdAtMs)
    {
        // Braces evaluate from left to right, so the three draws come in a fixed order. They are
        // made for each kind, even where the task or generation is dropped later.
        Info info{setId(), Kind::complete, taskId(), false, generation()};
        Payload payload;
        std::optional<QString> requestId;
        // Three of the eight values make a completion or skip, the other five one kind each.
        switch (below(8)) {
        case 0:
        case 1:
        case 2: {
            // A bare completion has no input that could carry a generation, so the model must not
            // know one either. This is the case append() fills in.
            if (chance(0.1)) {
                info.generation.reset();
                payload = Payload::complete(info.setId, info.taskId, std::nullopt);
                break;
            }
            const std::optional<QString> status = pick(QList<std::optional<QString>>{std::nullopt, "done", "skipped"});
            // A missing status counts as a completion, the same as "done".
            info.skip = status == "skipped";
            payload = Payload::complete(info.setId, info.taskId, completionInput(info.generation, status));
            break;
        }
        case 3: {
            info.kind = Kind::finalize;
            FinalizePlanTaskAttemptInput input;
            input.quizId = "q";
            input.completedAt = "2026-01-05T12:00:00Z";
            input.observedProgressResetGeneration = info.generation;
            payload = Payload::finalize(info.setId, info.taskId, pick(QStringList{"a1", "a2"}), input);
            break;
        }
        case 4: {
            info.kind = Kind::startTask;
            StartPlanTaskInput input;
            input.clientRequestId = pick(QList<std::optional<QString>>{std::nullopt, "r1"});
            info.generation = generationOf(info.setId + info.taskId + input.clientRequestId.value_or("-"));
            input.observedProgressResetGeneration = info.generation;
            payload = Payload::startTask(info.setId, info.taskId, input);
            break;
        }
        case 5:
            info.kind = Kind::startNext;
            info.generation.reset();
            // The payload has no request id; it enters through the operation key, so r1 and r2
            // give different records for one set.
            requestId = pick(QStringList{"r1", "r2"});
            payload = Payload::startNext(info.setId, {});
            break;
        case 6:
            info.kind = Kind::admit;
            info.generation.reset();
            payload = Payload::admitAssessment(info.setId, pick(QStringList{"act1", "act2"}),
                                               {.offer = "offer", .operationId = "op", .quizId = "q"});
            break;
        default:
        {
            info.kind = Kind::handoff;
            const QString receipt = pick(QStringList{"rc1", "rc2"});
            info.generation = generationOf(info.setId + receipt);
            payload = Payload::completionHandoff(info.setId, {.completionReceiptId = receipt, .observedProgressResetGeneration = info.generation});
            break;
        }
        }
        // Has to wait until after the switch, because starting a task reads the task id for its
        // payload and its generation.
        if (info.kind != Kind::complete && info.kind != Kind::finalize)
            info.taskId.clear();
        Record record;
        // The same action drawn twice gets the same id, which is how repeated appends arise.
        record.id = Record::idForOperationKey(payload.operationKey(requestId));
        record.createdAtMs = createdAtMs;
        record.payload = payload;
        return {record, info};
    }

    std::optional<Ack> acknowledgement()
    {
        if (chance(0.1))
            return std::nullopt;
        Ack ack;
        // Drawn without regard to the record's own task, so the two ids often differ and the
        // overlays then carry both.
        if (chance(0.5))
            ack.completedTaskId = taskId();
        if (chance(0.2))
            ack.completedRunId = pick(QStringList{"run-1", "run-2"});
        if (chance(0.3))
            ack.plan = PlannerPlanVersion{.subjectId = setId(), .date = "2025-03-04", .asOf = pick(times + QStringList{"soon"}),
                                          .planRevision = pick(QList<std::optional<qint64>>{std::nullopt, 1, 2}),
                                          .inputsRevision = pick(QList<std::optional<qint64>>{std::nullopt, 1, 2})};
        if (chance(0.4)) {
            PlanTaskAttemptAttachment attachment;
            // The same two runs as for completedRunId, so that a later acknowledgement finds
            // attached records to drop.
            attachment.runId = pick(QStringList{"run-1", "run-2"});
            attachment.progressResetGeneration = below(3);
            ack.assessmentAdmission = PlanTaskStartResult{.attachment = attachment};
        }
        return ack;
    }

    SubjectPlanSnapshot snapshot()
    {
        QList<SubjectPlanTask> tasks;
        // A task is absent in 40 of 100 draws, which sends reflects() on to the version
        // comparison.
        for (const char* id : {"t1", "t2", "t3", "t4"})
            if (chance(0.6))
                tasks.append(planTask(id, pick(QList<PlanTaskStatusCase>{PlanTaskStatusCase::todo, PlanTaskStatusCase::done,
                                                                         PlanTaskStatusCase::skipped})));
        // The order matters when a record has two task ids, since the first one listed decides.
        std::shuffle(tasks.begin(), tasks.end(), engine_);
        SubjectPlanSnapshot s = planSnapshot(tasks, generation());
        s.subjectId = setId();
        s.asOf = pick(times + QStringList{"soon"});
        s.planRevision = pick(QList<std::optional<qint64>>{std::nullopt, 1, 2});
        s.inputsRevision = pick(QList<std::optional<qint64>>{std::nullopt, 1, 2});
        return s;
    }

    SubjectPlanTask successor()
    {
        SubjectPlanTask task = planTask(taskId());
        task.observedProgressResetGeneration = generation();
        return task;
    }

private:
    std::mt19937_64 engine_;
};

QString memoryBackedFolder()
{
    // Each step writes the file; memory keeps thousands of sequences quick.
    const QFileInfo shm("/dev/shm");
    // On Linux this folder is kept in memory. Where it is missing or not writable, the fixture
    // gets an empty template instead.
    return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/sorvel-journal-model-XXXXXX") : QString();
}

// One sequence; returns false after the first mismatch (reported through gtest).
bool runSequence(quint64 seed, int steps)
{
    Draw draw(seed);
    // Declared before the journal and so destroyed after it.
    JournalFixture f(memoryBackedFolder());
    std::unique_ptr<Journal> journal = f.open();
    Model model;

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << step);
        // Moves once per step, so creation and attempt times differ between steps. The model is
        // given the same reading.
        f.clock->advance(std::chrono::seconds(1));
        const qint64 now = f.clock->now().toMSecsSinceEpoch();
        const QString setId = draw.setId();
        // Picks from the model's list, which equals the journal's at the start of a step. About 15
        // of 100 ids are unknown on purpose, and with an empty list the id is always unknown.
        auto someId = [&] {
            return !model.memory.isEmpty() && draw.chance(0.85) ? draw.pick(model.memory).id : QStringLiteral("missing");
        };

        const int operation = draw.below(12);
        if (operation == 11) {
            // The old journal has to go first; assigning the new one directly would have both open
            // on the same file for a moment.
            journal.reset();
            journal = f.open();
            model.reload();
        } else {
            // Both sides get the same failure, for this step only. About 7.5 of 100 changing steps
            // fail at each point.
            if (draw.chance(0.15))
                model.failure = draw.chance(0.5) ? Point::afterTemporaryFileSync : Point::afterRename;
            journal->setInjectedWriteFailure(model.failure);
            bool expected = true;
            bool threw = false;
            try {
                switch (operation) {
                case 0:
                case 1:
                case 2: {
                    auto [record, info] = draw.action(now);
                    // Comes before append(), which looks up the kind of a repeated id. The model
                    // goes first here and in the later cases, so that `expected` is set when the
                    // journal throws.
                    model.infos.insert(record.id, info);
                    expected = model.append(record);
                    journal->append(record);
                    break;
                }
                // The journal goes first in this case, because it makes the operation id that the
                // model needs for its own record.
                case 3: {
                    const Record* pending = model.pendingReset(setId);
                    const std::optional<Record> existing = pending ? std::optional(*pending) : std::nullopt;
                    // A reset still pending is handed back without a write, so an armed failure
                    // must not surface then.
                    const bool writes = !existing;
                    expected = !writes || !model.failure;
                    Record reset;
                    try {
                        reset = journal->beginReset(setId);
                    } catch (const DurableMutationJournalError&) {
                        threw = true;
                        // The reset reached the file although the call failed. It is the last
                        // record there, and the model has to learn its id now, as a later restart
                        // loads it into memory.
                        if (model.failure == Point::afterRename) {
                            // The client operation id is the journal's; the file shows it.
                            const QList<Record> onDisk =
                                json::decodeBytes<QList<Record>>(posix::readFile(journal->filePath()).value_or("[]"));
                            model.infos.insert(onDisk.last().id, {setId, Kind::reset, {}, false, std::nullopt});
                            model.disk = onDisk;
                            model.fileExists = true;
                        }
                        break;
                    }
                    if (existing) {
                        EXPECT_EQ(reset, *existing);
                        break;
                    }
                    const QString operationId = reset.payload.as<Payload::ResetProgress>()->clientOperationId;
                    Record made;
                    made.payload = Payload::resetProgress(setId, operationId);
                    made.id = "reset|" + setId + "|" + operationId;
                    made.createdAtMs = now;
                    EXPECT_EQ(reset, made);
                    model.infos.insert(made.id, {setId, Kind::reset, {}, false, std::nullopt});
                    // Also catches a failure the journal swallowed: with one armed, the model's
                    // append returns false here.
                    EXPECT_TRUE(model.append(made));
                    break;
                }
                case 4: {
                    const QString id = someId();
                    const std::optional<QString> error = draw.chance(0.5) ? std::optional<QString>("HTTP 503") : std::nullopt;
                    expected = model.attempt(id, error, now);
                    const Error failure(error.value_or(QString()));
                    journal->recordAttempt(id, error ? &failure : nullptr);
                    break;
                }
                case 5: {
                    const QString id = someId();
                    const SubjectPlanTask task = draw.successor();
                    std::optional<SubjectPlanTask> inForce;
                    expected = model.successor(id, task, inForce);
                    // Throws for an unknown id or a failed write, which skips the comparison
                    // below.
                    const SubjectPlanTask answered = journal->recordSelectedSuccessor(id, task);
                    EXPECT_EQ(std::optional(answered), inForce);
                    break;
                }
                case 6: {
                    const QString id = someId();
                    const std::optional<Ack> ack = draw.acknowledgement();
                    const std::optional<SubjectPlanSnapshot> snapshot =
                        draw.chance(0.6) ? std::optional(draw.snapshot()) : std::nullopt;
                    expected = model.acknowledge(id, ack, snapshot);
                    journal->acknowledge(id, ack, snapshot);
                    break;
                }
                case 7: {
                    const SubjectPlanSnapshot snapshot = draw.snapshot();
                    expected = model.prune(setId, snapshot);
                    journal->pruneAcknowledged(setId, snapshot);
                    break;
                }
                case 8:
                    expected = model.removeAcknowledged(setId);
                    journal->removeAcknowledged(setId);
                    break;
                case 9: {
                    const std::optional<qint64> generation = draw.generation();
                    expected = model.discard(setId, generation);
                    journal->discardRecordsBeforeReset(setId, generation);
                    break;
                }
                default: {
                    const QString id = someId();
                    expected = model.remove(id);
                    journal->remove(id);
                    break;
                }
                }
            } catch (const DurableMutationJournalError&) {
                threw = true;
            }
            // Checked in both directions: a failed write must be reported, and an armed failure
            // that met no write must not be.
            EXPECT_EQ(threw, !expected) << "operation " << operation;
            model.failure.reset();
            journal->setInjectedWriteFailure(std::nullopt);
        }

        // After a failed operation this must still be the old list, even where the file already
        // holds the new one.
        EXPECT_EQ(journal->records(), model.memory);
        EXPECT_EQ(journal->nextSequence(), model.nextSequence);
        EXPECT_EQ(QFileInfo::exists(f.path), model.fileExists);
        if (model.fileExists) {
            EXPECT_EQ(json::decodeBytes<QList<Record>>(posix::readFile(f.path).value_or("[]")), model.disk);
        }
        for (const QString& set : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            EXPECT_EQ(journal->pendingRecords(set), model.pending(set));
            const std::optional<qint64> generation = draw.generation();
            EXPECT_EQ(journal->pendingCompletionOverlays(set, generation), model.completions(set, generation));
            EXPECT_EQ(journal->pendingSkipOverlays(set, generation), model.skips(set, generation));
        }
        // The expectations above do not stop the step, so its mismatches are reported together
        // before the sequence ends.
        if (::testing::Test::HasFailure())
            return false;
    }
    return true;
}

} // namespace

TEST(PlannerMutationJournalModel, MatchesTheReferenceModelOverRandomSequences)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers look for memory and thread faults, which a few hundred sequences reach.
    constexpr int defaultSequences = 250;
#else
    constexpr int defaultSequences = 2000;
#endif
    // A value that is not a number reads as 0 and runs no sequence.
    const int sequences = qEnvironmentVariableIsSet("SORVEL_JOURNAL_MODEL_SEQUENCES")
        ? qEnvironmentVariableIntValue("SORVEL_JOURNAL_MODEL_SEQUENCES")
        : defaultSequences;
    constexpr int steps = 30;
    // Seeds are consecutive, so the seed in a failure message can be passed to runSequence as it
    // is. The first failing sequence ends the test.
    for (int i = 0; i < sequences; ++i)
        if (!runSequence(0x5eed0000 + quint64(i), steps))
            break;
}
