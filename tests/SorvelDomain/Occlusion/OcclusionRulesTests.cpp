/*
 * Checks the occlusion rules for reading order, queue wording, search, figure plans, labels and
 * joining by comparing results with fixed expected values, plus seeded random boxes where a rule
 * must hold for arbitrary geometry. Two small builders turn a few arguments into masks and labels,
 * and the tables feed those to the rule functions and compare ids, texts or whole values. Box
 * coordinates run x, y, width, height, mostly as fractions of the figure. Tests share no mutable
 * fixture; the one global they change is Qt's default locale, which a scope guard puts back.
 */
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionFigurePlan.h"
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelDomain/Occlusion/OcclusionLabel.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace sorvel;
namespace occlusion_rules_tests {

using sorvel::testing::idsOf;

namespace {

// Quiet NaN compares unequal to everything, itself included, so one that reached a sort key would
// break the ordering. The reading key tests feed it in on purpose.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Without a decision the mask gets no selection at all, and any reason or code passed along is
// ignored. That differs from a selection with an empty reason, which is what passing just a
// decision gives.
OcclusionMask mask(const QString& id, OcclusionBox box, const QString& label = QStringLiteral("Label"),
                   std::optional<QString> decision = std::nullopt, const QString& reason = {},
                   std::optional<QString> code = std::nullopt, std::optional<QString> source = std::nullopt)
{
    // Source is the last parameter here but the fourth member of the aggregate, so the order in
    // this initialiser matters.
    OcclusionMask m{id, box, label, source, std::nullopt, std::nullopt};
    if (decision)
        m.selection = OcclusionSelection{*decision, reason, code};
    return m;
}

// Builds a label in the doubt lane whose read and current text are equal. An empty box list is
// allowed and yields a label without pieces, which the ordering and partner tests rely on.
OcclusionLabel label(const QString& id, const QString& text, QList<OcclusionBox> boxes,
                     OcclusionLabel::State state = OcclusionLabel::State::open)
{
    OcclusionLabel l;
    l.id = id;
    l.read = l.text = text;
    l.lane = OcclusionLabel::Lane::doubt;
    l.state = state;
    // The first piece carries the label's own id and later ones add their index, so label "l" with
    // two boxes gets pieces "l" and "l.1". The partner test uses that shared id to make two labels
    // collide.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        l.pieces.append({i == 0 ? id : id + u'.' + QString::number(i), boxes[i], text, QStringLiteral("ocr")});
    return l;
}

// Scope guard for the process-wide default locale. Give it a name when using it: an unnamed
// temporary would restore the old locale at the end of its own statement.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }

private:
    // Default-constructed before the constructor body runs, so it holds the default locale in
    // force until then. Assigning it in the body after setDefault would save the new locale
    // instead.
    QLocale previous_;
};

} // namespace

TEST(OcclusionQueueRules, ReadingRowsAndOrder)
{
    // A row is 0.02 high and comes from the box's vertical centre, rounded to the nearest with
    // halves going up. 0.305 / 0.02 = 15.25 gives 15, 0.01 / 0.02 = 0.5 gives 1, and -0.05 / 0.02
    // = -2.5 gives -2, where rounding away from zero would give -3.
    const struct {
        double centre;
        qint64 row;
    } rows[] = {{0.30, 15}, {0.305, 15}, {0.32, 16}, {0.0, 0}, {0.01, 1}, {-0.05, -2}};
    for (const auto& c : rows) {
        SCOPED_TRACE(c.centre);
        // The fixed height of 0.02 puts the centre 0.01 below the top edge, hence the subtraction
        // to get y back from the wanted centre.
        EXPECT_EQ(OcclusionQueueRules::readingKey({0.5, c.centre - 0.01, 0.1, 0.02}).row, c.row);
    }
    // Boxes from the server that are not finite count as 0; rows beyond 64 bits saturate.
    EXPECT_EQ(OcclusionQueueRules::readingKey({notANumber, notANumber, 0.1, 0.2}), (OcclusionQueueRules::ReadingKey{5, 0}));
    // The key's x is the left edge, not the centre, and each bad coordinate is replaced by itself:
    // above, a NaN y still leaves the height of 0.2, so the centre is 0.1 and the row 5.
    EXPECT_EQ(OcclusionQueueRules::readingKey({infinity, 0.1, infinity, 0}).x, 0);
    EXPECT_EQ(OcclusionQueueRules::readingKey({0, 1e300, 0, 0}).row, std::numeric_limits<qint64>::max());
    EXPECT_EQ(OcclusionQueueRules::readingKey({0, -1e300, 0, 0}).row, std::numeric_limits<qint64>::min());
    // The coordinate is finite, but dividing it by a row height of 0.02 passes the largest double,
    // so saturation must cope with an infinite quotient as well as a merely huge one.
    EXPECT_EQ(OcclusionQueueRules::readingKey({0, 1.7e308, 1.7e308, 0}).row, std::numeric_limits<qint64>::max());

    // Same row: left to right although the right one sits higher; no pieces keep their order.
    const QList<OcclusionMask> masks{mask("right", {0.6, 0.29, 0.1, 0.02}), mask("left", {0.1, 0.295, 0.1, 0.02}),
                                     mask("below", {0.0, 0.31, 0.1, 0.02})};
    EXPECT_EQ(idsOf(OcclusionQueueRules::readingOrder(masks, [](const OcclusionMask& m) { return m.box; })),
              QStringList({"left", "right", "below"}));
    const QList<OcclusionLabel> bare{label("b", "B", {}), label("a", "A", {})};
    EXPECT_EQ(idsOf(OcclusionQueueRules::readingOrder(bare, [](const OcclusionLabel&) { return OcclusionBox{}; })),
              QStringList({"b", "a"}));
}

