// The card list's rules and its view model: buckets, tags, search, the bar's targets, the drawer,
// the options, and loads, deletes, state changes, share and export over a repository held by the test.
#include "FlashcardListTestSupport.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"
#include "SorvelDomain/Foundation/LocalizedText.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListRules.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
namespace flashcard_list_tests {

using Style = FlashcardBucketStyle;

namespace {

// The one instant all dates here are measured from. It is fixed and in UTC, so results depend
// neither on the day of the run nor on the machine's time zone.
const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

FSRSReviewDetails reviewed(qint64 reps, QDateTime due, std::optional<QDateTime> dueTs = std::nullopt)
{
    FSRSCard card;
    card.reps = reps;
    card.due = std::move(due);
    card.dueTs = std::move(dueTs);
    return FSRSReviewDetails::make(card);
}

// Builds a card that lands in the asked bucket with as little metadata as that takes. Due and done
// differ in the due date alone, a day before now against three days after, and both have two
// reviews because a card without reviews counts as new. Buried and suspended cards carry no review
// details. The id is part of question and answer, so previews differ from card to card.
Flashcard card(const QString& id, Style status = Style::new_, QList<QString> tags = {}, std::optional<qint64> page = std::nullopt,
               std::optional<QString> file = std::nullopt)
{
    Flashcard out;
    out.id = id;
    out.questionHTML = QStringLiteral("<p>Q %1</p>").arg(id);
    out.answerHTML = QStringLiteral("<p>A %1</p>").arg(id);
    CardMeta meta;
    meta.id = id;
    meta.tags = std::move(tags);
    meta.pageIndex = page;
    meta.fileHash = std::move(file);
    switch (status) {
    case Style::new_:
        break;
    case Style::due:
        meta.reviewDetails = reviewed(2, now.addDays(-1));
        break;
    case Style::done:
        meta.reviewDetails = reviewed(2, now.addDays(3));
        break;
    case Style::buried:
        meta.isBuried = true;
        break;
    case Style::suspended:
        meta.suspendedUntil = now.addDays(2);
        break;
    }
    out.meta = meta;
    return out;
}

// Classifies against the fixed instant, so a card's bucket is the same in each run.
FlashcardListItem item(const Flashcard& flashcard) { return FlashcardListItem::make(flashcard, now); }

QList<FlashcardListItem> items(const QList<Flashcard>& cards)
{
    QList<FlashcardListItem> out;
    for (const Flashcard& each : cards)
        out.append(item(each));
    return out;
}

QStringList ids(const QList<FlashcardListItem>& list)
{
    QStringList out;
    for (const FlashcardListItem& each : list)
        out.append(each.id());
    return out;
}

// The hash becomes the tile's file scope, which is what tells tiles apart in the drawer tests.
// Statistics keep their defaults.
FlashcardShelfTile tile(const QString& name, FlashcardShelfTile::Kind kind, const QString& hash,
                        std::optional<qint64> pages = std::nullopt, qint64 allowance = 0)
{
    FlashcardShelfTile out;
    out.scope = FlashcardFileScope::file(hash);
    out.name = name;
    out.kind = kind;
    out.pageCount = pages;
    out.newCardAllowance = allowance;
    return out;
}

} // namespace

// Each row sets two conditions against each other or sits on a boundary, so that a changed order
// or a changed comparison shows up as one named failure.
TEST(FlashcardListItem, StatusFollowsTheOrderOfTheRules)
{
    struct Case {
        const char* name;
        bool suspendedPastNow;
        bool buried;
        qint64 reps;
        std::optional<QDateTime> due;
        std::optional<QDateTime> dueTs;
        Style expected;
    };
    const std::optional<QDateTime> none;
    const Case cases[] = {
        {"suspension beats burial", true, true, 3, now.addDays(1), none, Style::suspended},
        {"burial beats newness", false, true, 0, none, none, Style::buried},
        {"never reviewed is new whatever its due", false, false, 0, now.addDays(-5), none, Style::new_},
        {"reviewed without due is due", false, false, 1, none, none, Style::due},
        {"due exactly now is due", false, false, 1, now, none, Style::due},
        {"due a second later is done", false, false, 1, now.addSecs(1), none, Style::done},
        {"dueTs wins over due", false, false, 1, now.addDays(5), now.addSecs(-1), Style::due},
    };
    for (const Case& c : cases) {
        Flashcard flashcard = card(QStringLiteral("c"));
        flashcard.meta->isBuried = c.buried;
        if (c.suspendedPastNow)
            flashcard.meta->suspendedUntil = now.addSecs(60);
        // A row without a due date passes a null QDateTime here, which is how "reviewed without
        // due" reaches the rules.
        if (c.reps > 0)
            flashcard.meta->reviewDetails = reviewed(c.reps, c.due.value_or(QDateTime()), c.dueTs);
        EXPECT_EQ(item(flashcard).status, c.expected) << c.name;
    }
    // A suspension ending exactly now no longer counts, and a card without metadata is new.
    Flashcard ending = card(QStringLiteral("e"), Style::done);
    // The card below the suspension is done, due in three days. An end equal to now must not count
    // as suspended, so the status falls through to that of the reviews.
    ending.meta->suspendedUntil = now;
    EXPECT_EQ(item(ending).status, Style::done);
    Flashcard bare;
    // This card has no metadata at all, unlike those of card(), which always sets it. Status, tags
    // and preview must cope with its absence.
    bare.id = QStringLiteral("bare");
    const FlashcardListItem bareItem = item(bare);
    EXPECT_EQ(bareItem.status, Style::new_);
    EXPECT_TRUE(bareItem.visibleTags.isEmpty());
    EXPECT_EQ(bareItem.questionPreview(), QString());
}

TEST(FlashcardListItem, PreviewsStripTagsAndHiddenTagsStayOut)
{
    // Only the first tag is hidden: it starts with the upper-case prefix and its separator. The
    // prefix as a whole tag, in lower case, or further down a path stays visible.
    Flashcard flashcard = card(QStringLiteral("c"), Style::new_,
                               {QStringLiteral("KC::alpha"), QStringLiteral("KC"), QStringLiteral("kc::beta"),
                                QStringLiteral("Chem::KC::x"), QStringLiteral("Bio")});
    flashcard.answerHTML = QStringLiteral("<p>Hello</p><p>World</p>");
    const FlashcardListItem built = item(flashcard);
    // The boundary between the two paragraphs leaves two spaces, while the outer tags leave none
    // at either end.
    EXPECT_EQ(built.answerPreview(), QStringLiteral("Hello  World"));
    EXPECT_EQ(built.visibleTags, (QList<QString>{QStringLiteral("KC"), QStringLiteral("kc::beta"),
                                                 QStringLiteral("Chem::KC::x"), QStringLiteral("Bio")}));
}

// The cards of one figure share its labels: each row reads as the figure and the label it asks
// for by name (a joined answer's labels together), and, as its answer, that label.
TEST(FlashcardListItem, OcclusionCardsOfOneFigureReadAsTheLabelTheyAsk)
{
    OcclusionFigure figure;
    figure.hash = QStringLiteral("skull");
    figure.width = 400;
    figure.height = 300;
    figure.caption = QStringLiteral("Skull, side view");
    const QList<OcclusionSavedMask> masks{{"m1", {0.1, 0.1, 0.2, 0.1}, "Parietal", "ocr"},
                                          {"m2", {0.4, 0.1, 0.2, 0.1}, "Frontal", "ocr"},
                                          {"m3", {0.7, 0.1, 0.2, 0.1}, "Mandible", "ocr"}};
    QStringList questions;
    QStringList answers;
    // The last target joins two mask ids with a space: one card that asks for both labels and must
    // read "Frontal Mandible".
    for (const char* target : {"m1", "m2", "m3", "m2 m3"}) {
        Flashcard flashcard = card(QString::fromLatin1(target), Style::new_);
        // Question and answer are rendered from the same figure, masks and target; the final
        // argument alone differs, false for the question and true for the answer.
        flashcard.questionHTML = OcclusionCardHTML::render(figure, std::nullopt, masks, target, OcclusionMode::hideOneGuessOne, false);
        flashcard.answerHTML = OcclusionCardHTML::render(figure, std::nullopt, masks, target, OcclusionMode::hideOneGuessOne, true);
        const FlashcardListItem built = item(flashcard);
        questions << built.questionPreview();
        answers << built.answerPreview();
    }
    EXPECT_EQ(questions, (QStringList{QString::fromUtf8("Skull, side view \u00b7 Parietal"), QString::fromUtf8("Skull, side view \u00b7 Frontal"),
                                      QString::fromUtf8("Skull, side view \u00b7 Mandible"),
                                      QString::fromUtf8("Skull, side view \u00b7 Frontal Mandible")}));
    EXPECT_EQ(answers, (QStringList{"Parietal", "Frontal", "Mandible", "Frontal Mandible"}));
}

TEST(FlashcardTags, TreeCountsEachItemOnceAndSortsNumbersByValue)
{
    // Cards 1 and 2 each reach A by two tags, yet A must count 2 and not 4, because a card counts
    // once per node. A::B is on both cards and counts 2, A::C is on one and counts 1.
    const QList<FlashcardListItem> list = items({
        card(QStringLiteral("1"), Style::new_, {QStringLiteral("A::B"), QStringLiteral("A::C")}),
        card(QStringLiteral("2"), Style::new_, {QStringLiteral("A"), QStringLiteral("A::B")}),
        card(QStringLiteral("3"), Style::new_, {QStringLiteral("Chapter 10"), QStringLiteral("chapter 2")}),
        card(QStringLiteral("4")),
    });
    const QList<FlashcardTagNode> roots = FlashcardTagNode::tree(list);
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0].id, QStringLiteral("A"));
    EXPECT_EQ(roots[0].count, 2);
    ASSERT_TRUE(roots[0].children);
    // A node without descendants has no child list at all, rather than an empty one, and the
    // comparison tells the two apart.
    EXPECT_EQ(roots[0].children->at(0), (FlashcardTagNode{QStringLiteral("A::B"), QStringLiteral("B"), 2, std::nullopt}));
    EXPECT_EQ(roots[0].children->at(1), (FlashcardTagNode{QStringLiteral("A::C"), QStringLiteral("C"), 1, std::nullopt}));
    // By plain character order "Chapter 10" would come first, for its capital and for its digit 1.
    // The order expected here ignores case and reads 2 and 10 as numbers.
    EXPECT_EQ(roots[1].id, QStringLiteral("chapter 2"));
    EXPECT_EQ(roots[2].id, QStringLiteral("Chapter 10"));
    EXPECT_EQ(FlashcardTagFilter::untaggedCount(list), 1);
    QStringList flat;
    for (const FlashcardTagNode& node : FlashcardTagNode::flattened(roots))
        flat.append(node.id);
    // Flattening goes depth first, with a parent directly before its children.
    EXPECT_EQ(flat, (QStringList{"A", "A::B", "A::C", "chapter 2", "Chapter 10"}));
}

