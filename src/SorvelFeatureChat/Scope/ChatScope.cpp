/*
 * Works out, for the kind of chat held in the variant, which repository key, attachments and
 * dependencies the chat runs with. What splits the kinds is whether setId() yields a subject: if
 * it does not, scopedDependencies puts wrappers around the chat and activity repositories, and
 * subjectsScopeAttachment later builds, at send time, the record that tells the server which
 * subjects are meant. Equality and hashing both go through canonical text and have to be changed
 * together, since equal scopes must hash alike.
 */
#include "SorvelFeatureChat/Scope/ChatScope.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelFeatureChat/Scope/SubjectsScopeChatRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The folder label the server accepts, in user-perceived characters.
constexpr qsizetype folderLabelLength = 120;

// Order counts: [x, y] and [y, x] differ although they hold the same ids. The size check comes
// first so that b[i] stays in range in the loop.
bool sameTexts(const QList<QString>& a, const QList<QString>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!text::canonicallyEqual(a[i], b[i]))
            return false;
    return true;
}

// Chats over several subjects store no study activity; reading it still works.
class GeneralThreadActivity final : public StudyActivityRepository {
public:
    // The base may be null: both reads test for it and then fall back to an empty list or to
    // StudyActivityRepository's own answer.
    explicit GeneralThreadActivity(std::shared_ptr<StudyActivityRepository> base) : base_(std::move(base)) {}

    void recordEvent(const StudyActivityEvent&) override {}
    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override
    {
        return base_ ? base_->loadRecentEvents(limit) : QList<StudyActivityEvent>{};
    }
    StudyActivityResponse fetchStudyActivity(const QString& timeZone) override
    {
        return base_ ? base_->fetchStudyActivity(timeZone) : StudyActivityRepository::fetchStudyActivity(timeZone);
    }

private:
    std::shared_ptr<StudyActivityRepository> base_;
};

} // namespace

QString ChatScope::label() const
{
    return std::visit(Overloaded{[](const All&) {
                                     return QCoreApplication::translate("Chat", "All subjects",
                                                                        "Chat scope: every subject at once");
                                 },
                                 [](const Subject& s) { return s.name; }, [](const File& f) { return f.fileName; },
                                 [](const Folder& f) { return f.name; }},
                      value);
}

// All and Folder fall through to nullopt, and isMultiSubject and repositorySetId derive from that.
// A new kind that belongs to one subject needs its own branch here, or its chats would be wrapped
// as chats over several subjects.
std::optional<QString> ChatScope::setId() const
{
    if (const auto* subject = std::get_if<Subject>(&value))
        return subject->setId;
    if (const auto* file = std::get_if<File>(&value))
        return file->setId;
    return std::nullopt;
}

// All and Folder give an empty list: their attachment comes from subjectsScopeAttachment, which
// has to know first whether the server takes it.
QList<ChatAttachment> ChatScope::scopeAttachments() const
{
    if (std::holds_alternative<Subject>(value))
        return {ChatAttachment{ChatAttachment::Corpus{QString(), QCoreApplication::translate("Chat", "All files")}}};
    if (const auto* file = std::get_if<File>(&value))
        return {ChatAttachment{ChatAttachment::Pdf{file->fileHash, file->fileName}}};
    return {};
}

std::optional<ChatAttachment> ChatScope::subjectsScopeAttachment(bool enabled) const
{
    if (!enabled)
        return std::nullopt;
    if (std::holds_alternative<All>(value)) {
        ChatScopeRecord record;
        record.kind = QStringLiteral("all");
        return ChatAttachment{ChatAttachment::Subjects{record}};
    }
    const auto* folder = std::get_if<Folder>(&value);
    // Two cases end here: get_if gives null for a subject or file scope, and a folder without ids
    // has no subject to name.
    if (!folder || folder->subjectIds.isEmpty())
        return std::nullopt;
    ChatScopeRecord record;
    record.kind = QStringLiteral("folder");
    record.folderId = folder->folderId;
    record.subjectIds = folder->subjectIds;
    // A name of 130 user-perceived characters goes out as its first 120. Cutting by graphemes
    // keeps an emoji or accented letter made of several code units whole.
    record.label = text::prefixGraphemes(folder->name, folderLabelLength);
    return ChatAttachment{ChatAttachment::Subjects{record}};
}

