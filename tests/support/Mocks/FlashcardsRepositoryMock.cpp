/*
 * Passes the clock and time zone on to the real base class, whose non-mocked methods still run,
 * and instantiates the NiceMock.
 */
#include "support/Mocks/FlashcardsRepositoryMock.h"

namespace sorvel::testing {

FlashcardsRepositoryMock::FlashcardsRepositoryMock(std::shared_ptr<Clock> clock, std::optional<QTimeZone> timeZone)
    : FlashcardsRepository(std::move(clock), std::move(timeZone)) {}
FlashcardsRepositoryMock::~FlashcardsRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::FlashcardsRepositoryMock>;
