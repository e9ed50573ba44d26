#pragma once

#include <QFlags>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// One change of the learner's data, as the change road carries it: which areas it touched, of which
// subjects, who made it and, for a plan task finished or skipped, which one.
struct SorvelDomainEvent {
    enum class Area : quint32 {
        // Tasks done or skipped, readings and quizzes credited, a progress reset.
        planProgress = 1u << 0,
        // A plan's settings, schedule, daily time or the tasks it was asked for.
        planSettings = 1u << 1,
        focuses = 1u << 2,
        // A section read, its dates or its holds.
        sections = 1u << 3,
        // A quiz finished or made.
        quizzes = 1u << 4,
        // Reviews, card states, cards made, moved or deleted.
        cards = 1u << 5,
        // Files uploaded, imported or prepared.
        documents = 1u << 6,
        // The subjects themselves and the library: made, renamed, deleted, moved.
        subjects = 1u << 7,
        // The subject's chats: made, renamed, deleted.
        chats = 1u << 8,
        // The subject's notes and study guides: written, edited, deleted (what their lists show).
        notes = 1u << 9,
        // The library's folders and which folder each subject sits in: made, renamed, moved, deleted.
        library = 1u << 10,
        // A generation the learner started ended, with its result or its error.
        generations = 1u << 11,
    };
    Q_DECLARE_FLAGS(Areas, Area)

    enum class Author { learner, tutor };

    // A plan task the learner finished or skipped: what a view across subjects lays over a reply of
    // the server that does not know it yet.
    struct TaskOutcome {
        QString taskId;
        bool skipped = false;
        bool operator==(const TaskOutcome&) const = default;
    };

    // How a generation ended: the job with that id (none: every job of the subject whose results the
    // event's other areas carry, as when the server's results arrive without the id), with its error
    // when it failed.
    struct GenerationEnd {
        QString generationId;
        std::optional<QString> error{};
        bool operator==(const GenerationEnd&) const = default;
    };

    Areas areas{};
    QList<QString> subjectIds{};
    // A change of every subject at once (the study day turned), whichever `subjectIds` names.
    bool everySubject = false;
    Author author = Author::learner;
    std::optional<TaskOutcome> taskOutcome{};
    // The tutor's proposal behind a tutor change.
    QString proposalId{};
    std::optional<GenerationEnd> generationEnd{};

    // Whether it touched any of `any`; with a subject, that subject's (it names the subjects it touched).
    bool touches(Areas any) const { return bool(areas & any); }
    bool touches(Areas any, const QString& subjectId) const
    {
        return touches(any) && (everySubject || subjectIds.contains(subjectId));
    }

    // A change of the learner's in these areas of one subject.
    static SorvelDomainEvent of(Areas areas, const QString& subjectId);
    // A plan task of the subject finished or skipped.
    static SorvelDomainEvent outcome(const QString& subjectId, const QString& taskId, bool skipped);
    // The generation with that id of the subject ended; `results` are the areas its results touched
    // (none when it failed).
    static SorvelDomainEvent generationEnded(const QString& subjectId, const QString& generationId, Areas results,
                                             std::optional<QString> error = std::nullopt);
    // The study day turned (at 04:00 local time): every subject's day, its tasks, what was done and
    // the cards due, is another day's.
    static SorvelDomainEvent studyDayTurned();

    bool operator==(const SorvelDomainEvent&) const = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SorvelDomainEvent::Areas)

// The session's change road: the data layer posts each change of the learner's data where the write
// is accepted locally, and every view that shows a figure derived from that data hears it. A QObject
// of the GUI thread, owned by the session and gone with it.
//
// Posting is safe from any thread and never blocks: a change posted on the centre's thread reaches
// the subscribers at once, one posted elsewhere is queued to it. A subscriber may post from its own
// reaction: the new change reaches everyone after the current one.
class SorvelDomainEventCenter : public QObject {
    Q_OBJECT
public:
    // Made on the calling thread, the centre's thread for good. The last reference may go on any
    // thread: the centre is then deleted on its own thread.
    static std::shared_ptr<SorvelDomainEventCenter> make();

    void post(const SorvelDomainEvent& event);
    // Calls `handler` on the centre's thread with every change posted from now on, until `context`
    // goes (or the connection is broken).
    QMetaObject::Connection subscribe(QObject* context, std::function<void(const SorvelDomainEvent&)> handler);
    // Calls `handler` on the centre's thread once at the end of each turn of the event loop in
    // which changes that `touches` took were posted, with those changes in order, until `context`
    // goes: one action that posts several changes is one reaction (one read, one refresh).
    QMetaObject::Connection subscribeCoalesced(QObject* context, std::function<bool(const SorvelDomainEvent&)> touches,
                                               std::function<void(const QList<SorvelDomainEvent>&)> handler);

signals:
    void posted(const sorvel::SorvelDomainEvent& event);

private:
    SorvelDomainEventCenter() = default;

    // Posted from a reaction while an earlier change is delivered: it waits for that one to reach
    // every subscriber.
    QList<SorvelDomainEvent> pending_;
    bool delivering_ = false;
};

// Posts on `events` when there is a road; a part made without one (a test, a tool) posts nowhere.
void postOn(const std::shared_ptr<SorvelDomainEventCenter>& events, const SorvelDomainEvent& event);

} // namespace sorvel

Q_DECLARE_METATYPE(sorvel::SorvelDomainEvent)