TEST(FlashcardTags, SearchFindsPathsIgnoringCaseAndDiacritics)
{
    const QList<FlashcardListItem> list = items({
        card(QStringLiteral("1"), Style::new_, {QStringLiteral("Biology::Cells::Mitosis"), QStringLiteral("Café")}),
    });
    struct Case {
        QString query;
        QStringList expected;
    };
    // The query is held against the whole path. So "cel" finds Biology::Cells and also the Mitosis
    // node below it, whose path contains Cells, but not Biology itself. Outer blanks are dropped,
    // and a query of nothing but blanks finds no node rather than all of them.
    const Case cases[] = {
        {QStringLiteral("cel"), {"Biology::Cells", "Biology::Cells::Mitosis"}},
        {QStringLiteral("  \t"), {}},
        {QStringLiteral(" CAFE "), {"Café"}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const FlashcardTagNode& node : FlashcardTagFilter::matchingNodes(list, c.query))
            found.append(node.id);
        EXPECT_EQ(found, c.expected) << c.query.toStdString();
    }
    EXPECT_EQ(FlashcardTagFilter::displayPath(QStringLiteral("Biology::Cells")), QStringLiteral("Biology \u203A Cells"));
}

TEST(FlashcardTags, TagFilterMatchesPathsBelowAndTheUntaggedValue)
{
    const FlashcardListItem chem = item(card(QStringLiteral("c"), Style::new_, {QStringLiteral("Chem::Organic")}));
    const FlashcardListItem chemistry = item(card(QStringLiteral("y"), Style::new_, {QStringLiteral("Chemistry")}));
    // Its one tag is hidden, so for the filter this card counts as untagged.
    const FlashcardListItem hiddenOnly = item(card(QStringLiteral("h"), Style::new_, {QStringLiteral("KC::x")}));
    const QString untagged = FlashcardTagFilter::untaggedTag();
    EXPECT_EQ(untagged.size(), 9);
    struct Case {
        const char* name;
        QSet<QString> chosen;
        bool chem, chemistry, hiddenOnly;
    };
    // Chosen values widen the result: a card passes when one of them matches. "Chem" takes
    // Chem::Organic because a path separator follows, but not Chemistry. The value for untagged
    // cards sits in the same set as real tags and can be combined with them, as in the fourth row.
    const Case cases[] = {
        {"nothing chosen keeps all", {}, true, true, true},
        {"a parent matches below, not a longer word", {QStringLiteral("Chem")}, true, false, false},
        {"no tags alone keeps only the untagged", {untagged}, false, false, true},
        {"no tags and a tag", {untagged, QStringLiteral("Chemistry")}, false, true, true},
        {"hidden tags cannot be chosen", {QStringLiteral("KC")}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlashcardTagFilter::matches(chem, c.chosen), c.chem) << c.name;
        EXPECT_EQ(FlashcardTagFilter::matches(chemistry, c.chosen), c.chemistry) << c.name;
        EXPECT_EQ(FlashcardTagFilter::matches(hiddenOnly, c.chosen), c.hiddenOnly) << c.name;
    }
    // The chip for untagged cards goes first and the others follow by full path, so "a" precedes
    // "b::x". A chip is labelled with the last part of its path, here "x", while its value keeps
    // the whole path.
    EXPECT_EQ(FlashcardListRules::tagChips({QStringLiteral("b::x"), QStringLiteral("a"), untagged}),
              (QList<std::pair<QString, QString>>{{untagged, QStringLiteral("No tags")}, {"a", "a"}, {"b::x", "x"}}));
    // A set has no order of its own, so the chips need a fixed one: new, suspended, buried,
    // whichever way the set was filled.
    EXPECT_EQ(FlashcardListRules::statusChips({Style::buried, Style::new_, Style::suspended}),
              (QList<Style>{Style::new_, Style::suspended, Style::buried}));
}

