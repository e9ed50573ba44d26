/*
 * Checks a preferences store that keeps typed values under string keys in one JSON file, from the
 * compile-time order of setter arguments to what is left on disk. UserDefaultsStore offers the
 * typed calls and works on a PreferencesFile, which holds the values in memory and writes them out
 * on each change. Most tests write through one instance and read through a newly built one, so
 * that the file and not the memory is what gets checked. The others put raw bytes in place first
 * and watch how loading copes with damaged, marked or unknown content. Write failures are produced
 * with a file size limit and heard through a write observer.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <thread>

using namespace sorvel;

namespace {

// A small value with both directions of JSON conversion, as saveCodable and loadCodable need. Both
// fields are required, so an object lacking one, or holding the wrong type, gives no Sample.
struct Sample {
    QString name;
    int count = 0;
    static Sample fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<QString>("name"), in.required<int>("count")};
    }
    QJsonValue toJson() const { return json::Writer().set("name", name).set("count", count).value(); }
    bool operator==(const Sample&) const = default;
};

// Always encodes to a NaN, which JSON cannot express, so saving it takes the encoding failure
// path.
struct NotFinite {
    static NotFinite fromJson(const QJsonValue&) { return {}; }
    QJsonValue toJson() const { return json::Writer().set("x", std::nan("")).value(); }
};

// Each test gets its own temporary folder, in which config does not exist yet: either the store
// creates it on the first write, or a test that plants a file makes it beforehand.
class PreferencesTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + "/config/preferences.json"; }
    // Builds a separate instance on every call, unlike PreferencesFile::open, which shares one per
    // file. A second call therefore sees only what reached the disk.
    std::shared_ptr<PreferencesFile> fresh() const { return std::make_shared<PreferencesFile>(path()); }
    QTemporaryDir dir;
};

// Whether store.setX(first, second) compiles.
template <class First, class Second>
concept SetBoolTakes = requires(const PreferencesStore& store, First first, Second second) { store.setBool(first, second); };
template <class First, class Second>
concept SetStringTakes = requires(const PreferencesStore& store, First first, Second second) { store.setString(first, second); };
template <class First, class Second>
concept SetNumberTakes = requires(const PreferencesStore& store, First first, Second second) { store.setNumber(first, second); };
template <class First, class Second>
concept SetDataTakes = requires(const PreferencesStore& store, First first, Second second) { store.setData(first, second); };
template <class First, class Second>
concept SaveCodableTakes = requires(const PreferencesStore& store, First first, Second second) { store.saveCodable(first, second); };

// Every setter takes the key first. A call with the value first, or with a bare text as the key,
// must not compile, even when the value is text or bytes itself.
static_assert(!std::is_convertible_v<QString, PreferenceKey> && !std::is_convertible_v<const char*, PreferenceKey>);
// The negative halves are the point: if PreferenceKey could be made from text implicitly, swapped
// arguments would compile and store a value under the wrong name.
static_assert(SetBoolTakes<PreferenceKey, bool> && !SetBoolTakes<bool, PreferenceKey> && !SetBoolTakes<bool, QString>);
// An optional text is accepted as well, so a caller can pass on a value that may be missing.
static_assert(SetStringTakes<PreferenceKey, QString> && SetStringTakes<PreferenceKey, std::optional<QString>>);
// Two texts in a row are the riskiest call, since nothing but the key's own type tells which is
// which.
static_assert(!SetStringTakes<QString, PreferenceKey> && !SetStringTakes<QString, QString> &&
              !SetStringTakes<std::optional<QString>, QString> && !SetStringTakes<const char*, const char*>);
static_assert(SetNumberTakes<PreferenceKey, double> && !SetNumberTakes<double, PreferenceKey> && !SetNumberTakes<double, QString>);
static_assert(SetDataTakes<PreferenceKey, QByteArray> && !SetDataTakes<QByteArray, PreferenceKey>);
static_assert(!SetDataTakes<QString, QByteArray> && !SetDataTakes<QByteArray, QString> && !SetDataTakes<QString, QString>);
static_assert(SaveCodableTakes<PreferenceKey, std::optional<Sample>> && !SaveCodableTakes<std::optional<Sample>, PreferenceKey>);
static_assert(!SaveCodableTakes<std::optional<Sample>, QString>);

} // namespace

TEST_F(PreferencesTest, MigrationMovesLegacyKeysOnlyIntoEmptyKeys)
{
    auto defaults = fresh();
    // The slash shows that an id inside a key is plain text and is not split into groups.
    const QString uid = "user/1";
    defaults->set("pelorn:studyActivity:v1", PreferenceValue::data("[1]"));
    defaults->set("pelorn:studyActivity:v1:" + uid, PreferenceValue::data("[2]"));
    // Both the old and the new name hold a value here. The new one, B, wins, and the old entry is
    // still removed.
    defaults->set("pelorn:quizProgress:v1", PreferenceValue::string("A"));
    defaults->set("sorvel:quizProgress:v1", PreferenceValue::string("B"));
    // Begins with a legacy name but goes on without a colon, so it is a different key and must not
    // move. The same holds for dockSideX below, while dockSide:extra does move.
    defaults->set("pelorn:quizProgress:v1x", PreferenceValue::integer(1));
    defaults->set("pelorn.activeStudyBubble.dockSideX", PreferenceValue::string("left"));
    defaults->set("pelorn.activeStudyBubble.dockSide:extra", PreferenceValue::string("right"));
    defaults->set("pelorn.activeStudyBubble.dockTopPercent", PreferenceValue::number(42.5));
    defaults->set("pelorn:reading-completion-time-confirmed:v1", PreferenceValue::boolean(true));
    defaults->set("other:key", PreferenceValue::string("kept"));

    // Building the store runs the migration; nothing else in this test asks for it before the
    // checks that follow.
    UserDefaultsStore store(defaults);

    EXPECT_EQ(store.data(PreferenceKey{"sorvel:studyActivity:v1"}), QByteArray("[1]"));
    EXPECT_EQ(store.data(PreferenceKey{"sorvel:studyActivity:v1:" + uid}), QByteArray("[2]"));
    EXPECT_EQ(store.string(PreferenceKey{"sorvel:quizProgress:v1"}), "B");
    EXPECT_EQ(defaults->object("sorvel.activeStudyBubble.dockSide:extra"), PreferenceValue::string("right"));
    EXPECT_EQ(defaults->object("sorvel.activeStudyBubble.dockTopPercent"), PreferenceValue::number(42.5));
    EXPECT_TRUE(store.boolValue(PreferenceKey{"sorvel:reading-completion-time-confirmed:v1"}));
    // Continuations without ":" and foreign keys are left alone.
    EXPECT_TRUE(defaults->object("pelorn:quizProgress:v1x"));
    EXPECT_TRUE(defaults->object("pelorn.activeStudyBubble.dockSideX"));
    EXPECT_EQ(store.string(PreferenceKey{"other:key"}), "kept");
    for (const QString& gone : {QString("pelorn:studyActivity:v1"), "pelorn:studyActivity:v1:" + uid,
                                QString("pelorn:quizProgress:v1"), QString("pelorn.activeStudyBubble.dockSide:extra")})
        EXPECT_FALSE(defaults->object(gone)) << gone.toStdString();

    // A second run must change nothing, because the migration runs again whenever a store is built
    // over the same file.
    const auto before = defaults->dictionaryRepresentation();
    SorvelPreferencesMigration::migrateIfNeeded(*defaults);
    EXPECT_EQ(defaults->dictionaryRepresentation(), before);
}

TEST_F(PreferencesTest, TypedValuesSurviveTheFileAndKeysMayHoldSlashes)
{
    {
        // The inner scope ends this store before the next one loads the file through another
        // instance.
        UserDefaultsStore store(fresh());
        store.setBool(PreferenceKey{"flag/with/slashes"}, true);
        store.setString(PreferenceKey{"s"}, QString("text"));
        // The length is given because the first byte is zero, where a plain C string would end.
        // The second byte is not valid UTF-8, so the data cannot go into JSON as raw text.
        store.setData(PreferenceKey{"d"}, QByteArray("\x00\xff", 2));
        // Set on the file object because the store's setNumber takes a double, whereas this value
        // has to come back as an integer and not as 7.0.
        store.defaults()->set("n", PreferenceValue::integer(7));
        store.defaults()->set("x", PreferenceValue::number(1.5));
        store.setString(PreferenceKey{"never"}, std::nullopt);
    }
    UserDefaultsStore store(fresh());
    EXPECT_TRUE(store.boolValue(PreferenceKey{"flag/with/slashes"}));
    EXPECT_EQ(store.string(PreferenceKey{"s"}), "text");
    EXPECT_EQ(store.data(PreferenceKey{"d"}), QByteArray("\x00\xff", 2));
    EXPECT_EQ(store.defaults()->object("n"), PreferenceValue::integer(7));
    EXPECT_EQ(store.defaults()->object("x"), PreferenceValue::number(1.5));
    // Types are not coerced: a string is no data, and a missing key is false / nothing.
    EXPECT_FALSE(store.data(PreferenceKey{"s"}));
    EXPECT_FALSE(store.string(PreferenceKey{"d"}));
    EXPECT_FALSE(store.boolValue(PreferenceKey{"absent"}));
    EXPECT_FALSE(store.string(PreferenceKey{"absent"}));

    // Through the domain's interface: integers and doubles read as numbers, nothing else does, and a
    // number the file cannot carry removes the key.
    const PreferencesStore& preferences = store;
    EXPECT_EQ(preferences.number(PreferenceKey{"n"}), 7.0);
    EXPECT_EQ(preferences.number(PreferenceKey{"x"}), 1.5);
    EXPECT_FALSE(preferences.number(PreferenceKey{"s"}));
    EXPECT_FALSE(preferences.number(PreferenceKey{"absent"}));
    preferences.setNumber(PreferenceKey{"dock"}, 0.88);
    EXPECT_EQ(store.defaults()->object("dock"), PreferenceValue::number(0.88));
    // The key held 0.88 a moment ago, so finding nothing afterwards proves a removal and not just
    // an ignored call.
    preferences.setNumber(PreferenceKey{"dock"}, std::nan(""));
    EXPECT_FALSE(preferences.number(PreferenceKey{"dock"}));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: owner only for the file, and
    // below likewise for the folder the store created.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/config").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PreferencesTest, CodableValues)
{
    UserDefaultsStore store(fresh());
    store.saveCodable(PreferenceKey{"k"}, std::optional<Sample>(Sample{"a", 2}));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(store.loadCodable<Sample>(PreferenceKey{"k"}), (Sample{"a", 2}));

    store.saveCodable(PreferenceKey{"k"}, std::optional<Sample>());
    EXPECT_FALSE(store.data(PreferenceKey{"k"}));

    // Puts a good value back first, so that the failed save has something to remove.
    store.saveCodable(PreferenceKey{"k"}, std::optional<Sample>(Sample{"a", 2}));
    store.saveCodable(PreferenceKey{"k"}, std::optional<NotFinite>(NotFinite{}));
    EXPECT_FALSE(store.data(PreferenceKey{"k"})) << "a value that fails to encode removes the key";

    // The name has the wrong type and the count is missing, so decoding gives nothing. Loading
    // must not delete what it cannot decode: the bytes are still there on the next line.
    store.setData(PreferenceKey{"bad"}, "{\"name\":1}");
    EXPECT_FALSE(store.loadCodable<Sample>(PreferenceKey{"bad"}));
    EXPECT_EQ(store.data(PreferenceKey{"bad"}), QByteArray("{\"name\":1}"));
}

// JSON has no form for NaN or the infinities: such a value is an encoding failure that removes the
// key; it never reaches the file as null, and it does not stop later values from being written.
TEST_F(PreferencesTest, AnUnencodableValueRemovesTheKey)
{
    const double infinity = std::numeric_limits<double>::infinity();
    auto defaults = fresh();
    // One non-finite number deep inside a list or map spoils the whole value; it is not stored
    // with a gap in that place.
    const QList<PreferenceValue> unencodable{PreferenceValue::number(std::nan("")), PreferenceValue::number(-infinity),
                                             PreferenceValue::list(QJsonArray{1, infinity}),
                                             PreferenceValue::map(QJsonObject{{"a", QJsonObject{{"b", std::nan("")}}}})};
    for (const PreferenceValue& value : unencodable) {
        // Starts each round with a valid value, because an absent key would pass the check even if
        // set had done nothing.
        defaults->set("x", PreferenceValue::number(1));
        defaults->set("x", value);
        EXPECT_FALSE(defaults->object("x"));
    }
    defaults->set("kept", PreferenceValue::number(2));
    // One bad value in a batch costs only its own key: y is dropped, z is stored, and the write
    // counts as successful.
    defaults->update([&](PreferencesFile::Dictionary& values) {
        values.insert("y", unencodable.first());
        values.insert("z", PreferenceValue::string("z"));
    });
    EXPECT_FALSE(defaults->object("y"));
    EXPECT_TRUE(defaults->lastWriteSucceeded());

    const PreferencesFile reread(path());
    EXPECT_EQ(reread.dictionaryRepresentation(),
              (PreferencesFile::Dictionary{{"kept", PreferenceValue::number(2)}, {"z", PreferenceValue::string("z")}}));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Qt's JSON writer turns NaN and the infinities into null, so that word in the file would mean
    // one slipped through.
    EXPECT_FALSE(file.readAll().contains("null"));
}

// Every write of any preferences file is told to whoever watches, failed or not, with the file; a
// watch whose handle was dropped hears nothing more.
TEST_F(PreferencesTest, EveryWriteIsToldWithWhetherItReachedTheDisk)
{
    auto defaults = fresh();
    QList<std::pair<QString, bool>> heard;
    // The watch ends with its handle, which must therefore be kept. Declared after heard, it is
    // also destroyed first, so the callback cannot touch a list that is gone.
    auto watch = PreferencesFile::observeWrites([&](const QString& file, bool written) { heard.append({file, written}); });
    {
        // A limit of one byte makes any real write fail. It is lifted at the end of this block, so
        // the next set can reach the disk.
        const sorvel::testing::FileSizeLimit fullDisk(1);
        defaults->set("theme", PreferenceValue::string("dark"));
    }
    EXPECT_FALSE(defaults->lastWriteSucceeded());
    // A failed write does not roll the value back; memory may be ahead of the file until a later
    // write succeeds.
    EXPECT_EQ(defaults->object("theme"), PreferenceValue::string("dark")) << "kept in memory";
    defaults->set("theme", PreferenceValue::string("light"));
    defaults->set("theme", PreferenceValue::string("light")); // the same value: a write all the same
    EXPECT_EQ(heard, (QList<std::pair<QString, bool>>{{path(), false}, {path(), true}, {path(), true}}));
    // The set that follows still writes the file, but the count stays at three since nobody is
    // listening.
    watch.reset();
    defaults->set("theme", PreferenceValue::string("dark"));
    EXPECT_EQ(heard.size(), 3);
}

TEST_F(PreferencesTest, RemoveKeysWithPrefix)
{
    UserDefaultsStore store(fresh());
    store.setBool(PreferenceKey{"sorvel:quizProgress:v1"}, true);
    store.setBool(PreferenceKey{"sorvel:quizProgress:v1:a"}, true);
    store.setBool(PreferenceKey{"sorvel:quizProgress:v1:b:task:t"}, true);
    // Differs only in its capital letter and must survive, as prefixes are compared with regard to
    // case.
    store.setBool(PreferenceKey{"Sorvel:quizProgress:v1:c"}, true);
    store.removeKeysWithPrefix("nothing-has-this");
    EXPECT_EQ(store.defaults()->dictionaryRepresentation().size(), 4);
    // The colon at the end matters: it spares the bare v1 key and takes only the two that go on
    // after it, leaving two of four.
    store.removeKeysWithPrefix("sorvel:quizProgress:v1:");
    EXPECT_EQ(store.defaults()->dictionaryRepresentation().keys(),
              QStringList({"Sorvel:quizProgress:v1:c", "sorvel:quizProgress:v1"}));
}

TEST_F(PreferencesTest, ConcurrentWritersOfDifferentKeysLoseNothing)
{
    auto defaults = PreferencesFile::open(path());
    EXPECT_EQ(PreferencesFile::open(path()), defaults) << "one shared instance per file";
    constexpr int perThread = 80;
    // Each thread builds its own store from the path alone. All keys live in one JSON object, so a
    // writer working from an outdated view would wipe out the other thread's entries.
    auto writer = [&](QString prefix) {
        UserDefaultsStore store(path());
        for (int i = 0; i < perThread; ++i)
            store.setString(PreferenceKey{prefix + QString::number(i)}, QString::number(i));
    };
    std::thread a(writer, QString("a:"));
    std::thread b(writer, QString("b:"));
    a.join();
    b.join();
    // Built directly instead of through open, so it loads the file and does not get the shared
    // instance with its memory.
    PreferencesFile reread(path());
    // Two threads with 80 keys each under different prefixes make 160 entries, and one lost update
    // would lower the count.
    EXPECT_EQ(reread.dictionaryRepresentation().size(), 2 * perThread);
    EXPECT_EQ(reread.object("a:79"), PreferenceValue::string("79"));
    EXPECT_EQ(reread.object("b:0"), PreferenceValue::string("0"));
}

TEST_F(PreferencesTest, CorruptFileStartsEmpty)
{
    // No store has run yet, so the folder has to be made by hand before a file can be planted in
    // it.
    QDir().mkpath(dir.path() + "/config");
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    UserDefaultsStore store(fresh());
    EXPECT_TRUE(store.defaults()->dictionaryRepresentation().isEmpty());
    // The first write after a failed load must produce a readable file again, which the new
    // instance on the next line confirms.
    store.setBool(PreferenceKey{"k"}, true);
    EXPECT_TRUE(PreferencesFile(path()).object("k"));
    QFile aside(path() + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "not json") << "the unreadable file is kept aside";
}

// A file an editor saved with a byte order mark holds the same values; nothing is set aside.
TEST_F(PreferencesTest, AFileSavedWithAByteOrderMarkKeepsItsValues)
{
    PreferencesFile(path()).set("k", PreferenceValue::string("kept"));
    const QByteArray saved = posix::readFile(path()).value_or(QByteArray());
    // Without this check an unreadable file would leave only the mark to write back, and the test
    // would no longer be about saved values.
    ASSERT_FALSE(saved.isEmpty());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These three bytes are U+FEFF in UTF-8. They stand before the opening brace, where a strict
    // JSON parser would reject them.
    file.write("\xEF\xBB\xBF" + saved);
    file.close();
    PreferencesFile reopened(path());
    EXPECT_EQ(reopened.object("k"), PreferenceValue::string("kept"));
    // Getting the value back is not enough: a copy set aside would mean the file had been treated
    // as damaged.
    EXPECT_FALSE(QFileInfo::exists(path() + ".corrupt"));
}

// A key or a value that begins with U+FEFF is text like any other: saved and read again, whether the
// file was written by this release or an older one wrote the character as raw UTF-8.
TEST_F(PreferencesTest, AKeyAndAValueOpeningWithAByteOrderMarkKeepIt)
{
    const QString mark(QChar(0xFEFF));
    PreferencesFile(path()).set(mark + "key", PreferenceValue::string(mark + "value"));
    EXPECT_EQ(PreferencesFile(path()).object(mark + "key"), PreferenceValue::string(mark + "value"));

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Here the mark sits inside the quotes, so it belongs to the text and must not be stripped. A
    // hex escape takes in every hex digit that follows, so the texts after it have to start with a
    // letter beyond f, as o and r do.
    file.write("{\"\xEF\xBB\xBFold\":{\"string\":\"\xEF\xBB\xBFraw\"}}");
    file.close();
    const PreferencesFile older(path());
    EXPECT_EQ(older.dictionaryRepresentation().keys(), QStringList({mark + "old"}));
    EXPECT_EQ(older.object(mark + "old"), PreferenceValue::string(mark + "raw"));
}

TEST_F(PreferencesTest, EachUnreadableFileIsKeptAsideUnderANumberedName)
{
    QDir().mkpath(dir.path() + "/config");
    // The file is closed when the lambda returns, so its bytes are on disk before the next
    // instance loads them.
    const auto writeRaw = [&](const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Three ways to be unreadable: no JSON at all, valid JSON that is an array and not an object,
    // and an object cut off halfway.
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray("[1, 2]"), QByteArray("{\"half\":")}) {
        writeRaw(bytes);
        PreferencesFile defaults(path());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
        // Saves a valid file again before the next round overwrites it with damaged bytes. Earlier
        // copies must keep their names and contents, so the second and third get the numbers 2 and
        // 3.
        defaults.set("k", PreferenceValue::boolean(true));
    }
    const QList<std::pair<QString, QByteArray>> kept{
        {".corrupt", "not json"}, {".corrupt-2", "[1, 2]"}, {".corrupt-3", "{\"half\":"}};
    for (const auto& [suffix, bytes] : kept) {
        QFile aside(path() + suffix);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << suffix.toStdString();
        EXPECT_EQ(aside.readAll(), bytes) << suffix.toStdString();
    }
}

// A newer release's kind of value, or a value of the wrong type, is not this release's to read,
// nor to drop: it goes back into the file as it was, until it is set or removed here.
TEST_F(PreferencesTest, EntriesThisReleaseCannotReadAreWrittenBackUnchanged)
{
    QDir().mkpath(dir.path() + "/config");
    // A readable entry is an object with one known type tag and a fitting value. These break that
    // in turn: an unknown tag, text where a number belongs, data that is not base64, two tags at
    // once, and a bare number without an object.
    const QJsonObject unread{
        {"newer:colour", QJsonObject{{"colour", "#336699"}}},
        {"wrong:integer", QJsonObject{{"integer", "twelve"}}},
        {"wrong:data", QJsonObject{{"data", "*not base64*"}}},
        {"two:tags", QJsonObject{{"bool", true}, {"string", "x"}}},
        {"bare", 5},
    };
    QJsonObject stored = unread;
    stored.insert("kept", QJsonObject{{"string", "text"}});
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
    }
    // Parses the file with Qt alone, because PreferencesFile hides the very entries this test has
    // to see.
    const auto fileObject = [&] {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    {
        PreferencesFile defaults(path());
        // Only the readable entry shows up; the other five look absent to callers, although the
        // file still holds them.
        EXPECT_EQ(defaults.dictionaryRepresentation(), (PreferencesFile::Dictionary{{"kept", PreferenceValue::string("text")}}));
        EXPECT_FALSE(defaults.object("newer:colour"));
        defaults.set("added", PreferenceValue::integer(1));
        defaults.update([](PreferencesFile::Dictionary& values) { values.insert("more", PreferenceValue::boolean(false)); });
    }
    // The file must equal the original plus the two additions, which covers both set and update.
    // Comparing parsed objects leaves key order and spacing out of it.
    QJsonObject expected = stored;
    expected.insert("added", QJsonObject{{"integer", 1}});
    expected.insert("more", QJsonObject{{"bool", false}});
    EXPECT_EQ(fileObject(), expected);

    // Set or removed here, such an entry is this release's again.
    const auto defaults = fresh();
    defaults->set("newer:colour", PreferenceValue::string("blue"));
    defaults->update([](PreferencesFile::Dictionary& values) { values.insert("bare", PreferenceValue::integer(6)); });
    defaults->remove("two:tags");
    // Removal by prefix has to reach entries that the dictionary does not list; otherwise they
    // would return with the next write.
    UserDefaultsStore(defaults).removeKeysWithPrefix("wrong:");
    const QJsonObject after = fileObject();
    EXPECT_EQ(after.value("newer:colour"), QJsonObject({{"string", "blue"}}));
    EXPECT_EQ(after.value("bare"), QJsonObject({{"integer", 6}}));
    EXPECT_FALSE(after.contains("two:tags"));
    EXPECT_FALSE(after.contains("wrong:integer"));
    EXPECT_FALSE(after.contains("wrong:data"));
}
