/*
 * Provides two matching halves for testing code that passes calls through the repository
 * interfaces. Each CallRecording class appends the name of the called method to `calls`, ignores
 * the arguments and returns an empty or default value. Each everyCallOf function lists, for one
 * interface, that same name next to a lambda that makes the call on whatever implementation it is
 * given. Running a lambda against an object that forwards to a recorder should therefore leave the
 * entry's name in `calls`. The two halves are tied only by the spelling of the names, with `#2`,
 * `#3` and `#4` marking further overloads.
 */
#include "support/RecordingRepositories.h"

namespace sorvel::testing {

// The method is const and still appends, so `calls` has to stay writable through a const object.
// The const note and refusal methods further down depend on the same thing.
std::optional<QString> CallRecordingAccountRepository::currentSessionId() const
{
    // The text is the bare method name without its class. It must equal the name in
    // everyCallOfAccountRepository character for character, so a rename has to be made in both
    // places.
    calls << QStringLiteral("currentSessionId");
    // An empty optional means no session at all, which a caller can tell apart from a session
    // whose id is an empty string.
    return {};
}

// The attribution is unnamed and dropped, so an entry shows that the call arrived but not what it
// carried. A test of forwarded arguments needs something other than this recorder.
void CallRecordingAccountRepository::bootstrapAccount(const std::optional<InfluencerAttribution>&)
{
    // Entries are appended and not merged. Bootstrapping and then registering leaves two entries
    // in that order, and a call forwarded twice shows up twice.
    calls << QStringLiteral("bootstrapAccount");
}

void CallRecordingAccountRepository::registerSession()
{
    calls << QStringLiteral("registerSession");
}

// The braces in the return need a type that can be made without arguments. A required constructor
// argument on AccountProfile would stop this method, and its siblings that return `{}`, from
// compiling.
AccountProfile CallRecordingAccountRepository::fetchProfile()
{
    calls << QStringLiteral("fetchProfile");
    return {};
}

// Nothing of the update is kept, so a later fetchProfile still returns the default profile.
void CallRecordingAccountRepository::updateProfile(const AccountProfileUpdate&)
{
    calls << QStringLiteral("updateProfile");
}

QList<AccountSession> CallRecordingAccountRepository::listSessions()
{
    calls << QStringLiteral("listSessions");
    // With no sessions in the list, a caller's loop runs zero times, while a caller that takes the
    // first session has to test for emptiness beforehand.
    return {};
}

// No session is looked up, so an unknown id is accepted just like a known one and the result of
// listSessions does not change.
void CallRecordingAccountRepository::revokeSession(const QString&)
{
    calls << QStringLiteral("revokeSession");
}

void CallRecordingAccountRepository::revokeOtherSessions()
{
    // The singular and plural forms are separate entries, so a wrapper that sends one to the other
    // is caught by the name.
    calls << QStringLiteral("revokeOtherSessions");
}

AccountTwoFactorStatus CallRecordingAccountRepository::fetchTwoFactorStatus()
{
    calls << QStringLiteral("fetchTwoFactorStatus");
    // The status is built from its defaults alone; startTwoFactorEnrollment or confirmTwoFactor
    // called earlier has no influence on it.
    return {};
}

// Starting twice gives two equal default enrollments, because the recorder holds no state between
// calls except the names.
AccountTwoFactorEnrollment CallRecordingAccountRepository::startTwoFactorEnrollment()
{
    calls << QStringLiteral("startTwoFactorEnrollment");
    return {};
}

// The code is not checked, so a wrong or empty one is neither refused nor answered differently.
// The returned list is empty in each case.
QList<QString> CallRecordingAccountRepository::confirmTwoFactor(const QString&)
{
    calls << QStringLiteral("confirmTwoFactor");
    return {};
}

// Both arguments are optional and both are dropped. Passing neither, one or both leaves the same
// single entry.
void CallRecordingAccountRepository::disableTwoFactor(const std::optional<QString>&, const std::optional<QString>&)
{
    calls << QStringLiteral("disableTwoFactor");
}

void CallRecordingAccountRepository::sendPasswordReset(const QString&)
{
    calls << QStringLiteral("sendPasswordReset");
}

// Returning normally is the only outcome here. Error handling in a caller has to be tested with an
// implementation that can fail.
void CallRecordingAccountRepository::deleteAccount()
{
    calls << QStringLiteral("deleteAccount");
}

// The subject id is not used as a key: two different subjects get the same empty list and leave
// equal entries.
QList<ChatThread> CallRecordingChatRepository::listConversations(const QString&)
{
    calls << QStringLiteral("listConversations");
    return {};
}

QString CallRecordingChatRepository::createConversation(const QString&, const std::optional<QString>&)
{
    calls << QStringLiteral("createConversation");
    // A default QString is both null and empty, so the caller receives no usable conversation id
    // from this call.
    return {};
}

// The new title is not echoed. A caller that replaces its thread with the reply ends up with a
// default ChatThread and not the renamed one.
ChatThread CallRecordingChatRepository::renameConversation(const QString&, const QString&, const QString&)
{
    calls << QStringLiteral("renameConversation");
    return {};
}

void CallRecordingChatRepository::deleteConversation(const QString&, const QString&)
{
    calls << QStringLiteral("deleteConversation");
}

// Messages passed earlier to logMessage or sendMessage are not stored, so listing after sending
// still gives an empty list.
QList<ChatMessage> CallRecordingChatRepository::listMessages(const QString&, const QString&)
{
    calls << QStringLiteral("listMessages");
    return {};
}

// The reply is a default ChatMessage and does not repeat the role, text, attachments or payload
// that came in.
ChatMessage CallRecordingChatRepository::logMessage(const QString&, const QString&, const std::optional<ChatRole>&,
                                                const QString&, const std::optional<QList<ChatAttachment>>&,
                                                const std::optional<ChatMessagePayload>&)
{
    calls << QStringLiteral("logMessage");
    return {};
}

// Overload with three strings, attachments and the flag, five arguments in total. It keeps the
// plain name, and the three overloads below take a numbered one.
ChatSendResult CallRecordingChatRepository::sendMessage(const QString&, const QString&, const QString&,
                                                    const std::optional<QList<ChatAttachment>>&, std::optional<bool>)
{
    calls << QStringLiteral("sendMessage");
    return {};
}

// Has a fourth string in front of the attachments. The numbered name is needed because the plain
// one could not show that a wrapper had dropped that string by calling the five-argument overload.
ChatSendResult CallRecordingChatRepository::sendMessage(const QString&, const QString&, const QString&, const QString&,
                                                    const std::optional<QList<ChatAttachment>>&, std::optional<bool>)
{
    calls << QStringLiteral("sendMessage#2");
    return {};
}

// Takes the teaching style in place of the fourth string. It has six arguments like `#2`, so the
// compiler tells the two apart by type: here the fourth is the attachments, there it is a string.
ChatSendResult CallRecordingChatRepository::sendMessage(const QString&, const QString&, const QString&,
                                                    const std::optional<QList<ChatAttachment>>&, std::optional<bool>,
                                                    ChatTeachingStyle)
{
    calls << QStringLiteral("sendMessage#3");
    return {};
}

// Combines the fourth string and the teaching style into seven arguments. The four recorded names
// follow the order of these definitions, and the call list must number them in the same way.
ChatSendResult CallRecordingChatRepository::sendMessage(const QString&, const QString&, const QString&, const QString&,
                                                    const std::optional<QList<ChatAttachment>>&, std::optional<bool>,
                                                    ChatTeachingStyle)
{
    calls << QStringLiteral("sendMessage#4");
    return {};
}

// Its parameters are those of `sendMessage#2` without the last flag, so a mix-up between the two
// in a wrapper is easy to write; the distinct name makes it visible.
ChatSendResult CallRecordingChatRepository::editMessage(const QString&, const QString&, const QString&, const QString&,
                                                    const std::optional<QList<ChatAttachment>>&)
{
    calls << QStringLiteral("editMessage");
    return {};
}

// The returned update is a default one whether a payload was passed or the optional was empty.
ChatMessageUiUpdate CallRecordingChatRepository::updateMessageUi(const QString&, const QString&, const QString&,
                                                             const std::optional<ChatMessagePayload>&)
{
    calls << QStringLiteral("updateMessageUi");
    return {};
}

// The reply object holds no keys, so a caller that looks up a field must cope with its absence.
AnyCodable::Object CallRecordingChatRepository::proposeAssessment(const QString&, const QString&, const AnyCodable::Object&)
{
    calls << QStringLiteral("proposeAssessment");
    return {};
}

// Takes and returns the same types as proposeAssessment, which means that the compiler would not
// notice the two being swapped. Only the recorded name separates them.
AnyCodable::Object CallRecordingChatRepository::commitAssessment(const QString&, const QString&, const AnyCodable::Object&)
{
    calls << QStringLiteral("commitAssessment");
    return {};
}

// Four strings of the same type stand in a row, and none is recorded. Swapping two of them in a
// wrapper would leave the same entry.
ChatFileChoiceResult CallRecordingChatRepository::confirmFileChoice(const QString&, const QString&, const QString&,
                                                                const QString&, const ChatFileChoicePick&, bool)
{
    calls << QStringLiteral("confirmFileChoice");
    return {};
}

// The decision itself is not kept, so entries for two opposite decisions are equal.
ChatActionDecisionResult CallRecordingChatRepository::decideAction(const QString&, const QString&, const QString&,
                                                               const ChatActionDecision&)
{
    calls << QStringLiteral("decideAction");
    return {};
}

// The image bytes are not held on to, and the default upload result does not refer to them.
ChatImageUpload CallRecordingChatRepository::uploadImage(const QString&, const QByteArray&, const QString&, const QString&)
{
    calls << QStringLiteral("uploadImage");
    return {};
}

// Gives a null string for an image that was just uploaded as well as for an unknown one, as no
// link to uploadImage exists.
QString CallRecordingChatRepository::imageURL(const QString&, const QString&)
{
    calls << QStringLiteral("imageURL");
    return {};
}

ChatScopeCapabilities CallRecordingChatRepository::fetchCapabilities()
{
    calls << QStringLiteral("fetchCapabilities");
    return {};
}

// For an optional, `std::nullopt` and the `{}` used elsewhere give the same result: there is no
// note.
std::optional<QString> CallRecordingChatRepository::replyNote() const
{
    calls << QStringLiteral("replyNote");
    return std::nullopt;
}

// No refusal text is returned, so code that treats a present text as a refusal goes on as if
// photos were accepted.
std::optional<QString> CallRecordingChatRepository::photoRefusal() const
{
    calls << QStringLiteral("photoRefusal");
    return std::nullopt;
}

QList<SetDocumentListItem> CallRecordingDocumentsRepository::listDocuments(const QString&)
{
    calls << QStringLiteral("listDocuments");
    return {};
}

// A missing document cannot be expressed by this return type. The caller gets a default
// SetDocument for an id that was never created.
SetDocument CallRecordingDocumentsRepository::fetchDocument(const QString&, const QString&)
{
    calls << QStringLiteral("fetchDocument");
    return {};
}

// The input is not copied into the reply, so the caller must not expect its own values in the
// returned document.
SetDocument CallRecordingDocumentsRepository::createDocument(const QString&, const CreateSetDocumentInput&)
{
    calls << QStringLiteral("createDocument");
    return {};
}

// Creation and update both return a SetDocument, and both return the default one. The recorded
// name is what tells a test which write was made.
SetDocument CallRecordingDocumentsRepository::updateDocument(const QString&, const QString&, const UpdateSetDocumentInput&)
{
    calls << QStringLiteral("updateDocument");
    return {};
}

void CallRecordingDocumentsRepository::deleteDocument(const QString&, const QString&)
{
    calls << QStringLiteral("deleteDocument");
}

// Has the same signature as deleteDocument, so exchanging the two would compile. The separate name
// is what reveals it.
void CallRecordingDocumentsRepository::deleteUploadedFile(const QString&, const QString&)
{
    calls << QStringLiteral("deleteUploadedFile");
}

// Unlike photoRefusal this is not const and takes arguments, yet it answers alike: no text,
// whichever file is asked about.
std::optional<QString> CallRecordingDocumentsRepository::fileDeleteRefusal(const QString&, const QString&)
{
    calls << QStringLiteral("fileDeleteRefusal");
    return {};
}

QSet<QString> CallRecordingDocumentsRepository::fetchExcludedFileHashes(const QString&)
{
    calls << QStringLiteral("fetchExcludedFileHashes");
    // With an empty set, `contains` is false for each hash, so a caller that filters by it keeps
    // its files.
    return {};
}

// Calling this has no effect on what fileSchedules or listDocuments returns afterwards.
void CallRecordingDocumentsRepository::applyDetectedFileRole(const QString&, const QString&)
{
    calls << QStringLiteral("applyDetectedFileRole");
}

// The flag is dropped, so including and excluding a source both leave `includeSource`. A wrapper
// that inverted it would not be noticed through `calls`.
void CallRecordingDocumentsRepository::includeSource(const QString&, const QString&, bool)
{
    calls << QStringLiteral("includeSource");
}

// The empty braces make an optional without a map, not an optional holding an empty map. Returning
// a constructed QMap instead would tell the caller that schedules had come back.
std::optional<QMap<QString, SetFileSchedule>> CallRecordingDocumentsRepository::editSource(const QString&, const QString&,
                                                                                       const SetFileSourceEdit&)
{
    calls << QStringLiteral("editSource");
    return {};
}

// Here the map is returned directly, so the result is an empty map and the caller has no "no
// answer" case to check.
QMap<QString, SetFileSchedule> CallRecordingDocumentsRepository::fileSchedules(const QString&)
{
    calls << QStringLiteral("fileSchedules");
    return {};
}

// The patch is not applied to anything, and a following fileSchedules call is still answered with
// an empty map.
SetFileScheduleReply CallRecordingDocumentsRepository::updateSourceSchedule(const QString&, const SetFileSchedulePatch&)
{
    calls << QStringLiteral("updateSourceSchedule");
    return {};
}

// Returns no AddedPlanRows even for a non-empty file list. A caller that offers an undo only when
// rows came back has nothing to offer here.
std::optional<AddedPlanRows> CallRecordingDocumentsRepository::addAllToPlan(const QString&, const QList<SetFile>&,
                                                                        const QSet<QString>&)
{
    calls << QStringLiteral("addAllToPlan");
    return {};
}

// Takes the rows that addAllToPlan may return. As that method returns none here, a caller has to
// make its own AddedPlanRows to get this far, which is what the call list does.
std::optional<QMap<QString, SetFileSchedule>> CallRecordingDocumentsRepository::undoAddAllToPlan(const QString&,
                                                                                             const AddedPlanRows&)
{
    calls << QStringLiteral("undoAddAllToPlan");
    return {};
}

// The markup passed in is not handed back. A caller that shows the result directly gets blank
// content and not the unhydrated markup.
QString CallRecordingFlashcardMediaRepository::hydrateHTML(const QString&, const QString&)
{
    calls << QStringLiteral("hydrateHTML");
    return {};
}

// No media is loaded and nothing is remembered, so hydrateHTML gives the same null string before
// and after.
void CallRecordingFlashcardMediaRepository::prewarm(const QString&, const QList<QString>&)
{
    calls << QStringLiteral("prewarm");
}

QList<FlashcardSet> CallRecordingFlashcardSetsRepository::fetchFlashcardSets()
{
    // Differs from the name of the next method only by its final letter; the comparison of names
    // is exact, so the two are still told apart.
    calls << QStringLiteral("fetchFlashcardSets");
    return {};
}

// Holds no set, which a caller can read as "not found" for the requested id.
std::optional<FlashcardSet> CallRecordingFlashcardSetsRepository::fetchFlashcardSet(const QString&)
{
    calls << QStringLiteral("fetchFlashcardSet");
    return {};
}

void CallRecordingFlashcardSetsRepository::attachCorpus(const QString&, const QString&)
{
    calls << QStringLiteral("attachCorpus");
}

// The result is default-made and not derived from the string that came in, so two creations cannot
// be told apart by what they return.
CreatedFlashcardSet CallRecordingFlashcardSetsRepository::createFlashcardSet(const QString&)
{
    calls << QStringLiteral("createFlashcardSet");
    return {};
}

// Does not ask deleteRefusal first. A recorder method never calls another one of its class, so an
// extra entry in `calls` must come from the code that calls the recorder.
void CallRecordingFlashcardSetsRepository::deleteFlashcardSet(const QString&)
{
    calls << QStringLiteral("deleteFlashcardSet");
}

std::optional<QString> CallRecordingFlashcardSetsRepository::deleteRefusal(const QString&)
{
    calls << QStringLiteral("deleteRefusal");
    // No text is given, so code that asks before deleting takes the path on which the deletion is
    // allowed.
    return {};
}

// Two strings of one type are dropped here, and an exchange of id and name would pass unseen.
void CallRecordingFlashcardSetsRepository::renameFlashcardSet(const QString&, const QString&)
{
    calls << QStringLiteral("renameFlashcardSet");
}

// Returns no cards, as listFlashcards does below. Only the name shows which of the two reads a
// wrapper used.
QList<Flashcard> CallRecordingFlashcardsRepository::fetchFlashcards(const QString&)
{
    calls << QStringLiteral("fetchFlashcards");
    return {};
}

QList<CardMeta> CallRecordingFlashcardsRepository::listCardMetas(const QString&)
{
    calls << QStringLiteral("listCardMetas");
    return {};
}

// There is no cache in the recorder. The entry alone proves that the request to drop it was passed
// on.
void CallRecordingFlashcardsRepository::dropCachedCardMetas(const QString&)
{
    calls << QStringLiteral("dropCachedCardMetas");
}

// An absent scope and a filled one are answered with the same empty list, so filtering cannot be
// observed here.
QList<Flashcard> CallRecordingFlashcardsRepository::listFlashcards(const QString&, const std::optional<FlashcardFileScope>&)
{
    calls << QStringLiteral("listFlashcards");
    return {};
}

// The shortest of three overloads, with a subject and a number. A wrapper that calls this one
// while serving `#2` or `#3` loses the scope, and the recorded name reveals that.
FlashcardReviewSession CallRecordingFlashcardsRepository::loadReviewSession(const QString&, qint64)
{
    calls << QStringLiteral("loadReviewSession");
    return {};
}

// Adds the optional scope as third argument and therefore gets its own number in the name.
FlashcardReviewSession CallRecordingFlashcardsRepository::loadReviewSession(const QString&, qint64,
                                                                        const std::optional<FlashcardFileScope>&)
{
    calls << QStringLiteral("loadReviewSession#2");
    return {};
}

// Puts a bool between the number and the scope. With four arguments it cannot be confused with
// `#2` when the full list is written out.
FlashcardReviewSession CallRecordingFlashcardsRepository::loadReviewSession(const QString&, qint64, bool,
                                                                        const std::optional<FlashcardFileScope>&)
{
    calls << QStringLiteral("loadReviewSession#3");
    return {};
}

// The figures are the defaults of QuickStats and have no relation to reviews submitted before.
QuickStats CallRecordingFlashcardsRepository::fetchCachedQuickStats(const QString&)
{
    calls << QStringLiteral("fetchCachedQuickStats");
    return {};
}

qint64 CallRecordingFlashcardsRepository::loadLearnedToday(const QString&)
{
    calls << QStringLiteral("loadLearnedToday");
    // Empty braces make a qint64 zero, so this reads as nothing learned today and not as an
    // unknown count.
    return {};
}

std::optional<qint64> CallRecordingFlashcardsRepository::fetchTargetNewCardsPerDay(const QString&)
{
    calls << QStringLiteral("fetchTargetNewCardsPerDay");
    // Here the braces make an empty optional, which is different from a target of 0 cards. Code
    // that replaces a missing target with its own default will do so.
    return {};
}

// Neither the rating nor the time taken is recorded, and loadLearnedToday remains 0 after a
// review.
void CallRecordingFlashcardsRepository::submitReview(const QString&, const QString&, FlashcardReviewRating,
                                                 std::optional<std::chrono::duration<double>>)
{
    calls << QStringLiteral("submitReview");
}

// One entry is left for the whole list of ids, not one per card. An empty list leaves that entry
// as well.
void CallRecordingFlashcardsRepository::changeCardState(const QString&, const QList<QString>&, const FlashcardStateChange&)
{
    calls << QStringLiteral("changeCardState");
}

void CallRecordingFlashcardsRepository::deleteCard(const QString&, const QString&)
{
    calls << QStringLiteral("deleteCard");
}

// The save result is the default in each case, so it cannot confirm the id of a new card or the
// text of a changed one.
FlashcardSaveResult CallRecordingFlashcardsRepository::saveCard(const QString&, const QString&, const QString&,
                                                            const QList<QString>&)
{
    calls << QStringLiteral("saveCard");
    return {};
}

// The bool is dropped, so both ways of asking leave an equal entry and return a default share.
FlashcardDeckShare CallRecordingFlashcardsRepository::createOrRefreshShare(const QString&, bool)
{
    calls << QStringLiteral("createOrRefreshShare");
    return {};
}

void CallRecordingFlashcardsRepository::revokeShare(const QString&)
{
    calls << QStringLiteral("revokeShare");
}

// No file is written. The default FlashcardApkgExport must not be taken as pointing to one.
FlashcardApkgExport CallRecordingFlashcardsRepository::exportApkg(const QString&, const std::optional<QList<QString>>&)
{
    calls << QStringLiteral("exportApkg");
    return {};
}

// The map has no entry for a rating, so a caller that looks one up with `value` gets a default
// pair, and one that iterates sees nothing. The QMap also requires that ratings have an order.
QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
CallRecordingFlashcardsRepository::previewIntervals(const QString&, const QString&, const QDateTime&)
{
    calls << QStringLiteral("previewIntervals");
    return {};
}

// No generation is started, and the default result identifies no job that could be followed later.
FlashcardsGenerationStart CallRecordingGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest&)
{
    calls << QStringLiteral("startFlashcardsGeneration");
    return {};
}

