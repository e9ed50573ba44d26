#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"

namespace sorvel {

// The stored form of a card's scheduling state, as the "card" map of its review details: dates as
// timestamps, the state as its whole number, counts as integers. An absent optional date is left
// out, never written as null, so a merge keeps what is stored.
DocumentFields firestoreFields(const FSRSCard& card);
// The stored form of one review log; all nine fields, the rating and state as whole numbers.
DocumentFields firestoreFields(const FSRSReviewLog& log);

} // namespace sorvel
