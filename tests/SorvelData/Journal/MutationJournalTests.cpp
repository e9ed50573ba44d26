#include "JournalTestEntry.h"
#include "SorvelData/Journal/JournalSupport.h"
#include "SorvelData/Journal/MutationJournal.h"
#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace sorvel;

namespace mutation_journal_tests {

using Entry = sorvel::testing::JournalTestEntry;
using sorvel::testing::journalOf;

// Equal by id, as an owner might define it to find a record; the title is encoded too.
struct Titled {
    QString id;
    QString title;
    static Titled fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<QString>("id"), in.required<QString>("title")};
    }
    QJsonValue toJson() const { return json::Writer().set("id", id).set("title", title).value(); }
    bool operator==(const Titled& other) const { return id == other.id; }
};

// A record that cannot be encoded, to fail a write halfway through the list.
struct Fragile {
    QString text;
    bool unencodable = false;
    static Fragile fromJson(const QJsonValue& value) { return {json::Reader(value).required<QString>("text")}; }
    QJsonValue toJson() const
    {
        if (unencodable)
            throw Error("unencodable");
        return json::Writer().set("text", text).value();
    }
    bool operator==(const Fragile&) const = default;
};

template <class R>
struct TestTraits {
    using Record = R;
    static constexpr bool strictLoad = false;
    static QString name() { return QStringLiteral("test-v1"); }
    static QString legacyKeyPrefix() { return QStringLiteral("test.journal.v1."); }
    static QString events() { return QStringLiteral("test.journal"); }
    static QString unreadable() { return QStringLiteral("unreadable"); }
    static QString unavailable(const QString& reason) { return QStringLiteral("unavailable: ") + reason; }
    static QString persistFailed(const QString& reason) { return QStringLiteral("not persisted: ") + reason; }
    static QString migrationVerificationFailed() { return QStringLiteral("verification failed"); }
    static QList<R> normalize(QList<R> records) { return records; }
};

template <class R>
using Journal = MutationJournal<R, TestTraits<R>>;

QByteArray readAll(const QString& path)
{
    return posix::readFile(path).value_or(QByteArray());
}