// The three start methods take and return types of their own, so here the compiler already
// prevents most mix-ups between them; the name still proves that the call went through.
QuizGenerationStart CallRecordingGenerationRepository::startQuizGeneration(const QuizGenerationRequest&)
{
    calls << QStringLiteral("startQuizGeneration");
    return {};
}

StudyGuideGenerationStart CallRecordingGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest&)
{
    calls << QStringLiteral("startStudyGuideGeneration");
    return {};
}

// Const like the two refusals below. An absent text lets a caller offer the instructions.
std::optional<QString> CallRecordingGenerationRepository::instructionsRefusal() const
{
    calls << QStringLiteral("instructionsRefusal");
    return std::nullopt;
}

// The option asked about is ignored. No option is refused, so a view built on the recorder sees
// them as equally available.
std::optional<QString> CallRecordingGenerationRepository::optionRefusal(GenerationOption) const
{
    calls << QStringLiteral("optionRefusal");
    return std::nullopt;
}

// Takes no argument, so the same answer applies to an import of whatever kind.
std::optional<QString> CallRecordingGenerationRepository::importRefusal() const
{
    calls << QStringLiteral("importRefusal");
    return std::nullopt;
}

// The index is a default one without figures from a real document, so code that looks for a given
// figure must handle not finding it.
OcclusionFigureIndex CallRecordingImageOcclusionRepository::fetchFigureIndex(const QString&, const QString&)
{
    calls << QStringLiteral("fetchFigureIndex");
    return {};
}

// The number and the point are dropped, and the returned detection is the same for each place in a
// document.
OcclusionDetection CallRecordingImageOcclusionRepository::proposeFigure(const QString&, const QString&, qint64,
                                                                    const OcclusionRegionPt&)
{
    calls << QStringLiteral("proposeFigure");
    return {};
}

// Shares its request type with createOcclusionQuiz but returns a different result type. A wrapper
// that sent cards to the quiz method would fail to compile when it returns the result.
OcclusionCardsResult CallRecordingImageOcclusionRepository::createOcclusionCards(const QString&,
                                                                             const OcclusionCreateRequest&)
{
    calls << QStringLiteral("createOcclusionCards");
    return {};
}

OcclusionQuizResult CallRecordingImageOcclusionRepository::createOcclusionQuiz(const QString&,
                                                                           const OcclusionCreateRequest&)
{
    calls << QStringLiteral("createOcclusionQuiz");
    return {};
}

// An empty list comes back even when ids were passed in, so the reply must not be read as a
// confirmation of what was deleted.
QList<QString> CallRecordingImageOcclusionRepository::deleteOcclusionCards(const QString&, const QList<QString>&)
{
    calls << QStringLiteral("deleteOcclusionCards");
    return {};
}

void CallRecordingImageOcclusionRepository::deleteOcclusionQuiz(const QString&, const QString&)
{
    calls << QStringLiteral("deleteOcclusionQuiz");
}

// Holds no URL at all. That is not the same as an optional with an empty QUrl, which a caller
// testing only `has_value` would go on to use.
std::optional<QUrl> CallRecordingImageOcclusionRepository::fetchFigureImageURL(const QString&, const QString&)
{
    calls << QStringLiteral("fetchFigureImageURL");
    return {};
}

// Looking up a missing key in the hash with `value` gives 0, so each figure counts as having no
// cards made from it.
QHash<qint64, qint64> CallRecordingImageOcclusionRepository::fetchMadeCardCounts(const QString&, const QString&)
{
    calls << QStringLiteral("fetchMadeCardCounts");
    return {};
}

// Same parameters and return type as the card count above, which means that the name is the only
// thing separating the two.
QHash<qint64, qint64> CallRecordingImageOcclusionRepository::fetchMadeQuizCounts(const QString&, const QString&)
{
    calls << QStringLiteral("fetchMadeQuizCounts");
    return {};
}

// The figure is not remembered. fetchFiguresWithoutLabels called straight afterwards still returns
// an empty set.
void CallRecordingImageOcclusionRepository::noteFigureWithoutLabels(const QString&, const QString&, const QString&)
{
    calls << QStringLiteral("noteFigureWithoutLabels");
}

QSet<QString> CallRecordingImageOcclusionRepository::fetchFiguresWithoutLabels(const QString&, const QString&)
{
    calls << QStringLiteral("fetchFiguresWithoutLabels");
    return {};
}

// The library state is default-made at each call, so folders created through this recorder never
// appear in it.
LibraryState CallRecordingLibraryRepository::fetchLibrary()
{
    calls << QStringLiteral("fetchLibrary");
    return {};
}

// An absent second argument and a given one leave the same entry and the same default reply.
LibraryWriteReply CallRecordingLibraryRepository::createFolder(const QString&, const std::optional<QString>&)
{
    calls << QStringLiteral("createFolder");
    return {};
}

LibraryWriteReply CallRecordingLibraryRepository::renameFolder(const QString&, const QString&)
{
    calls << QStringLiteral("renameFolder");
    return {};
}

// The five writing or reading replies of this class carry no trace of the request, so a caller
// cannot follow where an item was placed.
LibraryWriteReply CallRecordingLibraryRepository::placeLibraryItem(const LibraryPlacementRequest&)
{
    calls << QStringLiteral("placeLibraryItem");
    return {};
}

// Whether the folder exists is not tested, so deleting an unknown folder is answered like deleting
// a known one.
LibraryWriteReply CallRecordingLibraryRepository::deleteFolder(const QString&)
{
    calls << QStringLiteral("deleteFolder");
    return {};
}

// Previewing and deciding are not linked: decideSubjectMove below does not require a preview to
// have been made.
SubjectMovePreview CallRecordingLibraryRepository::previewSubjectMove(const SubjectMoveRequest&, const QString&)
{
    calls << QStringLiteral("previewSubjectMove");
    return {};
}

