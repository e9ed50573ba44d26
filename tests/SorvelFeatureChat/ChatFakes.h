/*
 * Stands in for the repositories, realtime client and clock around a chat view model, so a test
 * can script each answer and then read back what was asked. The chat, generation and activity
 * fakes note a call under their own mutex and run the test's hook with that mutex free, so a hook
 * may block on a gate while the test still reads the records. The fixture wires these fakes into
 * one model, counts its change signals and pumps the event loop until a condition holds. Hooks are
 * plain members read without a lock, so they are set before the model starts work. At the end the
 * gates open first and the model goes next, while the fakes it uses still exist.
 */
#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvel::testing {

// A transport failure of the given kind, as the REST road throws it.
class FakeTransportError final : public Error, public TransportErrorProviding {
public:
    // The message is the same for all failures, so tests and handlers can tell one from another
    // only by the code.
    explicit FakeTransportError(TransportErrorCode code) : Error(QStringLiteral("transport")), code_(code) {}
    TransportErrorCode transportErrorCode() const override { return code_; }

private:
    TransportErrorCode code_;
};

// Holds a repository call until the test opens it.
class Gate {
public:
    // Counts the caller in before blocking, so the test can see that it has arrived. If the gate
    // is already open the call returns at once, since the predicate is checked before the first
    // sleep.
    void wait()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        // Arrivals and opening share one condition variable, so this wakes waitForCaller as well
        // as blocked callers; each side then rechecks its own predicate.
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        // Opening is one-way: nothing sets the flag back, so later callers pass straight through.
        // A second hold needs a second gate.
        open_ = true;
        changed_.notify_all();
    }
    bool hasCaller()
    {
        std::lock_guard lock(mutex_);
        // The count is never lowered, so this means a caller has arrived at some time, not that
        // one is blocked now.
        return waiting_ > 0;
    }
    // Blocks this thread: only for callers that need no event of it to get there.
    bool waitForCaller(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Returns false when the timeout passes with no arrival, so the result has to be checked.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return waiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

// The chat port over scripts set before use; records what reached it (from worker threads).
class FakeChatRepository final : public ChatRepository {
public:
    using ChatRepository::sendMessage;

    // One send as it arrived, taken before the onSend script runs, so a send whose script throws
    // is still on record.
    struct Send {
        QString setId;
        QString threadId;
        QString text;
        QString clientMessageId;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<bool> requestChatTitle;
        ChatTeachingStyle style = ChatTeachingStyle::direct;
        // The injected clock's time on arrival; reply builds both message times from it.
        QDateTime at;
    };

    // A message stored without a tutor reply.
    struct Log {
        QString setId;
        QString threadId;
        std::optional<ChatRole> role;
        QString text;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<ChatMessagePayload> ui;
    };
    struct UiUpdate {
        QString messageId;
        std::optional<ChatMessagePayload> ui;
    };
    struct FileChoice {
        QString setId;
        QString threadId;
        QString messageId;
        QString choiceId;
        ChatFileChoicePick pick;
        bool dontAskAgain = false;
    };

    explicit FakeChatRepository(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    // The scripts run on whichever thread makes the repository call, and mutex_ is not held then.
    // A script may therefore wait on a gate or call the accessors below without deadlock.
    std::function<QList<ChatMessage>()> onList = [] { return QList<ChatMessage>{}; };
    std::function<QString()> onCreate = [] { return QStringLiteral("t-new"); };
    // Answers the n-th send (from 0); by default the stored copy and a reply.
    std::function<ChatSendResult(const Send&, int)> onSend = [](const Send& send, int) { return reply(send); };
    // The scripts without a default are empty, and calling an empty std::function throws
    // std::bad_function_call. A test that reaches edit, decide, upload, image URL, file choice,
    // commit or propose has to set the matching one first.
    std::function<ChatSendResult()> onEdit;
    std::function<ChatActionDecisionResult(const ChatActionDecision&)> onDecide;
    std::function<ChatImageUpload(const QByteArray&, const QString&)> onUpload;
    std::function<QString(const QString&)> onImageURL;
    // Answers the n-th log; by default the message stored as "log-<n>".
    std::function<ChatMessage(const Log&, int)> onLog = [](const Log& log, int index) {
        return ChatMessage{.id = QStringLiteral("log-%1").arg(index), .role = log.role.value_or(ChatRole::assistant),
                           .text = log.text, .attachments = log.attachments, .ui = log.ui};
    };
    std::function<void(const UiUpdate&)> onUpdateUi = [](const UiUpdate&) {};
    std::function<ChatFileChoiceResult(const FileChoice&)> onFileChoice;
    std::function<AnyCodable::Object(const AnyCodable::Object&)> onCommit;
    std::function<AnyCodable::Object(const AnyCodable::Object&)> onPropose;
    ChatScopeCapabilities capabilities;
    // Why photos are not read here, said before any is chosen; none takes them.
    std::optional<QString> refusesPhotos;

    // Static and public, so a custom onSend can wait or change something and still return the
    // standard pair.
    static ChatSendResult reply(const Send& send)
    {
        ChatSendResult result;
        // Ids use the first four characters of the client id: "abcd-1" gives "u-abcd" and
        // "a-abcd". Two client ids that share those four characters produce the same message ids.
        result.user.id = QStringLiteral("u-") + send.clientMessageId.left(4);
        result.user.role = ChatRole::user;
        result.user.text = send.text;
        result.user.clientMessageId = send.clientMessageId;
        result.user.createdAt = send.at;
        result.assistant.id = QStringLiteral("a-") + send.clientMessageId.left(4);
        result.assistant.role = ChatRole::assistant;
        result.assistant.text = QStringLiteral("Reply to: ") + send.text;
        // One second after the user's message, so ordering by creation time puts the reply second.
        result.assistant.createdAt = send.at.addSecs(1);
        return result;
    }

    // The accessors return a copy taken under the lock, so a test can loop over it while workers
    // keep adding. It does not grow afterwards; call again for newer entries.
    std::vector<Send> sends() const { return locked(sends_); }
    std::vector<ChatActionDecision> decisions() const { return locked(decisions_); }
    std::vector<QString> uploads() const { return locked(uploads_); }
    std::vector<Log> logs() const { return locked(logs_); }
    std::vector<UiUpdate> uiUpdates() const { return locked(uiUpdates_); }
    std::vector<FileChoice> fileChoices() const { return locked(fileChoices_); }
    // Bodies of commits and proposals, in order.
    std::vector<AnyCodable::Object> commits() const { return locked(commits_); }
    std::vector<AnyCodable::Object> proposals() const { return locked(proposals_); }
    // Holds one string per noted call, such as "list s1 t1" or "edit m1 New text". Sends, logs,
    // decisions, uploads, file choices, interface updates, commits and proposals go to their own
    // lists and do not show up here.
    QList<QString> calls() const { return locked(calls_); }
    // Counted under the lock: a copy read here and dropped is not ordered before a later append
    // on a worker (Qt checks for sharing with a relaxed read).
    int count(const QString& call) const
    {
        std::lock_guard lock(mutex_);
        // Compares whole strings, so "list s1" does not count "list s1 t1".
        return int(calls_.count(call));
    }

    QList<ChatThread> listConversations(const QString&) override { return {}; }
    QString createConversation(const QString& setId, const std::optional<QString>& title) override
    {
        // A missing title is written as "-", so creating in "s1" without one reads "create s1 -".
        // The two-argument arg fills both places in one pass, so a percent sign in the set id
        // cannot swallow the title.
        note(QStringLiteral("create %1 %2").arg(setId, title.value_or(QStringLiteral("-"))));
        return onCreate();
    }
    ChatThread renameConversation(const QString&, const QString&, const QString&) override { return {}; }
    void deleteConversation(const QString&, const QString&) override {}
    QList<ChatMessage> listMessages(const QString& setId, const QString& threadId) override
    {
        note(QStringLiteral("list %1 %2").arg(setId, threadId));
        return onList();
    }
    ChatMessage logMessage(const QString& setId, const QString& threadId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override
    {
        const Log log{setId, threadId, role, text, attachments, ui};
        int index = 0;
        {
            // The index is read and the entry appended under one lock, so two workers logging at
            // once get different numbers, each equal to its entry's place in logs().
            std::lock_guard lock(mutex_);
            index = int(logs_.size());
            logs_.push_back(log);
        }
        return onLog(log, index);
    }
    // Throws instead of answering, so code that takes this overload by mistake fails the test
    // rather than passing without an id.
    ChatSendResult sendMessage(const QString&, const QString&, const QString&, const std::optional<QList<ChatAttachment>>&,
                               std::optional<bool>) override
    {
        throw SorvelError::unknown(QStringLiteral("a send without a client message id"));
    }
    ChatSendResult sendMessage(const QString& setId, const QString& threadId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle style) override
    {
        // Built before the lock is taken, which keeps the clock call outside mutex_. Sends that
        // race may therefore be stored in an order that differs from their times.
        const Send send{setId, threadId, text, clientMessageId, attachments, requestChatTitle, style, clock_->now()};
        int index = 0;
        {
            std::lock_guard lock(mutex_);
            index = int(sends_.size());
            sends_.push_back(send);
        }
        // Runs after the record is stored and the lock released, so a test can see the send in
        // sends() while the script still holds back its answer.
        return onSend(send, index);
    }
    ChatSendResult editMessage(const QString&, const QString&, const QString& messageId, const QString& text,
                               const std::optional<QList<ChatAttachment>>&) override
    {
        note(QStringLiteral("edit %1 %2").arg(messageId, text));
        return onEdit();
    }
    ChatMessageUiUpdate updateMessageUi(const QString&, const QString&, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override
    {
        const UiUpdate update{messageId, ui};
        {
            std::lock_guard lock(mutex_);
            uiUpdates_.push_back(update);
        }
        // The hook can only hold or throw; its outcome is not returned. A throwing hook simulates
        // a failed update, and the attempt stays in uiUpdates().
        onUpdateUi(update);
        return {};
    }
    ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& threadId, const QString& messageId,
                                           const QString& choiceId, const ChatFileChoicePick& pick,
                                           bool dontAskAgain) override
    {
        const FileChoice choice{setId, threadId, messageId, choiceId, pick, dontAskAgain};
        {
            std::lock_guard lock(mutex_);
            fileChoices_.push_back(choice);
        }
        return onFileChoice(choice);
    }
    AnyCodable::Object commitAssessment(const QString&, const QString&, const AnyCodable::Object& body) override
    {
        {
            std::lock_guard lock(mutex_);
            // Only the body is kept; the two ids before it are dropped, here and in
            // proposeAssessment.
            commits_.push_back(body);
        }
        return onCommit(body);
    }
    AnyCodable::Object proposeAssessment(const QString&, const QString&, const AnyCodable::Object& body) override
    {
        {
            std::lock_guard lock(mutex_);
            proposals_.push_back(body);
        }
        return onPropose(body);
    }
    ChatActionDecisionResult decideAction(const QString&, const QString&, const QString&,
                                          const ChatActionDecision& decision) override
    {
        {
            std::lock_guard lock(mutex_);
            decisions_.push_back(decision);
        }
        return onDecide(decision);
    }
    ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                const QString&) override
    {
        {
            std::lock_guard lock(mutex_);
            // Set id and file name are joined by a space, as in "s1 photo.png". The bytes reach
            // only onUpload, and the last argument is ignored.
            uploads_.push_back(setId + u' ' + fileName);
        }
        return onUpload(data, fileName);
    }
    QString imageURL(const QString& setId, const QString& fileHash) override
    {
        note(QStringLiteral("imageURL %1 %2").arg(setId, fileHash));
        return onImageURL(fileHash);
    }
    ChatScopeCapabilities fetchCapabilities() override
    {
        note(QStringLiteral("capabilities"));
        return capabilities;
    }
    std::optional<QString> photoRefusal() const override { return refusesPhotos; }

private:
    template <class T>
    T locked(const T& value) const
    {
        // The returned copy is made before the guard is destroyed, so the whole copy happens under
        // the lock.
        std::lock_guard lock(mutex_);
        return value;
    }
    void note(const QString& call)
    {
        std::lock_guard lock(mutex_);
        calls_.append(call);
    }

    std::shared_ptr<Clock> clock_;
    // Mutable because the const accessors lock it too. It is not recursive, so locked and note
    // must not be called by code that already holds it.
    mutable std::mutex mutex_;
    std::vector<Send> sends_;
    std::vector<ChatActionDecision> decisions_;
    std::vector<QString> uploads_;
    std::vector<Log> logs_;
    std::vector<UiUpdate> uiUpdates_;
    std::vector<FileChoice> fileChoices_;
    std::vector<AnyCodable::Object> commits_;
    std::vector<AnyCodable::Object> proposals_;
    QList<QString> calls_;
};

// Records every start; `failure`, when set, is thrown instead.
class FakeGenerationRepository final : public GenerationRepository {
public:
    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override
    {
        // Must come before the lock, because enter takes the same non-recursive mutex. If the
        // failure hook throws here, the request is not stored.
        enter(QStringLiteral("flashcards"));
        std::lock_guard lock(mutex_);
        flashcards.push_back(request);
        return {};
    }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override
    {
        enter(QStringLiteral("quiz"));
        std::lock_guard lock(mutex_);
        quizzes.push_back(request);
        return {};
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override
    {
        enter(QStringLiteral("studyGuide"));
        std::lock_guard lock(mutex_);
        guides.push_back(request);
        return {};
    }
    // Counts attempts, failed ones included: after one quiz start that throws, this is 1 while
    // quizzes is empty.
    int starts() const
    {
        std::lock_guard lock(mutex_);
        return int(started_.size());
    }

    // A callable that is expected to throw; if it returns normally, the start goes on and
    // succeeds.
    std::function<void()> failure;
    // Filled under the mutex but read directly by tests, so read these lists once the start has
    // finished.
    std::vector<FlashcardsGenerationRequest> flashcards;
    std::vector<QuizGenerationRequest> quizzes;
    std::vector<StudyGuideGenerationRequest> guides;

private:
    void enter(const QString& kind)
    {
        {
            std::lock_guard lock(mutex_);
            started_.append(kind);
        }
        if (failure)
            failure();
    }
    mutable std::mutex mutex_;
    QStringList started_;
};

// Keeps events in memory in the order their hooks finish, which under concurrent calls need not be
// the order they came in.
class FakeStudyActivity final : public StudyActivityRepository {
public:
    // Runs before an event is kept (a gate that holds the reply, say); set before any work starts.
    std::function<void(const StudyActivityEvent&)> onRecord = [](const StudyActivityEvent&) {};

    void recordEvent(const StudyActivityEvent& event) override
    {
        // Called without the lock, so events() still answers while the hook blocks. If the hook
        // throws, the event is not kept.
        onRecord(event);
        std::lock_guard lock(mutex_);
        events_.append(event);
    }
    // The argument is ignored: the whole list comes back, oldest first.
    QList<StudyActivityEvent> loadRecentEvents(qint64) override { return events(); }
    QList<StudyActivityEvent> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    QList<StudyActivityEvent> events_;
};

// A realtime client whose events the test delivers, each from a thread of its own as the live
// client's thread would.
class FakeRealtimeClient final : public TovoRealtimeClientProtocol {
public:
    void start() override {}
    void stop() override {}
    void setActiveThread(const std::optional<QString>& threadId) override
    {
        std::lock_guard lock(mutex_);
        // Every call adds an entry, even a repeated one, and a call without a thread adds an empty
        // string. Joining "t1" and then leaving gives two entries.
        joined_.append(threadId.value_or(QString()));
    }
    std::shared_ptr<TovoRealtimeSubscription> observe(Handler handler) override
    {
        std::lock_guard lock(mutex_);
        // Holds a single handler, so a second observe replaces the first. The shared pointer also
        // gives each registration an identity that its subscription can compare.
        handler_ = std::make_shared<Handler>(std::move(handler));
        // The callback holds the handler weakly, so a subscription does not keep it alive. It also
        // captures this client by plain pointer, so the client must outlive any run of the
        // callback.
        return std::make_shared<TovoRealtimeSubscription>([this, handler = std::weak_ptr(handler_)] {
            std::lock_guard lock(mutex_);
            // Clears only its own registration. If A observes, then B, ending A finds B's handler
            // in place and leaves it there.
            if (handler.lock() == handler_)
                handler_.reset();
        });
    }
    void deliver(const TovoRealtimeEvent& event)
    {
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard lock(mutex_);
            // The copy keeps the handler alive for this delivery even if it is replaced meanwhile,
            // and lets it run unlocked, so it may call back into this client.
            handler = handler_;
        }
        // Without a handler the event is dropped. Otherwise join makes deliver return only after
        // the handler has, which also keeps the captured references valid. The calling thread runs
        // no events meanwhile, so a handler that waits for it would hang; work queued to it is
        // seen only after the test processes events.
        if (handler)
            std::thread([&] { (*handler)(event); }).join();
    }
    QList<QString> joined() const
    {
        std::lock_guard lock(mutex_);
        return joined_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Handler> handler_;
    QList<QString> joined_;
};

// A chat view model over the fakes, on a manual clock.
class ChatModelFixture : public ::testing::Test {
protected:
    ChatModelFixture() { ensureCoreApplication(); }
    ~ChatModelFixture() override
    {
        for (Gate& gate : gates)
            gate.open();
        // Done here rather than left to member destruction, so the order after opening the gates
        // is explicit. Members of a derived test class are already gone by now, so hooks that may
        // still run must not refer to them.
        model.reset();
    }

    ChatViewModel& make(ChatScope scope = ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")),
                        ChatViewModelOptions options = {})
    {
        // Calling make again builds the new model before the old one is destroyed, and references
        // from the earlier call then dangle. The fakes are shared by both, so their records carry
        // on.
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = repository;
        dependencies.studyActivityRepository = activity;
        dependencies.realtimeClient = realtime;
        dependencies.generationRepository = generation;
        dependencies.scopeSelection.setFilesRepository = setFiles;
        dependencies.scopeSelection.uploadsRepository = uploads;
        // The pending store is passed by address, so it has to outlive the model; it does, being
        // declared earlier in the fixture.
        model = std::make_unique<ChatViewModel>(dependencies, std::move(scope), std::move(options),
                                                ChatViewModelServices{clock, random, preferences, false, &pending});
        // Connected after construction, so signals emitted by the constructor are not counted.
        // With no receiver object the lambda runs directly on the emitting thread.
        QObject::connect(model.get(), &ChatViewModel::changed, [this] { ++publishes; });
        return *model;
    }

    // Runs an operation that takes a completion and waits for it.
    template <class Start>
    void run(Start start)
    {
        // The completion may fire inside start itself; the flag is then already set when the wait
        // first checks it.
        bool finished = false;
        start([&] { finished = true; });
        // A timeout records a fatal failure but returns only from this helper, so the test body
        // goes on. The same holds for waitForSleeps.
        ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    }

    // Waits until a worker sleeps for the `count`-th time on the clock.
    void waitForSleeps(qsizetype count)
    {
        // The total alone could be met by sleeps that are already over, so a current sleeper is
        // required too. The test can then advance the clock and know someone is waiting on it.
        ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() >= count && clock->sleeperCount() > 0; }));
    }

    // "role:text" of every message, a pending one marked "*", a failed one "!".
    QString transcript() const
    {
        QStringList lines;
        // Only a flag equal to true adds its mark, and a message with both gets "*!" before the
        // colon. Text is not escaped, so a "|" in a message looks like a separator.
        for (const ChatMessage& m : model->screenState().messages)
            lines << toRaw(m.role) + QString(m.pending == true ? QStringLiteral("*") : QString()) +
                         QString(m.failed == true ? QStringLiteral("!") : QString()) + u':' + m.text;
        return lines.join(u'|');
    }

    // Declaration order matters from here on: the repository needs the clock, the preferences need
    // the directory, and the pending store needs preferences and clock. Each must be initialised
    // before its users.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The fixed seed restarts the same random sequence for each test, so results do not vary
    // between runs.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(42);
    // GoogleTest builds a new fixture for each test, so each gets its own directory and no
    // preferences carry over. It is declared before the store, so it is removed after the fixture
    // lets go of it.
    QTemporaryDir directory;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<FakeChatRepository> repository = std::make_shared<FakeChatRepository>(clock);
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    std::shared_ptr<FakeGenerationRepository> generation = std::make_shared<FakeGenerationRepository>();
    std::shared_ptr<MockSetFilesRepository> setFiles = std::make_shared<MockSetFilesRepository>();
    std::shared_ptr<MockUploadsRepository> uploads = std::make_shared<MockUploadsRepository>();
    PendingGenerationsStore pending{preferences, clock};
    // Opened before the model goes, so no worker stays blocked.
    std::deque<Gate> gates;
    // The returned reference stays valid as more gates are added: a deque does not move its
    // elements on emplace_back, and a Gate could not be moved anyway because of its mutex.
    Gate& newGate() { return gates.emplace_back(); }
    // Adds up over all models made in one test; compare against an earlier value to count the
    // signals of a single step.
    int publishes = 0;
    // Empty until make is called, so transcript needs a make first.
    std::unique_ptr<ChatViewModel> model;
};

} // namespace sorvel::testing
