/*
 * Checks how a chat scope turns into what is sent and stored. Scopes over several subjects get a
 * wrapped chat repository from scopedDependencies, so the parameterised cases send through the
 * wrapper and read what the fake underneath received. A second group looks at the scope values
 * themselves: labels, set ids, equality and the attachments they yield. The last test drives a
 * whole view model, where the wrapping has to happen without the test asking for it.
 */
#include "ChatFakes.h"

#include "SorvelFeatureChat/Scope/SubjectsScopeChatRepository.h"
#include "support/CaseNames.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The record expected for all subjects holds just a kind, with no folder, ids or label.
ChatScopeRecord allRecord()
{
    ChatScopeRecord record;
    record.kind = "all";
    return record;
}

// Cases are filled by position, so a new field has to go in at the same place in each row below.
struct ScopedSendCase {
    const char* name;
    ChatScope scope;
    bool subjectsScope;
    QList<ChatAttachment> attachments;
    // What the base repository received, and whether the capabilities were asked.
    QList<ChatAttachment> sent;
    bool asked;
};

class ScopedSends : public ::testing::TestWithParam<ScopedSendCase> {};

TEST_P(ScopedSends, CarryTheScopeWhenTheyCarryNothingElse)
{
    const ScopedSendCase& c = GetParam();
    auto base = std::make_shared<FakeChatRepository>(std::make_shared<ManualClock>());
    base->capabilities.subjectsScope = c.subjectsScope;
    // The edit at the end of the test needs an answer, and an empty result is enough.
    base->onEdit = [] { return ChatSendResult{}; };
    auto study = std::make_shared<FakeStudyActivity>();
    const ChatFeatureDependencies scoped =
        scopedDependencies(c.scope, {.chatRepository = base, .studyActivityRepository = study});
    scoped.chatRepository->sendMessage("", "t1", "Hi", "cid-00001", c.attachments, true, ChatTeachingStyle::direct);
    // A missing attachment list and an empty one both pass for a row that expects nothing.
    EXPECT_EQ(base->sends().at(0).attachments.value_or(QList<ChatAttachment>{}), c.sent);
    // Counted before the edit below, so the number belongs to the send alone.
    EXPECT_EQ(base->count("capabilities"), c.asked ? 1 : 0);
    // Edits and logged messages never get the scope.
    scoped.chatRepository->editMessage("", "t1", "m1", "Edited", std::nullopt);
    EXPECT_EQ(base->count("edit m1 Edited"), 1);
}

// Ten characters over the 120 that folderRecord expects. Each é takes two bytes in UTF-8, so a cut
// counted in bytes would fail the case.
const QString longName = QString(130, u'é');
// The subject ids stay in the order the folder gave them, s2 before s1, not sorted.
ChatScopeRecord folderRecord()
{
    ChatScopeRecord record;
    record.kind = "folder";
    record.folderId = "f1";
    record.subjectIds = QList<QString>{"s2", "s1"};
    record.label = QString(120, u'é');
    return record;
}
const ChatAttachment photo{ChatAttachment::Image{"h", "p.png"}};

// The capabilities are asked when a scope over several subjects meets a send without attachments.
// A folder without subjects still asks but adds nothing, while a photo goes out alone and saves
// the question.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopedSends,
    ::testing::Values(
        ScopedSendCase{"AllSubjects", ChatScope::all(), true, {}, {ChatAttachment{ChatAttachment::Subjects{allRecord()}}}, true},
        ScopedSendCase{"AllSubjectsNotTaken", ChatScope::all(), false, {}, {}, true},
        ScopedSendCase{"FolderLabelCut", ChatScope::folder("f1", longName, {"s2", "s1"}), true, {},
                       {ChatAttachment{ChatAttachment::Subjects{folderRecord()}}}, true},
        ScopedSendCase{"FolderWithoutSubjects", ChatScope::folder("f1", "Empty", {}), true, {}, {}, true},
        ScopedSendCase{"FolderWithAPhoto", ChatScope::folder("f1", "F", {"s1"}), true, {photo}, {photo}, false},
        ScopedSendCase{"SubjectIsNotWrapped", ChatScope::subject("s1", "Bio"), true, {}, {}, false}),
    CaseName());

