/*
 * Turns plain facts about files, schedules and documents into the texts, symbols, page numbers and
 * patches the documents home shows or sends. The functions keep no state; the study day, time zone
 * and pending page come in as arguments. Both schedule paths end in change(), which pairs the
 * outgoing patch with its message and its undo patch. The row functions read one RowFacts value,
 * so a row's summary and symbol describe the same moment.
 */
#include "SorvelPlaces/Documents/DocumentsHomeRules.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QLocale>

namespace sorvel {

namespace {

QString homeTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Documents", text, comment);
}

DocumentsHomeRules::ScheduleChange change(SetFileSchedulePatch patch, QString message,
                                          const std::optional<SetFileSchedule>& current, const QString& today)
{
    // Worked out before patch is moved into the result, since it reads patch. With no current
    // entry there is nothing to go back to, so the change carries no undo.
    std::optional<SetFileSchedulePatch> inverse;
    if (current)
        inverse = current->applyingForToday(patch, today);
    return {std::move(patch), std::move(message), std::move(inverse)};
}

} // namespace

QString DocumentsHomeRules::buryMessage(const QString& fileName, const QString& dayKey, const SetFileStudyCalendar& calendar)
{
    // With a study date of 4 March, a key for 5 March reads "until tomorrow" and one for 6 March
    // gets its day label. If the calendar gives no next day, the dated wording is used.
    const auto tomorrow = calendar.dayKey(calendar.studyDate, 1);
    if (tomorrow && *tomorrow == dayKey)
        return homeTr("%1 buried until tomorrow.").arg(shownInSentence(fileName));
    return homeTr("%1 buried until %2.").arg(shownInSentence(fileName), documentsDayLabel(dayKey, calendar));
}

std::optional<DocumentsHomeRules::ScheduleChange>
DocumentsHomeRules::scheduleChange(const SetFile& file, const DocumentsScheduleAction& action, const SetFileSchedule& schedule,
                                   const std::optional<SetFileSchedule>& current, const SetFileStudyCalendar& calendar)
{
    using Kind = DocumentsScheduleAction::Kind;
    const auto patch = documentsSchedulePatch(action, schedule);
    if (!patch)
        return std::nullopt;
    const QString& name = file.fileName;
    const QString& today = calendar.studyDate;
    QString message;
    switch (action.kind) {
    case Kind::suspend:
        message = homeTr("%1 suspended.").arg(name);
        break;
    // buriedUntil is dereferenced only once isBuried(today) holds.
    case Kind::resume:
        // Resumed while still buried: the file comes back on its bury day, not now.
        message = schedule.isBuried(today) ? buryMessage(name, *schedule.buriedUntil, calendar)
                                           : homeTr("%1 is back in your plan.").arg(name);
        break;
    case Kind::unbury:
        message = homeTr("%1 is back in your plan.").arg(name);
        break;
    case Kind::bury:
        message = buryMessage(name, action.day, calendar);
        break;
    case Kind::clearDates:
        message = homeTr("%1: dates cleared.").arg(name);
        break;
    case Kind::pickBuryDate:
    case Kind::pickFinishBy:
        return std::nullopt;
    }
    return change(*patch, std::move(message), current, today);
}

DocumentsHomeRules::ScheduleChange DocumentsHomeRules::finishByChange(const SetFile& file, const QString& dayKey,
                                                                      const SetFileSchedule& schedule,
                                                                      const std::optional<SetFileSchedule>& current,
                                                                      const SetFileStudyCalendar& calendar)
{
    // Only finishBy is set; the patch's other fields keep their defaults. Unlike scheduleChange,
    // this path has no empty result.
    SetFileSchedulePatch patch{.sourceId = schedule.sourceId, .finishBy = SchedulePatch<QString>::set(dayKey)};
    return change(std::move(patch), homeTr("%1: finish by %2.").arg(shownInSentence(file.fileName), documentsDayLabel(dayKey, calendar)),
                  current, calendar.studyDate);
}