TEST(FlashcardListRules, LocalizedComparisonsIgnoreCaseAndAccentsAndReadNumbers)
{
    // Digits compare by value, so 2 comes before 10. Texts that differ only in case compare as
    // equal, which means a zero here does not promise identical strings.
    EXPECT_LT(localizedStandardCompare(QStringLiteral("Chapter 2"), QStringLiteral("Chapter 10")), 0);
    EXPECT_EQ(localizedStandardCompare(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    struct Case {
        const char* text;
        const char* query;
        bool found;
    };
    // The matches ignore case and accents, and "ß" is found by "ss". The last two rows are the
    // limits: a query longer than the text is not found, and an empty query matches nothing.
    const Case cases[] = {
        {"La Mitose Cellulaire", "mitose", true},
        {"Élan vital", "elan", true},
        {"naïve", "NAIVE", true},
        {"Straße", "strasse", true},
        {"cell", "cells", false},
        {"anything", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedStandardContains(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.found) << c.text;

    // Plain ASCII text takes a shortcut; a "€" (which no ASCII query can match) sends the same text
    // through the collator, and the two must agree.
    std::mt19937 random(7);
    // Mixes letters in both cases and digits with blanks, punctuation and line breaks, the
    // characters a shortcut could treat differently from the collator.
    const QString alphabet = QStringLiteral("aAbB7 .-_\t\n\rzZ0");
    const auto draw = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(alphabet[int(random() % alphabet.size())]);
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        // Queries have 1 to 3 characters and texts 0 to 11, so empty texts and queries longer than
        // their text both occur. The generator has a fixed seed and its raw output is reduced by a
        // remainder, so a failing pair comes back in each run.
        const QString query = draw(1 + int(random() % 3));
        const QString text = draw(int(random() % 12));
        const LocalizedContains contains(query);
        EXPECT_EQ(contains(text), contains(text + QStringLiteral("€"))) << text.toStdString() << " / " << query.toStdString();
    }
}

// Text that is ASCII but for a few symbols is searched piece by piece between them; whatever the
// mix, the answer must be the collator's own. Accents, ligatures, full-width digits, ignorable and
// combining characters can take part in a match and must leave the decision to the collator.
TEST(FlashcardListRules, SearchingAroundSymbolsAgreesWithTheCollator)
{
    std::mt19937 random(11);
    // These are strings and not single characters because the emoji takes two UTF-16 units;
    // drawing by unit would tear it apart. The list includes a soft hyphen, a combining acute
    // accent, a ligature and a full-width digit.
    const QStringList pieces = {
        "a", "A", "b", "e", "E", "s", "S", "f", "i", "l", "L", "7", "0", " ", ".", "-", "\t", "\n", "\r",
        QStringLiteral("é"), QStringLiteral("α"), QStringLiteral("€"), QStringLiteral("ß"), QStringLiteral("ﬁ"),
        QString(QChar(0x00AD)), QString(QChar(0x0301)), QString(QChar(0x0903)), QStringLiteral("·"), QStringLiteral("７"),
        QStringLiteral("–"), QStringLiteral("’"), QStringLiteral("→"), QStringLiteral("×"), QStringLiteral("😀"),
    };
    const QString asciiQueries = QStringLiteral("aAbeEsSfilL70 .-");
    const auto draw = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += pieces[int(random() % pieces.size())];
        return text;
    };
    int found = 0;
    for (int round = 0; round < 4000; ++round) {
        QString query;
        // The length is drawn once, in the loop's first clause. Drawn in the condition, it would
        // change at each step and shift the whole random sequence.
        for (int i = 0, length = 1 + int(random() % 3); i < length; ++i)
            query += asciiQueries[int(random() % asciiQueries.size())];
        const QString text = draw(int(random() % 14));
        const bool shortcut = LocalizedContains(query)(text);
        // The reference is the same query with shortcuts switched off. A difference means that a
        // shortcut decided a case it should have left alone.
        EXPECT_EQ(shortcut, LocalizedContains(query, {.shortcuts = false})(text))
            << text.toStdString() << " / " << query.toStdString();
        found += shortcut ? 1 : 0;
    }
    // Agreement on misses alone would prove little. More than 400 of the 4000 rounds, over a
    // tenth, have to be real matches; when pieces or queries change, this guards the worth of the
    // test.
    EXPECT_GT(found, 400) << "the draws find matches as well as misses";
}

// A search index answers what LocalizedContains answers text by text, or leaves the search to it:
// entries of several texts (empty ones too, and texts the collator must read), queries in ASCII
// and not. Under a tailored collator ASCII text is no longer matched by case ("a" is no match in
// Danish "aa", one letter there), and the index must not answer from its lowered copy.
TEST(FlashcardListRules, SearchIndexFindsWhatTheTextsOneByOneFind)
{
    std::mt19937 random(5);
    const QStringList pieces = {"a", "A", "b", "E", "s", "l", "7", " ", "-", "\n", "aa", QStringLiteral("é"),
                                QStringLiteral("α"), QStringLiteral("ß"), QStringLiteral("ﬁ"), QString(QChar(0x0301)),
                                QStringLiteral("å"), QStringLiteral("€")};
    // Seventeen queries, of which fourteen are ASCII and three are not. Some span two drawn
    // pieces, such as "ba" and "ss".
    const QStringList queries = {"a", "A", "aa", "b", "e", "s", "ss", "fi", "l", "7", "a b", "-", "ba", "E s",
                                 QStringLiteral("é"), QStringLiteral("å"), QStringLiteral("ß")};
    // Runs parallel to the index: the position of an entry here is the number the index must
    // report for it.
    QList<QStringList> entries;
    LocalizedSearchIndex index;
    for (int entry = 0; entry < 300; ++entry) {
        QStringList texts;
        // Counting down draws the number of texts once, from 0 to 3. The inner loop does the same
        // for 0 to 5 pieces, so entries without texts and empty texts both occur.
        for (int text = int(random() % 4); text > 0; --text) {
            QString drawn;
            for (int i = int(random() % 6); i > 0; --i)
                drawn += pieces[int(random() % pieces.size())];
            texts.append(drawn);
        }
        entries.append(texts);
        // Called even for an entry that gets no text. Skipping it would move all later entries
        // down by one and make the reported positions wrong.
        index.startEntry();
        for (const QString& text : std::as_const(texts))
            index.add(text);
    }
    ASSERT_EQ(index.size(), entries.size());
    // How many queries the index answered itself; the rest it left to the texts.
    const auto agree = [&](const char* where) {
        int answered = 0;
        for (const QString& query : queries) {
            const LocalizedContains contains(query);
            QList<qsizetype> expected;
            for (qsizetype entry = 0; entry < entries.size(); ++entry) {
                // An entry matches when one of its texts does; an entry without texts never
                // matches. std::cref keeps the algorithm from copying the prepared query for each
                // entry.
                if (std::any_of(entries[entry].cbegin(), entries[entry].cend(), std::cref(contains)))
                    expected.append(entry);
            }
            // No value means the index declines the query, which is allowed and not counted. An
            // answer that is given must equal the expected list exactly, in ascending order and
            // without duplicates.
            if (const std::optional<QList<qsizetype>> found = index.search(query)) {
                EXPECT_EQ(*found, expected) << where << ": " << query.toStdString();
                ++answered;
            }
        }
        return answered;
    };
    // Declining each query would also pass the comparison, so at least 10 of the 17 must have been
    // answered by the index itself.
    EXPECT_GE(agree("the default locale"), 10) << "plain ASCII queries are answered from the index";

    // Filled before the locale changes and searched afterwards, so that the index meets a collator
    // other than the one in force when the text was added.
    LocalizedSearchIndex danish;
    danish.startEntry();
    danish.add(QStringLiteral("aa"));
    std::optional<QList<qsizetype>> inDanish;
    // Starts as true, the opposite of what is expected, so the check fails unless the thread has
    // really stored its result.
    bool containedInDanish = true;
    {
        // This scope encloses the join, so the locale object lives as long as the thread runs. The
        // join also finishes before the variables captured by reference are read.
        const DefaultLocale locale{QLocale(QLocale::Danish, QLocale::Denmark)};
        // A thread of its own makes its collator in that locale.
        std::thread([&] {
            containedInDanish = LocalizedContains(QStringLiteral("a"))(QStringLiteral("aa"));
            inDanish = danish.search(QStringLiteral("a"));
            agree("Danish");
        }).join();
    }
    EXPECT_FALSE(containedInDanish);
    // An index that declines and one that finds nothing both end up as an empty list here, and
    // both are right. A hit on entry 0 is what must not happen.
    EXPECT_EQ(inDanish.value_or(QList<qsizetype>{}), QList<qsizetype>{});
}

TEST(FlashcardListRules, StateChangesTouchOnlyTheCardsTheyApplyToAndUndoInverts)
{
    const QList<FlashcardListItem> cards = items({card("n", Style::new_), card("d", Style::due), card("o", Style::done),
                                                  card("b", Style::buried), card("s", Style::suspended)});
    // In reverse order and with "n" twice. The expected lists show that the result follows the
    // order of the cards, not of the request, and names each card once.
    const QList<QString> all{"s", "b", "o", "d", "n", "n"};
    struct Case {
        FlashcardStateChange change;
        QStringList kept;
        FlashcardStateChange inverse;
    };
    // Suspending and burying skip cards that are already buried or suspended; lifting a state
    // takes just the cards in that state. Bury and unbury undo each other. Suspend is undone by
    // unsuspend, but unsuspend carries no end date to suspend until, and its inverse is unsuspend
    // again.
    const Case cases[] = {
        {FlashcardStateChange::suspend(now.addDays(1)), {"n", "d", "o"}, FlashcardStateChange::unsuspend()},
        {FlashcardStateChange::bury(), {"n", "d", "o"}, FlashcardStateChange::unbury()},
        {FlashcardStateChange::unsuspend(), {"s"}, FlashcardStateChange::unsuspend()},
        {FlashcardStateChange::unbury(), {"b"}, FlashcardStateChange::bury()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlashcardListRules::applicableIds(c.change, cards, all), c.kept);
        EXPECT_EQ(inverseStateChange(c.change), c.inverse);
    }
    // A change that fits none of the named cards gives an empty list, not an error.
    EXPECT_TRUE(FlashcardListRules::applicableIds(FlashcardStateChange::unbury(), cards, {"n", "d"}).isEmpty());
}

// Uses 5 due and 30 new cards plus one each of done, buried and suspended, 38 in all, so that
// every figure below can be traced to its group.
TEST(FlashcardListRules, ReviewCountsDueAndNewWithinTheAllowance)
{
    QList<Flashcard> cards;
    for (int i = 0; i < 5; ++i)
        cards.append(card(QStringLiteral("d%1").arg(i), Style::due));
    for (int i = 0; i < 30; ++i)
        cards.append(card(QStringLiteral("n%1").arg(i), Style::new_));
    cards << card("o", Style::done) << card("b", Style::buried) << card("s", Style::suspended);
    const QList<FlashcardListItem> targets = items(cards);
    // All 5 due cards count, and new ones up to the allowance: 5 + 10 = 15. With an allowance of 0
    // the due cards remain.
    EXPECT_EQ(FlashcardListRules::reviewableCount(targets, 10), 15);
    EXPECT_EQ(FlashcardListRules::reviewableCount(targets, 0), 5);

    const FlashcardShelfTile pdf = tile("Cells.pdf", FlashcardShelfTile::Kind::pdf, "h1", 30, 7);
    const FlashcardFileDrawer drawer{.tiles = {pdf}, .initialTile = pdf};
    // A drawer without selection or filters hands over its tile unchanged.
    EXPECT_EQ(FlashcardListRules::reviewTile(targets, &drawer, pdf, false, false, 7, now, QTimeZone::utc()), pdf);
    // With a search, a tile of the new and due matches with the figures of all of them.
    const FlashcardShelfTile searched = FlashcardListRules::reviewTile(targets, &drawer, pdf, false, true, 7, now, QTimeZone::utc());
    EXPECT_EQ(searched.name, QStringLiteral("Cells.pdf"));
    EXPECT_EQ(searched.kind, FlashcardShelfTile::Kind::pdf);
    // The scope names all 5 + 30 new and due cards; the allowance of 7 does not shorten it but
    // travels beside it in the tile. The total still covers all 38 targets, and the page count
    // goes, as the tile no longer stands for the whole file.
    EXPECT_EQ(searched.scope.ids().size(), 35);
    EXPECT_EQ(searched.pageCount, std::nullopt);
    EXPECT_EQ(searched.stats.total, 38);
    EXPECT_EQ(searched.newCardAllowance, 7);
    // Without a drawer the given tile lends neither its name nor its kind: the result is an
    // unsourced tile called "Browse".
    const FlashcardShelfTile browse = FlashcardListRules::reviewTile(targets, nullptr, pdf, true, false, 3, now, QTimeZone::utc());
    EXPECT_EQ(browse.name, QStringLiteral("Browse"));
    EXPECT_EQ(browse.kind, FlashcardShelfTile::Kind::unsourced);
    EXPECT_EQ(browse.newCardAllowance, 3);

    // Selected cards hidden by the search are no targets, and browsing selects nothing.
    const QList<FlashcardListItem> visible = targets.mid(0, 2);
    // n3 is selected but not among the two visible cards. Actions must leave it out, or they would
    // change a card the user cannot see.
    const QSet<QString> selected{"d0", "d1", "n3"};
    EXPECT_EQ(ids(FlashcardListRules::targetItems(visible, selected)), (QStringList{"d0", "d1"}));
    // No selection set means browsing. Then no ids count as selected, yet the targets are all
    // visible cards, so the two methods differ on purpose for the same argument.
    EXPECT_EQ(FlashcardListRules::selectedCardIds(visible, std::nullopt), QList<QString>());
    EXPECT_EQ(ids(FlashcardListRules::targetItems(visible, std::nullopt)), (QStringList{"d0", "d1"}));
}

TEST(FlashcardFileDrawer, StepsWrapAroundAndTheSubtitleCounts)
{
    const FlashcardShelfTile a = tile("A", FlashcardShelfTile::Kind::ankiDeck, "a");
    const FlashcardShelfTile b = tile("B.pdf", FlashcardShelfTile::Kind::pdf, "b", 30);
    const FlashcardShelfTile c = tile("C", FlashcardShelfTile::Kind::document, "c");
    const FlashcardShelfTile stray = tile("Stray", FlashcardShelfTile::Kind::document, "z");
    struct Case {
        const char* name;
        QList<FlashcardShelfTile> tiles;
        FlashcardShelfTile from;
        int offset;
        std::optional<FlashcardShelfTile> expected;
    };
    // Steps wrap at both ends: among three tiles, one back from position 0 is position 2, and one
    // on from position 2 is position 0. With two tiles both directions lead to the same neighbour.
    // A single tile, or one that is not in the list, has none, rather than itself.
    const Case cases[] = {
        {"one tile has no neighbour", {a}, a, 1, std::nullopt},
        {"next on A of two is B", {a, b}, a, 1, b},
        {"previous on A of two is B", {a, b}, a, -1, b},
        {"previous on the first is the last", {a, b, c}, a, -1, c},
        {"next on the last is the first", {a, b, c}, c, 1, a},
        {"a tile not listed has none", {a, b, c}, stray, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const FlashcardFileDrawer drawer{.tiles = c.tiles, .initialTile = c.from};
        EXPECT_EQ(drawer.adjacentTile(c.from, c.offset), c.expected) << c.name;
    }
    // b stands second of five, and its 30 pages come from the tile, while the card count is passed
    // in.
    const FlashcardFileDrawer five{.tiles = {a, b, c, tile("D", FlashcardShelfTile::Kind::document, "d"), stray}, .initialTile = b};
    EXPECT_EQ(five.subtitle(b, 12), QStringLiteral("12 cards · 30 pages · 2 of 5"));
    // The initial tile need not be in the list. It then reads as "1 of 1", and it is also the
    // fallback when no scope is given or the scope belongs to no listed tile.
    const FlashcardFileDrawer lone{.tiles = {a}, .initialTile = stray};
    EXPECT_EQ(lone.subtitle(stray, 0), QStringLiteral("No cards yet · 1 of 1"));
    EXPECT_EQ(lone.currentTile(std::nullopt), stray);
    EXPECT_EQ(lone.currentTile(FlashcardFileScope::file("nowhere")), stray);
    EXPECT_EQ(lone.currentTile(a.scope), a);
    // Without a neighbour the label is the bare direction; with one it adds the tile's name.
    EXPECT_EQ(FlashcardFileDrawer::stepLabel(std::nullopt, -1), QStringLiteral("Previous"));
    EXPECT_EQ(FlashcardFileDrawer::stepLabel(b, 1), QStringLiteral("Next: B.pdf"));
    QuickStats setAside;
    // Both counts are above zero, and the suspended style comes before the buried one.
    setAside.buried = 2;
    setAside.suspended = 3;
    EXPECT_EQ(FlashcardFileDrawer::setAsideStyles(setAside),
              (QList<Style>{Style::suspended, Style::buried}));
    EXPECT_EQ(FlashcardFileDrawer::setAsideLabel(Style::suspended, 5), QStringLiteral("5 Buried"));
}

TEST(FlashcardFileDrawer, PdfCardsGroupByPageWithTheUnpagedLast)
{
    // Pages arrive as 3, none, 0, 3. The groups must come out as page 0 with z, page 3 with x and
    // w in list order, and last the cards without a page, here y.
    const QList<FlashcardListItem> list = items({card("x", Style::new_, {}, 3), card("y"), card("z", Style::new_, {}, 0),
                                                 card("w", Style::new_, {}, 3)});
    const auto groups = FlashcardPageGroup<FlashcardListItem>::grouped(list, [](const FlashcardListItem& each) { return each.pageIndex(); });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].pageIndex, 0);
    EXPECT_EQ(ids(groups[1].items), (QStringList{"x", "w"}));
    EXPECT_EQ(groups[2].pageIndex, std::nullopt);
    // Page indexes start at 0 and titles at 1, so index 0 reads "Page 1". A missing index is not
    // page 0 and has a title of its own.
    EXPECT_EQ(FlashcardFileDrawer::pageTitle(0), QStringLiteral("Page 1"));
    EXPECT_EQ(FlashcardFileDrawer::pageTitle(std::nullopt), QStringLiteral("No page"));
    // "Open PDF" opens the jumped page, else the first page with cards, else page 1.
    EXPECT_EQ(FlashcardListRules::openPdfPage(std::nullopt, items({card("a", Style::new_, {}, 4), card("b", Style::new_, {}, 2), card("c")})), 3);
    // A jumped page wins even when no card lies on it: index 7 opens page 8. In the case above,
    // the lowest index among 4, 2 and none is 2, which opens page 3, whatever the order of the
    // cards.
    EXPECT_EQ(FlashcardListRules::openPdfPage(7, list), 8);
    EXPECT_EQ(FlashcardListRules::openPdfPage(std::nullopt, items({card("c")})), 1);
}

namespace {

// The server's list of moves that can still be undone, and nothing else.
class UndoableMoves : public LibraryRepository {
public:
    // The moves given here are the only data the tracker can get from this library; the other
    // calls return empty values.
    explicit UndoableMoves(QList<UndoableSubjectMove> moves) : moves_(std::move(moves)) {}
    LibraryState fetchLibrary() override { return {}; }
    LibraryWriteReply createFolder(const QString&, const std::optional<QString>&) override { return {}; }
    LibraryWriteReply renameFolder(const QString&, const QString&) override { return {}; }
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest&) override { return {}; }
    LibraryWriteReply deleteFolder(const QString&) override { return {}; }
    QList<UndoableSubjectMove> undoableSubjectMoves() override { return moves_; }

private:
    QList<UndoableSubjectMove> moves_;
};

} // namespace

