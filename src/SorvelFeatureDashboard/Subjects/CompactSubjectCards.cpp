/*
 * Keeps a lazily filled column of subject cards in step with the latest list of summaries.
 * setSubjects drops repeated ids, refreshes the cards that exist and hands the column the
 * remaining ids as row keys, with a factory that reaches makeCard by row index. A card's callbacks
 * lead back to actions_ with that card's current summary. The factory looks rows up in subjects_,
 * so that list and the keys must match in order and length.
 */
#include "SorvelFeatureDashboard/Subjects/CompactSubjectCards.h"

#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"

#include <QSet>
#include <QVBoxLayout>

namespace sorvel {

CompactSubjectCards::CompactSubjectCards(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("dashboard.subjects.cards"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    column_ = new SorvelLazyColumn(this);
    column_->setSpacing(8);
    layout->addWidget(column_);
}

QList<CompactSubjectCard*> CompactSubjectCards::cards() const
{
    QList<CompactSubjectCard*> ordered;
    for (QWidget* row : column_->madeRows())
        if (auto* card = qobject_cast<CompactSubjectCard*>(row))
            ordered << card;
    return ordered;
}

CompactSubjectCard* CompactSubjectCards::card(const QString& subjectId) const
{
    // qobject_cast passes null through, so the caller gets null for a row without a widget and
    // must check the result.
    return qobject_cast<CompactSubjectCard*>(column_->rowWidget(subjectId));
}

CompactSubjectCard* CompactSubjectCards::makeCard(const PlannerHomeSubjectSummary& subject,
                                                  const std::optional<QString>& excludedTaskId)
{
    // The actions read the card's summary when they run, so they act on the latest one.
    auto card = std::make_shared<QPointer<CompactSubjectCard>>();
    // The card does not exist yet when these callbacks are built, so they share a holder that is
    // filled after construction. It is null until then and again once the card is destroyed, and a
    // callback that finds it null does nothing.
    CompactSubjectCard::Actions actions{
        .onOpen =
            [this, card] {
                if (*card && actions_.onOpen)
                    actions_.onOpen((*card)->subject());
            },
        .onStart =
            [this, card](const PlannerHomeTaskSummary& task) {
                if (*card && actions_.onStart)
                    actions_.onStart((*card)->subject(), task);
            },
        .onDelete =
            [this, card](CompactSubjectCard::Completion done) {
                if (*card && actions_.onDelete)
                    actions_.onDelete((*card)->subject(), std::move(done));
            },
        .onRename =
            [this, card](const QString& name, CompactSubjectCard::Completion done) {
                if (*card && actions_.onRename)
                    actions_.onRename((*card)->subject(), name, std::move(done));
            },
        .deleteRefusal = [this, card]() -> std::optional<QString> {
            if (*card && actions_.deleteRefusal)
                return actions_.deleteRefusal((*card)->subject());
            return std::nullopt;
        },
    };
    auto* made = new CompactSubjectCard(subject, excludedTaskId, std::move(actions), this);
    *card = made;
    return made;
}

void CompactSubjectCards::setSubjects(const QList<PlannerHomeSubjectSummary>& subjects,
                                      const std::optional<QString>& excludedTaskId)
{
    // The list handed over last time, still shared (nothing in it changed since): the cards and
    // the column already show it. The dashboard hands it again as its listing settles.
    if (subjects_.size() == subjects.size() && subjects_.constData() == subjects.constData() &&
        excludedTaskId_ == excludedTaskId && column_->keys().size() == subjects.size())
        return;
    QSet<QString> listed;
    listed.reserve(subjects.size());
    QList<QString> keys;
    keys.reserve(subjects.size());
    // The list itself is shared unless a subject comes twice: copying thousands of summaries
    // one by one was most of what this cost.
    QList<qsizetype> kept;
    // The first summary of an id wins: ids A, B, A give keys A, B and kept 0, 1.
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const PlannerHomeSubjectSummary& subject = subjects.at(i);
        if (listed.contains(subject.subjectId))
            continue;
        listed.insert(subject.subjectId);
        keys << subject.subjectId;
        kept << i;
        // The factory only builds cards, so one that already exists gets its new summary here.
        if (CompactSubjectCard* made = card(subject.subjectId))
            made->setSubject(subject, excludedTaskId);
    }
    // Sharing the list also keeps its data pointer equal to the caller's, which the early return
    // above tests. A filtered list is shorter than the one handed in, so a list with repeats takes
    // the full path each time.
    if (kept.size() == subjects.size()) {
        subjects_ = subjects;
    } else {
        subjects_.clear();
        for (const qsizetype i : std::as_const(kept))
            subjects_ << subjects.at(i);
    }
    excludedTaskId_ = excludedTaskId;
    // The factory reads the members when it runs, so both are stored before the column receives
    // it.
    column_->setRows(std::move(keys), [this](qsizetype index) { return makeCard(subjects_.at(index), excludedTaskId_); });
}

} // namespace sorvel

#include "moc_CompactSubjectCards.cpp"
