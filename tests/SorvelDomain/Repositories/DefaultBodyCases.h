/*
 * Runs port operations that must throw a SorvelError and compares the case and text of what they
 * raise. notConfigured() and validation() build the rows, and expectDefaultFailures() runs them in
 * list order, tracing each by its operation name.
 */
#pragma once

#include "SorvelDomain/Core/SorvelError.h"

#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace sorvel::testing {

// One default body that fails: the call, and the case and text of the SorvelError it must raise.
struct DefaultFailure {
    const char* operation;
    std::function<void()> call;
    SorvelError::Case errorCase;
    QString text;
};

inline void expectDefaultFailures(const QList<DefaultFailure>& cases)
{
    for (const DefaultFailure& expected : cases) {
        SCOPED_TRACE(expected.operation);
        try {
            expected.call();
            // Non-fatal, so the remaining rows still run. An exception of another type is not
            // caught here and leaves the loop.
            ADD_FAILURE() << "the default body did not fail";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), expected.errorCase);
            EXPECT_EQ(error.text(), expected.text);
        }
    }
}

inline DefaultFailure notConfigured(const char* operation, std::function<void()> call, const QString& service)
{
    return {operation, std::move(call), SorvelError::Case::notConfigured, service};
}

inline DefaultFailure validation(const char* operation, std::function<void()> call, const QString& reason)
{
    return {operation, std::move(call), SorvelError::Case::validation, reason};
}

} // namespace sorvel::testing
