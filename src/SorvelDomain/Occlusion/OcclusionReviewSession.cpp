/*
 * Carries the figures of one image-occlusion review from reading, through an optional split into
 * panels, to label review and saving, and works out which figure comes next. A split leaves the
 * original in the list, marked as replaced, and puts its parts directly behind it, so list order
 * stays the order of the review. Label changes run through edit(), which stores a snapshot first;
 * undo() takes the newest snapshot of a figure back out, and a finished save throws that figure's
 * snapshots away. Joined and drawn labels take their numbers from one shared counter that undo()
 * does not turn back.
 */
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

using Kind = OcclusionReviewFigure::Phase::Kind;

// A label without pieces yields a default box, so sorting and key comparisons never ask an empty
// list for its first element.
OcclusionBox firstBox(const OcclusionLabel& label)
{
    return label.pieces.isEmpty() ? OcclusionBox{} : label.pieces.first().box;
}

// The first piece alone decides a label's place. A joined label therefore sits where the first
// piece it was given lies, however far its other pieces reach.
QList<OcclusionLabel> inReadingOrder(QList<OcclusionLabel> labels)
{
    return OcclusionQueueRules::readingOrder(std::move(labels), firstBox);
}

// Keeps "no text given" apart from "blank text given": the first stays nullopt, the second becomes
// an empty string, which decide() and cover() turn away.
std::optional<QString> trimmedText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

// The index counts from zero and the title from one, so index 0 reads "panel 1".
QString panelTitle(qsizetype index)
{
    return QCoreApplication::translate("Occlusion", "panel %1").arg(index + 1);
}

// A part shares the page and page size of the whole figure and differs in id, title and region.
// With id "f1" and suffix "-0" the part is "f1-0".
OcclusionReviewFigure panelFigure(const OcclusionReviewFigure& whole, QString idSuffix, const QString& titleSuffix,
                                  const OcclusionRegionPt& region)
{
    return OcclusionReviewFigure::make(whole.id + idSuffix, whole.title + QStringLiteral(" · ") + titleSuffix,
                                       whole.pageIndex, region, whole.pagePt);
}

// The pointer leads into figure.labels and holds only until that list is replaced or resized.
// Iterating the non-const list detaches it from the copy in the undo snapshot, so writing through
// the pointer leaves the snapshot unchanged.
OcclusionLabel* labelIn(OcclusionReviewFigure& figure, const QString& labelId)
{
    for (OcclusionLabel& label : figure.labels)
        if (label.id == labelId)
            return &label;
    return nullptr;
}

} // namespace

OcclusionReviewSession::OcclusionReviewSession(QList<OcclusionReviewFigure> figures)
    : figures_(std::move(figures))
{
}

// The first match wins and -1 means no match, so callers must test the result before indexing.
qsizetype OcclusionReviewSession::indexOf(const QString& figureId) const
{
    for (qsizetype i = 0; i < figures_.size(); ++i)
        if (figures_[i].id == figureId)
            return i;
    return -1;
}

std::optional<OcclusionReviewFigure> OcclusionReviewSession::figure(const QString& id) const
{
    const qsizetype index = indexOf(id);
    return index < 0 ? std::nullopt : std::optional<OcclusionReviewFigure>(figures_[index]);
}

QList<OcclusionReviewFigure> OcclusionReviewSession::shownFigures() const
{
    QList<OcclusionReviewFigure> shown;
    for (const OcclusionReviewFigure& figure : figures_)
        if (figure.phase.kind != Kind::replaced)
            shown.append(figure);
    return shown;
}