// The empty optional is the answer for a move that cannot be found, for each id.
std::optional<ChatActionProposal> CallRecordingLibraryRepository::readSubjectMove(const QString&)
{
    calls << QStringLiteral("readSubjectMove");
    return {};
}

// Nothing is offered for undoing, even after decideSubjectMove was called.
QList<UndoableSubjectMove> CallRecordingLibraryRepository::undoableSubjectMoves()
{
    calls << QStringLiteral("undoableSubjectMoves");
    return {};
}

// Returns the same result type as decideAction of the chat recorder, but under another name, so
// the two kinds of decision remain distinct in `calls`.
ChatActionDecisionResult CallRecordingLibraryRepository::decideSubjectMove(const ChatActionDecision&)
{
    calls << QStringLiteral("decideSubjectMove");
    return {};
}

// Returns a snapshot by value, so the caller always gets one, filled with defaults and not with
// figures for the subject.
SubjectMasterySnapshot CallRecordingMasteryRepository::fetchMasterySnapshot(const QString&)
{
    calls << QStringLiteral("fetchMasterySnapshot");
    return {};
}

// Both ids are ignored, and progress for an unknown quiz is the same default value as for a known
// one.
QuizLoProgress CallRecordingMasteryRepository::fetchQuizLoProgress(const QString&, const QString&)
{
    calls << QStringLiteral("fetchQuizLoProgress");
    return {};
}

// Can report that there is no overview, which is what the braces do here, in contrast to
// fetchMasterySnapshot above.
std::optional<SubjectLoOverview> CallRecordingMasteryRepository::fetchLoOverview(const QString&)
{
    calls << QStringLiteral("fetchLoOverview");
    return {};
}

// The result has no value even for an empty list of spans, so a caller cannot take it as "asked
// for nothing, got nothing".
std::optional<SpanObjectives> CallRecordingMasteryRepository::fetchSpanObjectives(const QString&, const QList<QString>&)
{
    calls << QStringLiteral("fetchSpanObjectives");
    return {};
}

// Resolving is not a precondition of confirmCurriculum here; either can be called first with the
// same outcome.
OnboardingCurriculumResolution CallRecordingOnboardingRepository::resolveCurriculum(const QString&)
{
    calls << QStringLiteral("resolveCurriculum");
    return {};
}

OnboardingCurriculum CallRecordingOnboardingRepository::confirmCurriculum(const QString&, const QString&)
{
    calls << QStringLiteral("confirmCurriculum");
    return {};
}

// No study options are listed, so a view has nothing to let the learner choose from.
QList<OnboardingStudyOption> CallRecordingOnboardingRepository::studyOptions()
{
    calls << QStringLiteral("studyOptions");
    return {};
}

// Supplies a null string as the id of the new subject. Code that passes it on to another
// repository passes on an empty id.
QString CallRecordingOnboardingRepository::createMaterialSubject(const QString&)
{
    calls << QStringLiteral("createMaterialSubject");
    return {};
}

// Not affected by submitOnboarding: reading after submitting gives the default response again.
OnboardingResponse CallRecordingOnboardingRepository::fetchOnboarding()
{
    calls << QStringLiteral("fetchOnboarding");
    return {};
}

// The tutor is optional and dropped, so a submission with one and a submission without one leave
// equal entries.
OnboardingResponse CallRecordingOnboardingRepository::submitOnboarding(const OnboardingAnswers&,
                                                                   const std::optional<OnboardingTutor>&)
{
    calls << QStringLiteral("submitOnboarding");
    return {};
}

// The last argument is an optional inside an optional, which separates three cases: not given,
// given as none, and given with a text. The recorder treats them alike, so a wrapper that
// flattened them would go unnoticed here.
OnboardingPlanPreview CallRecordingOnboardingRepository::planPreview(const QString&, const QString&, const QString&,
                                                                 std::optional<double>, std::optional<qint64>,
                                                                 const std::optional<QList<OnboardingPageRange>>&,
                                                                 const std::optional<std::optional<QString>>&)
{
    calls << QStringLiteral("planPreview");
    return {};
}

// The ranges are not stored and do not show in a later planPreview.
void CallRecordingOnboardingRepository::saveExcludedPageRanges(const QString&, const QList<OnboardingPageRange>&)
{
    calls << QStringLiteral("saveExcludedPageRanges");
}

// An empty optional says that no budget is set, while saveStudyBudget below answers with a plain
// number.
std::optional<qint64> CallRecordingOnboardingRepository::fetchStudyBudget()
{
    calls << QStringLiteral("fetchStudyBudget");
    return {};
}

qint64 CallRecordingOnboardingRepository::saveStudyBudget(qint64)
{
    calls << QStringLiteral("saveStudyBudget");
    // Gives 0 and not the number passed in. A caller that shows the returned value after saving
    // shows 0, whatever the learner chose.
    return {};
}

// The identity is default-made, so two uploads get equal ones and cannot be told apart by it.
UploadIdentity CallRecordingOnboardingRepository::fetchUploadIdentity(const QString&)
{
    calls << QStringLiteral("fetchUploadIdentity");
    return {};
}

// An empty map means that no mark was reached yet. Marks handed to addGuideMarks do not turn up
// here.
QMap<QString, double> CallRecordingOnboardingRepository::guideMarks()
{
    calls << QStringLiteral("guideMarks");
    return {};
}

void CallRecordingOnboardingRepository::addGuideMarks(const QList<QString>&)
{
    calls << QStringLiteral("addGuideMarks");
}

// The token or id passed in is dropped, so registering two devices leaves two equal entries.
void CallRecordingPushNotificationRepository::registerDevice(const QString&)
{
    calls << QStringLiteral("registerDevice");
}

// Does not need an earlier registerDevice; the order of the two is visible only in `calls`.
void CallRecordingPushNotificationRepository::unregisterDevice(const QString&)
{
    calls << QStringLiteral("unregisterDevice");
}

NotificationPreferences CallRecordingPushNotificationRepository::fetchPreferences()
{
    calls << QStringLiteral("fetchPreferences");
    return {};
}

// The reply is a default set of preferences and not the set that came in. A view that takes it
// over would lose the change just made.
NotificationPreferences CallRecordingPushNotificationRepository::updatePreferences(const NotificationPreferences&)
{
    calls << QStringLiteral("updatePreferences");
    return {};
}

// Records that a state was reported but not which one, so granted and denied look the same.
void CallRecordingPushNotificationRepository::reportAuthorization(const QString&)
{
    calls << QStringLiteral("reportAuthorization");
}

// Takes the same reference as readCompletionObjectives below but returns another type, so swapping
// the two in a wrapper would not compile.
QuizCompletionReadResult CallRecordingQuizzesRepository::readCompletion(const QuizCompletionReference&)
{
    calls << QStringLiteral("readCompletion");
    return {};
}

QuizCompletionObjectivesResult CallRecordingQuizzesRepository::readCompletionObjectives(const QuizCompletionReference&)
{
    calls << QStringLiteral("readCompletionObjectives");
    return {};
}

// Returns plain objectives, while the method above returns a result type around its answer; the
// two have distinct names for that reason as well.
QuizCompletionObjectives CallRecordingQuizzesRepository::readAttemptObjectives(const QString&, const QString&)
{
    calls << QStringLiteral("readAttemptObjectives");
    return {};
}

// Matches listImportQuizzes in parameters and return type. The exact name is needed to see which
// list was asked for.
QList<Quiz> CallRecordingQuizzesRepository::listQuizzes(const QString&)
{
    calls << QStringLiteral("listQuizzes");
    return {};
}

std::optional<qint64> CallRecordingQuizzesRepository::countQuizzes(const QString&)
{
    calls << QStringLiteral("countQuizzes");
    // No count is known, which is not the same as a count of 0. A caller that prints the number
    // must decide what to show without one.
    return {};
}

QList<Quiz> CallRecordingQuizzesRepository::listImportQuizzes(const QString&)
{
    calls << QStringLiteral("listImportQuizzes");
    return {};
}

// The null string returned is no request id, so a later importRequestStatus has nothing real to
// ask about.
QString CallRecordingQuizzesRepository::retryImport(const QString&, const QString&, const QString&)
{
    calls << QStringLiteral("retryImport");
    return {};
}

QuizImportRequestStatus CallRecordingQuizzesRepository::importRequestStatus(const QString&, const QString&)
{
    calls << QStringLiteral("importRequestStatus");
    return {};
}

// Returns a whole Quiz, a default one. A caller that replaces its quiz by the reply loses the
// questions it had.
Quiz CallRecordingQuizzesRepository::generateSuggestedAnswer(const QString&, const QString&, const QString&)
{
    calls << QStringLiteral("generateSuggestedAnswer");
    return {};
}

// There is no "not found" in this return type, so an unknown quiz also yields a default Quiz.
Quiz CallRecordingQuizzesRepository::readQuiz(const QString&, const QString&)
{
    calls << QStringLiteral("readQuiz");
    return {};
}

// Its parameters are those of readQuizAttempt without the earlier result. Since the methods have
// different names, no number is needed to separate the entries.
QuizAttemptReadResult CallRecordingQuizzesRepository::readAttempt(const QString&, const QString&,
                                                              const QuizAttemptAuthorityContext&)
{
    calls << QStringLiteral("readAttempt");
    return {};
}

// An earlier result passed in as the last argument is not given back, so the caller gets a default
// result even when it already held a better one.
QuizAttemptReadResult CallRecordingQuizzesRepository::readQuizAttempt(const QString&, const QString&,
                                                                  const QuizAttemptAuthorityContext&,
                                                                  const std::optional<QuizAttemptReadResult>&)
{
    calls << QStringLiteral("readQuizAttempt");
    return {};
}

// An empty optional reports no submit result, so a caller cannot learn from it whether the answer
// was right.
std::optional<QuizAttemptAnswerSubmitResult>
CallRecordingQuizzesRepository::submitAnswer(const QString&, const QString&, const QString&, const QuizAttemptUserAnswer&,
                                         const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&,
                                         const QuizAttemptCursor&)
{
    calls << QStringLiteral("submitAnswer");
    return {};
}

// The cursor is a required argument here, whereas submitImageAnswer takes an optional one. A
// wrapper that treats the two alike has to bridge that difference.
std::optional<QuizAttemptAnswerSubmitResult>
CallRecordingQuizzesRepository::submitLongAnswer(const QString&, const QString&, const QString&, const QString&,
                                             const QString&, std::optional<qint64>, const std::optional<QString>&,
                                             const std::optional<QuestionRubric>&, const QuizAttemptAuthorityContext&,
                                             const QuizAnswerTelemetry&, const QuizAttemptCursor&)
{
    calls << QStringLiteral("submitLongAnswer");
    return {};
}

// The progress handler is dropped without being called. A caller that waits for a final progress
// step before it goes on would wait for ever here.
std::optional<QuizAttemptAnswerSubmitResult> CallRecordingQuizzesRepository::submitImageAnswer(
    const QString&, const QString&, const QString&, const QString&, const QString&, std::optional<qint64>,
    const std::optional<QString>&, const std::optional<QuestionRubric>&, const QuizAttemptAuthorityContext&,
    const QuizAnswerTelemetry&, const std::optional<QuizAttemptCursor>&, const UploadProgressHandler&)
{
    calls << QStringLiteral("submitImageAnswer");
    return {};
}

// No cursor position is kept, so the order of two writes matters only for the order of their
// entries.
QuizAttemptCursorWriteOutcome CallRecordingQuizzesRepository::writeCursor(const QString&, const QString&,
                                                                      const QuizAttemptCursorCommand&)
{
    calls << QStringLiteral("writeCursor");
    return {};
}

// Does not clear anything, as there is nothing stored; readAttempt gives the same default before
// and after.
QuizAttemptResetResult CallRecordingQuizzesRepository::resetAttempt(const QString&, const QString&,
                                                                const QuizAttemptResetCommand&)
{
    calls << QStringLiteral("resetAttempt");
    return {};
}

// An empty list of answers is recorded like a full one, with one entry for the call and none per
// answer.
void CallRecordingQuizzesRepository::saveQuizAttemptAnswers(const QString&, const QString&,
                                                        const QList<QuizAttemptAnswerSubmission>&,
                                                        const QuizAttemptAuthorityContext&, const QuizAttemptCursor&)
{
    calls << QStringLiteral("saveQuizAttemptAnswers");
}

// Takes a cursor command and an optional planned completion where saveQuizAttemptAnswers takes a
// context and a cursor, so the two cannot be exchanged without an error from the compiler.
void CallRecordingQuizzesRepository::saveQuizAttemptCompletion(const QString&, const QString&,
                                                           const QList<QuizAttemptAnswerSubmission>&,
                                                           const QuizAttemptCursorCommand&,
                                                           const std::optional<QuizAttemptPlannedCompletion>&)
{
    calls << QStringLiteral("saveQuizAttemptCompletion");
}

// The grade is a default value and not computed from the answer or the rubric. It must not be read
// as a judgement of the text.
LongAnswerGrade CallRecordingQuizzesRepository::gradeLongAnswer(const QString&, const QString&, std::optional<qint64>,
                                                            const std::optional<QString>&,
                                                            const std::optional<QuestionRubric>&)
{
    calls << QStringLiteral("gradeLongAnswer");
    return {};
}

// Has no URL to give, even when prewarmFigureImages was called for the same figure.
std::optional<QString> CallRecordingQuizzesRepository::figureImageURL(const QString&, const QString&)
{
    calls << QStringLiteral("figureImageURL");
    return {};
}

void CallRecordingQuizzesRepository::prewarmFigureImages(const QString&, const QList<QString>&)
{
    calls << QStringLiteral("prewarmFigureImages");
}

// Exhibits handed to saveExhibit are not listed here, so a test of saving and reading back needs a
// storing implementation.
QList<SavedExhibit> CallRecordingSavedExhibitsRepository::fetchSavedExhibits(const QString&)
{
    calls << QStringLiteral("fetchSavedExhibits");
    return {};
}

