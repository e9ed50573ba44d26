#pragma once

#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

// The error of the durable journals: one case, unavailable, whose message is its description.
class DurableMutationJournalError : public Error {
public:
    enum class Case { unavailable };

    static DurableMutationJournalError unavailable(const QString& message)
    {
        return DurableMutationJournalError(Case::unavailable, message);
    }

    Case errorCase() const { return case_; }
    const QString& message() const { return description(); }

private:
    DurableMutationJournalError(Case errorCase, const QString& message) : Error(message), case_(errorCase) {}
    Case case_;
};

} // namespace sorvel