OcclusionReviewSession::Position OcclusionReviewSession::position() const
{
    // An unset or unknown active id starts the search at 0, since -1 is raised to 0. With three
    // figures and start 2 the visit order is 2, 0, 1; with no figures the loop body, and so the
    // modulo by size, is not reached.
    const qsizetype start = activeFigureId_ ? std::max<qsizetype>(indexOf(*activeFigureId_), 0) : 0;
    for (qsizetype step = 0; step < figures_.size(); ++step) {
        const OcclusionReviewFigure& figure = figures_[(start + step) % figures_.size()];
        if (!figure.isOpen())
            continue;
        switch (figure.phase.kind) {
        case Kind::splitChoice: return {Position::Kind::split, figure.id};
        case Kind::review: return {Position::Kind::board, figure.id};
        // An open figure that is neither at its split choice nor in review, such as a queued one,
        // gives the learner nothing to act on yet.
        default: return {Position::Kind::wait, figure.id};
        }
    }
    // No figure is open: the default Position has kind `done` and no figure id.
    return {};
}

// Searches from the start of the list, not from the active figure, so reading follows list order
// wherever the learner stands.
std::optional<OcclusionReviewFigure> OcclusionReviewSession::nextQueuedFigure() const
{
    for (const OcclusionReviewFigure& figure : figures_)
        if (figure.phase.kind == Kind::queued)
            return figure;
    return std::nullopt;
}

std::optional<OcclusionReviewFigure> OcclusionReviewSession::nextFigure(const QString& afterId) const
{
    const qsizetype index = indexOf(afterId);
    if (index < 0)
        return std::nullopt;
    // Steps run from 1 to size - 1, which leaves out the starting figure. From index 1 of three
    // figures the order is 2, 0. A figure that has a receipt is passed over even if it was edited
    // since.
    for (qsizetype step = 1; step < figures_.size(); ++step) {
        const OcclusionReviewFigure& figure = figures_[(index + step) % figures_.size()];
        if (figure.isOpen() && !figure.made)
            return figure;
    }
    return std::nullopt;
}

// An unknown id keeps the earlier selection.
void OcclusionReviewSession::select(const QString& figureId)
{
    if (indexOf(figureId) >= 0)
        activeFigureId_ = figureId;
}

void OcclusionReviewSession::markReading(const QString& figureId, const QDateTime& since)
{
    // The phase is replaced as a whole, so a detection held for a split choice does not survive
    // into reading.
    if (const qsizetype index = indexOf(figureId); index >= 0)
        figures_[index].phase = OcclusionReviewFigure::Phase::reading(since);
}

void OcclusionReviewSession::markUnread(const QString& figureId)
{
    if (const qsizetype index = indexOf(figureId); index >= 0)
        figures_[index].phase = OcclusionReviewFigure::Phase::of(Kind::unread);
}

// All ids are checked before anything is changed, so a refusal leaves both the list and the
// figure's phase as they were. The new ids are compared with the list but not with each other;
// callers keep them distinct by putting the part's index in the suffix.
bool OcclusionReviewSession::insertAfter(qsizetype index, const QList<OcclusionReviewFigure>& added)
{
    // Derived ids could meet a picked id or the panels of an earlier split of the same figure;
    // lookups take the first match, so a second figure of the same id would be unreachable.
    for (const OcclusionReviewFigure& figure : added)
        if (indexOf(figure.id) >= 0)
            return false;
    figures_[index].phase = OcclusionReviewFigure::Phase::of(Kind::replaced);
    // Adding i keeps the parts in their given order: behind index 2, three parts land at 3, 4 and
    // 5.
    for (qsizetype i = 0; i < added.size(); ++i)
        figures_.insert(index + 1 + i, added[i]);
    return true;
}