void CallRecordingSavedExhibitsRepository::saveExhibit(const SavedExhibit&)
{
    calls << QStringLiteral("saveExhibit");
}

// Takes three strings in a row, and the order in which they arrive is not recorded.
void CallRecordingSavedExhibitsRepository::deleteExhibit(const QString&, const QString&, const QString&)
{
    calls << QStringLiteral("deleteExhibit");
}

// An empty tag list, which could stand for removing the tags, leaves the same entry as a filled
// one.
void CallRecordingSavedExhibitsRepository::updateExhibitTags(const QString&, const QString&, const QString&,
                                                         const QList<QString>&)
{
    calls << QStringLiteral("updateExhibitTags");
}

// An absent note is accepted and recorded like a written one, so clearing and setting a note look
// the same.
void CallRecordingSavedExhibitsRepository::updateExhibitNote(const QString&, const QString&, const QString&,
                                                         const std::optional<QString>&)
{
    calls << QStringLiteral("updateExhibitNote");
}

// An empty optional says that no status exists for the upload, which leaves the caller to decide
// how to show that.
std::optional<PdfUploadPlanStatus> CallRecordingSetFilesRepository::fetchUploadPlanStatus(const QString&, const QString&)
{
    calls << QStringLiteral("fetchUploadPlanStatus");
    return {};
}

std::optional<SubjectBuildMetadata> CallRecordingSetFilesRepository::fetchSubjectBuildMetadata(const QString&)
{
    calls << QStringLiteral("fetchSubjectBuildMetadata");
    return {};
}

// Gives a plain empty list, so a failed read cannot be expressed here, in contrast to
// readFilesAndPlanConfig below.
QList<SetFile> CallRecordingSetFilesRepository::fetchSetFilesWithPlanConfig(const QString&)
{
    calls << QStringLiteral("fetchSetFilesWithPlanConfig");
    return {};
}

// With no progress to report, code that polls until a finished state arrives would not see one
// from this recorder.
std::optional<UploadIngestProgress> CallRecordingSetFilesRepository::fetchUploadIngestProgress(const QString&,
                                                                                           const QString&)
{
    calls << QStringLiteral("fetchUploadIngestProgress");
    return {};
}

std::optional<LearningPlanConfig> CallRecordingSetFilesRepository::fetchLearningPlanConfig(const QString&)
{
    calls << QStringLiteral("fetchLearningPlanConfig");
    return {};
}

SetFilesAndPlanConfig CallRecordingSetFilesRepository::readFilesAndPlanConfig(const QString&)
{
    calls << QStringLiteral("readFilesAndPlanConfig");
    // The two reads have to be given outcomes explicitly. Both count as successful: the files as
    // an empty list, the plan config as an optional without a value. A caller thus sees a subject
    // with nothing in it and not a failed read.
    return {ReadOutcome<QList<SetFile>>::success({}), ReadOutcome<std::optional<LearningPlanConfig>>::success({})};
}

// The event is not stored, so loadRecentEvents stays empty however many events were recorded.
void CallRecordingStudyActivityRepository::recordEvent(const StudyActivityEvent&)
{
    calls << QStringLiteral("recordEvent");
}

// The number passed in has no effect: there are no events that it could select or limit.
QList<StudyActivityEvent> CallRecordingStudyActivityRepository::loadRecentEvents(qint64)
{
    calls << QStringLiteral("loadRecentEvents");
    return {};
}

// Returns a response by value, which means that a caller always has something to read, though it
// holds only defaults.
StudyActivityResponse CallRecordingStudyActivityRepository::fetchStudyActivity(const QString&)
{
    calls << QStringLiteral("fetchStudyActivity");
    return {};
}

QList<DoneTodayItem> CallRecordingSubjectPlanRepository::fetchDoneToday(const QString&)
{
    calls << QStringLiteral("fetchDoneToday");
    return {};
}

// The bool is dropped. A wrapper that always passed the same value on would leave the same
// entries.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::fetchPlanSnapshot(const QString&, bool)
{
    calls << QStringLiteral("fetchPlanSnapshot");
    return {};
}

// Returns a result type of its own and not the optional snapshot of the method above, so neither
// can stand in for the other.
PlanSnapshotReadResult CallRecordingSubjectPlanRepository::fetchPlanWithBarrier(const QString&, bool)
{
    calls << QStringLiteral("fetchPlanWithBarrier");
    return {};
}

Channel<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::watchPlan(const QString&)
{
    calls << QStringLiteral("watchPlan");
    // The channel is default-made and the recorder keeps no copy of it, so no plan is ever sent
    // through it from here.
    return {};
}

bool CallRecordingSubjectPlanRepository::planReadIsCurrent(const QString&)
{
    calls << QStringLiteral("planReadIsCurrent");
    // Empty braces make a bool false, so the plan read is reported as not current. A caller that
    // reads again until this turns true would not come to an end.
    return {};
}

// The channel's element type carries no data, so a beacon can only say that something happened.
// None is sent from here.
Channel<std::monostate> CallRecordingSubjectPlanRepository::planBeacons(const QString&)
{
    calls << QStringLiteral("planBeacons");
    return {};
}

// Returns the plan after the task was completed, if there is one. The empty optional leaves the
// caller with the plan it already had.
std::optional<SubjectPlanSnapshot>
CallRecordingSubjectPlanRepository::completeTask(const QString&, const QString&,
                                             const std::optional<CompletePlanTaskInput>&)
{
    calls << QStringLiteral("completeTask");
    return {};
}

// Same parameters as completeTask but another result type. A wrapper that used the simpler method
// and rebuilt the result would be revealed by the recorded name.
std::optional<PlanTaskCompletionResult>
CallRecordingSubjectPlanRepository::completeTaskWithReceipt(const QString&, const QString&,
                                                        const std::optional<CompletePlanTaskInput>&)
{
    calls << QStringLiteral("completeTaskWithReceipt");
    return {};
}

// The three strings are of one type and are not recorded, so their order has to be checked by
// other means.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::finalizeAttempt(const QString&, const QString&,
                                                                                   const QString&,
                                                                                   const FinalizePlanTaskAttemptInput&)
{
    calls << QStringLiteral("finalizeAttempt");
    return {};
}

// Mirrors finalizeAttempt as completeTaskWithReceipt mirrors completeTask: equal input, and a
// completion result in place of a snapshot.
std::optional<PlanTaskCompletionResult>
CallRecordingSubjectPlanRepository::finalizeTaskAttemptWithReceipt(const QString&, const QString&, const QString&,
                                                               const FinalizePlanTaskAttemptInput&)
{
    calls << QStringLiteral("finalizeTaskAttemptWithReceipt");
    return {};
}

// No start result is returned, so the caller must not assume that an attempt now exists.
std::optional<PlanTaskStartResult> CallRecordingSubjectPlanRepository::startTask(const QString&, const QString&,
                                                                             const std::optional<StartPlanTaskInput>&)
{
    calls << QStringLiteral("startTask");
    return {};
}

// The admission input is required here, while startTask accepts an absent input.
std::optional<PlanTaskStartResult>
CallRecordingSubjectPlanRepository::admitAssessmentActivity(const QString&, const QString&,
                                                        const AssessmentActivityAdmissionInput&)
{
    calls << QStringLiteral("admitAssessmentActivity");
    return {};
}

// The planner home recorder has a method of this name too and records the same text. When both
// kinds of recorder are compared, the name alone does not say which one was called.
std::optional<QString> CallRecordingSubjectPlanRepository::planQuizRefusal() const
{
    calls << QStringLiteral("planQuizRefusal");
    return {};
}

// The only refusal in this class that takes an argument. The subject has no influence on the
// answer, which is empty like the others.
std::optional<QString> CallRecordingSubjectPlanRepository::planBuildRefusal(const QString&) const
{
    calls << QStringLiteral("planBuildRefusal");
    return {};
}

std::optional<QString> CallRecordingSubjectPlanRepository::narrationRefusal() const
{
    calls << QStringLiteral("narrationRefusal");
    return {};
}

std::optional<QString> CallRecordingSubjectPlanRepository::focusRebuildRefusal() const
{
    calls << QStringLiteral("focusRebuildRefusal");
    return {};
}

// Gives the same empty result whether or not the optional string names something to resume.
std::optional<PlanTaskStartResult>
CallRecordingSubjectPlanRepository::resumeAssessmentActivity(const QString&, const QString&, const std::optional<QString>&)
{
    calls << QStringLiteral("resumeAssessmentActivity");
    return {};
}

// Chooses no task; the empty optional is also what a caller would see when no task is left.
std::optional<PlanTaskStartResult>
CallRecordingSubjectPlanRepository::startNextTask(const QString&, const std::optional<StartNextPlanTaskInput>&)
{
    calls << QStringLiteral("startNextTask");
    return {};
}

// The short form of two overloads. It does not forward to the longer one, so a single call leaves
// a single entry.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::skipTask(const QString&, const QString&)
{
    calls << QStringLiteral("skipTask");
    return {};
}

// The optional number gets this overload its own name. If a wrapper dropped the number and called
// the short form, `skipTask` would be recorded in place of `skipTask#2`.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::skipTask(const QString&, const QString&,
                                                                            std::optional<qint64>)
{
    calls << QStringLiteral("skipTask#2");
    return {};
}

// Stays apart from `recompute` below, which has a different name and two flags, so neither needs a
// number.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::recomputePlan(const QString&)
{
    calls << QStringLiteral("recomputePlan");
    return {};
}

// Both flags are dropped, and the four combinations of them leave equal entries.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::recompute(const QString&, bool, bool)
{
    calls << QStringLiteral("recompute");
    return {};
}

LearningPlanSettingsSnapshot CallRecordingSubjectPlanRepository::fetchLearningPlanSettings(const QString&)
{
    calls << QStringLiteral("fetchLearningPlanSettings");
    return {};
}

// The reply does not contain the update, nor a number raised by one. Code that takes over the
// returned settings falls back to defaults.
LearningPlanSettingsSnapshot CallRecordingSubjectPlanRepository::updateLearningPlanSettings(const QString&, qint64,
                                                                                        const LearningPlanConfigUpdate&)
{
    calls << QStringLiteral("updateLearningPlanSettings");
    return {};
}

// Two numbers of the same type follow each other, so exchanging them would compile and would not
// show in `calls`.
LearningPlanSettingsSnapshot CallRecordingSubjectPlanRepository::updateTargetNewCardsPerDay(const QString&, qint64, qint64)
{
    calls << QStringLiteral("updateTargetNewCardsPerDay");
    return {};
}

// Returns nothing, in contrast to updateLearningPlanSettings. A caller that needs the new state
// has to read it again.
void CallRecordingSubjectPlanRepository::updateLearningPlanSchedule(const QString&, const QString&,
                                                                const std::optional<QString>&, const QString&)
{
    calls << QStringLiteral("updateLearningPlanSchedule");
}

void CallRecordingSubjectPlanRepository::anchorLearningPlanBasis(const QString&, const LearningPlanBasis&, const QString&)
{
    calls << QStringLiteral("anchorLearningPlanBasis");
}

// An empty optional comes back, so the caller learns nothing about the plan after the reset.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::resetProgress(const QString&)
{
    calls << QStringLiteral("resetProgress");
    return {};
}

// The form without the extra string. The barrier result is a default one, and nothing was reset
// that it could describe.
PlanProgressResetResult CallRecordingSubjectPlanRepository::resetProgressWithBarrier(const QString&)
{
    calls << QStringLiteral("resetProgressWithBarrier");
    return {};
}

// The second string is what sets this overload apart, hence the number in its name.
PlanProgressResetResult CallRecordingSubjectPlanRepository::resetProgressWithBarrier(const QString&, const QString&)
{
    calls << QStringLiteral("resetProgressWithBarrier#2");
    return {};
}

// No tasks are added, and no snapshot is given in which they could be seen.
std::optional<SubjectPlanSnapshot> CallRecordingSubjectPlanRepository::requestMoreTasks(const QString&)
{
    calls << QStringLiteral("requestMoreTasks");
    return {};
}

// An activity reported here does not show in fetchCoverageUnits, since the request is not stored.
std::optional<CoverageActivityResult>
CallRecordingSubjectPlanRepository::reportCoverageActivity(const QString&, const CoverageActivityRequest&)
{
    calls << QStringLiteral("reportCoverageActivity");
    return {};
}

// Fetching and preparing are separate calls. This one answers with a default artifact response
// even when nothing was prepared.
PlanTaskArtifactResponse CallRecordingSubjectPlanRepository::fetchQuizArtifact(const QString&, const QString&)
{
    calls << QStringLiteral("fetchQuizArtifact");
    return {};
}

// Takes its values one by one, while preparePlanTaskQuizArtifact takes them in an input type. Both
// return the same type, so only the name shows which form was used.
PlanTaskQuizArtifactPreparationResult
CallRecordingSubjectPlanRepository::prepareQuizArtifact(const QString&, const QString&, const QString&, std::optional<bool>)
{
    calls << QStringLiteral("prepareQuizArtifact");
    return {};
}

PlanTaskQuizArtifactPreparationResult
CallRecordingSubjectPlanRepository::preparePlanTaskQuizArtifact(const QString&, const QString&,
                                                            const PreparePlanTaskQuizArtifactInput&)
{
    calls << QStringLiteral("preparePlanTaskQuizArtifact");
    return {};
}

PlanTaskArtifactResponse CallRecordingSubjectPlanRepository::fetchNarrationArtifact(const QString&, const QString&)
{
    calls << QStringLiteral("fetchNarrationArtifact");
    return {};
}

// Returns the type that fetchNarrationArtifact returns, so the caller cannot tell from the reply
// whether something was prepared or merely read.
PlanTaskArtifactResponse CallRecordingSubjectPlanRepository::prepareNarrationArtifact(const QString&, const QString&,
                                                                                  const QString&, std::optional<bool>)
{
    calls << QStringLiteral("prepareNarrationArtifact");
    return {};
}