// What the file held before records wrote themselves straight to bytes: Qt's compact text.
template <class R>
QByteArray qtEncoding(const QList<R>& records)
{
    QJsonArray array;
    for (const R& record : records)
        array.append(record.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

struct Folder {
    QTemporaryDir directory;
    QString path = directory.path() + QStringLiteral("/j.json");
    MutationJournalEnvironment environment{.clock = std::make_shared<ManualClock>()};

    template <class R>
    std::unique_ptr<Journal<R>> open() const
    {
        return std::make_unique<Journal<R>>(nullptr, QStringLiteral("u"), path, environment);
    }
};

} // namespace mutation_journal_tests

using namespace mutation_journal_tests;

// A file an editor saved with a byte order mark keeps its records: nothing is moved aside, and the
// next change writes the list's own encoding.
TEST(MutationJournal, AFileSavedWithAByteOrderMarkKeepsItsRecords)
{
    Folder folder;
    folder.open<Entry>()->change([&](Journal<Entry>::Edit& edit) {
        for (const Entry& entry : journalOf(1, 3))
            edit.append(entry);
    });
    QFile file(folder.path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray saved = file.readAll();
    file.seek(0);
    file.write("\xEF\xBB\xBF" + saved);
    file.close();
    auto reopened = folder.open<Entry>();
    EXPECT_EQ(reopened->records(), journalOf(1, 3));
    EXPECT_EQ(QDir(folder.directory.path()).entryList(QDir::Files), QStringList{"j.json"}) << "nothing set aside";
    reopened->change([&](Journal<Entry>::Edit& edit) { edit.append({2, 0, "next"}); });
    QList<Entry> expected = journalOf(1, 3);
    expected.append({2, 0, "next"});
    EXPECT_EQ(readAll(folder.path), qtEncoding(expected));
}

// Every change writes the whole list, spliced from the bytes of the records that stayed: the file
// is byte for byte the fresh encoding (and Qt's) of the list, whatever the edit.
TEST(MutationJournal, RewritesMatchAFreshEncodingWhateverChanged)
{
    Folder folder;
    auto journal = folder.open<Entry>();
    QList<Entry> expected;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(journal->records(), expected);
        EXPECT_EQ(readAll(folder.path), AtomicMutationJournalFile<Entry>::encode(expected));
        EXPECT_EQ(readAll(folder.path), qtEncoding(expected));
    };
    using Edit = Journal<Entry>::Edit;
    journal->change([&](Edit& edit) {
        for (const Entry& entry : journalOf(1, 40))
            edit.append(entry);
    });
    expected = journalOf(1, 40);
    check("first");
    journal->change([&](Edit& edit) { edit.append({2, 0, "appended \"quoted\" \u00e9"}); });
    expected.append({2, 0, "appended \"quoted\" \u00e9"});
    check("append");
    journal->change([&](Edit& edit) {
        for (int i = 0; i < 5; ++i)
            edit.remove(i);
    });
    expected.remove(0, 5);
    check("drop head");
    journal->change([&](Edit& edit) {
        edit.remove(10);
        edit.insertBefore(3, {3, 0, "inserted"});
        edit.edited(21).payload = "changed";
        edit.append({3, 1, "and appended"});
    });
    expected.removeAt(10);
    expected.insert(3, {3, 0, "inserted"});
    expected[21].payload = "changed";
    expected.append({3, 1, "and appended"});
    check("middle edits");
    journal->change([&](Edit& edit) {
        QList<Entry> reversed = edit.records();
        std::reverse(reversed.begin(), reversed.end());
        edit.replaceAll(reversed);
    });
    std::reverse(expected.begin(), expected.end());
    check("reversed");
    journal->change([&](Edit& edit) { edit.removeUnless([](const Entry&) { return false; }); });
    expected.clear();
    check("empty");
    journal->change([&](Edit& edit) {
        for (const Entry& entry : journalOf(4, 3))
            edit.append(entry);
    });
    expected = journalOf(4, 3);
    check("new generation");
    journal->change([](Edit&) {});
    check("an empty edit writes nothing");

    // The next start reads the file back and goes on from its bytes.
    journal.reset();
    journal = folder.open<Entry>();
    EXPECT_EQ(journal->records(), expected);
    journal->change([&](Edit& edit) {
        edit.edited(1).payload = "after the restart";
        edit.append({5, 0, "appended after the restart"});
    });
    expected[1].payload = "after the restart";
    expected.append({5, 0, "appended after the restart"});
    check("after a restart");
}

TEST(MutationJournal, RecordsEqualOnlyByIdAreEncodedAsTheyNowAre)
{
    Folder folder;
    auto journal = folder.open<Titled>();
    using Edit = Journal<Titled>::Edit;
    journal->change([](Edit& edit) {
        edit.append({"a", "draft"});
        edit.append({"b", "kept"});
        edit.append({"c", "first"});
    });
    journal->change([](Edit& edit) {
        edit.replace(0, {"a", "final"});
        edit.edited(2).title = "second";
    });
    const QList<Titled> edited{{"a", "final"}, {"b", "kept"}, {"c", "second"}};
    EXPECT_EQ(readAll(folder.path), AtomicMutationJournalFile<Titled>::encode(edited));
    const auto reread = json::decodeBytes<QList<Titled>>(readAll(folder.path));
    ASSERT_EQ(reread.size(), 3);
    EXPECT_EQ(reread.at(0).title, "final");
    EXPECT_EQ(reread.at(2).title, "second");
    journal->change([](Edit& edit) { edit.append({"a", "appended"}); });
    EXPECT_EQ(readAll(folder.path), qtEncoding(QList<Titled>{{"a", "final"}, {"b", "kept"}, {"c", "second"}, {"a", "appended"}}));
}

// A change that fails, in encoding or in writing, changes nothing: neither the list nor the bytes
// the next change is spliced from.
TEST(MutationJournal, AFailedChangeLeavesTheListAndLaterWritesExact)
{
    Folder folder;
    auto journal = folder.open<Fragile>();
    using Edit = Journal<Fragile>::Edit;
    journal->change([](Edit& edit) {
        edit.append({"a"});
        edit.append({"b"});
        edit.append({"c"});
    });
    const QByteArray before = readAll(folder.path);
    for (const bool appending : {true, false}) {
        SCOPED_TRACE(appending);
        try {
            journal->change([&](Edit& edit) {
                if (appending)
                    edit.append({"x", true});
                else
                    edit.replace(2, {"x", true});
            });
            FAIL() << "expected the encoding to fail";
        } catch (const DurableMutationJournalError& error) {
            EXPECT_EQ(error.message(), "not persisted: unencodable");
        }
        EXPECT_EQ(journal->records(), (QList<Fragile>{{"a"}, {"b"}, {"c"}}));
        EXPECT_EQ(readAll(folder.path), before);
    }
    journal->change([](Edit& edit) {
        edit.replace(0, {});
        edit.replace(1, {});
    });
    EXPECT_EQ(readAll(folder.path), AtomicMutationJournalFile<Fragile>::encode({{}, {}, {"c"}}));

    // An injected failure after the rename: the new content may be on disk, the list stays.
    journal->setInjectedWriteFailure(AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync);
    EXPECT_THROW(journal->change([](Edit& edit) { edit.append({"lost"}); }), DurableMutationJournalError);
    EXPECT_THROW(journal->change([](Edit& edit) { edit.remove(0); }), DurableMutationJournalError);
    journal->setInjectedWriteFailure(std::nullopt);
    EXPECT_EQ(journal->records(), (QList<Fragile>{{}, {}, {"c"}}));
    journal->change([](Edit& edit) { edit.append({"again"}); });
    EXPECT_EQ(readAll(folder.path), qtEncoding(QList<Fragile>{{}, {}, {"c"}, {"again"}}));
}

// Records read at start keep the text they were read from; only what changes is encoded anew.
TEST(MutationJournal, RecordsReadAtStartKeepTheirBytes)
{
    Folder folder;
    QFile file(folder.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[ {\"payload\":\"x\",\"index\":1,\"generation\":1} ,\n {\"generation\":1,\"index\":2,\"payload\":\"y\"}\n]");
    file.close();
    auto journal = folder.open<Entry>();
    ASSERT_EQ(journal->records(), (QList<Entry>{{1, 1, "x"}, {1, 2, "y"}}));
    using Edit = Journal<Entry>::Edit;
    journal->change([](Edit& edit) { edit.edited(1).payload = "z"; });
    EXPECT_EQ(readAll(folder.path),
              R"([{"payload":"x","index":1,"generation":1},{"generation":1,"index":2,"payload":"z"}])");
    EXPECT_EQ(json::decodeBytes<QList<Entry>>(readAll(folder.path)), (QList<Entry>{{1, 1, "x"}, {1, 2, "z"}}));
}

namespace mutation_journal_tests {

// An owner whose records take a new generation in their text: the key sorts first, so it opens the
// text. A negative generation it leaves to the journal to encode.
struct PatchedTraits : TestTraits<Entry> {
    struct Patch {
        qint64 generation = 0;
    };
    static void applyPatch(Entry& entry, const Patch& patch) { entry.generation = patch.generation; }
    static bool appendPatched(QByteArray& out, QByteArrayView text, const Patch& patch)
    {
        static constexpr QByteArrayView opening = "{\"generation\":";
        if (patch.generation < 0 || !text.startsWith(opening))
            return false;
        qsizetype rest = opening.size();
        while (rest < text.size() && text.at(rest) >= '0' && text.at(rest) <= '9')
            ++rest;
        out.append(opening);
        json::appendInteger(out, patch.generation);
        out.append(text.sliced(rest));
        ++patchedTexts;
        return true;
    }
    static inline int patchedTexts = 0;
};

using PatchedJournal = MutationJournal<Entry, PatchedTraits>;

} // namespace mutation_journal_tests

// A patch changes a record without copying or encoding it: the file is still byte for byte the
// fresh encoding of the list, with patches alone, beside every other edit of the same records, after
// a failed write, and for texts read at start (encoded afresh the first time).
TEST(MutationJournal, PatchedRecordsAreWrittenAsAFreshEncodingWould)
{
    Folder folder;
    auto open = [&] { return std::make_unique<PatchedJournal>(nullptr, QStringLiteral("u"), folder.path, folder.environment); };
    auto journal = open();
    QList<Entry> expected;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(journal->records(), expected);
        EXPECT_EQ(readAll(folder.path), qtEncoding(expected));
    };
    using Edit = PatchedJournal::Edit;
    journal->change([&](Edit& edit) {
        for (const Entry& entry : journalOf(1, 10))
            edit.append(entry);
    });
    expected = journalOf(1, 10);
    check("appended");

    PatchedTraits::patchedTexts = 0;
    journal->change([&](Edit& edit) {
        for (qsizetype i = 0; i < 10; ++i)
            edit.patch(i, {i * 10});
    });
    for (qsizetype i = 0; i < 10; ++i)
        expected[i].generation = i * 10;
    check("every record patched");
    EXPECT_EQ(PatchedTraits::patchedTexts, 10);

    PatchedTraits::patchedTexts = 0;
    journal->change([&](Edit& edit) {
        edit.patch(0, {100});
        edit.edited(0).payload = "edited after its patch";
        edit.edited(1).payload = "edited before its patch";
        edit.patch(1, {101});
        edit.patch(2, {102});
        edit.patch(2, {103});
        edit.patch(3, {104});
        edit.remove(3);
        edit.patch(4, {-1});
        edit.insertBefore(5, {2, 0, "inserted"});
        edit.patch(5, {105});
        edit.remove(6);
        edit.remove(7);
        edit.patch(9, {109});
        edit.append({2, 1, "appended"});
    });
    expected[0] = {100, 0, "edited after its patch"};
    expected[1] = {101, 1, "edited before its patch"};
    expected[2].generation = 103;
    expected[4].generation = -1;
    expected[5].generation = 105;
    expected[9].generation = 109;
    expected.remove(6, 2);
    expected.removeAt(3);
    expected.insert(4, {2, 0, "inserted"});
    expected.append({2, 1, "appended"});
    check("patches beside other edits");
    EXPECT_EQ(PatchedTraits::patchedTexts, 2); // records 5 and 9; the others were copied or refused

    journal->setInjectedWriteFailure(AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync);
    EXPECT_THROW(journal->change([](Edit& edit) { edit.patch(0, {7}); }), DurableMutationJournalError);
    journal->setInjectedWriteFailure(std::nullopt);
    EXPECT_EQ(journal->records(), expected);
    journal->change([](Edit& edit) { edit.patch(1, {8}); });
    expected[1].generation = 8;
    check("after a failed write");

    // Texts read at start, one spaced and one in another key order.
    QFile file(folder.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([ {"generation":1,"index":0, "payload":"x"} ,{"index":1,"generation":1,"payload":"y"}])");
    file.close();
    journal = open();
    expected = {{1, 0, "x"}, {1, 1, "y"}};
    PatchedTraits::patchedTexts = 0;
    journal->change([](Edit& edit) {
        edit.patch(0, {2});
        edit.patch(1, {2});
    });
    expected[0].generation = expected[1].generation = 2;
    check("read at start");
    EXPECT_EQ(PatchedTraits::patchedTexts, 0);
    journal->change([](Edit& edit) {
        edit.patch(0, {30});
        edit.patch(1, {31});
    });
    expected[0].generation = 30;
    expected[1].generation = 31;
    check("patched again");
    EXPECT_EQ(PatchedTraits::patchedTexts, 2);
}

// A patch made after a record was copied for editing goes on the copy, wherever the copies lie
// among the patched records: a patch over a whole list beside one settled record (the common case),
// copies at either end, and patches between two copies that fall on records not copied.
TEST(MutationJournal, APatchAfterAnEditGoesOnTheCopyWhereverItLies)
{
    struct Case {
        const char* name;
        QList<qsizetype> edited;
        QList<qsizetype> patched;
    };
    const QList<qsizetype> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Case cases[] = {
        {"one copy at the end", {9}, all},
        {"one copy at the start", {0}, all},
        {"one copy in the middle", {5}, all},
        {"two copies, patches between and beside them", {2, 7}, {1, 2, 4, 5, 7, 9}},
        {"copies patched and not", {3, 4, 8}, {0, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        PatchedJournal journal(nullptr, QStringLiteral("u"), folder.path, folder.environment);
        using Edit = PatchedJournal::Edit;
        journal.change([&](Edit& edit) {
            for (const Entry& entry : journalOf(1, 10))
                edit.append(entry);
        });
        journal.change([&](Edit& edit) {
            for (const qsizetype index : c.edited)
                edit.edited(index).payload = QStringLiteral("edited");
            for (const qsizetype index : c.patched)
                edit.patch(index, {100 + index});
        });
        QList<Entry> expected = journalOf(1, 10);
        for (const qsizetype index : c.edited)
            expected[index].payload = QStringLiteral("edited");
        for (const qsizetype index : c.patched)
            expected[index].generation = 100 + index;
        EXPECT_EQ(journal.records(), expected);
        EXPECT_EQ(readAll(folder.path), qtEncoding(expected));
    }
}
