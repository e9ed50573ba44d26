#pragma once

#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace sorvel {

class SorvelBadge;
class ThemedText;

// A subject's facts as a tappable row of muted badges ("chat.home.facts"); the whole row,
// the space after the last badge included, runs `onOpen`. Empty facts take no space.
class PlanFactsChips : public QWidget {
    Q_OBJECT
public:
    PlanFactsChips(PlanSubjectFacts facts, std::function<void()> onOpen, QWidget* parent = nullptr);

    const PlanSubjectFacts& facts() const { return facts_; }
    // Null when there is nothing to show.
    QAbstractButton* button() const { return button_; }
    QList<SorvelBadge*> badges() const { return badges_; }

private:
    PlanSubjectFacts facts_;
    std::function<void()> onOpen_;
    QAbstractButton* button_ = nullptr;
    QList<SorvelBadge*> badges_;
};

// The head of a subject's section: the name (two lines at most) with the exam chip beside it
// ("plan.subject.examChip") and all facts as one line under it ("plan.subject.facts").
class PlanSubjectHead : public QWidget {
    Q_OBJECT
public:
    PlanSubjectHead(QString name, PlanSubjectFacts facts, QWidget* parent = nullptr);

    ThemedText* nameText() const { return name_; }
    // Null without an exam.
    SorvelBadge* examChip() const { return examChip_; }
    // Null when there are no facts.
    ThemedText* factsText() const { return facts_; }

private:
    ThemedText* name_ = nullptr;
    SorvelBadge* examChip_ = nullptr;
    ThemedText* facts_ = nullptr;
};

} // namespace sorvel