// The order of the cases matters: an unresolved layout with panels asks the learner even when
// there is just one proposal, because that test comes before the count.
void OcclusionReviewSession::splitIntoPanels(const QString& figureId, const OcclusionDetection& detection)
{
    const qsizetype index = indexOf(figureId);
    if (index < 0)
        return;
    OcclusionReviewFigure& figure = figures_[index];
    const QList<OcclusionPanel>& panels = detection.layout.panels;
    if (detection.proposals.isEmpty()) {
        figure.phase = OcclusionReviewFigure::Phase::of(Kind::unread);
    } else if (!detection.layout.resolved && !panels.isEmpty()) {
        // Stored now so that reapplyProposal() can plan the figure whole if the learner declines
        // the split.
        figure.proposal = detection.proposals.first();
        figure.phase = OcclusionReviewFigure::Phase::splitChoice(detection);
    } else if (detection.proposals.size() == 1) {
        figure.applyProposal(detection.proposals.first());
    } else {
        QList<OcclusionReviewFigure> added;
        for (qsizetype m = 0; m < detection.proposals.size(); ++m) {
            // Proposals and panels are paired by index. With three proposals and two panels, the
            // third part is titled "panel 3" and takes the region of the whole figure.
            const bool hasPanel = m < panels.size();
            OcclusionReviewFigure part =
                panelFigure(figure, u'-' + QString::number(m), hasPanel ? panels[m].title : panelTitle(m),
                            hasPanel ? panels[m].regionPt : figure.regionPt);
            part.applyProposal(detection.proposals[m]);
            added.append(std::move(part));
        }
        // Parts are built completely first, because inserting can reallocate the list and leave
        // the `figure` reference dangling.
        insertAfter(index, added);
    }
}

void OcclusionReviewSession::reapplyProposal(const QString& figureId)
{
    if (const qsizetype index = indexOf(figureId); index >= 0 && figures_[index].proposal)
        figures_[index].applyProposal(*figures_[index].proposal);
    // Runs even when there is no stored proposal to apply, so position() starts from this figure
    // if it is in the list.
    activeFigureId_ = figureId;
}

// These parts are queued and carry no labels yet, unlike those of splitIntoPanels(), which arrive
// planned from a proposal. A refused insertion returns an empty list and leaves the figure at its
// split choice.
QList<OcclusionReviewFigure> OcclusionReviewSession::acceptPanelSplit(const QString& figureId)
{
    const qsizetype index = indexOf(figureId);
    if (index < 0 || figures_[index].phase.kind != Kind::splitChoice)
        return {};
    const OcclusionReviewFigure& figure = figures_[index];
    // Refers into the figure's phase, which insertAfter() overwrites, so the panels must be read
    // before that call.
    const QList<OcclusionPanel>& panels = figure.phase.detection.layout.panels;
    QList<OcclusionReviewFigure> added;
    // The "-p" keeps these ids apart from those of splitIntoPanels(): figure "f1" gives "f1-p0"
    // here and "f1-0" there. A part that is split again after reading becomes, say, "f1-p0-1".
    for (qsizetype i = 0; i < panels.size(); ++i)
        added.append(panelFigure(figure, QStringLiteral("-p") + QString::number(i),
                                 panels[i].title.isEmpty() ? panelTitle(i) : panels[i].title, panels[i].regionPt));
    return insertAfter(index, added) ? added : QList<OcclusionReviewFigure>();
}

// The named figure stops whatever its phase, while the others stop only if queued; an unknown id
// still stops the queue.
void OcclusionReviewSession::stop(const QString& figureId)
{
    for (OcclusionReviewFigure& figure : figures_)
        if (figure.id == figureId || figure.phase.kind == Kind::queued)
            figure.phase = OcclusionReviewFigure::Phase::of(Kind::stopped);
}

// Figures in review keep their phase, so labels already on the board can still be checked and
// made.
void OcclusionReviewSession::stopAll()
{
    for (OcclusionReviewFigure& figure : figures_) {
        const Kind kind = figure.phase.kind;
        if (kind == Kind::reading || kind == Kind::splitChoice || kind == Kind::queued)
            figure.phase = OcclusionReviewFigure::Phase::of(Kind::stopped);
    }
}

std::optional<OcclusionCommitPlan> OcclusionReviewSession::commitPlan(const QString& figureId, OcclusionMode mode,
                                                                      OcclusionProduct product) const
{
    const qsizetype index = indexOf(figureId);
    return index < 0 ? std::nullopt : OcclusionCommitPlan::of(figures_[index], mode, product);
}

