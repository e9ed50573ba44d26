/*
 * Serves a sample quiz and the quizzes made in the session, and keeps the attempts at them in
 * memory under one mutex. Quizzes stored with questions are read back as they are; for the others
 * readQuiz fills in the two sample questions. Answers, cursor writes and resets share one path:
 * join the ids to a key, lock, let currentAttemptLocked fetch or start the record and check the
 * caller's epoch and generation, then store the changed record. Answers and new cursor commands
 * raise the revision, while a reset returns it to 0 and raises the epoch, which later writes have
 * to name.
 */
#include "SorvelData/Repositories/DemoQuizzesRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Has to equal the number of questions readQuiz builds (q1 and q2), because the list shows this
// count without holding the questions.
constexpr qint64 demoQuestionCount = 2;

SorvelError authorityChanged()
{
    return SorvelError::validation(
        QCoreApplication::translate("Quiz", "Demo quiz authority changed. Refresh the attempt."));
}

// Passing nullopt for the questions gives the list form, which still carries the count. The name
// is a default that addMadeQuiz and readQuiz overwrite for made quizzes.
Quiz demoQuiz(QString id, qint64 questionCount, std::optional<QList<QuizQuestion>> questions, const QDateTime& now)
{
    Quiz quiz;
    quiz.id = std::move(id);
    quiz.name = QStringLiteral("Demo Quiz");
    quiz.settings.answerMode = QuizSettings::AnswerMode::mixed;
    // A choice and a long answer: the list says it holds both.
    quiz.settings.questionFormat = QStringLiteral("mixed");
    quiz.settings.questionCount = questionCount;
    quiz.questions = std::move(questions);
    quiz.questionCount = questionCount;
    quiz.reasonsPending = false;
    quiz.createdAt = now;
    return quiz;
}

// The record an answer write stores: no hash, grade, timestamps or error.
QuizAttemptAnswerRecord answerRecord(const QString& questionId, const QuizAttemptUserAnswer& answer,
                                     QuizAttemptAnswerStatus status, const QuizAnswerTelemetry& telemetry)
{
    QuizAttemptAnswerRecord record;
    record.questionId = questionId;
    record.userAnswer = answer;
    record.status = status;
    record.hintsUsed = telemetry.hintsUsed;
    record.confidence = telemetry.confidence;
    record.elapsedMs = telemetry.elapsedMs;
    return QuizAttemptAnswerRecord::make(std::move(record));
}

// An empty cursor argument stands for none.
std::optional<QuizAttemptCursor> givenCursor(const QuizAttemptCursor& cursor)
{
    // With nullopt applyAnswer leaves the stored cursor alone, so an answer sent without a
    // position does not wipe the learner's place.
    return cursor == QuizAttemptCursor{} ? std::nullopt : std::optional(cursor);
}

} // namespace

// The clock must not be null, as it is read here. Members initialise in declaration order, so
// clock_ has to be declared ahead of madeAt_. Reading the time once gives the sample quiz the same
// createdAt on every read.
DemoQuizzesRepository::DemoQuizzesRepository(std::shared_ptr<Clock> clock, std::shared_ptr<const DemoMadeSubjects> madeSubjects)
    : clock_(std::move(clock)), madeSubjects_(std::move(madeSubjects)), madeAt_(clock_->now())
{
}

QString DemoQuizzesRepository::sampleQuizId()
{
    return QStringLiteral("demo-quiz-1");
}

QString DemoQuizzesRepository::attemptKey(const QString& setId, const QString& quizId)
{
    // The NUL between the ids keeps different pairs apart: "a" with "bc" and "ab" with "c" would
    // otherwise both give "abc".
    return setId + QChar(u'\0') + quizId;
}

QList<Quiz> DemoQuizzesRepository::listQuizzes(const QString& setId)
{
    // The list counts the questions the quiz holds when it is read.
    QList<Quiz> quizzes;
    // Asked before mutex_ is taken, so the lock inside DemoMadeSubjects is not nested in this one.
    if (!madeInSession(madeSubjects_.get(), setId))
        quizzes.append(demoQuiz(sampleQuizId(), demoQuestionCount, std::nullopt, madeAt_));
    std::lock_guard lock(mutex_);
    for (Quiz made : made_.value(setId)) {
        // Works on a copy: the stored quiz keeps its questions for readQuiz, and the list entry
        // keeps only their count.
        made.questions.reset();
        quizzes.append(std::move(made));
    }
    return quizzes;
}

