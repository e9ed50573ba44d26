#include "SorvelFeatureDashboard/Subjects/CompactSubjectCards.h"

#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include <QSet>
#include <QVBoxLayout>

namespace sorvel {

CompactSubjectCards::CompactSubjectCards(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("dashboard.subjects.cards"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
}

QList<CompactSubjectCard*> CompactSubjectCards::cards() const
{
    QList<CompactSubjectCard*> ordered;
    for (int index = 0; index < column_->count(); ++index) {
        if (auto* card = qobject_cast<CompactSubjectCard*>(column_->itemAt(index)->widget()))
            ordered << card;
    }
    return ordered;
}

CompactSubjectCard* CompactSubjectCards::makeCard(const PlannerHomeSubjectSummary& subject,
                                                  const std::optional<QString>& excludedTaskId)
{
    // The actions read the card's summary when they run, so they act on the latest one.
    auto card = std::make_shared<QPointer<CompactSubjectCard>>();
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
    };
    auto* made = new CompactSubjectCard(subject, excludedTaskId, std::move(actions), this);
    *card = made;
    return made;
}

void CompactSubjectCards::setSubjects(const QList<PlannerHomeSubjectSummary>& subjects,
                                      const std::optional<QString>& excludedTaskId)
{
    QSet<QString> listed;
    QList<CompactSubjectCard*> ordered;
    for (const PlannerHomeSubjectSummary& subject : subjects) {
        if (listed.contains(subject.subjectId))
            continue;
        listed.insert(subject.subjectId);
        CompactSubjectCard* card = cards_.value(subject.subjectId);
        if (card)
            card->setSubject(subject, excludedTaskId);
        else
            cards_.insert(subject.subjectId, card = makeCard(subject, excludedTaskId));
        ordered << card;
    }
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        discardWidget(it.value());
        it = cards_.erase(it);
    }
    for (CompactSubjectCard* card : ordered)
        column_->removeWidget(card);
    for (CompactSubjectCard* card : ordered)
        column_->addWidget(card);
}

} // namespace sorvel

#include "moc_CompactSubjectCards.cpp"
