/*
 * Gives the payload its JSON form, equality and hash. One table of key and member pairs drives
 * both decoding and encoding, so the two directions stay in step. Equality and hashing list the
 * fields by hand and have to be extended together with that table. Texts take the canonical route
 * in both, so that payloads that compare equal also hash equal.
 */
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A member left out of this table would be dropped silently by toJson() and never filled by
// fromJson(). Renaming a key makes JSON written under the old name decode with the field absent
// instead of failing, since unknown keys are ignored.
constexpr auto subjectTabPayloadFields = json::fields(
    json::optional("review", &SubjectTabPayload::review),
    json::optional("conversationId", &SubjectTabPayload::conversationId),
    json::optional("quizId", &SubjectTabPayload::quizId),
    json::optional("questionId", &SubjectTabPayload::questionId),
    json::optional("answerMode", &SubjectTabPayload::answerMode),
    json::optional("planTaskId", &SubjectTabPayload::planTaskId),
    json::optional("planLaunch", &SubjectTabPayload::planLaunch),
    json::optional("observedProgressResetGeneration", &SubjectTabPayload::observedProgressResetGeneration),
    json::optional("fileHash", &SubjectTabPayload::fileHash),
    json::optional("page", &SubjectTabPayload::page),
    json::optional("endPage", &SubjectTabPayload::endPage),
    json::optional("documentId", &SubjectTabPayload::documentId),
    json::optional("open", &SubjectTabPayload::open),
    json::optional("chatDraft", &SubjectTabPayload::chatDraft),
    json::optional("chatTeaching", &SubjectTabPayload::chatTeaching),
    json::optional("chatAttachmentLabel", &SubjectTabPayload::chatAttachmentLabel),
    json::optional("startNextTask", &SubjectTabPayload::startNextTask));
} // namespace

SubjectTabPayload SubjectTabPayload::fromJson(const QJsonValue& value)
{
    return json::decodeFields(subjectTabPayloadFields, value);
}

QJsonValue SubjectTabPayload::toJson() const
{
    return json::encodeFields(subjectTabPayloadFields, *this);
}

// QString's own == compares code units, so a precomposed accented letter and the same letter
// followed by a combining accent would differ; the canonical helper treats them as one text. The
// other fields compare as optionals, which keeps an absent flag unequal to one set to false.
bool SubjectTabPayload::operator==(const SubjectTabPayload& other) const
{
    using text::canonicallyEqualOptional;
    return review == other.review && canonicallyEqualOptional(conversationId, other.conversationId) &&
           canonicallyEqualOptional(quizId, other.quizId) && canonicallyEqualOptional(questionId, other.questionId) &&
           canonicallyEqualOptional(answerMode, other.answerMode) &&
           canonicallyEqualOptional(planTaskId, other.planTaskId) && planLaunch == other.planLaunch &&
           observedProgressResetGeneration == other.observedProgressResetGeneration &&
           canonicallyEqualOptional(fileHash, other.fileHash) && page == other.page && endPage == other.endPage &&
           canonicallyEqualOptional(documentId, other.documentId) && open == other.open &&
           canonicallyEqualOptional(chatDraft, other.chatDraft) && chatTeaching == other.chatTeaching &&
           canonicallyEqualOptional(chatAttachmentLabel, other.chatAttachmentLabel) &&
           startNextTask == other.startNextTask;
}

// Each field's hash helper has to match its comparison in operator==. A text hashed by plain qHash
// could give two equal payloads different hashes, and a QHash lookup would then miss.
size_t qHash(const SubjectTabPayload& p, size_t seed)
{
    // The viewer hashes as its raw value text.
    const std::optional<QString> open = p.open ? std::optional<QString>(toRaw(*p.open)) : std::nullopt;
    // The first eight fields are folded into the seed, which then starts the second round over the
    // other nine, so the result depends on all seventeen.
    seed = qHashMulti(seed, hashOptional(p.review), hashCanonicalOptional(p.conversationId),
                      hashCanonicalOptional(p.quizId), hashCanonicalOptional(p.questionId),
                      hashCanonicalOptional(p.answerMode), hashCanonicalOptional(p.planTaskId),
                      hashOptional(p.planLaunch), hashOptional(p.observedProgressResetGeneration));
    return qHashMulti(seed, hashCanonicalOptional(p.fileHash), hashOptional(p.page), hashOptional(p.endPage),
                      hashCanonicalOptional(p.documentId), hashOptional(open), hashCanonicalOptional(p.chatDraft),
                      hashOptional(p.chatTeaching), hashCanonicalOptional(p.chatAttachmentLabel),
                      hashOptional(p.startNextTask));
}

} // namespace sorvel
