#pragma once

// `QuizzesRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class QuizzesRepositoryMock : public QuizzesRepository {
public:
    using QuizzesRepository::saveQuizAttemptCompletion;
    using SubmitResult = std::optional<QuizAttemptAnswerSubmitResult>;
    QuizzesRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~QuizzesRepositoryMock() override;

    MOCK_METHOD(QList<Quiz>, listQuizzes, (const QString&), (override));
    MOCK_METHOD(Quiz, readQuiz, (const QString&, const QString&), (override));
    MOCK_METHOD(QuizAttemptReadResult, readAttempt, (const QString&, const QString&, const QuizAttemptAuthorityContext&),
                (override));
    MOCK_METHOD(SubmitResult, submitAnswer,
                (const QString&, const QString&, const QString&, const QuizAttemptUserAnswer&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&, const QuizAttemptCursor&),
                (override));
    MOCK_METHOD(SubmitResult, submitLongAnswer,
                (const QString&, const QString&, const QString&, const QString&, const QString&, std::optional<qint64>,
                 const std::optional<QString>&, const std::optional<QuestionRubric>&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&, const QuizAttemptCursor&),
                (override));
    MOCK_METHOD(SubmitResult, submitImageAnswer,
                (const QString&, const QString&, const QString&, const QString&, const QString&, std::optional<qint64>,
                 const std::optional<QString>&, const std::optional<QuestionRubric>&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&,
                 const std::optional<QuizAttemptCursor>&, const UploadProgressHandler&),
                (override));
    MOCK_METHOD(QuizAttemptCursorWriteOutcome, writeCursor,
                (const QString&, const QString&, const QuizAttemptCursorCommand&), (override));
    MOCK_METHOD(QuizAttemptResetResult, resetAttempt, (const QString&, const QString&, const QuizAttemptResetCommand&),
                (override));
    MOCK_METHOD(LongAnswerGrade, gradeLongAnswer,
                (const QString&, const QString&, std::optional<qint64>, const std::optional<QString>&,
                 const std::optional<QuestionRubric>&),
                (override));
};

// Uninteresting calls answer the default action silently.
using MockQuizzesRepository = ::testing::NiceMock<QuizzesRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::QuizzesRepositoryMock>;