// Counts distinct covered labels, not covered labels, so repeats that count as one are not enough
// for a quiz.
bool OcclusionReviewSession::canMakeQuiz(const QString& figureId) const
{
    const qsizetype index = indexOf(figureId);
    return index >= 0 && OcclusionCommitPlan::distinctLabelCount(figures_[index].coveredLabels()) > 1;
}

void OcclusionReviewSession::recordCommit(const QString& figureId, const OcclusionReviewFigure::Commit& commit,
                                          const std::optional<OcclusionSaveReceipt>& receipt)
{
    const qsizetype index = indexOf(figureId);
    if (index < 0)
        return;
    figures_[index].commit = commit;
    // Without a receipt the earlier one stays, so a failed update does not make the figure look
    // unmade. The made labels and the `edited` flag are left to markMade() and clearMade().
    if (receipt)
        figures_[index].made = receipt;
}

void OcclusionReviewSession::dropSnapshots(const QString& figureId)
{
    history_.removeIf([&](const Snapshot& snapshot) { return snapshot.figureId == figureId; });
}

void OcclusionReviewSession::markMade(const QString& figureId, const OcclusionSaveReceipt& receipt,
                                      const std::optional<QList<OcclusionLabel>>& labels)
{
    if (const qsizetype index = indexOf(figureId); index >= 0) {
        OcclusionReviewFigure& figure = figures_[index];
        // Given labels must go in before madeLabels is copied from them; otherwise the figure
        // would be compared with the wrong labels at the next edit.
        if (labels)
            figure.labels = *labels;
        figure.made = receipt;
        figure.madeLabels = figure.labels;
        figure.edited = false;
        figure.commit = OcclusionReviewFigure::Commit::idle();
    }
    // Without this, undo() could bring back labels from before the save.
    dropSnapshots(figureId);
}

void OcclusionReviewSession::clearMade(const QString& figureId, const std::optional<QList<OcclusionLabel>>& labels,
                                       const OcclusionReviewFigure::Commit& commit)
{
    if (const qsizetype index = indexOf(figureId); index >= 0) {
        OcclusionReviewFigure& figure = figures_[index];
        if (labels)
            figure.labels = *labels;
        figure.made.reset();
        figure.madeLabels.reset();
        figure.edited = false;
        figure.commit = commit;
    }
    // Old snapshots describe the labels just replaced. If the labels stay, the history still fits
    // them and is kept.
    if (labels)
        dropSnapshots(figureId);
}

OcclusionLeaveSummary OcclusionReviewSession::leaveSummary(OcclusionMode mode, OcclusionProduct product) const
{
    OcclusionLeaveSummary summary;
    for (const OcclusionReviewFigure& figure : figures_) {
        if (figure.phase.kind != Kind::review)
            continue;
        const bool saving = figure.commit.kind == OcclusionReviewFigure::Commit::Kind::saving;
        if (saving)
            ++summary.figuresSaving;
        // Noted before the readiness test, so a failed figure is reported even if nothing on it is
        // waiting to be made.
        if (figure.commit.kind == OcclusionReviewFigure::Commit::Kind::failed)
            summary.failedFigureIds.insert(figure.id);
        // Labels the board ticked itself are cards the learner would lose too, before the clean
        // step is confirmed: Make confirms it on the way.
        const bool ready = figure.needsMake()
                           || (!figure.cleanDone && !figure.coveredLabels().isEmpty() && (!figure.made || figure.edited));
        // A figure being saved is counted above and goes no further, so its labels are not also
        // reported as unmade.
        if (saving || !ready)
            continue;
        const std::optional<OcclusionCommitPlan> plan = OcclusionCommitPlan::of(figure, mode, product);
        if (plan && plan->kind == OcclusionCommitPlan::Kind::quizNeedsTwo)
            summary.unmakeableFigureIds.append(figure.id);
        if (!plan || plan->kind != OcclusionCommitPlan::Kind::send)
            continue;
        summary.unmadeFigureIds.append(figure.id);
        // An edited figure with a receipt appears in both lists: unmade, and updating.
        if (figure.made)
            summary.updatingFigureIds.append(figure.id);
        // Counts labels, not figures: two figures with 3 and 5 covered labels add 8.
        summary.unmadeCount += figure.coveredLabels().size();
    }
    return summary;
}