// Sorting with a comparison that is not a strict weak order is undefined behaviour in C++, and box
// values may be NaN, infinite or enormous. Random mixes of such values check the comparison as
// well as the sorted result.
TEST(OcclusionQueueRules, ReadingOrderIsAStrictTotalOrderOverAnyBoxes)
{
    // The fixed seed makes the engine yield the same sequence on each run, so a failing round can
    // be reproduced.
    std::mt19937_64 random(86);
    // The two zeros must compare as equal, the huge values push rows into saturation, and 0.3 and
    // 0.305 repeat often enough to produce ties.
    const double specials[] = {notANumber, infinity, -infinity, 0.0, -0.0, 1e308, -1e308, 0.3, 0.305};
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    // About one value in four is a special one; the others fall slightly outside the unit range at
    // both ends, so negative rows occur too.
    const auto value = [&] { return random() % 4 == 0 ? specials[random() % std::size(specials)] : unit(random); };
    for (int round = 0; round < 200; ++round) {
        QList<OcclusionMask> masks;
        for (int i = 0; i < 40; ++i)
            masks.append(mask(QString::number(i), {value(), value(), value(), value()}));
        const QList<OcclusionMask> ordered =
            OcclusionQueueRules::readingOrder(masks, [](const OcclusionMask& m) { return m.box; });
        ASSERT_EQ(ordered.size(), masks.size());
        for (qsizetype i = 1; i < ordered.size(); ++i) {
            const auto a = OcclusionQueueRules::readingKey(ordered[i - 1].box);
            const auto b = OcclusionQueueRules::readingKey(ordered[i].box);
            ASSERT_FALSE(OcclusionQueueRules::readsBefore(b, a));
            // If neither key reads before the other, they tie. Ids are the insertion index, so a
            // rising id shows that ties keep their input order, which means the sort has to be
            // stable.
            if (!OcclusionQueueRules::readsBefore(a, b)) {
                ASSERT_LT(ordered[i - 1].id.toInt(), ordered[i].id.toInt());
            }
        }
        // Irreflexive and asymmetric for every pair, so sorting is well defined.
        for (const OcclusionMask& a : masks)
            for (const OcclusionMask& b : masks) {
                // The two loops also pair each mask with itself. For such a pair both calls are
                // the same, so the combined check fails if a key reads before itself.
                const auto ka = OcclusionQueueRules::readingKey(a.box);
                const auto kb = OcclusionQueueRules::readingKey(b.box);
                ASSERT_FALSE(OcclusionQueueRules::readsBefore(ka, kb) && OcclusionQueueRules::readsBefore(kb, ka));
            }
    }
}