void DemoQuizzesRepository::addQuiz(const QString& setId, Quiz quiz, const QHash<QString, QString>& figureURLs)
{
    // Both counts are taken from the questions themselves, whatever the caller had set, and before
    // the quiz is moved away. A quiz without a question list counts 0.
    quiz.questionCount = quiz.questions ? quiz.questions->size() : 0;
    quiz.settings.questionCount = *quiz.questionCount;
    quiz.reasonsPending = false;
    quiz.createdAt = clock_->now();
    std::lock_guard lock(mutex_);
    // Merged into one map for all subjects, where a hash given again takes the newer URL. Keys
    // have to be lower case, because figureImageURL lowers the hash it looks up.
    figureURLs_.insert(figureURLs);
    made_[setId].append(std::move(quiz));
}

void DemoQuizzesRepository::removeQuiz(const QString& setId, const QString& quizId)
{
    // The quiz sits in its subject's list, but its attempt is stored under the joined key, so both
    // are cleared; a quiz added later under the same id would otherwise open with the old answers.
    const QString key = attemptKey(setId, quizId);
    std::lock_guard lock(mutex_);
    made_[setId].removeIf([&](const Quiz& quiz) { return quiz.id == quizId; });
    attempts_.remove(key);
    answers_.remove(key);
    resets_.remove(key);
    cursorRevisions_.remove(key);
}

std::optional<QString> DemoQuizzesRepository::figureImageURL(const QString&, const QString& hash)
{
    std::lock_guard lock(mutex_);
    const auto found = figureURLs_.constFind(hash.toLower());
    return found != figureURLs_.cend() ? std::optional(*found) : std::nullopt;
}

void DemoQuizzesRepository::addMadeQuiz(const QString& setId, const QString& quizId, const QString& name)
{
    // Stored without questions, which is what makes readQuiz answer with the sample questions
    // under this name.
    Quiz quiz = demoQuiz(quizId, demoQuestionCount, std::nullopt, clock_->now());
    quiz.name = name;
    std::lock_guard lock(mutex_);
    made_[setId].append(std::move(quiz));
}

std::optional<qint64> DemoQuizzesRepository::countQuizzes(const QString& setId)
{
    // Includes the sample quiz, so a sample subject with two made quizzes counts 3. listQuizzes
    // takes mutex_ itself, so it must not be held here.
    return listQuizzes(setId).size();
}

Quiz DemoQuizzesRepository::readQuiz(const QString& setId, const QString& quizId)
{
    QuizQuestion::MCQSingle single;
    single.id = QStringLiteral("q1");
    single.question = QStringLiteral("Which organelle contains genetic material?");
    single.questionNum = 1;
    single.options = {QStringLiteral("Nucleus"), QStringLiteral("Ribosome"), QStringLiteral("Golgi apparatus"),
                      QStringLiteral("Lysosome")};
    single.correctAnswer = QStringLiteral("Nucleus");
    single.reason = QStringLiteral("DNA is housed in the nucleus.");

    QuizQuestion::LongAnswer longAnswer;
    longAnswer.id = QStringLiteral("q2");
    longAnswer.question = QStringLiteral("Explain the difference between mitosis and meiosis.");
    longAnswer.questionNum = 2;
    longAnswer.scoreCount = 5;
    longAnswer.modelAnswer = QStringLiteral("Mitosis produces two identical diploid cells; meiosis produces four "
                                            "genetically distinct haploid gametes.");
    // An id found nowhere in made_ is no error: it gets the sample quiz under the id that was
    // asked for.
    Quiz quiz = demoQuiz(quizId, demoQuestionCount, QList<QuizQuestion>{single, longAnswer}, madeAt_);
    // A quiz a generation made opens as the list names it.
    std::lock_guard lock(mutex_);
    for (const Quiz& made : made_.value(setId))
        if (made.id == quizId) {
            // A quiz that came with its own questions is returned whole; one without them lends
            // only its name and creation time to the sample.
            if (made.questions)
                return made;
            quiz.name = made.name;
            quiz.createdAt = made.createdAt;
        }
    return quiz;
}

// The authority is not checked, so a caller with an outdated epoch can still read and learn the
// current one. Before the first write the attempt stays unset, with epoch 0 and no answers.
QuizAttemptReadResult DemoQuizzesRepository::readAttempt(const QString& setId, const QString& quizId,
                                                         const QuizAttemptAuthorityContext&)
{
    const QString key = attemptKey(setId, quizId);
    std::lock_guard lock(mutex_);
    QuizAttemptReadResult read;
    if (const auto found = attempts_.constFind(key); found != attempts_.cend()) {
        read.attempt = *found;
        read.attemptResetEpoch = found->attemptResetEpoch.value_or(0);
    } else {
        read.attemptResetEpoch = 0;
    }
    read.answers = answers_.value(key);
    return read;
}

