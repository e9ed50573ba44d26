/*
 * Builds a peek's heading once, in the constructor, as a vertical stack; a detail or bar the
 * caller leaves out is not created, so its accessor then returns null.
 */
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"

#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QVBoxLayout>

namespace sorvel {

namespace Type = Theme::Typography;

PlanPeekLead::PlanPeekLead(const QString& title, const std::optional<QString>& detail, SorvelProgressBar* progress,
                           QWidget* parent)
    : QWidget(parent), progress_(progress)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    title_ = new ThemedText(title, [] { return Type::font(Type::TextStyle::title2, Type::Design::default_, Type::Weight::bold); },
                            Theme::Colors::textPrimary(), this);
    stack->addWidget(title_);
    if (detail) {
        detail_ = new ThemedText(*detail, [] { return Type::subheadline().font(); }, Theme::Colors::textSecondary(), this);
        stack->addWidget(detail_);
    }
    // The caller makes the bar and hands it over: with this widget as its parent, it is deleted
    // along with it. Null leaves the bar out.
    if (progress_) {
        progress_->setParent(this);
        stack->addWidget(progress_);
    }
}

} // namespace sorvel

#include "moc_PlanPeekLead.cpp"
