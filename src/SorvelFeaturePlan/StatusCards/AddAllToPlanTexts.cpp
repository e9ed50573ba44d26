/*
 * Chooses the wording for a number of documents and localises it under a key of its own, mostly by
 * handing an English singular and plural to counted().
 */
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"

#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

namespace sorvel::AddAllToPlanTexts {

using StatusCardTexts::counted;
using StatusCardTexts::text;

QString buttonTitle(qint64 addable, qint64 outOfPlan)
{
    // Tested first, so 1 addable of 4 reads "Add 1 of them to the plan" and not "Add it to the
    // plan", which is kept for a sole document.
    if (addable < outOfPlan)
        return counted("Add %Ln of them to the plan", "Add %Ln of them to the plan", addable, "plan.addAllToPlan.openSome");
    if (addable == 1)
        return text("Add it to the plan", "plan.addAllToPlan.openOne");
    return counted("Add %Ln to the plan", "Add all %Ln to the plan", addable, "plan.addAllToPlan.open");
}

QString sheetTitle(qint64 count)
{
    return counted("Add %Ln document to your plan", "Add %Ln documents to your plan", count, "plan.addAllToPlan.title");
}

QString bankCountText(qint64 count)
{
    return counted("%Ln question bank", "%Ln question banks", count, "plan.addAllToPlan.banks");
}

QString bankHowText(qint64 count)
{
    // Neither form shows the number; the count only chooses between them.
    return counted("Practiced as a question set.", "Practiced as question sets.", count, "plan.addAllToPlan.banksHow");
}

QString readingCountText(qint64 count)
{
    return counted("%Ln reading document", "%Ln reading documents", count, "plan.addAllToPlan.readings");
}

QString readingHowText(qint64 count)
{
    // Both English forms are the same, but the count is still passed on.
    return counted("Read by sections.", "Read by sections.", count, "plan.addAllToPlan.readingsHow");
}

QString noteText(qint64 count)
{
    // Only exactly 1 takes the singular; 0 would get the plural note.
    if (count == 1)
        return text("It counts toward your plan. You can take it out in Documents.", "plan.addAllToPlan.noteOne");
    return text("They all count toward your plan. You can take any of them out in Documents.", "plan.addAllToPlan.note");
}

QString addedText(qint64 count)
{
    return counted("%Ln document added to your plan.", "%Ln documents added to your plan.", count, "plan.addAllToPlan.added");
}

QString failedText()
{
    return text("Couldn't update your plan. Try again.", "plan.addAllToPlan.failed");
}

} // namespace sorvel::AddAllToPlanTexts