// The page number is not checked; zero, a negative number and a page past the end get the same
// default response.
PlanTaskArtifactResponse CallRecordingSubjectPlanRepository::getNarrationArtifactForPage(const QString&, const QString&,
                                                                                     qint64)
{
    calls << QStringLiteral("getNarrationArtifactForPage");
    return {};
}

QList<SectionScheduleSource> CallRecordingSubjectPlanRepository::fetchSectionSchedules(const QString&)
{
    calls << QStringLiteral("fetchSectionSchedules");
    return {};
}

// The patches are not merged into anything, and the empty list returned is not the state after
// saving.
QList<SectionScheduleSource> CallRecordingSubjectPlanRepository::saveSectionSchedule(const QString&,
                                                                                 const QList<SectionSchedulePatch>&)
{
    calls << QStringLiteral("saveSectionSchedule");
    return {};
}

// No work is pending in a recorder, so the call changes nothing and can be repeated freely; each
// repeat adds an entry.
void CallRecordingSubjectPlanRepository::replayPendingStudyWork()
{
    calls << QStringLiteral("replayPendingStudyWork");
}

CoverageUnitsResponse CallRecordingSubjectPlanRepository::fetchCoverageUnits(const QString&)
{
    calls << QStringLiteral("fetchCoverageUnits");
    return {};
}

// The result is a default one for whichever activity was passed in.
PlanActivityResult CallRecordingSubjectPlanRepository::recordPlanActivity(const QString&, const PlanActivityRequest&)
{
    calls << QStringLiteral("recordPlanActivity");
    return {};
}

StudyFocuses CallRecordingSubjectPlanRepository::fetchStudyFocuses(const QString&)
{
    calls << QStringLiteral("fetchStudyFocuses");
    return {};
}

// Reading and writing return the same type. The written focuses are not in the reply, so a view
// that adopts it shows none of what was just saved.
StudyFocuses CallRecordingSubjectPlanRepository::saveStudyFocuses(const QString&, const StudyFocusesWrite&)
{
    calls << QStringLiteral("saveStudyFocuses");
    return {};
}

PlannerHomeResponse CallRecordingPlannerHomeRepository::fetchPlannerHome(const QString&, const QString&)
{
    calls << QStringLiteral("fetchPlannerHome");
    return {};
}

// Does not fetch first: no response is put into the channel, and `fetchPlannerHome` is not
// recorded as a side effect.
Channel<PlannerHomeResponse> CallRecordingPlannerHomeRepository::watchPlannerHome(const QString&, const QString&)
{
    calls << QStringLiteral("watchPlannerHome");
    return {};
}

// The response passed as third argument is not sent back through the channel either, so a watcher
// that expects it as first value gets nothing from here.
Channel<PlannerHomeResponse> CallRecordingPlannerHomeRepository::watchPlannerHome(const QString&, const QString&,
                                                                              const std::optional<PlannerHomeResponse>&)
{
    calls << QStringLiteral("watchPlannerHome#2");
    return {};
}

// An empty optional stands for no answer about today, also when a date or other text was passed
// in.
std::optional<PlannerTodayResponse> CallRecordingPlannerHomeRepository::fetchPlannerToday(const std::optional<QString>&)
{
    calls << QStringLiteral("fetchPlannerToday");
    return {};
}

// Records the same text as the method of this name in the subject plan recorder.
std::optional<QString> CallRecordingPlannerHomeRepository::planQuizRefusal() const
{
    calls << QStringLiteral("planQuizRefusal");
    return {};
}

SupportSnapshot CallRecordingSupportRepository::fetchThread()
{
    calls << QStringLiteral("fetchThread");
    return {};
}

// Shares its name with the chat method but takes one string only. There is one overload here, so
// no number is added.
SupportSendResult CallRecordingSupportRepository::sendMessage(const QString&)
{
    calls << QStringLiteral("sendMessage");
    return {};
}

// Has no effect on the thread that fetchThread returns.
void CallRecordingSupportRepository::markRead()
{
    calls << QStringLiteral("markRead");
}

TovoBootstrapResponse CallRecordingTovoRepository::fetchBootstrap()
{
    calls << QStringLiteral("fetchBootstrap");
    return {};
}

// The account recorder uses this name as well, for a method that returns another type of profile.
TovoProfile CallRecordingTovoRepository::fetchProfile()
{
    calls << QStringLiteral("fetchProfile");
    return {};
}

// Returns a profile, unlike the account method of the same name, which returns nothing. It is the
// default profile without the update.
TovoProfile CallRecordingTovoRepository::updateProfile(const TovoProfileUpdate&)
{
    calls << QStringLiteral("updateProfile");
    return {};
}

// The choice is not echoed: the caller gets a null string and not the text it sent.
QString CallRecordingTovoRepository::updateFileChoice(const QString&)
{
    calls << QStringLiteral("updateFileChoice");
    return {};
}

// The path is not opened, so a missing or unreadable file causes no error. The progress handler is
// not called.
UploadedPdf CallRecordingUploadsRepository::uploadPdf(const QString&, const QString&, const UploadProgressHandler&)
{
    calls << QStringLiteral("uploadPdf");
    return {};
}

// Has one more string than uploadPdf and a name of its own, so the two uploads stay apart without
// a number.
UploadedPdf CallRecordingUploadsRepository::uploadOnboardingPdf(const QString&, const QString&, const QString&,
                                                            const UploadProgressHandler&)
{
    calls << QStringLiteral("uploadOnboardingPdf");
    return {};
}

// Returns an UploadedPdf as the PDF uploads do, which makes an exchange with uploadPdf compile;
// the name gives it away.
UploadedPdf CallRecordingUploadsRepository::importAnki(const QString&, const QString&, const UploadProgressHandler&)
{
    calls << QStringLiteral("importAnki");
    return {};
}

// No text means that deck imports are not refused, and importAnki can be reached by code that asks
// first.
std::optional<QString> CallRecordingUploadsRepository::deckImportRefusal() const
{
    calls << QStringLiteral("deckImportRefusal");
    return std::nullopt;
}

std::optional<QString> CallRecordingUploadsRepository::pdfUploadNote() const
{
    calls << QStringLiteral("pdfUploadNote");
    return std::nullopt;
}

// Returns a null string in place of a path, so no file is there for the caller to open or remove.
QString CallRecordingUploadsRepository::downloadPdf(const QString&)
{
    calls << QStringLiteral("downloadPdf");
    return {};
}

// Shares parameters and return type with fetchOutlines, and both answer with an empty list.
QList<PdfChapter> CallRecordingUploadsRepository::fetchChapters(const QString&, const QString&)
{
    calls << QStringLiteral("fetchChapters");
    return {};
}

QList<PdfChapter> CallRecordingUploadsRepository::fetchOutlines(const QString&, const QString&)
{
    calls << QStringLiteral("fetchOutlines");
    return {};
}

// An absent preview is the only answer, so a view cannot tell "not ready" from "does not exist".
std::optional<UploadObjectivePreview> CallRecordingUploadsRepository::loadObjectivePreview(const QString&, const QString&)
{
    calls << QStringLiteral("loadObjectivePreview");
    return {};
}

PdfViewUrl CallRecordingUploadsRepository::fetchPdfURL(const QString&, const QString&)
{
    calls << QStringLiteral("fetchPdfURL");
    return {};
}

// Reports a cache miss for each file, also right after fetchOcrBundle was called for it, as the
// recorder caches nothing.
std::optional<OcrBundle> CallRecordingUploadsRepository::cachedOcrBundle(const QString&, const QString&)
{
    calls << QStringLiteral("cachedOcrBundle");
    return {};
}

// Returns a bundle directly. A caller that tries the cache first and then fetches therefore leaves
// `cachedOcrBundle` followed by `fetchOcrBundle`.
OcrBundle CallRecordingUploadsRepository::fetchOcrBundle(const QString&, const QString&)
{
    calls << QStringLiteral("fetchOcrBundle");
    return {};
}

void CallRecordingUploadsRepository::clearOcrCache()
{
    calls << QStringLiteral("clearOcrCache");
}

// Nothing is searched, and a limit left out is treated like a given one.
UploadSemanticSearchResult CallRecordingUploadsRepository::searchFile(const QString&, const QString&, const QString&,
                                                                  std::optional<qint64>)
{
    calls << QStringLiteral("searchFile");
    return {};
}

// No plan is in preparation, so code that waits for plans to finish has nothing to wait for.
QList<PdfUploadPlanStatus> CallRecordingUploadsRepository::preparationPlans(const QString&)
{
    calls << QStringLiteral("preparationPlans");
    return {};
}

// Does not check that a preparation failed before, or that the upload exists.
void CallRecordingUploadsRepository::retryPreparation(const QString&, const QString&, const std::optional<QString>&,
                                                  const std::optional<QString>&)
{
    calls << QStringLiteral("retryPreparation");
}

// The mode is dropped, so a change to one mode and a change to another leave equal entries.
void CallRecordingUploadsRepository::setQuestionBankMode(const QString&, const QString&, SetFileQuestionBank::Mode)
{
    calls << QStringLiteral("setQuestionBankMode");
}

// Pairs each of the 14 recorded names of the account recorder with a call on the interface. The
// lambdas take the interface by reference, so one list can be run on a wrapper as well as on the
// recorder itself. A method added to the interface needs an entry here and a name in the recorder.
QList<RepositoryCall<AccountRepository>> everyCallOfAccountRepository()
{
    // The arguments are default-made, since the recorder ignores them. The results are discarded,
    // so the list checks that a call arrives and not what comes back.
    return {
        {QStringLiteral("currentSessionId"), [](AccountRepository& port) { port.currentSessionId(); }},
        {QStringLiteral("bootstrapAccount"),
         [](AccountRepository& port) { port.bootstrapAccount(std::optional<InfluencerAttribution>{}); }},
        {QStringLiteral("registerSession"), [](AccountRepository& port) { port.registerSession(); }},
        {QStringLiteral("fetchProfile"), [](AccountRepository& port) { port.fetchProfile(); }},
        {QStringLiteral("updateProfile"), [](AccountRepository& port) { port.updateProfile(AccountProfileUpdate{}); }},
        {QStringLiteral("listSessions"), [](AccountRepository& port) { port.listSessions(); }},
        {QStringLiteral("revokeSession"), [](AccountRepository& port) { port.revokeSession(QString{}); }},
        {QStringLiteral("revokeOtherSessions"), [](AccountRepository& port) { port.revokeOtherSessions(); }},
        {QStringLiteral("fetchTwoFactorStatus"), [](AccountRepository& port) { port.fetchTwoFactorStatus(); }},
        {QStringLiteral("startTwoFactorEnrollment"), [](AccountRepository& port) { port.startTwoFactorEnrollment(); }},
        {QStringLiteral("confirmTwoFactor"), [](AccountRepository& port) { port.confirmTwoFactor(QString{}); }},
        {QStringLiteral("disableTwoFactor"),
         [](AccountRepository& port) { port.disableTwoFactor(std::optional<QString>{}, std::optional<QString>{}); }},
        {QStringLiteral("sendPasswordReset"), [](AccountRepository& port) { port.sendPasswordReset(QString{}); }},
        {QStringLiteral("deleteAccount"), [](AccountRepository& port) { port.deleteAccount(); }},
    };
}

// The 21 entries stand in the order of the recorder's definitions, which makes a missing one easy
// to find by reading both side by side.
QList<RepositoryCall<ChatRepository>> everyCallOfChatRepository()
{
    // The lambdas capture nothing but still use `calledSubject`, which works because it is not a
    // local variable. Where a method takes a subject id, this gives an implementation that looks
    // at it the same known value from entry to entry.
    return {
        {QStringLiteral("listConversations"), [](ChatRepository& port) { port.listConversations(calledSubject); }},
        {QStringLiteral("createConversation"),
         [](ChatRepository& port) { port.createConversation(calledSubject, std::optional<QString>{}); }},
        {QStringLiteral("renameConversation"),
         [](ChatRepository& port) { port.renameConversation(calledSubject, QString{}, QString{}); }},
        {QStringLiteral("deleteConversation"),
         [](ChatRepository& port) { port.deleteConversation(calledSubject, QString{}); }},
        {QStringLiteral("listMessages"), [](ChatRepository& port) { port.listMessages(calledSubject, QString{}); }},
        {QStringLiteral("logMessage"),
         [](ChatRepository& port) {
             // Each empty optional is written with its full type, so the call shows which argument
             // is left out.
             port.logMessage(calledSubject, QString{}, std::optional<ChatRole>{}, QString{},
                             std::optional<QList<ChatAttachment>>{}, std::optional<ChatMessagePayload>{});
         }},
        {QStringLiteral("sendMessage"),
         [](ChatRepository& port) {
             // Five arguments with the attachments in fourth place select the plain overload.
             port.sendMessage(calledSubject, QString{}, QString{}, std::optional<QList<ChatAttachment>>{},
                              std::optional<bool>{});
         }},
        {QStringLiteral("sendMessage#2"),
         [](ChatRepository& port) {
             // The extra `QString{}` in front of the attachments is what selects `#2`. Removing it
             // would call the five-argument overload and record `sendMessage`, and the names would
             // no longer match.
             port.sendMessage(calledSubject, QString{}, QString{}, QString{}, std::optional<QList<ChatAttachment>>{},
                              std::optional<bool>{});
         }},
        {QStringLiteral("sendMessage#3"),
         [](ChatRepository& port) {
             // Three strings and a trailing `ChatTeachingStyle{}` select `#3`.
             // `std::optional<bool>{}` before it means "not given", which is not the same as
             // false.
             port.sendMessage(calledSubject, QString{}, QString{}, std::optional<QList<ChatAttachment>>{},
                              std::optional<bool>{}, ChatTeachingStyle{});
         }},
        {QStringLiteral("sendMessage#4"),
         [](ChatRepository& port) {
             // Four strings plus the teaching style: the only call with seven arguments, and so
             // `#4`.
             port.sendMessage(calledSubject, QString{}, QString{}, QString{}, std::optional<QList<ChatAttachment>>{},
                              std::optional<bool>{}, ChatTeachingStyle{});
         }},
        {QStringLiteral("editMessage"),
         [](ChatRepository& port) {
             port.editMessage(calledSubject, QString{}, QString{}, QString{}, std::optional<QList<ChatAttachment>>{});
         }},
        {QStringLiteral("updateMessageUi"),
         [](ChatRepository& port) {
             port.updateMessageUi(calledSubject, QString{}, QString{}, std::optional<ChatMessagePayload>{});
         }},
        {QStringLiteral("proposeAssessment"),
         [](ChatRepository& port) { port.proposeAssessment(calledSubject, QString{}, AnyCodable::Object{}); }},
        {QStringLiteral("commitAssessment"),
         [](ChatRepository& port) { port.commitAssessment(calledSubject, QString{}, AnyCodable::Object{}); }},
        {QStringLiteral("confirmFileChoice"),
         [](ChatRepository& port) {
             // `bool{}` is false, and as the parameter is a plain bool there is no "not given"
             // case to pass.
             port.confirmFileChoice(calledSubject, QString{}, QString{}, QString{}, ChatFileChoicePick{}, bool{});
         }},
        {QStringLiteral("decideAction"),
         [](ChatRepository& port) { port.decideAction(calledSubject, QString{}, QString{}, ChatActionDecision{}); }},
        {QStringLiteral("uploadImage"),
         [](ChatRepository& port) { port.uploadImage(calledSubject, QByteArray{}, QString{}, QString{}); }},
        {QStringLiteral("imageURL"), [](ChatRepository& port) { port.imageURL(calledSubject, QString{}); }},
        {QStringLiteral("fetchCapabilities"), [](ChatRepository& port) { port.fetchCapabilities(); }},
        {QStringLiteral("replyNote"), [](ChatRepository& port) { port.replyNote(); }},
        {QStringLiteral("photoRefusal"), [](ChatRepository& port) { port.photoRefusal(); }},
    };
}

