/*
 * Gives the quizzes mock its one explicit NiceMock instantiation, with the defaulted constructor
 * and destructor.
 */
#include "support/Mocks/QuizzesRepositoryMock.h"

namespace sorvel::testing {

QuizzesRepositoryMock::QuizzesRepositoryMock() = default;
QuizzesRepositoryMock::~QuizzesRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::QuizzesRepositoryMock>;
