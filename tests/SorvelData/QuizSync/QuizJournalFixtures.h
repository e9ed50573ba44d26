/*
 * Builds sample answer and cursor records with fixed values, and opens both quiz journals on files
 * in a temporary folder that they share with a preferences file and a manual clock. A test seeds a
 * file or preference first, opens a journal from the fixture, runs operations on it, and reads the
 * file back to compare. Two helpers turn an expected exception into a value that can be checked.
 */
#pragma once

#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

// Quiz journal records and the two quiz journals of user "u1" in a temporary folder.
namespace sorvel::testing {

using AnswerRecord = QuizAnswerMutationRecord;
using AnswerPayload = QuizAnswerMutationRecord::Payload;
using CursorRecord = QuizCursorMutationRecord;

// The generation set here belongs to the cursor itself; it is separate from the one in a command's
// authority, which goes into the record id.
inline QuizAttemptCursor sessionCursor(std::optional<QString> sessionId, std::optional<qint64> generation = std::nullopt)
{
    QuizAttemptCursor cursor;
    cursor.sessionId = std::move(sessionId);
    cursor.observedProgressResetGeneration = generation;
    return cursor;
}

// The command id is derived from the record id, so "a" gives "cmd-a", and the fixed creation time
// keeps equal arguments producing equal records.
inline AnswerRecord answerRecord(const QString& id, const QString& questionId, std::optional<QuizAttemptCursor> cursor = std::nullopt,
                                 const QString& setId = QStringLiteral("s1"), const QString& quizId = QStringLiteral("q1"))
{
    return {.id = id,
            .commandId = QStringLiteral("cmd-") + id,
            .createdAtMs = 1000,
            .payload = {AnswerPayload::Answer{setId, quizId, questionId, QuizAttemptUserAnswer::options({QStringLiteral("a")}),
                                              std::move(cursor)}}};
}

inline AnswerRecord imageRecord(const QString& id, const QString& questionId)
{
    return {.id = id,
            .commandId = QStringLiteral("cmd-") + id,
            .createdAtMs = 1000,
            .payload = {AnswerPayload::ImageDependency{QStringLiteral("s1"), QStringLiteral("q1"), questionId}}};
}

// Leaving out the session gives "sess", while passing std::nullopt gives a cursor without a
// session. Calls with the same authority and session lead to the same record id for a given quiz.
inline QuizAttemptCursorCommand cursorCommand(QuizAttemptAuthorityContext authority, std::optional<QString> sessionId = QStringLiteral("sess"),
                                              const QString& commandId = QStringLiteral("c1"))
{
    return {sessionCursor(std::move(sessionId)), 0, commandId, QStringLiteral("ios_sess"), authority};
}

inline AnswerRecord completionRecord(const QString& id, QuizAttemptCursorCommand command)
{
    return {.id = id,
            .commandId = QStringLiteral("cmd-") + id,
            .createdAtMs = 1000,
            .payload = {AnswerPayload::Completion{QStringLiteral("s1"), QStringLiteral("q1"), std::move(command)}}};
}

// Truncates first, so nothing of an earlier, longer file is left behind the new bytes.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

template <class Record>
QList<Record> fileRecords(const QString& path)
{
    // Decodes the file anew on every call, independent of what an open journal holds in memory.
    return json::decodeBytes<QList<Record>>(posix::readFile(path).value_or(QByteArray()));
}

// The message of the DurableMutationJournalError `operation` throws, or "no failure".
inline QString journalFailureOf(const std::function<void()>& operation)
{
    // Exceptions of another type are not caught and reach the test.
    try {
        operation();
    } catch (const DurableMutationJournalError& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

// The E that `operation` throws.
template <class E>
E thrownBy(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const E& error) {
        return error;
    }
    // Stands after the try block, so the catch above cannot take it even if E is a base of
    // std::logic_error. The caught error is returned by copy, as an E, even if a derived type was
    // thrown.
    throw std::logic_error("expected exception not thrown");
}

// The directory must stay the first member: the paths and the preferences file are initialised
// from it, in declaration order. It is also destroyed last, and QTemporaryDir then removes the
// folder with its contents.
struct QuizJournalFixture {
    QTemporaryDir directory{QDir::tempPath() + QStringLiteral("/sorvel-quiz-journal-XXXXXX")};
    QString answersPath = directory.path() + QStringLiteral("/quiz-answers-v2.json");
    QString cursorsPath = directory.path() + QStringLiteral("/quiz-cursor-v1.json");
    std::shared_ptr<PreferencesFile> preferences =
        std::make_shared<PreferencesFile>(directory.path() + QStringLiteral("/preferences.json"));
    // Shared with the journals through environment(), so advancing it in a test changes the time
    // they see.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    QuizJournalEnvironment environment() const { return {.clock = clock, .applicationSupport = directory.path()}; }
    std::unique_ptr<QuizAnswerMutationJournal> answers() const
    {
        return std::make_unique<QuizAnswerMutationJournal>(preferences, QStringLiteral("u1"), answersPath, environment());
    }
    // Every call opens a new journal on the same path and preferences, so a second call acts as a
    // restart.
    std::unique_ptr<QuizCursorMutationJournal> cursors() const
    {
        return std::make_unique<QuizCursorMutationJournal>(preferences, QStringLiteral("u1"), cursorsPath, environment());
    }
    QStringList asideFiles(const QString& pattern) const
    {
        return QDir(directory.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
};

} // namespace sorvel::testing