// The snapshot must be taken before the change runs, and updateEdited() must follow it, since it
// compares the labels as they then stand. A saving figure is refused because markMade() can record
// the labels it finds as the made ones, which would count an edit during the save as saved.
template <class Change>
void OcclusionReviewSession::edit(const QString& figureId, Change change)
{
    const qsizetype index = indexOf(figureId);
    if (index < 0 || figures_[index].commit.kind == OcclusionReviewFigure::Commit::Kind::saving)
        return;
    OcclusionReviewFigure& figure = figures_[index];
    // The limit spans all figures: with 80 snapshots held, the next edit drops the oldest one,
    // which may belong to another figure.
    if (history_.size() >= historyLimit)
        history_.removeFirst();
    history_.append({figure.id, figure.labels, figure.cleanDone, figure.currentId});
    change(figure);
    figure.updateEdited();
}

void OcclusionReviewSession::finishClean(const QString& figureId, const QSet<QString>& labelIds)
{
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        for (OcclusionLabel& label : figure.labels) {
            // An id in the set whose label is in another lane is ignored, and clean labels outside
            // the set keep their state.
            if (label.lane == OcclusionLabel::Lane::clean && labelIds.contains(label.id)) {
                label.state = OcclusionLabel::State::open;
                label.asked = true;
            }
        }
        figure.cleanDone = true;
    });
}

void OcclusionReviewSession::decide(const QString& figureId, const QString& labelId, OcclusionLabel::State state,
                                    const std::optional<QString>& text)
{
    const std::optional<QString> answer = trimmedText(text);
    // Blank text is turned away before edit(), so it leaves no undo step.
    if (answer && answer->isEmpty())
        return;
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        OcclusionLabel* label = labelIn(figure, labelId);
        if (!label)
            return;
        label->state = state;
        if (answer)
            label->text = *answer;
        const OcclusionQueueRules::ReadingKey decided = OcclusionQueueRules::readingKey(firstBox(*label));
        // Taken after the state was set, so the queue already reflects this decision.
        const QList<OcclusionLabel> queue = figure.queueLabels();
        figure.currentId.reset();
        // Picks the first waiting label that reads after the decided one, else wraps to the first
        // in the queue. If the second of three is decided, the third comes next; if the third is
        // decided while the first waits, the first does. An empty queue leaves no current label.
        for (const OcclusionLabel& next : queue) {
            if (OcclusionQueueRules::readsBefore(decided, OcclusionQueueRules::readingKey(firstBox(next)))) {
                figure.currentId = next.id;
                return;
            }
        }
        if (!queue.isEmpty())
            figure.currentId = queue.first().id;
    });
}

void OcclusionReviewSession::join(const QString& figureId, const QString& firstId, const QString& secondId)
{
    const qsizetype index = indexOf(figureId);
    if (index < 0 || firstId == secondId)
        return;
    const std::optional<OcclusionLabel> first = figures_[index].label(firstId);
    const std::optional<OcclusionLabel> second = figures_[index].label(secondId);
    if (!first || !second)
        return;
    // Taken before edit(), which may still refuse a saving figure. That skips a number but never
    // repeats one.
    const qint64 n = ++sequence_;
    const auto contributed = [](const OcclusionLabel& label) {
        QList<OcclusionPiece> pieces = label.pieces;
        // A label's text may have been corrected, so its single piece takes that text along. With
        // several pieces the label text spans them all, and each piece keeps its own.
        if (pieces.size() == 1)
            pieces.first().text = label.text;
        return pieces;
    };
    const QString text = OcclusionJoinRules::joinedText(*first, *second);
    // Open and asked, so the learner has to check the joined text before it counts as covered.
    const OcclusionLabel joined{.id = QStringLiteral("j") + QString::number(n),
                                .pieces = contributed(*first) + contributed(*second),
                                .read = text,
                                .text = text,
                                .lane = OcclusionLabel::Lane::doubt,
                                .reason = {},
                                .state = OcclusionLabel::State::open,
                                .asked = true,
                                .fragment = false,
                                .prose = false,
                                .joined = true};
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        QList<OcclusionLabel> kept;
        for (const OcclusionLabel& label : std::as_const(figure.labels))
            if (label.id != firstId && label.id != secondId)
                kept.append(label);
        kept.append(joined);
        figure.labels = inReadingOrder(std::move(kept));
        figure.currentId = joined.id;
    });
}