TEST(OcclusionQueueRules, DurationsNotesTitlesAndSearch)
{
    // A figure counts as 12 seconds, with at least one figure assumed, so 0 and -3 read like 1.
    // Seconds are left out when they are zero: 5 figures make 60 s, "about 1 min", while 6 make 72
    // s, "about 1 min 12 s".
    const struct {
        qint64 figures;
        const char* text;
    } durations[] = {{0, "about 12 s"},      {1, "about 12 s"},       {4, "about 48 s"},  {5, "about 1 min"},
                     {6, "about 1 min 12 s"}, {7, "about 1 min 24 s"}, {10, "about 2 min"}, {-3, "about 12 s"}};
    for (const auto& c : durations)
        EXPECT_EQ(OcclusionQueueRules::durationText(c.figures), c.text) << c.figures;
    EXPECT_EQ(OcclusionQueueRules::readingNote(6), "First labels in about 12 s, all read in about 1 min 12 s. Up to 10 per run.");
    // The argument is the page number as shown, starting at 1. The candidates below hold a page
    // index starting at 0 instead, so index 4 reads "Page 5".
    EXPECT_EQ(OcclusionQueueRules::droppedFigureNote(1), "p. 1 had no labels, so it was dropped.");

    const auto candidate = [](qint64 page, std::optional<QString> caption, std::optional<QString> heading) {
        OcclusionFigureCandidate c;
        c.pageIndex = page;
        c.caption = caption;
        c.heading = heading;
        return c;
    };
    // The caption wins, then the heading, then the page number. Text that is blank after trimming
    // counts as missing, so a caption of spaces falls through to the heading.
    EXPECT_EQ(OcclusionQueueRules::pageText(candidate(0, "  Figure 3.2\n", "Heart")), "Figure 3.2");
    EXPECT_EQ(OcclusionQueueRules::pageText(candidate(0, "   ", " Heart\n")), "Heart");
    EXPECT_EQ(OcclusionQueueRules::pageText(candidate(4, std::nullopt, "\t")), "Page 5");

    // Words are lower-cased runs of letters and digits; punctuation such as the hyphen or the
    // ellipsis splits them.
    EXPECT_EQ(OcclusionQueueRules::searchWords("Herz-Kreislauf, ÄRA 12b…x"), QStringList({"herz", "kreislauf", "ära", "12b", "x"}));
    // A combining accent belongs to its word and is not composed: the decomposed and the
    // precomposed é both come out as they went in.
    EXPECT_EQ(OcclusionQueueRules::searchWords("e\u0301t\u00E9 !!"), QStringList({"e\u0301t\u00E9"}));
    const OcclusionFigureCandidate figure = candidate(11, "Figure 3.2", "Heartbeat");
    // A query is cut into words and each must be found, so "3.5" fails because there is no 5. A
    // query with no words matches everything. Page index 11 is page 12, which both "p12" and "page
    // 12" find.
    const struct {
        const char* query;
        bool matches;
    } searches[] = {{"", true},      {"?!,", true},     {"fig 3", true}, {"p12", true}, {"page 12", true},
                    {"heart", true}, {"FIGURE", true},  {"xyz", false},  {"p13", false}, {"3.5", false}};
    for (const auto& c : searches)
        EXPECT_EQ(OcclusionQueueRules::matchesSearch(figure, c.query), c.matches) << c.query;
    // The start of a number is enough: index 120 is page 121, and "12" finds it.
    EXPECT_TRUE(OcclusionQueueRules::matchesSearch(candidate(120, std::nullopt, std::nullopt), "page 12"));
}

TEST(OcclusionFigurePlan, ReasonClassifiers)
{
    using C = OcclusionVisibleCategory;
    using A = OcclusionAskReason;
    // Reasons are matched by how they begin, ignoring case and leading white space: "  Heading:
    // figure title" is a heading, "the heading" is not. Unrecognised or absent reasons fall back
    // to speck and unchecked. The bare word "note" is unrecognised too; it is "Context line" that
    // leads to the note category.
    const struct {
        std::optional<QString> reason;
        C category;
        A ask;
    } cases[] = {
        {std::nullopt, C::speck, A::unchecked},
        {"  Heading: figure title", C::heading, A::unchecked},
        {"HEADING", C::heading, A::unchecked},
        {"note", C::speck, A::unchecked},
        {"Context line", C::note, A::unchecked},
        {"explanatory text about it", C::text, A::unchecked},
        {"\nIncomplete annotation", C::piece, A::fragment},
        {"uncertain transcription", C::piece, A::unsure},
        {"Check the label spelling", C::speck, A::lowConfidence},
        {"the heading", C::speck, A::unchecked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.value_or("(none)").toStdString());
        EXPECT_EQ(OcclusionQueueRules::visibleCategory(c.reason), c.category);
        EXPECT_EQ(OcclusionQueueRules::askReason(c.reason), c.ask);
    }
    EXPECT_EQ(occlusionAskReasonExplanation(A::unchecked), "Not checked automatically.");
    EXPECT_EQ(toRaw(A::lowConfidence), "low-confidence");
    // Raw names are matched with exact case, unlike the reasons above, and a failed lookup gives
    // an empty optional instead of a fallback value.
    EXPECT_EQ(fromRaw<C>(u"Note"), std::nullopt);
}

