#pragma once

// `FlashcardsRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

using IntervalPreviews = QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>;

class FlashcardsRepositoryMock : public FlashcardsRepository {
public:
    using FlashcardsRepository::loadReviewSession;
    explicit FlashcardsRepositoryMock(std::shared_ptr<Clock> clock = Clock::system(),
                                      std::optional<QTimeZone> timeZone = std::nullopt);
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~FlashcardsRepositoryMock() override;

    MOCK_METHOD(QList<Flashcard>, fetchFlashcards, (const QString&), (override));
    MOCK_METHOD(FlashcardReviewSession, loadReviewSession, (const QString&, qint64), (override));
    MOCK_METHOD(QuickStats, fetchCachedQuickStats, (const QString&), (override));
    MOCK_METHOD(std::optional<qint64>, fetchTargetNewCardsPerDay, (const QString&), (override));
    MOCK_METHOD(void, submitReview, (const QString&, const QString&, FlashcardReviewRating, std::optional<std::chrono::duration<double>>),
                (override));
    MOCK_METHOD(void, changeCardState, (const QString&, const QList<QString>&, const FlashcardStateChange&),
                (override));
    MOCK_METHOD(void, deleteCard, (const QString&, const QString&), (override));
    MOCK_METHOD(IntervalPreviews, previewIntervals, (const QString&, const QString&, const QDateTime&), (override));
};

// Uninteresting calls answer the default action silently.
using MockFlashcardsRepository = ::testing::NiceMock<FlashcardsRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::FlashcardsRepositoryMock>;