// What the menu offers depends on the tile and on whether the list is narrowed, so each
// expectation pairs a tile with a drawer, or with none for the list of all cards.
TEST(FlashcardListRules, OptionsExportAndMovesFollowTheTile)
{
    using Kind = FlashcardShelfTile::Kind;
    const FlashcardShelfTile pdf = tile("Cells.pdf", Kind::pdf, "p");
    const FlashcardShelfTile deck = tile("Deck", Kind::ankiDeck, "d");
    FlashcardShelfTile loose = tile("Loose", Kind::unsourced, "");
    // Built from the hashes of the two other tiles. This tile has no file hash of its own, which
    // is why it gets no deck or undo entry further down.
    loose.scope = FlashcardFileScope::unsourced({"p", "d"});
    // Opening a PDF is offered only when this callback is set; withoutPdf lacks it and keeps just
    // the option to generate.
    const FlashcardFileDrawer withPdf{.tiles = {pdf, deck, loose}, .initialTile = pdf,
                                      .onOpenPdf = [](const QString&, qint64) {}};
    const FlashcardFileDrawer withoutPdf{.tiles = {pdf}, .initialTile = pdf};
    struct Case {
        const char* name;
        const FlashcardFileDrawer* drawer;
        FlashcardShelfTile current;
        FlashcardListRules::Options expected;
    };
    const Case cases[] = {
        {"all cards share", nullptr, pdf, {.share = true}},
        {"a PDF opens and generates", &withPdf, pdf, {.openPdf = true, .generate = true}},
        {"a PDF without an opener generates", &withoutPdf, pdf, {.generate = true}},
        {"a deck offers neither", &withPdf, deck, {}},
        {"the unsourced tile offers neither", &withPdf, loose, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashcardListRules::options(c.drawer, c.current), c.expected) << c.name;

    const QList<FlashcardListItem> visible = items({card("1"), card("2")});
    // No value asks for an export of everything, which is different from a list of all visible
    // ids. Either flag switches to explicit ids, and these are taken from the visible cards.
    EXPECT_EQ(FlashcardListRules::exportIds(false, false, visible), std::nullopt);
    EXPECT_EQ(FlashcardListRules::exportIds(false, true, visible), (QList<QString>{"1", "2"}));
    EXPECT_EQ(FlashcardListRules::exportIds(true, false, visible.mid(1)), (QList<QString>{"2"}));

    // The target set matches the "set" passed to moveEntries() below, so this move is the one that
    // can be undone there.
    UndoableSubjectMove undoable;
    undoable.proposalId = "m1";
    undoable.kind = "cards";
    undoable.targetSetId = "set";
    MoveTracker tracker({.library = std::make_shared<UndoableMoves>(QList<UndoableSubjectMove>{undoable}),
                         .clock = std::make_shared<ManualClock>(),
                         .random = std::make_shared<SeededRandom>(1)});
    bool enabled = false;
    // Enabling finishes later, through the callback. Until then the undoable moves may not have
    // arrived, so the entries are built after the wait.
    tracker.setEnabled(true, [&] { enabled = true; });
    ASSERT_TRUE(processEventsUntil([&] { return enabled; }));
    // Without a drawer the move names the visible cards one by one, and with no visible card there
    // is nothing to move.
    const MoveMenuEntries all = FlashcardListRules::moveEntries(tracker, "set", nullptr, pdf, visible, false);
    ASSERT_TRUE(all.cards);
    EXPECT_EQ(all.cards->kind, SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds({"1", "2"})));
    EXPECT_EQ(all.cards->label, QStringLiteral("All Cards"));
    EXPECT_TRUE(all.undo);
    EXPECT_FALSE(FlashcardListRules::moveEntries(tracker, "set", nullptr, pdf, {}, false).cards);
    // Inside a PDF tile the move is expressed by the file's hash instead of by card ids, so it
    // covers the file's cards as a whole.
    const MoveMenuEntries ofPdf = FlashcardListRules::moveEntries(tracker, "set", &withPdf, pdf, visible, false);
    EXPECT_EQ(ofPdf.cards->kind, SubjectMoveRequest::Kind::cards(SubjectMoveSelector::fileHash("p")));
    EXPECT_FALSE(ofPdf.deck);
    // A deck moves as a file. That entry is there even though no card is visible, while the entry
    // for cards is missing.
    const MoveMenuEntries ofDeck = FlashcardListRules::moveEntries(tracker, "set", &withPdf, deck, {}, false);
    EXPECT_FALSE(ofDeck.cards);
    EXPECT_EQ(ofDeck.deck->kind, SubjectMoveRequest::Kind::file("d"));
    const MoveMenuEntries ofLoose = FlashcardListRules::moveEntries(tracker, "set", &withPdf, loose, visible, false);
    EXPECT_EQ(ofLoose.cards->kind, SubjectMoveRequest::Kind::cards(SubjectMoveSelector::noSourceFile()));
    EXPECT_FALSE(ofLoose.undo) << "no undo without a file scope";
    // The last argument marks the list as narrowed. The same deck then offers its visible cards by
    // id and no longer the deck, since moving the file would take the filtered-out cards along.
    const MoveMenuEntries filtered = FlashcardListRules::moveEntries(tracker, "set", &withPdf, deck, visible, true);
    EXPECT_EQ(filtered.cards->kind, SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds({"1", "2"})));
    EXPECT_FALSE(filtered.deck);
    tracker.setEnabled(false);
    EXPECT_TRUE(FlashcardListRules::moveEntries(tracker, "set", nullptr, pdf, visible, false).isEmpty());

    EXPECT_EQ(FlashcardListRules::deleteTitle(1), QStringLiteral("Delete card?"));
    EXPECT_EQ(FlashcardListRules::deleteTitle(3), QStringLiteral("Delete 3 cards?"));
}