// Covers the 15 methods of the documents interface, among them both refusals and writes. Running
// the whole list on a real store would also perform its deletions.
QList<RepositoryCall<DocumentsRepository>> everyCallOfDocumentsRepository()
{
    return {
        {QStringLiteral("listDocuments"), [](DocumentsRepository& port) { port.listDocuments(calledSubject); }},
        {QStringLiteral("fetchDocument"),
         [](DocumentsRepository& port) { port.fetchDocument(calledSubject, QString{}); }},
        {QStringLiteral("createDocument"),
         [](DocumentsRepository& port) { port.createDocument(calledSubject, CreateSetDocumentInput{}); }},
        {QStringLiteral("updateDocument"),
         [](DocumentsRepository& port) { port.updateDocument(calledSubject, QString{}, UpdateSetDocumentInput{}); }},
        {QStringLiteral("deleteDocument"),
         [](DocumentsRepository& port) { port.deleteDocument(calledSubject, QString{}); }},
        {QStringLiteral("deleteUploadedFile"),
         [](DocumentsRepository& port) { port.deleteUploadedFile(calledSubject, QString{}); }},
        {QStringLiteral("fileDeleteRefusal"),
         [](DocumentsRepository& port) { port.fileDeleteRefusal(calledSubject, QString{}); }},
        {QStringLiteral("fetchExcludedFileHashes"),
         [](DocumentsRepository& port) { port.fetchExcludedFileHashes(calledSubject); }},
        {QStringLiteral("applyDetectedFileRole"),
         [](DocumentsRepository& port) { port.applyDetectedFileRole(calledSubject, QString{}); }},
        {QStringLiteral("includeSource"),
         [](DocumentsRepository& port) { port.includeSource(calledSubject, QString{}, bool{}); }},
        {QStringLiteral("editSource"),
         [](DocumentsRepository& port) { port.editSource(calledSubject, QString{}, SetFileSourceEdit{}); }},
        {QStringLiteral("fileSchedules"), [](DocumentsRepository& port) { port.fileSchedules(calledSubject); }},
        {QStringLiteral("updateSourceSchedule"),
         [](DocumentsRepository& port) { port.updateSourceSchedule(calledSubject, SetFileSchedulePatch{}); }},
        {QStringLiteral("addAllToPlan"),
         [](DocumentsRepository& port) { port.addAllToPlan(calledSubject, QList<SetFile>{}, QSet<QString>{}); }},
        {QStringLiteral("undoAddAllToPlan"),
         [](DocumentsRepository& port) { port.undoAddAllToPlan(calledSubject, AddedPlanRows{}); }},
    };
}

// Two entries; the same subject goes into both, together with an empty text or an empty list of
// names.
QList<RepositoryCall<FlashcardMediaRepository>> everyCallOfFlashcardMediaRepository()
{
    return {
        {QStringLiteral("hydrateHTML"),
         [](FlashcardMediaRepository& port) { port.hydrateHTML(calledSubject, QString{}); }},
        {QStringLiteral("prewarm"),
         [](FlashcardMediaRepository& port) { port.prewarm(calledSubject, QList<QString>{}); }},
    };
}

QList<RepositoryCall<FlashcardSetsRepository>> everyCallOfFlashcardSetsRepository()
{
    // createFlashcardSet gets an empty string and not `calledSubject`: its one argument belongs to
    // a set that does not exist yet. The other entries that take an argument name an existing set
    // by the subject id.
    return {
        {QStringLiteral("fetchFlashcardSets"), [](FlashcardSetsRepository& port) { port.fetchFlashcardSets(); }},
        {QStringLiteral("fetchFlashcardSet"),
         [](FlashcardSetsRepository& port) { port.fetchFlashcardSet(calledSubject); }},
        {QStringLiteral("attachCorpus"),
         [](FlashcardSetsRepository& port) { port.attachCorpus(calledSubject, QString{}); }},
        {QStringLiteral("createFlashcardSet"),
         [](FlashcardSetsRepository& port) { port.createFlashcardSet(QString{}); }},
        {QStringLiteral("deleteFlashcardSet"),
         [](FlashcardSetsRepository& port) { port.deleteFlashcardSet(calledSubject); }},
        {QStringLiteral("deleteRefusal"), [](FlashcardSetsRepository& port) { port.deleteRefusal(calledSubject); }},
        {QStringLiteral("renameFlashcardSet"),
         [](FlashcardSetsRepository& port) { port.renameFlashcardSet(calledSubject, QString{}); }},
    };
}

// Has 18 entries, three of them for the overloads of loadReviewSession. Names within one list must
// differ, or a failure could not be traced to one overload.
QList<RepositoryCall<FlashcardsRepository>> everyCallOfFlashcardsRepository()
{
    return {
        {QStringLiteral("fetchFlashcards"), [](FlashcardsRepository& port) { port.fetchFlashcards(calledSubject); }},
        {QStringLiteral("listCardMetas"), [](FlashcardsRepository& port) { port.listCardMetas(calledSubject); }},
        {QStringLiteral("dropCachedCardMetas"),
         [](FlashcardsRepository& port) { port.dropCachedCardMetas(calledSubject); }},
        {QStringLiteral("listFlashcards"),
         [](FlashcardsRepository& port) { port.listFlashcards(calledSubject, std::optional<FlashcardFileScope>{}); }},
        {QStringLiteral("loadReviewSession"),
         [](FlashcardsRepository& port) { port.loadReviewSession(calledSubject, qint64{}); }},
        {QStringLiteral("loadReviewSession#2"),
         [](FlashcardsRepository& port) {
             // The typed empty optional as third argument picks `#2`. Leaving it out would pick
             // the two-argument overload instead.
             port.loadReviewSession(calledSubject, qint64{}, std::optional<FlashcardFileScope>{});
         }},
        {QStringLiteral("loadReviewSession#3"),
         [](FlashcardsRepository& port) {
             // `bool{}` in third place and the scope in fourth select the longest overload.
             port.loadReviewSession(calledSubject, qint64{}, bool{}, std::optional<FlashcardFileScope>{});
         }},
        {QStringLiteral("fetchCachedQuickStats"),
         [](FlashcardsRepository& port) { port.fetchCachedQuickStats(calledSubject); }},
        {QStringLiteral("loadLearnedToday"), [](FlashcardsRepository& port) { port.loadLearnedToday(calledSubject); }},
        {QStringLiteral("fetchTargetNewCardsPerDay"),
         [](FlashcardsRepository& port) { port.fetchTargetNewCardsPerDay(calledSubject); }},
        {QStringLiteral("submitReview"),
         [](FlashcardsRepository& port) {
             // The duration is left out through an empty optional, which is different from a
             // duration of zero seconds.
             port.submitReview(calledSubject, QString{}, FlashcardReviewRating{},
                               std::optional<std::chrono::duration<double>>{});
         }},
        {QStringLiteral("changeCardState"),
         [](FlashcardsRepository& port) {
             // Passes no card ids. An implementation that returns early for an empty list would
             // still count as called here, as the name is recorded on arrival at the recorder.
             port.changeCardState(calledSubject, QList<QString>{}, FlashcardStateChange{});
         }},
        {QStringLiteral("deleteCard"), [](FlashcardsRepository& port) { port.deleteCard(calledSubject, QString{}); }},
        {QStringLiteral("saveCard"),
         [](FlashcardsRepository& port) { port.saveCard(calledSubject, QString{}, QString{}, QList<QString>{}); }},
        {QStringLiteral("createOrRefreshShare"),
         [](FlashcardsRepository& port) { port.createOrRefreshShare(calledSubject, bool{}); }},
        {QStringLiteral("revokeShare"), [](FlashcardsRepository& port) { port.revokeShare(calledSubject); }},
        {QStringLiteral("exportApkg"),
         [](FlashcardsRepository& port) { port.exportApkg(calledSubject, std::optional<QList<QString>>{}); }},
        {QStringLiteral("previewIntervals"),
         [](FlashcardsRepository& port) { port.previewIntervals(calledSubject, QString{}, QDateTime{}); }},
    };
}

QList<RepositoryCall<GenerationRepository>> everyCallOfGenerationRepository()
{
    // optionRefusal gets a named option, where the other entries rely on default values. The
    // recorder ignores which one it is, so another option would serve this list equally well.
    return {
        {QStringLiteral("startFlashcardsGeneration"),
         [](GenerationRepository& port) { port.startFlashcardsGeneration(FlashcardsGenerationRequest{}); }},
        {QStringLiteral("startQuizGeneration"),
         [](GenerationRepository& port) { port.startQuizGeneration(QuizGenerationRequest{}); }},
        {QStringLiteral("startStudyGuideGeneration"),
         [](GenerationRepository& port) { port.startStudyGuideGeneration(StudyGuideGenerationRequest{}); }},
        {QStringLiteral("instructionsRefusal"), [](GenerationRepository& port) { port.instructionsRefusal(); }},
        {QStringLiteral("optionRefusal"),
         [](GenerationRepository& port) { port.optionRefusal(GenerationOption::difficulty); }},
        {QStringLiteral("importRefusal"), [](GenerationRepository& port) { port.importRefusal(); }},
    };
}

// The 11 entries pass `calledSubject` first, so a port that chooses by subject is led the same way
// for each of them.
QList<RepositoryCall<ImageOcclusionRepository>> everyCallOfImageOcclusionRepository()
{
    return {
        {QStringLiteral("fetchFigureIndex"),
         [](ImageOcclusionRepository& port) { port.fetchFigureIndex(calledSubject, QString{}); }},
        {QStringLiteral("proposeFigure"),
         [](ImageOcclusionRepository& port) {
             // `qint64{}` is 0 and the point is default-made; neither has to name a real place in
             // a figure, because the recorder does not look.
             port.proposeFigure(calledSubject, QString{}, qint64{}, OcclusionRegionPt{});
         }},
        {QStringLiteral("createOcclusionCards"),
         [](ImageOcclusionRepository& port) { port.createOcclusionCards(calledSubject, OcclusionCreateRequest{}); }},
        {QStringLiteral("createOcclusionQuiz"),
         [](ImageOcclusionRepository& port) { port.createOcclusionQuiz(calledSubject, OcclusionCreateRequest{}); }},
        {QStringLiteral("deleteOcclusionCards"),
         [](ImageOcclusionRepository& port) { port.deleteOcclusionCards(calledSubject, QList<QString>{}); }},
        {QStringLiteral("deleteOcclusionQuiz"),
         [](ImageOcclusionRepository& port) { port.deleteOcclusionQuiz(calledSubject, QString{}); }},
        {QStringLiteral("fetchFigureImageURL"),
         [](ImageOcclusionRepository& port) { port.fetchFigureImageURL(calledSubject, QString{}); }},
        {QStringLiteral("fetchMadeCardCounts"),
         [](ImageOcclusionRepository& port) { port.fetchMadeCardCounts(calledSubject, QString{}); }},
        {QStringLiteral("fetchMadeQuizCounts"),
         [](ImageOcclusionRepository& port) { port.fetchMadeQuizCounts(calledSubject, QString{}); }},
        {QStringLiteral("noteFigureWithoutLabels"),
         [](ImageOcclusionRepository& port) { port.noteFigureWithoutLabels(calledSubject, QString{}, QString{}); }},
        {QStringLiteral("fetchFiguresWithoutLabels"),
         [](ImageOcclusionRepository& port) { port.fetchFiguresWithoutLabels(calledSubject, QString{}); }},
    };
}