bool ChatScope::operator==(const ChatScope& other) const
{
    // The kinds must match before the visit: the std::get calls below read the other scope as this
    // one's kind and would throw std::bad_variant_access on a different one.
    if (value.index() != other.value.index())
        return false;
    const auto eq = [](const QString& a, const QString& b) { return text::canonicallyEqual(a, b); };
    return std::visit(
        Overloaded{[](const All&) { return true; },
                   [&](const Subject& s) {
                       const auto& o = std::get<Subject>(other.value);
                       return eq(s.setId, o.setId) && eq(s.name, o.name);
                   },
                   [&](const File& f) {
                       const auto& o = std::get<File>(other.value);
                       return eq(f.setId, o.setId) && eq(f.subjectName, o.subjectName) && eq(f.fileHash, o.fileHash) &&
                              eq(f.fileName, o.fileName);
                   },
                   [&](const Folder& f) {
                       const auto& o = std::get<Folder>(other.value);
                       return eq(f.folderId, o.folderId) && eq(f.name, o.name) && sameTexts(f.subjectIds, o.subjectIds);
                   }},
        value);
}

size_t qHash(const ChatScope& scope, size_t seed)
{
    // The fields hashed below follow those compared in operator==. Hashing raw text instead would
    // let two equal scopes, one with é as a single code point and one with e plus a combining
    // accent, hash differently.
    seed = ::qHash(quint64(scope.value.index()), seed);
    return std::visit(Overloaded{[&](const ChatScope::All&) { return seed; },
                                 [&](const ChatScope::Subject& s) {
                                     return qHashMulti(seed, hashCanonical(s.setId), hashCanonical(s.name));
                                 },
                                 [&](const ChatScope::File& f) {
                                     return qHashMulti(seed, hashCanonical(f.setId), hashCanonical(f.subjectName),
                                                       hashCanonical(f.fileHash), hashCanonical(f.fileName));
                                 },
                                 [&](const ChatScope::Folder& f) {
                                     size_t h = qHashMulti(seed, hashCanonical(f.folderId), hashCanonical(f.name),
                                                           f.subjectIds.size());
                                     // Feeding h back in as the next seed makes the order of the
                                     // ids count, as it does in sameTexts.
                                     for (const QString& id : f.subjectIds)
                                         h = qHash(hashCanonical(id), h);
                                     return h;
                                 }},
                      scope.value);
}

std::optional<QList<ChatAttachment>> effectiveAttachments(const ChatMessage& message)
{
    // A missing list and an empty one are treated alike. A folder scope with [] gives one Subjects
    // attachment, the same scope with one PDF gives just that PDF, and a message with neither
    // gives nullopt.
    if (message.scope && (!message.attachments || message.attachments->isEmpty()))
        return QList<ChatAttachment>{ChatAttachment{ChatAttachment::Subjects{*message.scope}}};
    return message.attachments;
}

ChatFeatureDependencies scopedDependencies(const ChatScope& scope, const ChatFeatureDependencies& dependencies)
{
    // The cast recognises dependencies that came through here before; their first scope stays in
    // force even if another is passed. Testing the chat repository is enough, because both
    // wrappers are put on together.
    if (!scope.isMultiSubject() ||
        std::dynamic_pointer_cast<SubjectsScopeChatRepository>(dependencies.chatRepository))
        return dependencies;
    ChatFeatureDependencies scoped = dependencies;
    scoped.chatRepository = std::make_shared<SubjectsScopeChatRepository>(dependencies.chatRepository, scope);
    scoped.studyActivityRepository = std::make_shared<GeneralThreadActivity>(dependencies.studyActivityRepository);
    return scoped;
}

} // namespace sorvel