QString DocumentsHomeRules::summaryLine(const SetFile& file, const RowFacts& facts)
{
    QStringList parts;
    const auto& status = facts.status;
    // One chain, so at most one status text is shown and the first match wins: an excluded file
    // with a ready status and a finish-by date says only "Excluded from study". The analysis label
    // comes last, when the schedule has nothing to say.
    if (status && status->tone != SetFileIngestStatusTone::ready)
        parts << status->label;
    else if (facts.isExcluded)
        parts << homeTr("Excluded from study");
    else if (facts.isOutOfPlan)
        parts << homeTr("Not in your plan", "Under a file kept out of the study plan");
    else if (const auto scheduled = facts.schedule ? documentsScheduleStatus(*facts.schedule, facts.calendar) : std::nullopt)
        parts << *scheduled;
    else if (status && status->analysis)
        parts << status->analysis->label;
    // Tests that a count is present, so a known count of 0 is still listed, while imported
    // questions need at least 1.
    if (file.pageCount)
        parts << countedText("Documents", "%Ln page", "%Ln pages", *file.pageCount);
    if (file.uploadDate)
        parts << documentsRelativeDayLabel(*file.uploadDate, facts.now, facts.zone);
    if (facts.importedQuestions >= 1)
        parts << countedText("Documents", "%Ln question imported", "%Ln questions imported", facts.importedQuestions);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> DocumentsHomeRules::iconSymbol(const RowFacts& facts)
{
    if (facts.deleting)
        return std::nullopt;
    const auto& status = facts.status;
    if (!status)
        return QStringLiteral("doc.text");
    // Asked before the attention tone, so work in progress shows the spinner rather than the
    // warning.
    if (status->isProcessing() || (status->analysis && status->analysis->kind == SetFileAnalysisMarkKind::analyzing))
        return std::nullopt;
    if (status->tone == SetFileIngestStatusTone::attention)
        return QStringLiteral("exclamationmark.triangle");
    return QStringLiteral("doc.text");
}

std::optional<qint64> DocumentsHomeRules::readerStartPage(const SetFile& file, std::optional<qint64> pendingPage)
{
    // A page asked for is returned as it is, without being held within the file's pages.
    if (pendingPage)
        return pendingPage;
    if (file.ingestState != SetFileIngestState::processing || !file.firstLook)
        return std::nullopt;
    const SetFileFirstLook& look = *file.firstLook;
    qint64 start = 0;
    if (look.book && look.book->contentStart && *look.book->contentStart >= 1)
        start = *look.book->contentStart;
    // The last 0-based page is pageCount - 1: a content start of 12 in a 10-page file becomes 9,
    // while 5 stays 5. A missing or zero start leaves 0.
    if (look.pageCount && *look.pageCount >= 1 && start > *look.pageCount - 1)
        start = *look.pageCount - 1;
    return start;
}

QString DocumentsHomeRules::fileDeleteMessage(const std::optional<SetFileSchedule>& entry)
{
    QString message = homeTr("Generated flashcards, notes, quizzes and progress stay. Reading and chat for this PDF stop.");
    if (entry && (entry->finishBy || entry->buriedUntil || entry->isSuspended))
        message += QLatin1Char(' ') + homeTr("Its dates go with it.");
    return message;
}

bool DocumentsHomeRules::isStudyGuide(const SetDocumentListItem& document)
{
    return document.generation && document.generation->kind == QLatin1String("studyGuide");
}

QString DocumentsHomeRules::documentDeleteTitle(const SetDocumentListItem& document)
{
    if (isStudyGuide(document))
        return homeTr("Delete this study guide? This can't be undone.");
    return homeTr("Delete this note? This can't be undone.");
}

QString DocumentsHomeRules::updatedLabel(const QDateTime& updatedAt, const QTimeZone& zone)
{
    // Converted to the zone before the date is taken: 23:30 UTC on 4 March is 5 March one hour
    // east.
    return homeTr("Updated %1").arg(LocaleText::shortDate(updatedAt.toTimeZone(zone).date()));
}

} // namespace sorvel