// Takes no lock itself: the caller must hold mutex_ from here until it has stored the changed
// record, or two writes could start from the same revision. What it returns is a copy, and nothing
// is kept until the caller inserts it.
QuizAttemptRecord DemoQuizzesRepository::currentAttemptLocked(const QString& key, const QString& setId,
                                                              const QString& quizId,
                                                              const QuizAttemptAuthorityContext& authority) const
{
    QuizAttemptRecord record;
    if (const auto found = attempts_.constFind(key); found != attempts_.cend()) {
        record = *found;
    } else {
        // A first write takes on the epoch and generation the caller names, so the check below can
        // only refuse once a record is stored.
        record.flashcardSetId = setId;
        record.quizId = quizId;
        record.revision = 0;
        record.attemptResetEpoch = authority.attemptResetEpoch;
        record.plannerProgressResetGeneration = authority.observedProgressResetGeneration;
    }
    if (record.attemptResetEpoch != authority.attemptResetEpoch
        || record.plannerProgressResetGeneration != authority.observedProgressResetGeneration)
        throw authorityChanged();
    return record;
}

QuizAttemptAnswerSubmitResult DemoQuizzesRepository::applyAnswer(const QString& setId, const QString& quizId,
                                                                 const QuizAttemptAuthorityContext& authority,
                                                                 const std::optional<QuizAttemptCursor>& cursor,
                                                                 const QuizAttemptAnswerRecord& answer)
{
    const QString key = attemptKey(setId, quizId);
    std::lock_guard lock(mutex_);
    // Throws before answers_ is touched, so a refused answer leaves the stored state as it was.
    QuizAttemptRecord record = currentAttemptLocked(key, setId, quizId, authority);

    // One record per question, the latest last.
    QList<QuizAttemptAnswerRecord>& answers = answers_[key];
    // Answering q1, q2 and then q1 again leaves q2, q1: the older record goes and the new one is
    // appended.
    answers.removeIf([&](const QuizAttemptAnswerRecord& stored) { return stored.questionId == answer.questionId; });
    answers.append(answer);

    record.revision = record.revision.value_or(0) + 1;
    if (cursor)
        record.cursor = *cursor;
    attempts_.insert(key, record);
    return {answer, record};
}

std::optional<QuizAttemptAnswerSubmitResult>
DemoQuizzesRepository::submitAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                    const QuizAttemptUserAnswer& answer, const QuizAttemptAuthorityContext& authority,
                                    const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    // The status is graded at once, but no grade is attached and the answer is not compared with
    // the correct one.
    return applyAnswer(setId, quizId, authority, givenCursor(cursor),
                       answerRecord(questionId, answer, QuizAttemptAnswerStatus::graded, telemetry));
}

std::optional<QuizAttemptAnswerSubmitResult>
DemoQuizzesRepository::submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                        const QString& questionText, const QString& answerText,
                                        std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                        const std::optional<QuestionRubric>& rubric,
                                        const QuizAttemptAuthorityContext& authority,
                                        const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor)
{
    QuizAttemptAnswerRecord record =
        answerRecord(questionId, QuizAttemptUserAnswer::text(answerText), QuizAttemptAnswerStatus::graded, telemetry);
    record.questionText = questionText;
    record.modelAnswer = modelAnswer;
    record.scoreCount = scoreCount;
    record.rubric = rubric;
    // Graded before applyAnswer takes the lock, so answer and grade are stored together in one
    // revision.
    record.grading = gradeLongAnswer(questionText, answerText, scoreCount, modelAnswer, rubric);
    return applyAnswer(setId, quizId, authority, givenCursor(cursor), record);
}

std::optional<QuizAttemptAnswerSubmitResult>
DemoQuizzesRepository::submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                                         const QString&, const QString&, std::optional<qint64>,
                                         const std::optional<QString>&, const std::optional<QuestionRubric>&,
                                         const QuizAttemptAuthorityContext& authority,
                                         const QuizAnswerTelemetry& telemetry,
                                         const std::optional<QuizAttemptCursor>& cursor,
                                         const UploadProgressHandler& onProgress)
{
    // Stored as pending and without a grade, with fixed placeholders for the text and the image
    // details, whatever was sent.
    QuizAttemptAnswerRecord record = answerRecord(questionId, QuizAttemptUserAnswer::text(QStringLiteral("[image answer]")),
                                                  QuizAttemptAnswerStatus::pending, telemetry);
    record.answerSource = QuizAttemptAnswerSource::image({.imageHash = QStringLiteral("demo-image"),
                                                          .storagePath = QStringLiteral("demo-image.jpg"),
                                                          .contentType = QStringLiteral("image/jpeg"),
                                                          .size = 1,
                                                          .imageUrl = std::nullopt,
                                                          .interpretedAnswer = std::nullopt,
                                                          .imageQuality = std::nullopt});
    // The cursor is already optional here and goes on unchanged, so a default one that is given
    // does replace the stored cursor.
    auto result = applyAnswer(setId, quizId, authority, cursor, record);
    // Reported after applyAnswer has released mutex_, so the handler may call back into the
    // repository without deadlock. A refused answer throws first and reports no progress.
    if (onProgress)
        onProgress(1, 1);
    return result;
}