TEST(ChatScope, DependenciesAreWrappedOnceAndOnlyForSeveralSubjects)
{
    auto base = std::make_shared<FakeChatRepository>(std::make_shared<ManualClock>());
    auto study = std::make_shared<FakeStudyActivity>();
    const ChatFeatureDependencies given{.chatRepository = base, .studyActivityRepository = study};
    for (const ChatScope& scope : {ChatScope::subject("s1", "Bio"), ChatScope::file("s1", "Bio", "h1", "Book.pdf")}) {
        const auto kept = scopedDependencies(scope, given);
        // Shared pointers compare by address, so this proves that the very same objects come back.
        EXPECT_EQ(kept.chatRepository, given.chatRepository);
        EXPECT_EQ(kept.studyActivityRepository, given.studyActivityRepository);
    }
    const auto wrapped = scopedDependencies(ChatScope::all(), given);
    EXPECT_TRUE(std::dynamic_pointer_cast<SubjectsScopeChatRepository>(wrapped.chatRepository));
    // Wrapping again with another scope changes nothing: the result is still the wrapper made for
    // all subjects, not one for folder f.
    const auto again = scopedDependencies(ChatScope::folder("f", "F", {"s1"}), wrapped);
    EXPECT_EQ(again.chatRepository, wrapped.chatRepository);
    EXPECT_EQ(again.studyActivityRepository, wrapped.studyActivityRepository);

    StudyActivityEvent event;
    event.id = "e1";
    wrapped.studyActivityRepository->recordEvent(event);
    EXPECT_TRUE(study->events().isEmpty()) << "several subjects store no activity";
    // Recorded on the fake directly, since the wrapper dropped the event and there would be
    // nothing to read.
    study->recordEvent(event);
    EXPECT_EQ(wrapped.studyActivityRepository->loadRecentEvents(10).size(), 1) << "reading passes through";
}

TEST(ChatScope, NamesSubjectsAndAttachments)
{
    const ChatScope file = ChatScope::file("s1", "Bio", "h1", "Book.pdf");
    EXPECT_EQ(file.setId(), "s1");
    EXPECT_EQ(file.label(), "Book.pdf");
    EXPECT_EQ(file.scopeAttachments(), (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Pdf{"h1", "Book.pdf"}}}));
    EXPECT_EQ(ChatScope::subject("s1", "Bio").scopeAttachments(),
              (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Corpus{"", "All files"}}}));
    EXPECT_EQ(ChatScope::all().label(), "All subjects");
    EXPECT_FALSE(ChatScope::all().setId());
    // Several subjects go through subjectsScopeAttachment instead, whose flag says whether the
    // server takes such a scope.
    EXPECT_TRUE(ChatScope::folder("f", "F", {"s1"}).scopeAttachments().isEmpty());
    EXPECT_FALSE(ChatScope::folder("f", "F", {"s1"}).subjectsScopeAttachment(false));
    EXPECT_FALSE(ChatScope::subject("s1", "Bio").subjectsScopeAttachment(true));
    // Canonically equal names are one scope.
    EXPECT_EQ(ChatScope::subject("s1", "Caf\u00e9"), ChatScope::subject("s1", "Cafe\u0301"));
    // Equal scopes must hash alike, or a QHash or QSet would hold the same scope twice.
    EXPECT_EQ(qHash(ChatScope::subject("s1", "Caf\u00e9")), qHash(ChatScope::subject("s1", "Cafe\u0301")));
    // The order of the subject ids is part of a folder's identity.
    EXPECT_NE(ChatScope::folder("f", "F", {"s1", "s2"}), ChatScope::folder("f", "F", {"s2", "s1"}));
}

TEST(ChatScope, AMessageWithOnlyAScopeIsSentAgainWithIt)
{
    ChatMessage message;
    message.scope = allRecord();
    EXPECT_EQ(effectiveAttachments(message), QList<ChatAttachment>{ChatAttachment{ChatAttachment::Subjects{allRecord()}}});
    // A message's own attachments win, and the scope is not added to them.
    message.attachments = QList<ChatAttachment>{photo};
    EXPECT_EQ(effectiveAttachments(message), QList<ChatAttachment>{photo});
    message.scope.reset();
    message.attachments.reset();
    EXPECT_FALSE(effectiveAttachments(message));
}

class ChatScopeModelTest : public ChatModelFixture {};

TEST_F(ChatScopeModelTest, AnAllSubjectsChatStoresNoActivityAndSendsTheEmptySetId)
{
    repository->capabilities.subjectsScope = true;
    ChatViewModel& vm = make(ChatScope::all());
    vm.setComposerText("Hi");
    run([&](auto done) { vm.submit(done); });
    ASSERT_EQ(repository->sends().size(), 1u);
    // The scope has no set id, and the repository gets an empty string in its place.
    EXPECT_EQ(repository->sends()[0].setId, "");
    EXPECT_EQ(repository->sends()[0].attachments,
              QList<ChatAttachment>{ChatAttachment{ChatAttachment::Subjects{allRecord()}}});
    EXPECT_EQ(repository->count("create  -"), 1);
    EXPECT_TRUE(activity->events().isEmpty());
}

} // namespace