TEST(FlashcardListRules, EmptyStatesNameTheSearchTheFiltersOrTheTile)
{
    using Empty = FlashcardListRules::EmptyState;
    const FlashcardShelfTile pdf = tile("Cells.pdf", FlashcardShelfTile::Kind::pdf, "p", 12);
    struct Case {
        QString search;
        bool filters;
        std::optional<FlashcardShelfTile> drawer;
        Empty expected;
    };
    // Search text comes before filters: the first row has both, and the message names the trimmed
    // word "cell". Blanks do not count as a search, so the third row falls through to the general
    // text. A drawer tile brings its own name and page count into the message.
    const Case cases[] = {
        {"  cell ", true, std::nullopt, {"No cards match \u201Ccell\u201D.", "", "magnifyingglass", true}},
        {"", true, std::nullopt, {"No cards match these filters.", "", "magnifyingglass", false}},
        {"   ", false, std::nullopt, {"No cards yet", "Generate flashcards from a PDF or chat to get started.", "rectangle.stack", false}},
        {"", false, pdf, {"No cards from this PDF yet",
                          "Cells.pdf has 12 pages. Choose the pages to cover; the cards land here, grouped by page, as they are made.",
                          "rectangle.stack", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashcardListRules::emptyState(c.search, c.filters, c.drawer), c.expected) << c.expected.title.toStdString();
}

namespace {

// Members are initialised in the order they are declared, so repository and clock must stand above
// the view model that takes them. On destruction the model goes first.
struct Model {
    std::shared_ptr<HeldFlashcardsRepository> repository = std::make_shared<HeldFlashcardsRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(now);
    FlashcardListViewModel model{{.flashcardsRepository = repository}, "set", std::nullopt, {.clock = clock, .timeZone = QTimeZone::utc()}};

    Model() { ensureCoreApplication(); }
    // Runs one complete load. The index is taken before the load starts, so it points at the new
    // call even when earlier loads are on record. A failed assertion leaves this helper only and
    // not the calling test, which then goes on with an unloaded model.
    void loaded(const QList<Flashcard>& cards)
    {
        bool done = false;
        const std::size_t at = repository->lists.count();
        model.load([&] { done = true; });
        ASSERT_TRUE(repository->lists.waitForCount(at + 1));
        repository->lists.at(at).set_value(cards);
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
};

} // namespace

// Both loads start at the same instant of the manual clock, so their start times cannot tell which
// is newer; the model needs another way to order them.
TEST(FlashcardListViewModel, OnlyTheLatestLoadPublishesEvenAtOneInstant)
{
    Model m;
    int firstDone = 0, secondDone = 0;
    m.model.load([&] { ++firstDone; });
    // Waiting for the first call before starting the second fixes the indexes: 0 is the older load
    // and 1 the newer.
    ASSERT_TRUE(m.repository->lists.waitForCount(1));
    m.model.load([&] { ++secondDone; });
    ASSERT_TRUE(m.repository->lists.waitForCount(2));
    EXPECT_EQ(m.model.lastLoadStartedAt(), now) << "both started at one instant of the manual clock";
    m.repository->lists.at(1).set_value({card("second")});
    ASSERT_TRUE(processEventsUntil([&] { return secondDone == 1; }));
    // The older load is still held at this point, yet loading has ended, because the newer one has
    // been published.
    EXPECT_FALSE(m.model.isLoading());
    EXPECT_EQ(ids(m.model.cards()), QStringList{"second"});
    // The overtaken load still calls back, so its caller is not left waiting, but its failure may
    // neither replace the cards nor set an error.
    m.repository->lists.fail(0, "first failed late");
    ASSERT_TRUE(processEventsUntil([&] { return firstDone == 1; }));
    EXPECT_EQ(ids(m.model.cards()), QStringList{"second"});
    EXPECT_EQ(m.model.errorMessage(), std::nullopt);

    // Out of order the other way: the older success changes nothing, the newer failure keeps the cards.
    m.model.load();
    ASSERT_TRUE(m.repository->lists.waitForCount(3));
    bool thirdDone = false;
    m.model.load([&] { thirdDone = true; });
    ASSERT_TRUE(m.repository->lists.waitForCount(4));
    m.repository->lists.at(2).set_value({card("stale")});
    // Call 3 is still held, so waiting for everything to finish is not possible here; the argument
    // says that work is being held.
    settleOrFail(Settling::Held::work);
    // The end of the older load must not clear the loading state that belongs to the newer one.
    EXPECT_TRUE(m.model.isLoading());
    m.repository->lists.fail(3, "offline");
    ASSERT_TRUE(processEventsUntil([&] { return thirdDone; }));
    EXPECT_EQ(ids(m.model.cards()), QStringList{"second"});
    EXPECT_TRUE(m.model.errorMessage());
    EXPECT_FALSE(m.model.isLoading());
}

TEST(FlashcardListViewModel, SearchAndFiltersNarrowTheScopedItems)
{
    Model m;
    Flashcard accented = card("acc", Style::due, {QStringLiteral("Bio::Cells")});
    accented.answerHTML = QStringLiteral("<p>La Mitose Élémentaire</p>");
    // Each card answers to a different filter: one by its accented text and visible tag, one by a
    // hidden tag alone, one by its status and its file.
    m.loaded({accented, card("plain", Style::new_, {QStringLiteral("KC::secret")}), card("gone", Style::suspended, {}, 2, "f1")});
    struct Case {
        const char* name;
        QString search;
        QSet<Style> statuses;
        QSet<QString> tags;
        QStringList visible;
        bool active;
    };
    // The last column says whether the model reports active filters. A search of blanks narrows
    // nothing and must not count as one.
    const Case cases[] = {
        {"blanks are no search", "   ", {}, {}, {"acc", "plain", "gone"}, false},
        {"lower case without accents", "elementaire", {}, {}, {"acc"}, true},
        {"tags are searched", "cells", {}, {}, {"acc"}, true},
        {"hidden tags are not", "secret", {}, {}, {}, true},
        {"a status", "", {Style::suspended}, {}, {"gone"}, true},
        {"untagged includes hidden-only", "", {}, {FlashcardTagFilter::untaggedTag()}, {"plain", "gone"}, true},
    };
    for (const Case& c : cases) {
        // Resets search, statuses and tags, so that no row inherits something from the one before.
        m.model.clearFilters();
        m.model.setSearchText(c.search);
        m.model.setStatusFilter(c.statuses);
        m.model.setTagFilter(c.tags);
        EXPECT_EQ(ids(m.model.visibleItems()), c.visible) << c.name;
        EXPECT_EQ(m.model.hasActiveFilters(), c.active) << c.name;
    }
    // "mitose" does not occur in the card of file f1. That this card is still in scopedItems()
    // shows the scope to be a stage before the search, and the statistics count that stage.
    m.model.setSearchText("mitose");
    m.model.setFileScope(FlashcardFileScope::file("f1"));
    EXPECT_EQ(ids(m.model.scopedItems()), QStringList{"gone"});
    EXPECT_EQ(m.model.quickStats(now).total, 1) << "statistics count the scope, not the search";
    m.model.clearFilters();
    // The file scope survives clearing, and on its own it does not count as an active filter.
    EXPECT_EQ(m.model.fileScope(), FlashcardFileScope::file("f1"));
    EXPECT_FALSE(m.model.hasActiveFilters());

    // A saved card replaces its item in place; a new one goes last.
    Flashcard edited = card("acc", Style::new_);
    // Same id as the first card but new text and no due date, so the upsert has to replace the
    // item and what was derived from it.
    edited.questionHTML = QStringLiteral("<b>Edited</b>");
    // The saved cards belong to no file; with the scope still on f1 they would not be visible.
    m.model.setFileScope(std::nullopt);
    m.model.upsert(edited);
    m.model.upsert(card("fresh"));
    EXPECT_EQ(ids(m.model.cards()), (QStringList{"acc", "plain", "gone", "fresh"}));
    EXPECT_EQ(m.model.cards().first().questionPreview(), QStringLiteral("Edited"));
    EXPECT_EQ(ids(m.model.visibleItems()), (QStringList{"acc", "plain", "gone", "fresh"})) << "derived lists follow an upsert";
    EXPECT_EQ(m.model.visibleItems().first().questionPreview(), QStringLiteral("Edited"));
    m.model.setSearchText("edited");
    EXPECT_EQ(ids(m.model.visibleItems()), QStringList{"acc"}) << "a search after an upsert reads the saved text";
}

// A figure's cards hold every label of the figure in their markup: the search finds a card by its
// figure and by the label it asks for (the one the learner fixed, not what the picture printed), as
// its row reads, not by the other labels of its figure.
TEST(FlashcardListViewModel, AFiguresCardIsFoundByTheLabelItAsks)
{
    OcclusionFigure figure;
    figure.hash = QStringLiteral("spine");
    figure.width = 400;
    figure.height = 300;
    figure.caption = QStringLiteral("Vertebra");
    // m1's reading was "Spinous process", fixed by the learner to "tip".
    const QList<OcclusionSavedMask> masks{{"m1", {0.1, 0.1, 0.2, 0.1}, "tip", "learner"},
                                          {"m2", {0.4, 0.1, 0.2, 0.1}, "Lamina", "ocr"}};
    QList<Flashcard> cards;
    // Both cards are rendered from the same figure and the same masks and differ only in the label
    // they ask for.
    for (const char* target : {"m1", "m2"}) {
        Flashcard flashcard = card(QString::fromLatin1(target), Style::new_);
        flashcard.questionHTML = OcclusionCardHTML::render(figure, std::nullopt, masks, target, OcclusionMode::hideAllGuessOne, false);
        flashcard.answerHTML = OcclusionCardHTML::render(figure, std::nullopt, masks, target, OcclusionMode::hideAllGuessOne, true);
        cards << flashcard;
    }
    Model m;
    m.loaded(cards);
    const struct {
        const char* search;
        QStringList found;
    } cases[] = {{"tip", {"m1"}}, {"lamina", {"m2"}}, {"vertebra", {"m1", "m2"}}, {"spinous", {}}};
    // The caption finds both cards, and a label finds just the card that asks for it: "lamina"
    // gives m2 and not m1.
    for (const auto& c : cases) {
        m.model.setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(ids(m.model.visibleItems()), c.found) << c.search;
    }
}

TEST(FlashcardListViewModel, ADeleteBatchStopsAtItsFirstFailureAndReloads)
{
    Model m;
    m.loaded({card("1"), card("2"), card("3")});
    bool done = false;
    m.model.deleteCards({"1", "2", "3"}, [&] { done = true; });
    // The ids are marked before the first delete has been answered, so rows can show it at once
    // and a repeated request can be recognised.
    EXPECT_EQ(m.model.deletingIds(), (QSet<QString>{"1", "2", "3"}));
    // The same cards again while they are being deleted: no call, no reload.
    bool again = false;
    m.model.deleteCards({"2", "3"}, [&] { again = true; });
    // Nothing is left to do for these ids, so the callback runs before deleteCards() returns; no
    // events are processed in between.
    EXPECT_TRUE(again);
    ASSERT_TRUE(m.repository->deletes.waitForCount(1));
    // Deletes go out one at a time: the call for card 2 comes after the answer for card 1. Card 1
    // succeeds, card 2 fails, and card 3 is never sent, as the recorded ids show.
    m.repository->deletes.at(0).set_value();
    ASSERT_TRUE(m.repository->deletes.waitForCount(2));
    m.repository->deletes.fail(1, "denied");
    // Call 1 was the load in loaded(), so the second one is the reload. It follows a failure too,
    // because card 1 is already gone from the server.
    ASSERT_TRUE(processEventsUntil([&] { return m.repository->lists.count() == 2; }));
    EXPECT_EQ(m.model.deletingIds().size(), 3) << "ids stay marked until the reload ends";
    m.repository->lists.at(1).set_value({card("2"), card("3")});
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(m.repository->deletedIds, (QList<QString>{"1", "2"}));
    EXPECT_TRUE(m.model.deletingIds().isEmpty());
    EXPECT_TRUE(m.model.deleteFailure());
    EXPECT_EQ(ids(m.model.cards()), (QStringList{"2", "3"}));
}

// The order is change, reload, then report. The result is still empty while the reload is held.
TEST(FlashcardListViewModel, AFailedStateChangeStillReloadsAndReportsFalse)
{
    Model m;
    m.loaded({card("1")});
    std::optional<bool> result;
    m.model.changeCardState(FlashcardStateChange::bury(), {"1"}, [&](bool ok) { result = ok; });
    ASSERT_TRUE(m.repository->changes.waitForCount(1));
    m.repository->changes.fail(0, "denied");
    ASSERT_TRUE(processEventsUntil([&] { return m.repository->lists.count() == 2; }));
    // The reload brings the card back as due and not as buried. The list shows what the repository
    // holds after the failure, not what was asked for.
    m.repository->lists.at(1).set_value({card("1", Style::due)});
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(m.model.errorMessage()) << "set after the reload cleared it";
    EXPECT_EQ(m.model.cards().first().status, Style::due);
}

// A busy model refuses by answering at once and sends nothing, so a double click cannot start a
// second request.
TEST(FlashcardListViewModel, BusyGuardsRefuseASecondShareRevokeOrExport)
{
    Model m;
    m.model.createShare(false);
    EXPECT_TRUE(m.model.isSharing());
    m.model.createShare(true);
    std::optional<bool> revoked;
    m.model.revokeShare([&](bool ok) { revoked = ok; });
    // The answer is there without any events being processed: revoking while a share is being made
    // is turned down on the spot.
    EXPECT_EQ(revoked, false);
    ASSERT_TRUE(m.repository->shares.waitForCount(1));
    // A rejection by the server with status 403 marks the share as refused.
    m.repository->shares.at(0).set_exception(std::make_exception_ptr(ServerRejectionError(403, "Sharing is off for this subject.")));
    ASSERT_TRUE(processEventsUntil([&] { return !m.model.isSharing(); }));
    EXPECT_TRUE(m.model.shareRefused());
    // One entry, and it is false: the second attempt, which asked for a refresh, never reached the
    // repository.
    EXPECT_EQ(m.repository->shareRefreshes, QList<bool>{false});
    m.model.createShare(false);
    EXPECT_FALSE(m.model.shareRefused()) << "a new attempt clears the refusal";
    ASSERT_TRUE(m.repository->shares.waitForCount(2));
    m.repository->shares.at(1).set_value(deckShare("https://x.test/s", 3));
    ASSERT_TRUE(processEventsUntil([&] { return m.model.share().has_value(); }));
    EXPECT_FALSE(m.model.shareRefused());

    int answered = 0;
    std::optional<FlashcardApkgExport> second;
    m.model.exportApkg(std::nullopt, [&](const auto&) { ++answered; });
    m.model.exportApkg(QList<QString>{"1"}, [&](const auto& exported) {
        second = exported;
        ++answered;
    });
    // The first export is still held, so this one answer belongs to the second, which was refused
    // with no value. The first answers later and brings the count to 2.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(second, std::nullopt);
    ASSERT_TRUE(m.repository->exports.waitForCount(1));
    m.repository->exports.at(0).set_value(apkg("https://x.test/deck.apkg"));
    ASSERT_TRUE(processEventsUntil([&] { return answered == 2; }));
    // Only the first request was recorded, the one without card ids; the list with card "1" was
    // never sent.
    EXPECT_EQ(m.repository->exportedIds, (QList<std::optional<QList<QString>>>{std::nullopt}));
}

}  // namespace flashcard_list_tests
