#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class GenerationRepository;
class PreferencesStore;

// The generations the learner started whose results have not shown up yet, in the order they were
// started; the list screens draw a placeholder (or a failed row) for each. One per session, made
// with the session's preferences, clock and change road. Tracked quiz records are saved under
// "sorvel:pendingQuizImports:v1" and come back at the next launch for up to a day; the others live
// in memory only. Used on the GUI thread.
//
// A generation is ended by what started it: its result or its error is posted on the road with the
// generation's id (SorvelDomainEvent::generationEnded), and the store, following the road, drops the
// record or turns it into a notice. A job the store sends ends exactly once, by its own id: a start
// whose results come with it names the row (GenerationSendScope), and the ids the server gave the
// job are kept beside the row, so the job's later end names it too, whichever of two generations
// of a kind ends first. An end whose id names no row (a job of the server's that no start told) is
// one result: it ends the oldest placeholder of its kind in its subject not known by another job,
// so a second generation there keeps its row until its own end. No screen ends a record by what it
// happens to load: a row stays whatever screens the learner visits until its end arrives.
//
// Every assignment of the list emits recordsAboutToChange() before the new list is stored, then
// saves it and emits recordsChanged(): observers hear of a change before it happens.
//
// The saved array is read record by record: records this build cannot read are kept in the entry as
// they were, written back after the readable ones, and an entry that is no array at all is left
// untouched until the list changes.
class PendingGenerationsStore final : public QObject {
    Q_OBJECT
public:
    static constexpr auto storageKey = "sorvel:pendingQuizImports:v1";
    // A saved record older than this is dropped when the store loads.
    static constexpr std::chrono::seconds savedLifetime{86400};
    // A placeholder made by begin whose results have not shown after this long becomes a notice
    // (its error is noResultsText()) that stays until the learner dismisses it or the results show.
    static constexpr std::chrono::seconds placeholderLifetime{300};
    static QString noResultsText();

    // Loads the saved records, drops those older than a day and saves the rest. Without preferences
    // nothing is loaded or saved.
    // Without a road the store still ends the generations it runs, but hears of no others.
    explicit PendingGenerationsStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<SorvelDomainEventCenter> road = nullptr, QObject* parent = nullptr);
    ~PendingGenerationsStore() override;

    const QList<PendingGenerationRecord>& records() const { return records_; }
    void setRecords(QList<PendingGenerationRecord> records);
    // The records of that subject and kind, in list order.
    QList<PendingGenerationRecord> records(const QString& setId, PendingGenerationKind kind) const;

    // Adds an in-memory placeholder (by the id given, else a new upper-case one) that turns into a
    // notice after placeholderLifetime; answers its id, by which the starter ends it.
    QString begin(const QString& setId, PendingGenerationKind kind, const QString& label,
                  std::optional<QString> id = std::nullopt);

    // How a generation is asked for: `send` (the request to the server; it may block and throw) runs
    // on the worker pool, and `describe` gives the learner's text of its failure.
    struct Job {
        std::function<void()> send;
        std::function<QString(const std::exception_ptr&)> describe;
    };
    // Starts a generation the store follows to its end: its placeholder shows at once and the job is
    // sent. A failure ends the generation with its text; a success leaves it running until its
    // results arrive on the road. `done`, when given, runs on this store's thread with the failure or
    // none. The notice of an ended or silent generation can start it again (startAgain). Answers the
    // generation's id.
    QString start(const QString& setId, PendingGenerationKind kind, const QString& label, Job job,
                  std::function<void(std::exception_ptr)> done = {});
    // Whether the record of that id was started by start and can be sent again.
    bool canStartAgain(const QString& id) const;
    // Sends that generation again as a new one in place of its record; nothing for another id.
    void startAgain(const QString& id);
    // Ends the generation of that id of the subject: with `error`, its record becomes a notice; without,
    // it has its results (`results`, the areas they touched) and its record goes. Posted on the road
    // when there is one (every follower hears of it), else applied at once.
    void end(const QString& setId, const QString& id, SorvelDomainEvent::Areas results,
             std::optional<QString> error = std::nullopt);

    // Adds or renews a saved quiz record and starts the quiz on the server with `repository` (on the
    // worker pool). An earlier record of the same subject and request without an error keeps its id
    // (moved to the end, started now); otherwise the id is a new lower-case UUID, sent as the request
    // id. When the server reports another request id the record is re-keyed in place. A final failure
    // (not configured, invalid, unauthorised, or an HTTP status 400-499) removes the record; any
    // other failure keeps it without an error text. `done` then runs on this store's thread with the
    // repository's error, or none on success.
    void track(const QString& setId, const QString& label, const QuizGenerationRequest& request,
               std::shared_ptr<GenerationRepository> repository, std::function<void(std::exception_ptr)> done = {});

    // Removes every record with that id (notifies and saves even when none matched).
    void remove(const QString& id);
    // Sets the error, then the reason, of the first record with that id: two notifications and two
    // saves. Nothing at all for an unknown id.
    void markFailed(const QString& id, const QString& error, std::optional<QuizImportFailureReason> failureReason);
    // Appends a copy of the record with that error and no reason; ids are not checked.
    void insert(const PendingGenerationRecord& record, const QString& error);
    // Removes the placeholders (records without a request) of that subject and kind; tracked
    // records stay. Notifies and saves even when nothing was removed.
    void finish(const QString& setId, PendingGenerationKind kind);

    // The Start again action of that record's notice, holding the store weakly; none when the store
    // cannot send it again.
    static std::function<void()> startAgainAction(PendingGenerationsStore* store, const QString& id);

signals:
    void recordsAboutToChange();
    void recordsChanged();

private:
    struct Expiry {
        QString id;
        std::chrono::nanoseconds deadline;
    };

    struct Restart {
        QString setId;
        PendingGenerationKind kind;
        QString label;
        Job job;
    };

    void load();
    void follow(const SorvelDomainEvent& event);
    void applyEnd(const QString& setId, const SorvelDomainEvent::Areas areas, const SorvelDomainEvent::GenerationEnd& end);
    void assign(QList<PendingGenerationRecord> records);
    void persist();
    void scheduleExpiry();
    void expireDue();

    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SorvelDomainEventCenter> road_;
    QList<PendingGenerationRecord> records_;
    // Saved records this build could not read, written back unchanged.
    QJsonArray unreadRecords_;
    QList<Expiry> expiries_;
    // How each generation made by start is sent again, by record id.
    QHash<QString, Restart> restarts_;
    // The ids the server gave the job of each row made by start, by record id.
    QHash<QString, QList<QString>> jobIdsByRecord_;
    // The ids by which a job's end has ended its row: a job ends once.
    QSet<QString> endedJobIds_;
    TaskHandle expiryTimer_;
    bool expiryScheduled_ = false;
};

} // namespace sorvel