// A covered label turns visible and the current label stays. From there the next toggle opens it
// for checking; covering it again takes decide() or cover().
void OcclusionReviewSession::toggle(const QString& figureId, const QString& labelId)
{
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        OcclusionLabel* label = labelIn(figure, labelId);
        if (!label)
            return;
        if (label->state == OcclusionLabel::State::cover) {
            label->state = OcclusionLabel::State::visible;
            return;
        }
        label->state = OcclusionLabel::State::open;
        label->asked = true;
        figure.currentId = label->id;
    });
}

// Unlike decide(), this does not move the current label on.
void OcclusionReviewSession::cover(const QString& figureId, const QString& labelId, const std::optional<QString>& text)
{
    const std::optional<QString> answer = trimmedText(text);
    if (answer && answer->isEmpty())
        return;
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        if (OcclusionLabel* label = labelIn(figure, labelId)) {
            label->state = OcclusionLabel::State::cover;
            if (answer)
                label->text = *answer;
        }
    });
}

void OcclusionReviewSession::draw(const QString& figureId, const QString& text, const OcclusionBox& box)
{
    const QString answer = text.trimmed();
    if (answer.isEmpty())
        return;
    // The label and its one piece share this id. The counter is shared with join(), so a join
    // followed by a drawing can give "j1" and "drawn-2".
    const QString id = QStringLiteral("drawn-") + QString::number(++sequence_);
    edit(figureId, [&](OcclusionReviewFigure& figure) {
        QList<OcclusionLabel> labels = figure.labels;
        labels.append({.id = id,
                       .pieces = {{id, box, answer, QStringLiteral("user")}},
                       .read = answer,
                       .text = answer,
                       .lane = OcclusionLabel::Lane::drawn,
                       .reason = {},
                       .state = OcclusionLabel::State::cover,
                       .asked = false,
                       .fragment = false,
                       .prose = false,
                       .joined = false});
        figure.labels = inReadingOrder(std::move(labels));
    });
}

// Undo is held back during a save for the same reason as edits.
bool OcclusionReviewSession::canUndo(const QString& figureId) const
{
    const qsizetype index = indexOf(figureId);
    if (index >= 0 && figures_[index].commit.kind == OcclusionReviewFigure::Commit::Kind::saving)
        return false;
    return std::any_of(history_.begin(), history_.end(),
                       [&](const Snapshot& snapshot) { return snapshot.figureId == figureId; });
}

bool OcclusionReviewSession::undo(const QString& figureId)
{
    if (!canUndo(figureId))
        return false;
    // Searches from the newest end, as the history mixes figures. With snapshots of f1, f2, f1,
    // undoing f2 takes the middle one and leaves the other two in order.
    for (qsizetype i = history_.size() - 1; i >= 0; --i) {
        if (history_[i].figureId != figureId)
            continue;
        Snapshot snapshot = history_.takeAt(i);
        // Restores directly and not through edit(), so an undo records no snapshot and cannot
        // itself be undone.
        if (const qsizetype index = indexOf(figureId); index >= 0)
            figures_[index].restoreLabels(std::move(snapshot.labels), snapshot.cleanDone, std::move(snapshot.currentId));
        break;
    }
    return true;
}

} // namespace sorvel
