/*
 * Builds the card once, in the constructor: either a single line of text for an empty list, or a
 * row group with one row per topic. Nothing is kept for later updates, so a changed topic list
 * needs a new card. Each row pairs what is drawn with a spoken name made from the same title and
 * percent.
 */
#include "SorvelFeaturePlan/TaskList/WeakTopicsCard.h"

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

WeakTopicsCard::WeakTopicsCard(QList<SubjectPlanWeakTopic> topics, QWidget* parent) : QWidget(parent)
{
    namespace Colors = Theme::Colors;
    namespace Type = Theme::Typography;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (topics.isEmpty()) {
        auto* empty = new ThemedText(TaskListText::tr("None yet"), [] { return Type::subheadline().font(); },
                                     Colors::textSecondary(), this);
        outer->addWidget(empty);
        // Leaving here keeps an empty row group from being added under the text.
        return;
    }
    auto* group = new SorvelRowGroup(std::nullopt, this);
    for (const auto& topic : topics) {
        auto* row = new QWidget(group);
        row->setMinimumHeight(56);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(16, 12, 16, 12);
        stack->setSpacing(6);
        // Created without a parent; stack takes ownership when addLayout is called below, while
        // the texts are given row as their parent directly.
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* title = new ThemedText(topic.title,
                                     [] { return Type::font(Type::TextStyle::callout, Type::Design::default_, Type::Weight::semibold); },
                                     Colors::textPrimary(), row);
        // Stretch 1 here against 0 for the figure gives the title the spare width, so a long title
        // wraps beside the percent and does not push it out.
        line->addWidget(title, 1, Qt::AlignTop);
        QString spoken = topic.title;
        // A topic without a mastery value gets neither figure nor bar, and its spoken name is the
        // title alone, so unknown is not shown as zero.
        if (topic.mastery) {
            const QString percent = formatPercent(*topic.mastery);
            auto* figure = new ThemedText(percent,
                                          [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::bold); },
                                          Colors::textPrimary(), row);
            figure->setWrap(false);
            line->addWidget(figure, 0, Qt::AlignTop);
            spoken += QStringLiteral(", ") + percent;
        }
        stack->addLayout(line);
        if (topic.mastery)
            stack->addWidget(new SorvelProgressBar(*topic.mastery, SorvelProgressBar::Tone::mastery, row));
        row->setAccessibleName(spoken);
        group->addRow(row);
    }
    outer->addWidget(group);
}

} // namespace sorvel

#include "moc_WeakTopicsCard.cpp"