QList<RepositoryCall<LibraryRepository>> everyCallOfLibraryRepository()
{
    // No entry uses `calledSubject`: folders and moves are addressed by other arguments. A port
    // that chooses by subject id would get only empty or default values from this list.
    return {
        {QStringLiteral("fetchLibrary"), [](LibraryRepository& port) { port.fetchLibrary(); }},
        {QStringLiteral("createFolder"),
         [](LibraryRepository& port) { port.createFolder(QString{}, std::optional<QString>{}); }},
        {QStringLiteral("renameFolder"), [](LibraryRepository& port) { port.renameFolder(QString{}, QString{}); }},
        {QStringLiteral("placeLibraryItem"),
         [](LibraryRepository& port) { port.placeLibraryItem(LibraryPlacementRequest{}); }},
        {QStringLiteral("deleteFolder"), [](LibraryRepository& port) { port.deleteFolder(QString{}); }},
        {QStringLiteral("previewSubjectMove"),
         [](LibraryRepository& port) { port.previewSubjectMove(SubjectMoveRequest{}, QString{}); }},
        {QStringLiteral("readSubjectMove"), [](LibraryRepository& port) { port.readSubjectMove(QString{}); }},
        {QStringLiteral("undoableSubjectMoves"), [](LibraryRepository& port) { port.undoableSubjectMoves(); }},
        {QStringLiteral("decideSubjectMove"),
         [](LibraryRepository& port) { port.decideSubjectMove(ChatActionDecision{}); }},
    };
}

// Each of the four methods is asked about the same subject, with empty quiz id and span list where
// these are needed.
QList<RepositoryCall<MasteryRepository>> everyCallOfMasteryRepository()
{
    return {
        {QStringLiteral("fetchMasterySnapshot"),
         [](MasteryRepository& port) { port.fetchMasterySnapshot(calledSubject); }},
        {QStringLiteral("fetchQuizLoProgress"),
         [](MasteryRepository& port) { port.fetchQuizLoProgress(calledSubject, QString{}); }},
        {QStringLiteral("fetchLoOverview"), [](MasteryRepository& port) { port.fetchLoOverview(calledSubject); }},
        {QStringLiteral("fetchSpanObjectives"),
         [](MasteryRepository& port) { port.fetchSpanObjectives(calledSubject, QList<QString>{}); }},
    };
}

QList<RepositoryCall<OnboardingRepository>> everyCallOfOnboardingRepository()
{
    // Only planPreview, saveExcludedPageRanges and fetchUploadIdentity receive `calledSubject`.
    // The remaining calls take empty texts, default values or nothing.
    return {
        {QStringLiteral("resolveCurriculum"), [](OnboardingRepository& port) { port.resolveCurriculum(QString{}); }},
        {QStringLiteral("confirmCurriculum"),
         [](OnboardingRepository& port) { port.confirmCurriculum(QString{}, QString{}); }},
        {QStringLiteral("studyOptions"), [](OnboardingRepository& port) { port.studyOptions(); }},
        {QStringLiteral("createMaterialSubject"),
         [](OnboardingRepository& port) { port.createMaterialSubject(QString{}); }},
        {QStringLiteral("fetchOnboarding"), [](OnboardingRepository& port) { port.fetchOnboarding(); }},
        {QStringLiteral("submitOnboarding"),
         [](OnboardingRepository& port) {
             // Leaves out the tutor by an optional without a value, so an implementation must not
             // read it unchecked.
             port.submitOnboarding(OnboardingAnswers{}, std::optional<OnboardingTutor>{});
         }},
        {QStringLiteral("planPreview"),
         [](OnboardingRepository& port) {
             // The final argument is the outer optional left empty, the "not given" case. Writing
             // an inner `std::optional<QString>{}` there would instead pass "given as none".
             port.planPreview(calledSubject, QString{}, QString{}, std::optional<double>{}, std::optional<qint64>{},
                              std::optional<QList<OnboardingPageRange>>{}, std::optional<std::optional<QString>>{});
         }},
        {QStringLiteral("saveExcludedPageRanges"),
         [](OnboardingRepository& port) { port.saveExcludedPageRanges(calledSubject, QList<OnboardingPageRange>{}); }},
        {QStringLiteral("fetchStudyBudget"), [](OnboardingRepository& port) { port.fetchStudyBudget(); }},
        {QStringLiteral("saveStudyBudget"), [](OnboardingRepository& port) { port.saveStudyBudget(qint64{}); }},
        {QStringLiteral("fetchUploadIdentity"),
         [](OnboardingRepository& port) { port.fetchUploadIdentity(calledSubject); }},
        {QStringLiteral("guideMarks"), [](OnboardingRepository& port) { port.guideMarks(); }},
        {QStringLiteral("addGuideMarks"), [](OnboardingRepository& port) { port.addGuideMarks(QList<QString>{}); }},
    };
}

// registerDevice comes before unregisterDevice, but the entries do not depend on each other and
// can be run singly.
QList<RepositoryCall<PushNotificationRepository>> everyCallOfPushNotificationRepository()
{
    return {
        {QStringLiteral("registerDevice"), [](PushNotificationRepository& port) { port.registerDevice(QString{}); }},
        {QStringLiteral("unregisterDevice"),
         [](PushNotificationRepository& port) { port.unregisterDevice(QString{}); }},
        {QStringLiteral("fetchPreferences"), [](PushNotificationRepository& port) { port.fetchPreferences(); }},
        {QStringLiteral("updatePreferences"),
         [](PushNotificationRepository& port) { port.updatePreferences(NotificationPreferences{}); }},
        {QStringLiteral("reportAuthorization"),
         [](PushNotificationRepository& port) { port.reportAuthorization(QString{}); }},
    };
}

// With 22 entries the second longest list. The two completion reads and gradeLongAnswer are the
// ones that do not pass `calledSubject` as their first argument.
QList<RepositoryCall<QuizzesRepository>> everyCallOfQuizzesRepository()
{
    return {
        {QStringLiteral("readCompletion"),
         [](QuizzesRepository& port) { port.readCompletion(QuizCompletionReference{}); }},
        {QStringLiteral("readCompletionObjectives"),
         [](QuizzesRepository& port) { port.readCompletionObjectives(QuizCompletionReference{}); }},
        {QStringLiteral("readAttemptObjectives"),
         [](QuizzesRepository& port) { port.readAttemptObjectives(calledSubject, QString{}); }},
        {QStringLiteral("listQuizzes"), [](QuizzesRepository& port) { port.listQuizzes(calledSubject); }},
        {QStringLiteral("countQuizzes"), [](QuizzesRepository& port) { port.countQuizzes(calledSubject); }},
        {QStringLiteral("listImportQuizzes"), [](QuizzesRepository& port) { port.listImportQuizzes(calledSubject); }},
        {QStringLiteral("retryImport"),
         [](QuizzesRepository& port) { port.retryImport(calledSubject, QString{}, QString{}); }},
        {QStringLiteral("importRequestStatus"),
         [](QuizzesRepository& port) { port.importRequestStatus(calledSubject, QString{}); }},
        {QStringLiteral("generateSuggestedAnswer"),
         [](QuizzesRepository& port) { port.generateSuggestedAnswer(calledSubject, QString{}, QString{}); }},
        {QStringLiteral("readQuiz"), [](QuizzesRepository& port) { port.readQuiz(calledSubject, QString{}); }},
        {QStringLiteral("readAttempt"),
         [](QuizzesRepository& port) { port.readAttempt(calledSubject, QString{}, QuizAttemptAuthorityContext{}); }},
        {QStringLiteral("readQuizAttempt"),
         [](QuizzesRepository& port) {
             // The earlier result is left out, which is the case of a first read.
             port.readQuizAttempt(calledSubject, QString{}, QuizAttemptAuthorityContext{},
                                  std::optional<QuizAttemptReadResult>{});
         }},
        {QStringLiteral("submitAnswer"),
         [](QuizzesRepository& port) {
             // Context, telemetry and cursor are required arguments of the interface, so default
             // values are made for them and none can be skipped.
             port.submitAnswer(calledSubject, QString{}, QString{}, QuizAttemptUserAnswer{},
                               QuizAttemptAuthorityContext{}, QuizAnswerTelemetry{}, QuizAttemptCursor{});
         }},
        {QStringLiteral("submitLongAnswer"),
         [](QuizzesRepository& port) {
             // Five strings in all stand in front of the optional number, counting the subject.
             // The compiler checks how many there are, but not their meaning.
             port.submitLongAnswer(calledSubject, QString{}, QString{}, QString{}, QString{}, std::optional<qint64>{},
                                   std::optional<QString>{}, std::optional<QuestionRubric>{},
                                   QuizAttemptAuthorityContext{}, QuizAnswerTelemetry{}, QuizAttemptCursor{});
         }},
        {QStringLiteral("submitImageAnswer"),
         [](QuizzesRepository& port) {
             // The cursor is wrapped in an optional here, in contrast to submitLongAnswer above,
             // and the progress handler is default-made.
             port.submitImageAnswer(calledSubject, QString{}, QString{}, QString{}, QString{}, std::optional<qint64>{},
                                    std::optional<QString>{}, std::optional<QuestionRubric>{},
                                    QuizAttemptAuthorityContext{}, QuizAnswerTelemetry{},
                                    std::optional<QuizAttemptCursor>{}, UploadProgressHandler{});
         }},
        {QStringLiteral("writeCursor"),
         [](QuizzesRepository& port) { port.writeCursor(calledSubject, QString{}, QuizAttemptCursorCommand{}); }},
        {QStringLiteral("resetAttempt"),
         [](QuizzesRepository& port) { port.resetAttempt(calledSubject, QString{}, QuizAttemptResetCommand{}); }},
        {QStringLiteral("saveQuizAttemptAnswers"),
         [](QuizzesRepository& port) {
             // An empty list of answers is enough to reach the method; the contents play no part
             // in the check.
             port.saveQuizAttemptAnswers(calledSubject, QString{}, QList<QuizAttemptAnswerSubmission>{},
                                         QuizAttemptAuthorityContext{}, QuizAttemptCursor{});
         }},
        {QStringLiteral("saveQuizAttemptCompletion"),
         [](QuizzesRepository& port) {
             // Expects a cursor command and not a bare cursor, so the argument types differ from
             // the entry above although the calls look alike.
             port.saveQuizAttemptCompletion(calledSubject, QString{}, QList<QuizAttemptAnswerSubmission>{},
                                            QuizAttemptCursorCommand{}, std::optional<QuizAttemptPlannedCompletion>{});
         }},
        {QStringLiteral("gradeLongAnswer"),
         [](QuizzesRepository& port) {
             // Has no subject parameter. Both strings are empty, and a port cannot find out from
             // this call which subject is meant.
             port.gradeLongAnswer(QString{}, QString{}, std::optional<qint64>{}, std::optional<QString>{},
                                  std::optional<QuestionRubric>{});
         }},
        {QStringLiteral("figureImageURL"),
         [](QuizzesRepository& port) { port.figureImageURL(calledSubject, QString{}); }},
        {QStringLiteral("prewarmFigureImages"),
         [](QuizzesRepository& port) { port.prewarmFigureImages(calledSubject, QList<QString>{}); }},
    };
}

// saveExhibit hands over a default SavedExhibit, so a subject id inside it, if read, is not
// `calledSubject`.
QList<RepositoryCall<SavedExhibitsRepository>> everyCallOfSavedExhibitsRepository()
{
    return {
        {QStringLiteral("fetchSavedExhibits"),
         [](SavedExhibitsRepository& port) { port.fetchSavedExhibits(calledSubject); }},
        {QStringLiteral("saveExhibit"), [](SavedExhibitsRepository& port) { port.saveExhibit(SavedExhibit{}); }},
        {QStringLiteral("deleteExhibit"),
         [](SavedExhibitsRepository& port) { port.deleteExhibit(calledSubject, QString{}, QString{}); }},
        {QStringLiteral("updateExhibitTags"),
         [](SavedExhibitsRepository& port) {
             port.updateExhibitTags(calledSubject, QString{}, QString{}, QList<QString>{});
         }},
        {QStringLiteral("updateExhibitNote"),
         [](SavedExhibitsRepository& port) {
             port.updateExhibitNote(calledSubject, QString{}, QString{}, std::optional<QString>{});
         }},
    };
}

// The six reads leave their results unused. That readFilesAndPlanConfig answers with two
// successful outcomes has no influence on this list.
QList<RepositoryCall<SetFilesRepository>> everyCallOfSetFilesRepository()
{
    return {
        {QStringLiteral("fetchUploadPlanStatus"),
         [](SetFilesRepository& port) { port.fetchUploadPlanStatus(calledSubject, QString{}); }},
        {QStringLiteral("fetchSubjectBuildMetadata"),
         [](SetFilesRepository& port) { port.fetchSubjectBuildMetadata(calledSubject); }},
        {QStringLiteral("fetchSetFilesWithPlanConfig"),
         [](SetFilesRepository& port) { port.fetchSetFilesWithPlanConfig(calledSubject); }},
        {QStringLiteral("fetchUploadIngestProgress"),
         [](SetFilesRepository& port) { port.fetchUploadIngestProgress(calledSubject, QString{}); }},
        {QStringLiteral("fetchLearningPlanConfig"),
         [](SetFilesRepository& port) { port.fetchLearningPlanConfig(calledSubject); }},
        {QStringLiteral("readFilesAndPlanConfig"),
         [](SetFilesRepository& port) { port.readFilesAndPlanConfig(calledSubject); }},
    };
}

QList<RepositoryCall<StudyActivityRepository>> everyCallOfStudyActivityRepository()
{
    // fetchStudyActivity gets an empty string where other lists pass `calledSubject`, and
    // loadRecentEvents gets 0.
    return {
        {QStringLiteral("recordEvent"), [](StudyActivityRepository& port) { port.recordEvent(StudyActivityEvent{}); }},
        {QStringLiteral("loadRecentEvents"), [](StudyActivityRepository& port) { port.loadRecentEvents(qint64{}); }},
        {QStringLiteral("fetchStudyActivity"),
         [](StudyActivityRepository& port) { port.fetchStudyActivity(QString{}); }},
    };
}

