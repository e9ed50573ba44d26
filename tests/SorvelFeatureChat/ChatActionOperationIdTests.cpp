/*
 * Checks that asking twice for the operation id of one decision gives the same id, while a
 * different decision gives a different one. The ids are remembered in a ledger, a list of texts in
 * a preferences file inside a temporary directory, so every test starts with an empty one. Tests
 * call id() to run the real function at a fixed time, and read or plant ledger entries through the
 * same store.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionTap.h"
#include "support/CaseNames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Tests plant and read entries under this key directly, so it has to match the key
// chatActionOperationId uses.
const PreferenceKey ledger{"sorvel.action.ops"};
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
constexpr qint64 nowSeconds = 1'800'000'000;
constexpr qint64 month = 2'592'000;

class OperationIdTest : public ::testing::Test {
protected:
    QString id(const QString& proposal, const QString& decision = "confirm", qint64 revision = 3,
               std::optional<QDateTime> retryAt = std::nullopt)
    {
        return chatActionOperationId(proposal, decision, revision, retryAt, preferences, now, random);
    }
    QList<QString> entries() const { return preferences.loadCodable<QList<QString>>(ledger).value_or(QList<QString>{}); }
    void setEntries(const QList<QString>& list) { preferences.saveCodable(ledger, std::optional(list)); }

    // Declared before preferences, whose initializer needs the path, and so destroyed after it.
    QTemporaryDir directory;
    UserDefaultsStore preferences{directory.filePath("prefs.json")};
    SeededRandom random{3};
};

TEST_F(OperationIdTest, OneDecisionOneIdAnotherDecisionAnother)
{
    const QString first = id("p1");
    EXPECT_EQ(first, id("p1"));
    EXPECT_TRUE(first.startsWith("caop_"));
    EXPECT_EQ(first.size(), 41);
    EXPECT_EQ(first, first.toLower());
    // An entry is the time, the key and the id with spaces between. The key ends with the retry
    // time in milliseconds, empty here, hence the trailing dot. The repeated call added no second
    // entry.
    EXPECT_EQ(entries(), QList<QString>{QStringLiteral("%1 p1.confirm.3. %2").arg(nowSeconds).arg(first)});

    const QDateTime retry = QDateTime::fromMSecsSinceEpoch(1'799'999'000'123, QTimeZone::utc());
    const QSet<QString> others{id("p1", "cancel"), id("p1", "confirm", 4), id("p1", "confirm", 3, retry),
                               id("p1", "confirm", 3, retry.addMSecs(1))};
    EXPECT_EQ(others.size(), 4);
    EXPECT_FALSE(others.contains(first));
    EXPECT_EQ(id("p1", "confirm", 3, retry), id("p1", "confirm", 3, retry));
    EXPECT_TRUE(entries().contains(QStringLiteral("%1 p1.confirm.3.1799999000123 ").arg(nowSeconds) +
                                   id("p1", "confirm", 3, retry)));
}

struct LedgerCase {
    const char* name;
    QList<QString> before;
    // Whether "p1.confirm.3." finds "caop_old"; the entries kept (besides a new one).
    bool reused;
    QList<QString> kept;
};

class OperationLedger : public OperationIdTest, public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(OperationLedger, KeepsLiveEntriesAndDropsTheRest)
{
    setEntries(GetParam().before);
    const QString found = id("p1");
    EXPECT_EQ(found == "caop_old", GetParam().reused);
    QList<QString> expected = GetParam().kept;
    if (!GetParam().reused)
        expected << QStringLiteral("%1 p1.confirm.3. %2").arg(nowSeconds).arg(found);
    EXPECT_EQ(entries(), expected);
}

// An entry lives while it is less than a month old: at 2,591,999 seconds it is kept, at 2,592,000
// it is dropped.
const QString live = QString::number(nowSeconds - month + 1);
const QString cutoff = QString::number(nowSeconds - month);
const QString future = QString::number(nowSeconds + 86'400);

// In the malformed case the entry with a leading plus stays, as its time still reads as a whole
// number. The others have a time that is no integer or is too large for 64 bits, or do not have
// exactly three parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationLedger,
    ::testing::Values(
        LedgerCase{"LiveEntryIsReusedUnchanged", {live + " p1.confirm.3. caop_old"}, true, {live + " p1.confirm.3. caop_old"}},
        LedgerCase{"EntryAtTheCutoffIsDropped", {cutoff + " p1.confirm.3. caop_old"}, false, {}},
        LedgerCase{"FutureEntryStaysAndMatches", {future + " p1.confirm.3. caop_old"}, true, {future + " p1.confirm.3. caop_old"}},
        LedgerCase{"MalformedEntriesGo",
                   {"abc p1.confirm.3. caop_old", live + " p1.confirm.3.", live + " a b c", "+" + live + " p2.confirm.3. x",
                    "1.5 p1.confirm.3. caop_old", "99999999999999999999 p1.confirm.3. caop_old"},
                   false,
                   {"+" + live + " p2.confirm.3. x"}},
        LedgerCase{"TheLastMatchWins", {live + " p1.confirm.3. caop_first", live + " p1.confirm.3. caop_old"}, true,
                   {live + " p1.confirm.3. caop_first", live + " p1.confirm.3. caop_old"}}),
    CaseName());

TEST_F(OperationIdTest, ALedgerThatIsNoListOfTextsStartsEmpty)
{
    // The number among the texts makes the whole list unreadable, so the first item is lost too
    // and the new entry stands alone.
    preferences.setData(ledger, R"(["1 a b", 2])");
    id("p1");
    EXPECT_EQ(entries().size(), 1);
}

TEST_F(OperationIdTest, AKeyWithASpaceStaysStable)
{
    // A space separates the parts of an entry, so one inside a key is stored as %20; left as it
    // is, the entry would have four parts and be dropped.
    const QString spaced = id("p 1");
    EXPECT_EQ(spaced, id("p 1"));
    EXPECT_NE(spaced, id("p%201")) << "a literal percent is encoded too";
    EXPECT_NE(id("p1", "con firm"), id("p1", "con\tfirm"));
    EXPECT_EQ(entries().first(), QStringLiteral("%1 p%201.confirm.3. %2").arg(nowSeconds).arg(spaced));
    EXPECT_EQ(entries().size(), 4);
}

} // namespace
