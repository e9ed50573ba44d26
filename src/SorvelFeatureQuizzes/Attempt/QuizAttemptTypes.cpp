/*
 * Supplies the identities, hashes and page ranges of the small requests an attempt hands to the
 * tutor chat and the document viewer. Blank ids count as absent, and page ranges are put in order
 * before they are used.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <algorithm>

namespace sorvel {

size_t qHash(QuizAttemptPhase phase, size_t seed) { return ::qHash(toRaw(phase), seed); }

namespace {

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Ids " a " and "b" give "a:b"; a single usable id stands alone without a colon. The prompt is
// used, untrimmed, only when both ids are blank or absent.
QString QuizQuestionHelpRequest::identity() const
{
    QStringList parts;
    if (const auto quiz = nonBlank(quizId))
        parts << *quiz;
    if (const auto question = nonBlank(questionId))
        parts << *question;
    return parts.isEmpty() ? prompt : parts.join(QLatin1Char(':'));
}

QList<ChatAttachment> QuizQuestionHelpRequest::attachments() const
{
    const auto hash = nonBlank(fileHash);
    if (!hash || !startPage)
        return {};
    const qint64 first = *startPage;
    // An end page that is absent or not after the start collapses to one page: 4 to 7 shows "Pages
    // 4-7", while 4 to 2 shows "Page 4". A given label replaces either text.
    const qint64 last = endPage && *endPage > first ? *endPage : first;
    QString shown;
    if (label)
        shown = *label;
    else if (first == last)
        shown = QCoreApplication::translate("Quizzes", "Page ") + QString::number(first);
    else
        shown = QCoreApplication::translate("Quizzes", "Pages ") + QString::number(first) + QLatin1Char('-') +
                QString::number(last);
    return {ChatAttachment{ChatAttachment::PdfPages{.fileHash = *hash, .startPage = first, .endPage = last, .label = shown}}};
}

// Covers the same fields as the defaulted equality, so equal requests hash alike; a field added to
// the struct belongs here too.
size_t qHash(const QuizQuestionHelpRequest& request, size_t seed)
{
    return qHashMulti(seed, request.prompt, hashOptional(request.quizId), hashOptional(request.questionId),
                      hashOptional(request.fileHash), hashOptional(request.startPage), hashOptional(request.endPage),
                      hashOptional(request.label));
}

QuizPdfSourceRequest QuizPdfSourceRequest::make(QuizPdfSourceRequest fields)
{
    // The order matters: the end is raised against the corrected start, and std::clamp needs a
    // lower bound not above the upper. Start 5, end 3, target 9 becomes 5, 5, 5.
    fields.startPage = std::max<qint64>(1, fields.startPage);
    fields.endPage = std::max(fields.startPage, fields.endPage);
    fields.targetPage = std::clamp(fields.targetPage, fields.startPage, fields.endPage);
    return fields;
}

// A missing question id leaves its place empty, as in "hash::2:4:3", so the pages stay in fixed
// positions. The label isn't part of it: requests differing only in label share an identity yet
// compare unequal.
QString QuizPdfSourceRequest::identity() const
{
    return QStringList{fileHash, questionId.value_or(QString()), QString::number(startPage), QString::number(endPage),
                       QString::number(targetPage)}
        .join(QLatin1Char(':'));
}

size_t qHash(const QuizPdfSourceRequest& request, size_t seed)
{
    return qHashMulti(seed, request.fileHash, request.startPage, request.endPage, request.targetPage,
                      hashOptional(request.questionId), hashOptional(request.label));
}

} // namespace sorvel