TEST(OcclusionFigurePlan, PlansProposals)
{
    using State = OcclusionFigurePlan::State;
    // In reading order these run high, mid, low, whatever order the names are declared in.
    const OcclusionBox low{0.1, 0.8, 0.1, 0.02}, high{0.5, 0.1, 0.1, 0.02}, mid{0.2, 0.5, 0.1, 0.02};
    const QList<OcclusionDroppedText> dropped{{"Fig. 1", "heading", high}, {"x", "speck", low}};
    const auto proposal = [&](QList<OcclusionMask> masks, std::optional<QList<OcclusionMask>> review,
                              QList<OcclusionDroppedText> drop, std::optional<QList<QString>> warnings) {
        OcclusionProposal p;
        p.masks = masks;
        p.reviewMasks = review;
        p.dropped = drop;
        p.warnings = warnings;
        return p;
    };
    // Decisions are compared with exact case. "Keep" and "KEEP" are there to show that they are
    // not taken as "keep", and a mask without a selection counts as kept.
    const QList<OcclusionMask> masks{mask("k", low, "A", "keep"), mask("none", high),
                                     mask("K", mid, "B", "Keep"), mask("KK", mid, "C", "KEEP"),
                                     mask("r", mid, "D", "review")};
    const QList<OcclusionMask> review{mask("q", low, "E", "review"), mask("Q", mid, "F", "Review"),
                                      mask("x", mid, "G", "exclude", "explanatory text"), mask("bare", mid)};

    // An empty warning list means the check finished, just as an absent list does. Only "none" and
    // "k" become clean, and only "q" becomes a question; K, KK, r, Q and bare appear in no list of
    // the ready plan.
    OcclusionFigurePlan plan = OcclusionQueueRules::planFigure(proposal(masks, review, dropped, QList<QString>()));
    EXPECT_EQ(plan.state, State::ready);
    EXPECT_EQ(idsOf(plan.clean), QStringList({"none", "k"}));
    EXPECT_EQ(idsOf(plan.questions), QStringList({"q"}));
    EXPECT_TRUE(plan.unchecked.isEmpty());
    // Excluded review masks come first, then dropped texts in their original order under ids
    // numbered from 0. The list as a whole is not in reading order: x lies below dropped:0 and
    // still precedes it.
    EXPECT_EQ(idsOf(plan.visible), QStringList({"x", "dropped:0", "dropped:1"}));
    EXPECT_EQ(plan.visible[0], (OcclusionVisibleText{"x", "G", mid, OcclusionVisibleCategory::text, "explanatory text"}));
    EXPECT_EQ(plan.visibleCounts, (OcclusionVisibleCounts{.heading = 1, .text = 1, .speck = 1}));

    // One warning: everything unchecked, in reading order, excluded masks too.
    plan = OcclusionQueueRules::planFigure(proposal(masks, review, dropped, QList<QString>{"timeout"}));
    EXPECT_EQ(plan.state, State::incomplete);
    EXPECT_TRUE(plan.clean.isEmpty() && plan.questions.isEmpty());
    // Masks and review masks are merged before sorting, so the six boxes at mid keep the order K,
    // KK, r from the first list, then Q, x, bare from the second. Here x moves from the visible
    // texts to the unchecked ones.
    EXPECT_EQ(idsOf(plan.unchecked), QStringList({"none", "K", "KK", "r", "Q", "x", "bare", "k", "q"}));
    EXPECT_EQ(idsOf(plan.visible), QStringList({"dropped:0", "dropped:1"}));
    // A warning outranks emptiness: with no masks at all the figure is still incomplete, not
    // nothing.
    EXPECT_EQ(OcclusionQueueRules::planFigure(proposal({}, std::nullopt, {}, QList<QString>{"w"})).state, State::incomplete);

    EXPECT_EQ(OcclusionQueueRules::planFigure(proposal({}, std::nullopt, {}, std::nullopt)), OcclusionFigurePlan{});
    // Dropped texts alone do not make a figure ready, yet they are still counted among the visible
    // ones.
    plan = OcclusionQueueRules::planFigure(proposal({}, QList<OcclusionMask>{}, dropped, std::nullopt));
    EXPECT_EQ(plan.state, State::nothing);
    EXPECT_EQ(plan.visibleCounts.total(), 2);
    // Absent review masks: no questions and no excluded texts.
    plan = OcclusionQueueRules::planFigure(proposal(masks, std::nullopt, {}, std::nullopt));
    EXPECT_TRUE(plan.questions.isEmpty() && plan.visible.isEmpty());
}

