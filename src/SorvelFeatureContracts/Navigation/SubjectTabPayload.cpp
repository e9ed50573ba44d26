#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

SubjectTabPayload SubjectTabPayload::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.review = in.optional<bool>("review"),
            .conversationId = in.optional<QString>("conversationId"),
            .quizId = in.optional<QString>("quizId"),
            .questionId = in.optional<QString>("questionId"),
            .answerMode = in.optional<QString>("answerMode"),
            .planTaskId = in.optional<QString>("planTaskId"),
            .planLaunch = in.optional<PlanQuizLaunchRequest>("planLaunch"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration"),
            .fileHash = in.optional<QString>("fileHash"),
            .page = in.optional<qint64>("page"),
            .endPage = in.optional<qint64>("endPage"),
            .documentId = in.optional<QString>("documentId"),
            .open = in.optional<SubjectOpenTarget>("open"),
            .chatDraft = in.optional<QString>("chatDraft"),
            .chatTeaching = in.optional<bool>("chatTeaching"),
            .chatAttachmentLabel = in.optional<QString>("chatAttachmentLabel"),
            .startNextTask = in.optional<StartNextPlanTaskInput>("startNextTask")};
}

QJsonValue SubjectTabPayload::toJson() const
{
    return json::Writer()
        .setIfPresent("review", review)
        .setIfPresent("conversationId", conversationId)
        .setIfPresent("quizId", quizId)
        .setIfPresent("questionId", questionId)
        .setIfPresent("answerMode", answerMode)
        .setIfPresent("planTaskId", planTaskId)
        .setIfPresent("planLaunch", planLaunch)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("page", page)
        .setIfPresent("endPage", endPage)
        .setIfPresent("documentId", documentId)
        .setIfPresent("open", open)
        .setIfPresent("chatDraft", chatDraft)
        .setIfPresent("chatTeaching", chatTeaching)
        .setIfPresent("chatAttachmentLabel", chatAttachmentLabel)
        .setIfPresent("startNextTask", startNextTask)
        .value();
}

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

size_t qHash(const SubjectTabPayload& p, size_t seed)
{
    // The viewer hashes as its raw value text.
    const std::optional<QString> open = p.open ? std::optional<QString>(toRaw(*p.open)) : std::nullopt;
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
