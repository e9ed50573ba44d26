/*
 * Shows a subject's facts in two forms, both built once in the constructor from a PlanSubjectFacts
 * value: a row of badges inside one button, and a section head with the name, an exam chip and a
 * line of text. Optional parts are created only when their fact exists, so their pointers stay
 * null otherwise and callers must check them.
 */
#include "SorvelFeaturePlan/Settings/PlanFactsViews.h"

#include "SorvelFeaturePlan/Settings/PlanPlainRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

using namespace Theme::Typography;

} // namespace

PlanFactsChips::PlanFactsChips(PlanSubjectFacts facts, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), facts_(std::move(facts)), onOpen_(std::move(onOpen))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QStringList texts = facts_.factTexts();
    // Returning here leaves button_ null and badges_ empty; the fixed zero size keeps the bare
    // widget from claiming room in its host's layout.
    if (texts.isEmpty()) {
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const QString& text : texts) {
        auto* badge = new SorvelBadge(text, SorvelBadge::Style::muted);
        badge->setObjectName(text);
        badges_ << badge;
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, so the badges keep their own size and stay together at
    // the start of the row.
    row->addStretch(1);
    auto* button = new SorvelButton(facts_.factsLine(), planPlainRowLook());
    button->setObjectName(QStringLiteral("chat.home.facts"));
    // The row is announced as one phrase with all facts, whatever the badges inside it show.
    button->setAccessibleName(facts_.factsLine());
    button->setContent(content);
    connect(button, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a row without a callback ignores the click.
        if (onOpen_)
            onOpen_();
    });
    button_ = button;
    layout->addWidget(button);
}

PlanSubjectHead::PlanSubjectHead(QString name, PlanSubjectFacts facts, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 6, 16, 6);
    stack->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    name_ = new ThemedText(name, [] { return Theme::Typography::font(TextStyle::headline, Design::default_, Weight::semibold); },
                           Theme::Colors::textPrimary());
    name_->setMaximumLines(2);
    // Keeps the full name available to assistive tools even when the two-line limit cuts the
    // visible one.
    name_->setAccessibleName(name);
    // Stretch 1 gives the name the width that the chip, added without stretch, does not take.
    top->addWidget(name_, 1);
    if (auto chip = facts.examChipText()) {
        examChip_ = new SorvelBadge(*chip, SorvelBadge::Style::accent);
        examChip_->setObjectName(QStringLiteral("plan.subject.examChip"));
        top->addWidget(examChip_, 0, Qt::AlignVCenter);
    }
    stack->addLayout(top);
    const QString line = facts.factsLine();
    if (!line.isEmpty()) {
        facts_ = new ThemedText(line, [] { return Theme::Typography::font(TextStyle::footnote); }, Theme::Colors::textSecondary());
        facts_->setObjectName(QStringLiteral("plan.subject.facts"));
        stack->addWidget(facts_);
    }
}

} // namespace sorvel

#include "moc_PlanFactsViews.cpp"
