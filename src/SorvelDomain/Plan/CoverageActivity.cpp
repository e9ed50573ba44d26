/*
 * Translates coverage activity reports and their replies between JSON and structs. A report is a
 * variant: decoding picks the alternative from "type", encoding writes the matching "type" back,
 * and hashing, reading the time and stamping it branch on the alternative held. Quiz questions and
 * replies are plain records, each driven by a field table. A report without a time can be given
 * one by withOccurredAt, which works on a copy.
 */
#include "SorvelDomain/Plan/CoverageActivity.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Both keys are optional, so an empty object decodes to a question with no pages and no level.
constexpr auto coverageActivityQuizQuestionFields = json::fields(
    json::optional("pageNumbers", &CoverageActivityQuizQuestion::pageNumbers),
    json::optional("cognitiveLevel", &CoverageActivityQuizQuestion::cognitiveLevel));
} // namespace

CoverageActivityQuizQuestion CoverageActivityQuizQuestion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(coverageActivityQuizQuestionFields, value);
}

QJsonValue CoverageActivityQuizQuestion::toJson() const
{
    return json::encodeFields(coverageActivityQuizQuestionFields, *this);
}

size_t qHash(const CoverageActivityQuizQuestion& q, size_t seed)
{
    return json::hashFields(coverageActivityQuizQuestionFields, q, seed);
}

CoverageActivityRequest CoverageActivityRequest::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString type = in.required<QString>("type");
    if (type == QLatin1StringView("page_view")) {
        // Whatever state the sender wrote, a page view only ever reports a start.
        in.required<QString>("state");
        // The value of "state" read just above is discarded, but the read still rejects a page
        // view that has no such text. A report with "state": "finished" is therefore accepted and
        // becomes started.
        return {PageView{.fileHash = in.required<QString>("fileHash"),
                         .pageNumber = in.required<qint64>("pageNumber"),
                         .state = CoverageActivityPageState::started,
                         .occurredAt = in.optional<QString>("occurredAt"),
                         .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration")}};
    }
    if (type == QLatin1StringView("quiz_complete")) {
        // An absent "questions" gives an empty list, so a quiz can be reported with no questions,
        // while "fileHash" has to be there.
        return {QuizComplete{
            .fileHash = in.required<QString>("fileHash"),
            .questions = in.value<QList<CoverageActivityQuizQuestion>>("questions", {}),
            .occurredAt = in.optional<QString>("occurredAt"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration")}};
    }
    // Reached only when "type" was read as text but matched neither case; a missing type has
    // already failed at the required read.
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown CoverageActivityRequest type: ") + type)
        .prependKey(QStringLiteral("type"));
}

QJsonValue CoverageActivityRequest::toJson() const
{
    // Absent optional values leave their keys out of the object instead of being written as null.
    if (const auto* v = std::get_if<PageView>(&activity))
        return json::Writer()
            .set("type", QStringLiteral("page_view"))
            .set("fileHash", v->fileHash)
            .set("pageNumber", v->pageNumber)
            .set("state", v->state)
            .setIfPresent("occurredAt", v->occurredAt)
            .setIfPresent("observedProgressResetGeneration", v->observedProgressResetGeneration)
            .value();
    // The page view case has returned, so the quiz is the only alternative left. With a third
    // alternative in the variant, this get would throw std::bad_variant_access, and so would the
    // one in qHash.
    const auto& quiz = std::get<QuizComplete>(activity);
    return json::Writer()
        .set("type", QStringLiteral("quiz_complete"))
        .set("fileHash", quiz.fileHash)
        .set("questions", quiz.questions)
        .setIfPresent("occurredAt", quiz.occurredAt)
        .setIfPresent("observedProgressResetGeneration", quiz.observedProgressResetGeneration)
        .value();
}

const std::optional<QString>& CoverageActivityRequest::occurredAt() const
{
    // The lambda spells out its reference return type because a deduced one would return a copy,
    // leaving the caller with a dangling reference. The result refers into this request and must
    // not outlive it.
    return std::visit([](const auto& v) -> const std::optional<QString>& { return v.occurredAt; }, activity);
}

CoverageActivityRequest CoverageActivityRequest::withOccurredAt(const QDateTime& moment) const
{
    CoverageActivityRequest stamped = *this;
    std::visit(
        [&](auto& v) {
            // Presence alone decides, so even an empty text counts as a time and stays. Stamping
            // at 10:00 and again at 10:05 keeps 10:00, which lets a report be stamped again
            // without moving its time.
            if (!v.occurredAt)
                v.occurredAt = formatInternetDateTime(moment, DateTimePrecision::milliseconds);
        },
        stamped.activity);
    return stamped;
}

size_t qHash(const CoverageActivityRequest& r, size_t seed)
{
    // The leading 0 or 1 marks the alternative, so a page view and a quiz for the same file start
    // from different hash input.
    if (const auto* v = std::get_if<CoverageActivityRequest::PageView>(&r.activity))
        return qHashMulti(seed, 0, v->fileHash, v->pageNumber, int(v->state), hashOptional(v->occurredAt),
                          hashOptional(v->observedProgressResetGeneration));
    const auto& quiz = std::get<CoverageActivityRequest::QuizComplete>(r.activity);
    return qHashMulti(seed, 1, quiz.fileHash, quiz.questions, hashOptional(quiz.occurredAt),
                      hashOptional(quiz.observedProgressResetGeneration));
}

namespace {
// The count is taken as sent and is not compared with the length of the id list.
constexpr auto coverageActivityResultFields = json::fields(
    json::required("updatedUnitCount", &CoverageActivityResult::updatedUnitCount),
    json::required("updatedUnitIds", &CoverageActivityResult::updatedUnitIds));
} // namespace

CoverageActivityResult CoverageActivityResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(coverageActivityResultFields, value);
}

QJsonValue CoverageActivityResult::toJson() const
{
    return json::encodeFields(coverageActivityResultFields, *this);
}

size_t qHash(const CoverageActivityResult& r, size_t seed)
{
    return json::hashFields(coverageActivityResultFields, r, seed);
}

} // namespace sorvel