// Read as the program reads it, with English's plural forms loaded: one piece keeps the plural wording.
TEST(OcclusionFigurePlan, SummarySentence)
{
    sorvel::testing::ensureCoreApplication();
    EXPECT_EQ(OcclusionVisibleText::summary({}), "Nothing was read on it.");
    EXPECT_EQ(OcclusionVisibleText::summary({.note = 1}), "All 1 pieces read on it are a note (1).");
    EXPECT_EQ(OcclusionVisibleText::summary({.note = 1, .piece = 3}), "All 4 pieces read on it are a note (1) or a label piece (3).");
    // Zero counts are left out of the sentence, and the total is the sum, 1 + 2 + 1 = 4. The parts
    // follow a fixed order with running text ahead of headings, whatever the order of the fields
    // or the size of the counts.
    const OcclusionVisibleCounts three{.note = 0, .heading = 1, .text = 2, .piece = 0, .speck = 1};
    EXPECT_EQ(OcclusionVisibleText::summary(three), "All 4 pieces read on it are running text (2), a heading (1), or a speck (1).");
    {
        // The locale decides how the list is joined, not the language of the sentence: German
        // changes the last joint to "oder" without a comma. The inner block ends before the
        // British guard is built, so that one saves the restored default.
        const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(OcclusionVisibleText::summary(three), "All 4 pieces read on it are running text (2), a heading (1) oder a speck (1).");
    }
    const DefaultLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(OcclusionVisibleText::summary(three), "All 4 pieces read on it are running text (2), a heading (1) or a speck (1).");
}

