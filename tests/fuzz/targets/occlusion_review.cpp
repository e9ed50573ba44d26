// The image-occlusion review driven by random operations over random detection proposals: nothing
// crashes, figure ids stay unique, every figure's labels stay in reading order, `edited` keeps its
// definition, the position names an open figure, and a send plan renders as one card paragraph.
#include "FuzzSupport.h"

#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <limits>

using namespace sorvel;

namespace {

// Deals out the fuzz input one byte at a time and answers zeros once it runs out, so a value begun
// near the end can still be completed. Which byte decides what depends only on the order of the
// reads: adding, dropping or moving one changes what a stored input replays.
class Bytes {
public:
    // Holds a pointer to the input without copying it, so the buffer has to outlive this object.
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return next() & 1; }
    // Takes one byte whatever `n` is, so the answer stays under 256: a byte of 7 with n = 4 gives
    // 3. An empty range gives 0 without reading a byte, which also keeps the modulo from dividing
    // by zero.
    size_t below(size_t n) { return n == 0 ? 0 : next() % n; }

    double value()
    {
        static const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(), -0.0, 1e308, -1e308, 0.30, 0.305};
        const uint8_t b = next();
        // Bytes 240 to 255 hit each of the eight specials twice: 240 gives NaN, 246 gives 0.30.
        // The rest run from 0 to 1.195 (239 / 200), so ordinary values also pass a little beyond
        // 1.
        return b >= 240 ? specials[b % std::size(specials)] : b / 200.0;
    }
    // A braced list is evaluated left to right, so the four reads keep a fixed order on every
    // compiler; plain function arguments would not promise that.
    OcclusionBox box() { return {value(), value(), value(), value()}; }

    QString text()
    {
        // Empty, blank, padded and markup-bearing texts sit among plain ones. The literal holding
        // \x85 is split in two because a hex escape takes in every hex digit after it, and "b" is
        // one.
        static const char* texts[] = {"Aorta", " Left ", "ventricle", "ATP", "", " \n", "<b>&'\"</b>",
                                      "\xF0\x9F\x98\x80", "a\xC2\x85" "b", "Vena cava"};
        return QString::fromUtf8(texts[below(std::size(texts))]);
    }
    std::optional<QString> optionalText() { return flag() ? std::optional<QString>(text()) : std::nullopt; }

    QString reason()
    {
        static const char* reasons[] = {"", "incomplete annotation", "Uncertain transcription", "check the label",
                                        "context", "heading", "explanatory text", "not a diagram label"};
        return QString::fromUtf8(reasons[below(std::size(reasons))]);
    }

    OcclusionMask mask()
    {
        // "Keep" and the empty string stand beside the lower-case words, so a decision differing
        // only in case, or with no text, is tried too.
        static const char* decisions[] = {"keep", "review", "exclude", "Keep", ""};
        static const char* codes[] = {"incomplete-annotation", "prose", "not-a-label", "other"};
        // Only eight ids exist, m0 to m7, so masks of one proposal can share an id. With five
        // masks and four review masks at least one repeat is certain.
        OcclusionMask m{QStringLiteral("m") + QString::number(next() % 8), box(), text(), std::nullopt, std::nullopt,
                        std::nullopt};
        if (flag())
            m.source = QStringLiteral("ocr");
        if (flag())
            m.selection = OcclusionSelection{QString::fromUtf8(decisions[below(std::size(decisions))]), reason(),
                                             flag() ? std::optional<QString>(QString::fromUtf8(codes[below(std::size(codes))]))
                                                    : std::nullopt};
        return m;
    }

    OcclusionProposal proposal()
    {
        OcclusionProposal p;
        p.figure.hash = QStringLiteral("h") + QString::number(next());
        p.figure.width = next();
        p.figure.height = next();
        for (size_t i = 0, n = below(6); i < n; ++i)
            p.masks.append(mask());
        // An engaged but empty list of review masks is a different input from no list at all; a
        // set flag followed by a count of 0 produces the former.
        if (flag()) {
            p.reviewMasks.emplace();
            for (size_t i = 0, n = below(5); i < n; ++i)
                p.reviewMasks->append(mask());
        }
        for (size_t i = 0, n = below(4); i < n; ++i)
            p.dropped.append({text(), reason(), box()});
        // After the input has run out this branch is still taken, as 0 % 5 is 0, and it then
        // assigns an empty list.
        if (next() % 5 == 0)
            p.warnings = QList<QString>(below(2), QStringLiteral("cut short"));
        return p;
    }

    OcclusionDetection detection()
    {
        OcclusionDetection d;
        // Proposals and panels are counted separately, zero to three of each, so a layout can have
        // more or fewer panels than there are proposals.
        for (size_t i = 0, n = below(4); i < n; ++i)
            d.proposals.append(proposal());
        for (size_t i = 0, n = below(4); i < n; ++i)
            d.layout.panels.append({{value(), value(), value(), value()}, flag() ? text() : QString()});
        d.layout.resolved = flag();
        return d;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Picks an existing figure, or the id "missing" for a byte that is a multiple of 8, so operations
// also meet an id taken from no figure. An exhausted input gives "missing" as well.
QString figureId(Bytes& in, const OcclusionReviewSession& session)
{
    const QList<OcclusionReviewFigure>& figures = session.figures();
    if (figures.isEmpty() || in.next() % 8 == 0)
        return QStringLiteral("missing");
    return figures[qsizetype(in.below(size_t(figures.size())))].id;
}

// Picks among the labels of the given figure only. The label is looked up afresh on each call, so
// the id fits the session as it stands at that moment.
QString labelId(Bytes& in, const OcclusionReviewSession& session, const QString& figure)
{
    const std::optional<OcclusionReviewFigure> found = session.figure(figure);
    if (!found || found->labels.isEmpty() || in.next() % 8 == 0)
        return QStringLiteral("missing");
    return found->labels[qsizetype(in.below(size_t(found->labels.size())))].id;
}

// A label without pieces gets a default box, so that the order check can still work out a reading
// key for it.
OcclusionBox firstBox(const OcclusionLabel& label)
{
    return label.pieces.isEmpty() ? OcclusionBox{} : label.pieces.first().box;
}

void checkSession(const OcclusionReviewSession& session)
{
    const QList<OcclusionReviewFigure>& figures = session.figures();
    for (qsizetype k = 0; k < figures.size(); ++k) {
        const OcclusionReviewFigure& figure = figures[k];
        // A session holds a handful of figures: comparing pairs costs less than a set per step.
        for (qsizetype j = 0; j < k; ++j)
            FUZZ_CHECK(figures[j].id != figure.id);
        // Compares neighbours and fails only when the later label strictly reads before the
        // earlier one; labels with equal keys may stand either way round.
        for (qsizetype i = 1; i < figure.labels.size(); ++i)
            FUZZ_CHECK(!OcclusionQueueRules::readsBefore(OcclusionQueueRules::readingKey(firstBox(figure.labels[i])),
                                                         OcclusionQueueRules::readingKey(firstBox(figure.labels[i - 1]))));
        if (const std::optional<OcclusionLabel> current = figure.currentLabel())
            FUZZ_CHECK(current->inQueue());
    }
    // Two sides of one rule: a finished position means no figure is left in the queue, and any
    // other position has to name a figure that exists and is open.
    const OcclusionReviewSession::Position position = session.position();
    if (position.kind == OcclusionReviewSession::Position::Kind::done) {
        FUZZ_CHECK(session.nextQueuedFigure() == std::nullopt);
    } else {
        const std::optional<OcclusionReviewFigure> shown = session.figure(position.figureId);
        FUZZ_CHECK(shown && shown->isOpen());
    }
}

// A label edit works `edited` out afresh; other operations (a receipt recorded with a failed save,
// a proposal planned again) leave it as it was.
void checkEdited(const OcclusionReviewSession& session, const QString& figureId)
{
    // A figure that is not made must not count as edited. A made one counts as edited when no made
    // labels are held, or when its labels differ from them; putting the labels back as they were
    // makes it unedited again.
    if (const std::optional<OcclusionReviewFigure> figure = session.figure(figureId))
        FUZZ_CHECK(figure->edited == (figure->made && (!figure->madeLabels || figure->labels != *figure->madeLabels)));
}

// Asks questions of a const session, so its answers are checked without moving the state on. It
// picks its own figure, which need not be the one drawn for the step.
void query(Bytes& in, const OcclusionReviewSession& session)
{
    const QString id = figureId(in, session);
    const OcclusionMode mode = in.flag() ? OcclusionMode::hideAllGuessOne : OcclusionMode::hideOneGuessOne;
    const OcclusionProduct product = in.flag() ? OcclusionProduct::quiz : OcclusionProduct::flashcards;
    if (const std::optional<OcclusionCommitPlan> plan = session.commitPlan(id, mode, product)) {
        // A send plan must carry at least one mask, since the first one's id is used as the
        // target. The card then has one blank per mask in both modes.
        if (plan->kind == OcclusionCommitPlan::Kind::send) {
            const QString html = OcclusionCardHTML::render(plan->request.figure, std::nullopt, plan->request.masks,
                                                           plan->request.masks.first().id, mode, in.flag());
            FUZZ_CHECK(html.startsWith(QStringLiteral("<p data-occlusion=\"1\"")) && html.endsWith(QStringLiteral("</p>")));
            FUZZ_CHECK(html.count(QStringLiteral("<span data-blank=")) == plan->request.masks.size());
        }
    }
    const OcclusionLeaveSummary summary = session.leaveSummary(mode, product);
    FUZZ_CHECK(summary.unmadeCount >= summary.unmadeFigureIds.size());
    (void)summary.prompt(product);
    if (const std::optional<OcclusionReviewFigure> figure = session.figure(id)) {
        (void)OcclusionVisibleText::summary(figure->visibleCounts);
        if (const std::optional<OcclusionLabel> current = figure->currentLabel()) {
            (void)current->joinedNote();
            FUZZ_CHECK(OcclusionJoinRules::partners(figure->labels, *current).size() <= 2);
            // The limit runs from 0 to 3, and at 0 the list has to be empty. The two values after
            // it may be NaN, infinite or negative, and the size bound must hold for those too.
            const qsizetype limit = qsizetype(in.below(4));
            FUZZ_CHECK(OcclusionJoinRules::nearbyLabels(figure->labels, *current, limit, in.value(), in.value()).size() <= limit);
        }
        if (const std::optional<OcclusionReviewFigure> next = session.nextFigure(id))
            FUZZ_CHECK(next->id != id && next->isOpen() && !next->made);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    Bytes in(data, size);
    QList<OcclusionReviewFigure> picked;
    // One to four figures, f0 to f3, so a session never starts empty, even on an empty input.
    for (size_t i = 0, n = 1 + in.below(4); i < n; ++i)
        picked.append(OcclusionReviewFigure::make(QStringLiteral("f") + QString::number(i), in.text(), in.next(),
                                                  {in.value(), in.value(), in.value(), in.value()}, std::nullopt));
    OcclusionReviewSession session(picked);
    using Commit = OcclusionReviewFigure::Commit;
    // Sixty-four operations reach every state a longer run does; more only slow each input down.
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const QString id = figureId(in, session);
        const std::optional<OcclusionReviewFigure> before = session.figure(id);
        // Worked out before the operation, which may itself change the commit. Edits to a figure
        // that was saving are not held to the `edited` rule.
        const bool editable = before && before->commit.kind != Commit::Kind::saving;
        bool ran = false;
        // Values 0 to 14 each pick an operation; 15 to 17 fall through to a query, so a byte of 33
        // (33 % 18 = 15) queries.
        switch (in.below(18)) {
        // The step number serves as the clock, so replaying an input gives the same times.
        case 0: session.markReading(id, QDateTime::fromSecsSinceEpoch(step)); break;
        case 1: session.splitIntoPanels(id, in.detection()); break;
        case 2: session.reapplyProposal(id); break;
        case 3: session.acceptPanelSplit(id); break;
        case 4: in.flag() ? session.stop(id) : session.stopAll(); break;
        case 5: in.flag() ? session.markUnread(id) : session.select(id); break;
        case 6:
            session.finishClean(id, {labelId(in, session, id), labelId(in, session, id)});
            ran = true;
            break;
        case 7: {
            const std::optional<QString> text = in.optionalText();
            session.decide(id, labelId(in, session, id), OcclusionLabel::State(in.below(3)), text);
            // A blank text, such as "" or " \n", leaves `ran` false, so `edited` is not checked
            // for it; no text at all does count as an edit.
            ran = !text || !text->trimmed().isEmpty();
            break;
        }
        case 8: {
            const QString first = labelId(in, session, id);
            const QString second = labelId(in, session, id);
            session.join(id, first, second);
            // The labels are looked up in the copy taken before the call, because joining may
            // change which labels the figure has.
            ran = first != second && before && before->label(first) && before->label(second);
            break;
        }
        case 9:
            session.toggle(id, labelId(in, session, id));
            ran = true;
            break;
        case 10: {
            const std::optional<QString> text = in.optionalText();
            session.cover(id, labelId(in, session, id), text);
            ran = !text || !text->trimmed().isEmpty();
            break;
        }
        case 11: {
            const QString text = in.text();
            session.draw(id, text, in.box());
            ran = !text.trimmed().isEmpty();
            break;
        }
        case 12: {
            // Asked before undoing, since the undo itself can change the answer.
            const bool could = session.canUndo(id);
            ran = session.undo(id);
            FUZZ_CHECK(ran == could);
            break;
        }
        case 13: {
            // Once a figure is recorded as saving, the steps that follow skip its `edited` check
            // until its commit changes to another kind.
            const Commit commit = in.below(3) == 0 ? Commit::saving() : in.flag() ? Commit::idle() : Commit::failed(in.text());
            session.recordCommit(id, commit, in.flag() ? std::optional<OcclusionSaveReceipt>(OcclusionSaveReceipt{}) : std::nullopt);
            break;
        }
        case 14: {
            std::optional<QList<OcclusionLabel>> labels;
            if (const auto figure = session.figure(id); figure && in.flag())
                labels = figure->labels;
            if (in.flag())
                session.markMade(id, OcclusionSaveReceipt{}, labels);
            else
                session.clearMade(id, labels, Commit::idle());
            break;
        }
        default: query(in, session);
        }
        // The `edited` check needs a label edit that counted; the session's own rules are checked
        // after every step, whatever ran.
        if (editable && ran)
            checkEdited(session, id);
        checkSession(session);
    }
    return 0;
}