// The longest list, with 45 entries. Two method names occur in two overloads each, skipTask and
// resetProgressWithBarrier, and their second forms carry `#2`.
QList<RepositoryCall<SubjectPlanRepository>> everyCallOfSubjectPlanRepository()
{
    return {
        {QStringLiteral("fetchDoneToday"), [](SubjectPlanRepository& port) { port.fetchDoneToday(calledSubject); }},
        {QStringLiteral("fetchPlanSnapshot"),
         [](SubjectPlanRepository& port) { port.fetchPlanSnapshot(calledSubject, bool{}); }},
        {QStringLiteral("fetchPlanWithBarrier"),
         [](SubjectPlanRepository& port) { port.fetchPlanWithBarrier(calledSubject, bool{}); }},
        {QStringLiteral("watchPlan"), [](SubjectPlanRepository& port) { port.watchPlan(calledSubject); }},
        {QStringLiteral("planReadIsCurrent"),
         [](SubjectPlanRepository& port) { port.planReadIsCurrent(calledSubject); }},
        {QStringLiteral("planBeacons"), [](SubjectPlanRepository& port) { port.planBeacons(calledSubject); }},
        {QStringLiteral("completeTask"),
         [](SubjectPlanRepository& port) {
             // The input is optional and left out, so a port is called in its simplest form, with
             // an empty task id.
             port.completeTask(calledSubject, QString{}, std::optional<CompletePlanTaskInput>{});
         }},
        {QStringLiteral("completeTaskWithReceipt"),
         [](SubjectPlanRepository& port) {
             port.completeTaskWithReceipt(calledSubject, QString{}, std::optional<CompletePlanTaskInput>{});
         }},
        {QStringLiteral("finalizeAttempt"),
         [](SubjectPlanRepository& port) {
             // The finalize input is not optional, so a default one has to be built.
             port.finalizeAttempt(calledSubject, QString{}, QString{}, FinalizePlanTaskAttemptInput{});
         }},
        {QStringLiteral("finalizeTaskAttemptWithReceipt"),
         [](SubjectPlanRepository& port) {
             // Passes exactly what the entry for finalizeAttempt passes. A wrapper that confused
             // the two would be found by the recorded name alone.
             port.finalizeTaskAttemptWithReceipt(calledSubject, QString{}, QString{}, FinalizePlanTaskAttemptInput{});
         }},
        {QStringLiteral("startTask"),
         [](SubjectPlanRepository& port) {
             port.startTask(calledSubject, QString{}, std::optional<StartPlanTaskInput>{});
         }},
        {QStringLiteral("admitAssessmentActivity"),
         [](SubjectPlanRepository& port) {
             port.admitAssessmentActivity(calledSubject, QString{}, AssessmentActivityAdmissionInput{});
         }},
        {QStringLiteral("planQuizRefusal"), [](SubjectPlanRepository& port) { port.planQuizRefusal(); }},
        {QStringLiteral("planBuildRefusal"), [](SubjectPlanRepository& port) { port.planBuildRefusal(calledSubject); }},
        {QStringLiteral("narrationRefusal"), [](SubjectPlanRepository& port) { port.narrationRefusal(); }},
        {QStringLiteral("focusRebuildRefusal"), [](SubjectPlanRepository& port) { port.focusRebuildRefusal(); }},
        {QStringLiteral("resumeAssessmentActivity"),
         [](SubjectPlanRepository& port) {
             // The optional string is left empty, the case in which the caller names nothing in
             // particular to resume.
             port.resumeAssessmentActivity(calledSubject, QString{}, std::optional<QString>{});
         }},
        {QStringLiteral("startNextTask"),
         [](SubjectPlanRepository& port) {
             port.startNextTask(calledSubject, std::optional<StartNextPlanTaskInput>{});
         }},
        {QStringLiteral("skipTask"), [](SubjectPlanRepository& port) { port.skipTask(calledSubject, QString{}); }},
        {QStringLiteral("skipTask#2"),
         [](SubjectPlanRepository& port) { port.skipTask(calledSubject, QString{}, std::optional<qint64>{}); }},
        {QStringLiteral("recomputePlan"), [](SubjectPlanRepository& port) { port.recomputePlan(calledSubject); }},
        {QStringLiteral("recompute"),
         [](SubjectPlanRepository& port) { port.recompute(calledSubject, bool{}, bool{}); }},
        {QStringLiteral("fetchLearningPlanSettings"),
         [](SubjectPlanRepository& port) { port.fetchLearningPlanSettings(calledSubject); }},
        {QStringLiteral("updateLearningPlanSettings"),
         [](SubjectPlanRepository& port) {
             // The number is 0 and the update is default-made. A real store could refuse such a
             // write, while the recorder accepts it.
             port.updateLearningPlanSettings(calledSubject, qint64{}, LearningPlanConfigUpdate{});
         }},
        {QStringLiteral("updateTargetNewCardsPerDay"),
         [](SubjectPlanRepository& port) { port.updateTargetNewCardsPerDay(calledSubject, qint64{}, qint64{}); }},
        {QStringLiteral("updateLearningPlanSchedule"),
         [](SubjectPlanRepository& port) {
             // Only the middle one of the three texts after the subject is optional; the other two
             // have to be passed as empty strings.
             port.updateLearningPlanSchedule(calledSubject, QString{}, std::optional<QString>{}, QString{});
         }},
        {QStringLiteral("anchorLearningPlanBasis"),
         [](SubjectPlanRepository& port) {
             // Passes the basis before the text, in the order of the parameters; their types
             // differ, so the compiler would catch an exchange.
             port.anchorLearningPlanBasis(calledSubject, LearningPlanBasis{}, QString{});
         }},
        {QStringLiteral("resetProgress"), [](SubjectPlanRepository& port) { port.resetProgress(calledSubject); }},
        {QStringLiteral("resetProgressWithBarrier"),
         [](SubjectPlanRepository& port) { port.resetProgressWithBarrier(calledSubject); }},
        {QStringLiteral("resetProgressWithBarrier#2"),
         [](SubjectPlanRepository& port) { port.resetProgressWithBarrier(calledSubject, QString{}); }},
        {QStringLiteral("requestMoreTasks"), [](SubjectPlanRepository& port) { port.requestMoreTasks(calledSubject); }},
        {QStringLiteral("reportCoverageActivity"),
         [](SubjectPlanRepository& port) { port.reportCoverageActivity(calledSubject, CoverageActivityRequest{}); }},
        {QStringLiteral("fetchQuizArtifact"),
         [](SubjectPlanRepository& port) { port.fetchQuizArtifact(calledSubject, QString{}); }},
        {QStringLiteral("prepareQuizArtifact"),
         [](SubjectPlanRepository& port) {
             // The flag is left out by an empty optional, which leaves the choice to the
             // implementation.
             port.prepareQuizArtifact(calledSubject, QString{}, QString{}, std::optional<bool>{});
         }},
        {QStringLiteral("preparePlanTaskQuizArtifact"),
         [](SubjectPlanRepository& port) {
             // The same preparation with its values gathered in one default-made input.
             port.preparePlanTaskQuizArtifact(calledSubject, QString{}, PreparePlanTaskQuizArtifactInput{});
         }},
        {QStringLiteral("fetchNarrationArtifact"),
         [](SubjectPlanRepository& port) { port.fetchNarrationArtifact(calledSubject, QString{}); }},
        {QStringLiteral("prepareNarrationArtifact"),
         [](SubjectPlanRepository& port) {
             port.prepareNarrationArtifact(calledSubject, QString{}, QString{}, std::optional<bool>{});
         }},
        {QStringLiteral("getNarrationArtifactForPage"),
         [](SubjectPlanRepository& port) { port.getNarrationArtifactForPage(calledSubject, QString{}, qint64{}); }},
        {QStringLiteral("fetchSectionSchedules"),
         [](SubjectPlanRepository& port) { port.fetchSectionSchedules(calledSubject); }},
        {QStringLiteral("saveSectionSchedule"),
         [](SubjectPlanRepository& port) { port.saveSectionSchedule(calledSubject, QList<SectionSchedulePatch>{}); }},
        {QStringLiteral("replayPendingStudyWork"), [](SubjectPlanRepository& port) { port.replayPendingStudyWork(); }},
        {QStringLiteral("fetchCoverageUnits"),
         [](SubjectPlanRepository& port) { port.fetchCoverageUnits(calledSubject); }},
        {QStringLiteral("recordPlanActivity"),
         [](SubjectPlanRepository& port) { port.recordPlanActivity(calledSubject, PlanActivityRequest{}); }},
        {QStringLiteral("fetchStudyFocuses"),
         [](SubjectPlanRepository& port) { port.fetchStudyFocuses(calledSubject); }},
        {QStringLiteral("saveStudyFocuses"),
         [](SubjectPlanRepository& port) { port.saveStudyFocuses(calledSubject, StudyFocusesWrite{}); }},
    };
}

// None of the five entries passes `calledSubject`. The last name, `planQuizRefusal`, also occurs
// in the subject plan list, so reports should name the interface too.
QList<RepositoryCall<PlannerHomeRepository>> everyCallOfPlannerHomeRepository()
{
    return {
        {QStringLiteral("fetchPlannerHome"),
         [](PlannerHomeRepository& port) { port.fetchPlannerHome(QString{}, QString{}); }},
        {QStringLiteral("watchPlannerHome"),
         [](PlannerHomeRepository& port) { port.watchPlannerHome(QString{}, QString{}); }},
        {QStringLiteral("watchPlannerHome#2"),
         [](PlannerHomeRepository& port) {
             // The third argument, though empty, has to be written out. Without it the
             // two-argument overload would be called and `watchPlannerHome` recorded.
             port.watchPlannerHome(QString{}, QString{}, std::optional<PlannerHomeResponse>{});
         }},
        {QStringLiteral("fetchPlannerToday"),
         [](PlannerHomeRepository& port) { port.fetchPlannerToday(std::optional<QString>{}); }},
        {QStringLiteral("planQuizRefusal"), [](PlannerHomeRepository& port) { port.planQuizRefusal(); }},
    };
}

// The recorder keeps nothing between these three calls, so their order is free.
QList<RepositoryCall<SupportRepository>> everyCallOfSupportRepository()
{
    return {
        {QStringLiteral("fetchThread"), [](SupportRepository& port) { port.fetchThread(); }},
        {QStringLiteral("sendMessage"), [](SupportRepository& port) { port.sendMessage(QString{}); }},
        {QStringLiteral("markRead"), [](SupportRepository& port) { port.markRead(); }},
    };
}

// The names fetchProfile and updateProfile appear in the account list as well, but each list is
// tied to its own interface type and cannot be run on the other.
QList<RepositoryCall<TovoRepository>> everyCallOfTovoRepository()
{
    return {
        {QStringLiteral("fetchBootstrap"), [](TovoRepository& port) { port.fetchBootstrap(); }},
        {QStringLiteral("fetchProfile"), [](TovoRepository& port) { port.fetchProfile(); }},
        {QStringLiteral("updateProfile"), [](TovoRepository& port) { port.updateProfile(TovoProfileUpdate{}); }},
        {QStringLiteral("updateFileChoice"), [](TovoRepository& port) { port.updateFileChoice(QString{}); }},
    };
}

// The 17 entries include the calls for notes and refusals, which a wrapper has to pass on like the
// uploads themselves. Of the entries that take arguments, only downloadPdf does without
// `calledSubject`.
QList<RepositoryCall<UploadsRepository>> everyCallOfUploadsRepository()
{
    return {
        {QStringLiteral("uploadPdf"),
         [](UploadsRepository& port) { port.uploadPdf(calledSubject, QString{}, UploadProgressHandler{}); }},
        {QStringLiteral("uploadOnboardingPdf"),
         [](UploadsRepository& port) {
             // The paths are empty, which is enough for a recorder that opens no file. An
             // implementation that reads from disk could not complete this call.
             port.uploadOnboardingPdf(calledSubject, QString{}, QString{}, UploadProgressHandler{});
         }},
        {QStringLiteral("importAnki"),
         [](UploadsRepository& port) { port.importAnki(calledSubject, QString{}, UploadProgressHandler{}); }},
        {QStringLiteral("deckImportRefusal"), [](UploadsRepository& port) { port.deckImportRefusal(); }},
        {QStringLiteral("pdfUploadNote"), [](UploadsRepository& port) { port.pdfUploadNote(); }},
        {QStringLiteral("downloadPdf"), [](UploadsRepository& port) { port.downloadPdf(QString{}); }},
        {QStringLiteral("fetchChapters"),
         [](UploadsRepository& port) { port.fetchChapters(calledSubject, QString{}); }},
        {QStringLiteral("fetchOutlines"),
         [](UploadsRepository& port) { port.fetchOutlines(calledSubject, QString{}); }},
        {QStringLiteral("loadObjectivePreview"),
         [](UploadsRepository& port) { port.loadObjectivePreview(calledSubject, QString{}); }},
        {QStringLiteral("fetchPdfURL"), [](UploadsRepository& port) { port.fetchPdfURL(calledSubject, QString{}); }},
        {QStringLiteral("cachedOcrBundle"),
         [](UploadsRepository& port) { port.cachedOcrBundle(calledSubject, QString{}); }},
        {QStringLiteral("fetchOcrBundle"),
         [](UploadsRepository& port) { port.fetchOcrBundle(calledSubject, QString{}); }},
        {QStringLiteral("clearOcrCache"), [](UploadsRepository& port) { port.clearOcrCache(); }},
        {QStringLiteral("searchFile"),
         [](UploadsRepository& port) {
             // Searches for an empty text with no limit given.
             port.searchFile(calledSubject, QString{}, QString{}, std::optional<qint64>{});
         }},
        {QStringLiteral("preparationPlans"), [](UploadsRepository& port) { port.preparationPlans(calledSubject); }},
        {QStringLiteral("retryPreparation"),
         [](UploadsRepository& port) {
             // Both optional texts are left out, while the file is given as an empty string
             // because its parameter is not optional.
             port.retryPreparation(calledSubject, QString{}, std::optional<QString>{}, std::optional<QString>{});
         }},
        {QStringLiteral("setQuestionBankMode"),
         [](UploadsRepository& port) {
             // `Mode{}` is the default value of the type and not a choice of a particular mode.
             port.setQuestionBankMode(calledSubject, QString{}, SetFileQuestionBank::Mode{});
         }},
    };
}

} // namespace sorvel::testing