TEST(OcclusionLabels, FromMasksAndDroppedTexts)
{
    using Lane = OcclusionLabel::Lane;
    using State = OcclusionLabel::State;
    const OcclusionBox box{0.1, 0.2, 0.3, 0.04};
    // When a code is present it alone sets the fragment and prose flags: "other" switches off a
    // reason that says "explanatory text". Without a code, the reason must begin with "incomplete
    // annotation" to mean a fragment, whereas a prose phrase may stand anywhere in it. The label's
    // own text sets neither flag, as the first row shows.
    const struct {
        const char* name;
        OcclusionMask mask;
        Lane lane;
        QString source;
        bool fragment;
        bool prose;
        QString reason;
    } cases[] = {
        {"no selection", mask("a", box, "explanatory text, incomplete annotation"), Lane::clean, "ocr", false, false, ""},
        {"prose code", mask("a", box, "x", "keep", "fine", "prose", "vision"), Lane::clean, "vision", false, true, "fine"},
        {"other code", mask("a", box, "x", "review", "explanatory text", "other"), Lane::doubt, "ocr", false, false, "explanatory text"},
        {"fragment code", mask("a", box, "x", "review", "", "incomplete-annotation"), Lane::doubt, "ocr", true, false, ""},
        {"reason fragment", mask("a", box, "x", "review", "  INCOMPLETE Annotation here"), Lane::doubt, "ocr", true, false, "  INCOMPLETE Annotation here"},
        {"fragment mid-reason", mask("a", box, "x", "review", "an incomplete annotation"), Lane::doubt, "ocr", false, false, "an incomplete annotation"},
        {"prose reason", mask("a", box, "x", "exclude", "This is NOT A DIAGRAM LABEL at all"), Lane::hidden, "user", false, true, "This is NOT A DIAGRAM LABEL at all"},
        {"hidden from ocr", mask("a", box, "x", "exclude", "", std::nullopt, "ocr"), Lane::hidden, "user", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OcclusionLabel l = OcclusionLabel::fromMask(c.mask, c.lane, State::open);
        ASSERT_EQ(l.pieces.size(), 1);
        // The source defaults to "ocr" when the mask names none, but the hidden lane turns it into
        // "user" even over an explicit "ocr".
        EXPECT_EQ(l.pieces[0], (OcclusionPiece{"a", box, l.text, c.source}));
        EXPECT_EQ(l.lane, c.lane);
        EXPECT_EQ(l.fragment, c.fragment);
        EXPECT_EQ(l.prose, c.prose);
        EXPECT_EQ(l.reason, c.reason);
        EXPECT_FALSE(l.asked || l.joined);
    }
    // Text is trimmed, so a label of pure white space ends up empty but still exists. Reasons are
    // kept untouched, spaces included.
    const OcclusionLabel blank = OcclusionLabel::fromMask(mask("s", box, " \n\t "), Lane::clean, State::cover);
    EXPECT_TRUE(blank.read.isEmpty() && blank.text.isEmpty());

    // The id is built from the index as given, matching the ids of dropped texts in a figure plan.
    // The reason sets both flags at once: after trimming it begins with the fragment phrase, and
    // it contains the prose phrase further on.
    const OcclusionLabel third = OcclusionLabel::fromDropped({" Aorta\n", " incomplete annotation; explanatory text", box}, 2);
    EXPECT_EQ(third, (OcclusionLabel{.id = "dropped:2", .pieces = {{"dropped:2", box, "Aorta", "user"}}, .read = "Aorta",
                                     .text = "Aorta", .lane = Lane::hidden, .reason = " incomplete annotation; explanatory text",
                                     .state = State::open, .fragment = true, .prose = true}));

    EXPECT_EQ(fromRaw<Lane>(u"doubt"), Lane::doubt);
    EXPECT_EQ(fromRaw<Lane>(u"Doubt"), std::nullopt);
    EXPECT_EQ(fromRaw<Lane>(u""), std::nullopt);
}

TEST(OcclusionLabels, QueueAndNotes)
{
    using Lane = OcclusionLabel::Lane;
    using State = OcclusionLabel::State;
    const auto make = [](Lane lane, State state, bool asked, bool joined = false, QString reason = {}) {
        // Two boxes give the label two pieces, the number that the joined note reports.
        OcclusionLabel l = label("l", "text", {{0, 0, 0.1, 0.1}, {0.2, 0, 0.1, 0.1}}, state);
        l.lane = lane;
        l.asked = asked;
        l.joined = joined;
        l.reason = reason;
        return l;
    };
    // A label must be open to be queued, and asking brings in even clean or hidden ones. For the
    // note, joined comes first, then the unchecked lane; being asked is mentioned for clean and
    // hidden labels, while a doubtful one explains its reason instead.
    const struct {
        const char* name;
        OcclusionLabel label;
        bool inQueue;
        QString note;
    } cases[] = {
        {"joined unchecked", make(Lane::unchecked, State::open, false, true), true, "Joined from 2 pieces."},
        {"asked unchecked", make(Lane::unchecked, State::open, true), true, "Not checked: the label check did not finish on this figure."},
        {"asked doubt", make(Lane::doubt, State::open, true, false, "uncertain transcription"), true, "The reading is unsure. Check the spelling."},
        {"asked clean", make(Lane::clean, State::open, true), true, "You asked to check this one."},
        {"open clean", make(Lane::clean, State::open, false, false, "check the label"), false, "Read as a label, but the reading is doubtful."},
        {"covered doubt", make(Lane::doubt, State::cover, true), false, "Not checked automatically."},
        {"visible unchecked", make(Lane::unchecked, State::visible, true), false, "Not checked: the label check did not finish on this figure."},
        {"asked hidden", make(Lane::hidden, State::open, true), true, "You asked to check this one."},
        {"drawn", make(Lane::drawn, State::open, false), false, "Not checked automatically."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.label.inQueue(), c.inQueue);
        EXPECT_EQ(c.label.joinedNote(), c.note);
    }
}

TEST(OcclusionJoinRules, StandAloneLettersAndBoxes)
{
    // Prose stands alone whatever its text. Otherwise one or two letters suffice, or plain
    // capitals throughout: "1b" has one letter and "D.N.A." reduces to DNA. Capitals outside A to
    // Z do not count, so "ÄTP" does not stand alone.
    const struct {
        const char* text;
        bool prose;
        bool standsAlone;
    } cases[] = {{"ATP", false, true},  {"Atp", false, false}, {"Atp", true, true},     {"ab", false, true},
                 {"1b", false, true},   {"D.N.A.", false, true}, {"ÄTP", false, false}, {"ventricle", false, false},
                 {"ventricle", true, true}, {"𝐀𝐁𝐂", false, false}};
    for (const auto& c : cases) {
        OcclusionLabel l = label("l", c.text, {{}});
        l.prose = c.prose;
        EXPECT_EQ(OcclusionJoinRules::standsAlone(l), c.standsAlone) << c.text << " prose " << c.prose;
    }
    // Digits, punctuation and combining marks are removed, while a letter stored as a surrogate
    // pair stays whole.
    EXPECT_EQ(OcclusionJoinRules::letters("a1-b\u0301Ω𝐀"), "abΩ𝐀");
    EXPECT_FALSE(OcclusionJoinRules::hasNonCapital(""));
    EXPECT_TRUE(OcclusionJoinRules::hasNonCapital("ABc"));

    EXPECT_EQ(OcclusionJoinRules::unionBox({}), OcclusionBox{});
    // The right edge is max(0.18, 0.4) = 0.4 and the bottom max(0.52, 0.7) = 0.7, so taking off
    // the smallest x and y, 0.1 and 0.4, leaves 0.3 for both width and height.
    const OcclusionBox joined = OcclusionJoinRules::unionBox({{0.1, 0.5, 0.08, 0.02}, {0.3, 0.4, 0.1, 0.3}});
    EXPECT_DOUBLE_EQ(joined.x, 0.1);
    EXPECT_DOUBLE_EQ(joined.y, 0.4);
    EXPECT_DOUBLE_EQ(joined.w, 0.3);
    EXPECT_DOUBLE_EQ(joined.h, 0.3);

    std::mt19937_64 random(1086);
    std::uniform_real_distribution<double> unit(-0.5, 1.5), size(0, 0.5);
    for (int round = 0; round < 500; ++round) {
        QList<OcclusionBox> boxes;
        for (int i = 0, n = 1 + int(random() % 6); i < n; ++i)
            boxes.append({unit(random), unit(random), size(random), size(random)});
        const OcclusionBox u = OcclusionJoinRules::unionBox(boxes);
        for (const OcclusionBox& b : boxes) {
            ASSERT_LE(u.x, b.x);
            ASSERT_LE(u.y, b.y);
            // Width and height are differences, so adding them back to the corner may round
            // slightly below the true edge. The left and top edges are plain minimums and need no
            // tolerance.
            ASSERT_GE(u.x + u.w + 1e-12, b.x + b.w);
            ASSERT_GE(u.y + u.h + 1e-12, b.y + b.h);
        }
    }
}

TEST(OcclusionJoinRules, PartnersAndNearbyLabels)
{
    // Spans x 0.10 to 0.18 and y 0.50 to 0.52. The candidates are measured from these edges:
    // "near" leaves a gap of 0.01, "far" one of 0.04.
    const OcclusionLabel left = label("left", "Left", {{0.10, 0.50, 0.08, 0.02}});
    // "ventricle" does not stand alone, so position and state decide whether these labels qualify.
    const auto at = [](const QString& id, OcclusionBox box, OcclusionLabel::State state = OcclusionLabel::State::open) {
        return label(id, "ventricle", {box}, state);
    };
    const auto partnerIds = [&](QList<OcclusionLabel> others) {
        // The label itself is part of the list, as it would be on a figure, and must not come back
        // as its own partner.
        return idsOf(OcclusionJoinRules::partners(QList<OcclusionLabel>{left} + others, left));
    };
    EXPECT_EQ(partnerIds({at("near", {0.19, 0.50, 0.10, 0.02})}), QStringList({"near"}));
    EXPECT_EQ(partnerIds({at("far", {0.22, 0.50, 0.10, 0.02})}), QStringList());
    EXPECT_EQ(partnerIds({at("before", {0.0, 0.505, 0.09, 0.02})}), QStringList({"before"}));
    EXPECT_EQ(partnerIds({at("below", {0.105, 0.525, 0.3, 0.02})}), QStringList({"below"}));
    EXPECT_EQ(partnerIds({at("twoBelow", {0.10, 0.56, 0.08, 0.02})}), QStringList());
    EXPECT_EQ(partnerIds({at("covered", {0.19, 0.50, 0.10, 0.02}, OcclusionLabel::State::cover)}), QStringList());
    EXPECT_EQ(partnerIds({label("ATP", "ATP", {{0.19, 0.50, 0.10, 0.02}})}), QStringList());
    EXPECT_EQ(partnerIds({}), QStringList());
    // Best first; among equal scores the earliest labels.
    EXPECT_EQ(partnerIds({at("a", {0.40, 0.50, 0.08, 0.02}), at("b", {0.10, 0.53, 0.08, 0.02}),
                          at("c", {0.10, 0.53, 0.08, 0.02}), at("d", {0.10, 0.53, 0.08, 0.02})}),
              QStringList({"b", "c"}));
    EXPECT_EQ(partnerIds({at("stacked", {0.10, 0.53, 0.08, 0.02}), at("beside", {0.185, 0.50, 0.08, 0.02})}),
              QStringList({"beside", "stacked"}));
    // A candidate sharing a piece id, and one without pieces, never pass.
    OcclusionLabel sharing = at("sharing", {0.19, 0.50, 0.10, 0.02});
    // Overwrites the piece id with that of the label being joined; the position alone would
    // qualify, as "near" shows.
    sharing.pieces[0].id = "left";
    EXPECT_EQ(partnerIds({sharing, label("empty", "ventricle", {})}), QStringList());

    const QList<OcclusionLabel> figure{left, at("covered", {0.9, 0.5, 0.05, 0.02}, OcclusionLabel::State::cover),
                                       at("up", {0.1, 0.2, 0.08, 0.02}), label("A", "A", {{0.1, 0.5, 0.1, 0.1}}),
                                       at("side", {0.5, 0.5, 0.08, 0.02})};
    // Unlike partners, covered labels are included here. Distances are about 0.3 to "up", 0.4 to
    // "side" and 0.8 to "covered"; the label itself and "A" are left out.
    EXPECT_EQ(idsOf(OcclusionJoinRules::nearbyLabels(figure, left, 10, 1, 1)), QStringList({"up", "side", "covered"}));
    EXPECT_EQ(idsOf(OcclusionJoinRules::nearbyLabels(figure, left, 10, 4, 1)), QStringList({"up", "side", "covered"}));
    // On a tall figure vertical distances grow.
    EXPECT_EQ(idsOf(OcclusionJoinRules::nearbyLabels(figure, left, 10, 1, 4)), QStringList({"side", "covered", "up"}));
    EXPECT_EQ(idsOf(OcclusionJoinRules::nearbyLabels(figure, left, 1, 1, 1)), QStringList({"up"}));
    EXPECT_TRUE(OcclusionJoinRules::nearbyLabels(figure, left, 0, 1, 1).isEmpty());
    EXPECT_TRUE(OcclusionJoinRules::nearbyLabels({left}, left, 5, 1, 1).isEmpty());
    // A figure size of zero must not lose labels; just the count is checked, not the order.
    EXPECT_EQ(OcclusionJoinRules::nearbyLabels(figure, left, 10, 0, 0).size(), 3);
}

TEST(OcclusionJoinRules, JoinedText)
{
    // Order comes from the boxes, not the arguments, except on a tie, where the first argument
    // leads. Tall boxes whose heights overlap read left to right: "right" has its centre at 0.15
    // and "left" at 0.35, so going by rows alone would swap them.
    const struct {
        const char* name;
        OcclusionLabel a;
        OcclusionLabel b;
        QString text;
    } cases[] = {
        {"same row", label("a", "ventricle", {{0.3, 0.50, 0.1, 0.02}}), label("b", "Left", {{0.1, 0.505, 0.1, 0.02}}), "Left ventricle"},
        {"same row, left first", label("b", "Left", {{0.1, 0.505, 0.1, 0.02}}), label("a", "ventricle", {{0.3, 0.50, 0.1, 0.02}}), "Left ventricle"},
        {"rows", label("a", "lower", {{0.0, 0.6, 0.1, 0.02}}), label("b", "upper", {{0.5, 0.2, 0.1, 0.02}}), "upper lower"},
        {"tall side by side", label("a", "right", {{0.5, 0.0, 0.02, 0.3}}), label("b", "left", {{0.2, 0.2, 0.02, 0.3}}), "left right"},
        {"tall stacked", label("a", "bottom", {{0.2, 0.5, 0.02, 0.3}}), label("b", "top", {{0.21, 0.1, 0.02, 0.3}}), "top bottom"},
        {"equal keys keep a first", label("a", "one", {{0.2, 0.2, 0.1, 0.02}}), label("b", "two", {{0.2, 0.2, 0.1, 0.02}}), "one two"},
        {"spaces", label("a", "  Left\t\n", {{0.1, 0.5, 0.1, 0.02}}), label("b", " right\u00A0\u2003 ventricle ", {{0.3, 0.5, 0.1, 0.02}}),
         "Left right ventricle"},
        {"U+0085 kept", label("a", "\u0085a\u0085", {{0.1, 0.5, 0.1, 0.02}}), label("b", "\uFEFFb\u3000", {{0.3, 0.5, 0.1, 0.02}}),
         "\u0085a\u0085 b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OcclusionJoinRules::joinedText(c.a, c.b), c.text) << c.name;
    // The set of spaces differs from Qt's own: U+FEFF is stripped and U+0085 is kept, the reverse
    // of what QString::simplified does, so that function cannot stand in here. The zero-width
    // space U+200B is kept as well.
    EXPECT_EQ(OcclusionJoinRules::collapseSpaces(" \t\r\n\v\f\u1680\u2000\u200A\u2028\u2029\u202F\u205Fx"), "x");
    EXPECT_EQ(OcclusionJoinRules::collapseSpaces("a\u200Bb"), "a\u200Bb");
}

}  // namespace occlusion_rules_tests
