/*
 * Checks the words, equality and hashing of the support chat records. Enum values are matched
 * against their exact raw words, both directly and through JSON, and reads() turns a DecodingError
 * into a plain false for the refusals. The record tests start from the same thread() value and
 * change one aspect at a time, so an inequality can be traced to that change.
 */
#include "SorvelDomain/Diagnostics/SupportRecords.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QDateTime created(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc());

SupportThread thread()
{
    // The values are positional, so adding or moving a field in SupportThread means realigning
    // this list.
    return {"u1",  QString("ada@example.com"), std::nullopt, created, created, std::nullopt, "Hi", std::nullopt,
            2,     0,                          1,            std::nullopt, std::nullopt, SupportThreadStatus::open};
}

template <class T>
bool reads(const QJsonValue& value)
{
    // DecodingError alone counts as a refusal; another exception type would escape and fail the
    // test.
    try {
        json::decode<T>(value);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

} // namespace

TEST(SupportVocabularies, ExactWordsOnlyAndStrictJson)
{
    EXPECT_EQ(fromRaw<SupportRole>(u"user"), SupportRole::user);
    EXPECT_EQ(fromRaw<SupportRole>(u"admin"), SupportRole::admin);
    EXPECT_EQ(fromRaw<SupportRole>(u"system"), SupportRole::system);
    for (const QString text : {"User", "ADMIN", " user", ""})
        EXPECT_EQ(fromRaw<SupportRole>(text), std::nullopt) << text.toStdString();

    EXPECT_EQ(json::encode(SupportRole::admin), QJsonValue("admin"));
    EXPECT_EQ(json::encode(SupportThreadStatus::closed), QJsonValue("closed"));
    for (const SupportRole role : {SupportRole::user, SupportRole::admin, SupportRole::system})
        EXPECT_EQ(json::decode<SupportRole>(json::encode(role)), role);
    for (const SupportThreadStatus status : {SupportThreadStatus::open, SupportThreadStatus::closed})
        EXPECT_EQ(json::decode<SupportThreadStatus>(json::encode(status)), status);

    // "closed" is a valid word, but of the other enum, so each vocabulary must be checked on its
    // own.
    EXPECT_FALSE(reads<SupportRole>(QJsonValue("closed")));
    EXPECT_FALSE(reads<SupportRole>(QJsonValue("bot")));
    EXPECT_FALSE(reads<SupportRole>(QJsonValue(1)));
    EXPECT_FALSE(reads<SupportThreadStatus>(QJsonValue("admin")));
    EXPECT_FALSE(reads<SupportThreadStatus>(QJsonValue("archived")));
}

TEST(SupportRecords, EqualByEveryFieldAndHashedAlike)
{
    EXPECT_EQ(thread(), thread());
    EXPECT_EQ(qHash(thread()), qHash(thread()));
    // Canonically equal texts and one instant in two zones are one value.
    SupportThread composed = thread();
    composed.lastMessagePreview = QString::fromUtf8("caf\u00e9");
    SupportThread decomposed = thread();
    decomposed.lastMessagePreview = QString::fromUtf8("cafe\u0301");
    // The wall clock now reads 06:06:07 instead of 05:06:07, but the instant is the same. The hash
    // must therefore not depend on the zone or on how the accent is stored, or equal threads would
    // land in different buckets of a QHash.
    decomposed.createdAt = created.toTimeZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed, 7), qHash(decomposed, 7));

    SupportThread sender = thread();
    sender.lastMessageSender = SupportRole::user;
    SupportThread unread = thread();
    unread.unreadForUser = 2;
    SupportThread noEmail = thread();
    // The optional still holds a value here, an empty string, and that must differ from the real
    // address.
    noEmail.userEmail = QString();
    for (const SupportThread& other : {sender, unread, noEmail})
        EXPECT_NE(other, thread());

    const SupportPresence offline{false, std::nullopt};
    EXPECT_EQ(offline, (SupportPresence{false, std::nullopt}));
    EXPECT_EQ(qHash(offline), qHash(SupportPresence{false, std::nullopt}));
    EXPECT_EQ((SupportSnapshot{std::nullopt, {}, offline}), (SupportSnapshot{std::nullopt, {}, offline}));
    // A snapshot with a thread must differ from one without, even when messages and presence
    // agree.
    EXPECT_NE((SupportSnapshot{thread(), {}, offline}), (SupportSnapshot{std::nullopt, {}, offline}));

    const SupportMessage hello{"m1", SupportRole::user, "u1", "Hello", created};
    SupportMessage edited = hello;
    edited.text = "Hello!";
    EXPECT_NE(hello, edited);
    EXPECT_EQ((SupportSendResult{hello, thread()}), (SupportSendResult{hello, thread()}));
    EXPECT_NE((SupportSendResult{hello, thread()}), (SupportSendResult{edited, thread()}));
}