QuizAttemptCursorWriteOutcome DemoQuizzesRepository::writeCursor(const QString& setId, const QString& quizId,
                                                                 const QuizAttemptCursorCommand& command)
{
    const QString key = attemptKey(setId, quizId);
    std::lock_guard lock(mutex_);
    QuizAttemptRecord record = currentAttemptLocked(key, setId, quizId, command.authority);
    // A command with the id stored last is a repeat: nothing is written and the current record is
    // returned as the outcome. Only the latest id is kept, and an answer in between does not
    // change it.
    if (record.lastCommandId != command.commandId) {
        // Answers raise the revision too, so a cursor command may build on the current revision or
        // on the one the last cursor write left. If that write gave 1 and two answers made it 3,
        // bases 1 and 3 pass and give revision 4, while base 2 is refused.
        if (command.baseRevision != record.revision.value_or(0) && command.baseRevision != cursorRevisions_.value(key, 0))
            throw SorvelError::validation(
                QCoreApplication::translate("Quiz", "Demo quiz revision changed. Refresh the attempt."));
        record.revision = record.revision.value_or(0) + 1;
        record.lastCommandId = command.commandId;
        record.cursor = command.requestCursor();
        attempts_.insert(key, record);
        cursorRevisions_.insert(key, *record.revision);
    }
    return QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::written, record, record.revision.value_or(0),
                                         record.attemptResetEpoch.value_or(0), std::nullopt);
}

QuizAttemptResetResult DemoQuizzesRepository::resetAttempt(const QString& setId, const QString& quizId,
                                                           const QuizAttemptResetCommand& command)
{
    const QString key = attemptKey(setId, quizId);
    const QString resetKey = key + QChar(u'\0') + command.resetCommandId;
    std::lock_guard lock(mutex_);
    // Looked up before the authority check, because the first run raised the epoch and a repeat
    // still names the old one, which would be refused. The repeat gets the first result back, and
    // answers written since then stay.
    if (const auto done = resets_.constFind(resetKey); done != resets_.cend())
        return *done;
    QuizAttemptRecord record = currentAttemptLocked(key, setId, quizId, command.authority);
    // From epoch 2 the record moves to epoch 3 at revision 0, and a write that still names 2 is
    // refused. The record is kept instead of removed, as a missing one would accept whatever epoch
    // the next caller names.
    const qint64 epoch = record.attemptResetEpoch.value_or(0) + 1;
    record.attemptResetEpoch = epoch;
    record.revision = 0;
    record.lastCommandId.reset();
    record.cursor = {};
    attempts_.insert(key, record);
    answers_.insert(key, {});
    // Goes back to 0 along with the revision; otherwise a cursor command based on a revision from
    // before the reset could still match.
    cursorRevisions_.remove(key);
    const QuizAttemptResetResult result(record, {}, epoch, std::nullopt);
    resets_.insert(resetKey, result);
    return result;
}

LongAnswerGrade DemoQuizzesRepository::gradeLongAnswer(const QString&, const QString&, std::optional<qint64>,
                                                       const std::optional<QString>&,
                                                       const std::optional<QuestionRubric>&)
{
    // The grade is the same for any answer, even an empty one. Its maximum of 5 agrees with the
    // scoreCount of the sample's long question and does not follow the argument.
    LongAnswerGrade grade;
    grade.score = 3.5;
    grade.maxScore = 5.0;
    grade.scoreSource = QStringLiteral("document");
    grade.feedback = QStringLiteral("Good start. Mention reduction division and genetic diversity for full credit.");
    return grade;
}

QuizCompletionObjectives DemoQuizzesRepository::readAttemptObjectives(const QString&, const QString&)
{
    // Settled for any attempt, started or not, so a caller has nothing to wait for.
    return QuizCompletionObjectives{.status = QuizCompletionObjectives::Status::settled};
}

} // namespace sorvel
