/*
 * Shows the next task in an action bar and, once its summary is opened, in a sheet that offers two
 * choices. Start on the bar calls onStart_ directly. A choice in the sheet is recorded in
 * afterPeek_ and the sheet dismissed; the callback given to the sheet host then reaches
 * performAfterPeek, which runs what was recorded. The task and both callbacks are set in the
 * constructor, and the bar and the sheet read them from the members.
 */
#include "SorvelFeatureDashboard/UpNext/DashboardNextTaskBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString DashboardNextTaskBar::metaText(const DashboardNextTask& next)
{
    return localized("%1 · %2 min · %3")
        .arg(next.task.kindLabel())
        .arg(DashboardNextTask::shownMinutes(next.task))
        .arg(next.subject.title);
}

DashboardNextTaskBar::DashboardNextTaskBar(DashboardNextTask next, std::function<void()> onStart,
                                           std::function<void()> onOpenSubject, QWidget* parent)
    : QWidget(parent), next_(std::move(next)), onStart_(std::move(onStart)), onOpenSubject_(std::move(onOpenSubject))
{
    setObjectName(QStringLiteral("dashboard.bar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The parameter next was moved from in the initialiser list, so the texts here are taken from
    // next_.
    bar_ = new SorvelActionBar({
        .icon = DashboardNextTask::kindSymbol(next_.task),
        .title = next_.task.title,
        .meta = metaText(next_),
        .actionTitle = localized("Start"),
        .actionAccessibilityLabel = localized("Start: %1").arg(next_.task.title),
        .actionBelow = false,
        .openIdentifier = QStringLiteral("dashboard.bar.open"),
        .actionIdentifier = QStringLiteral("dashboard.bar.start"),
        .onOpen = [this] { openPeek(); },
        .onAction =
            [this] {
                // Either callback may be empty; the press then does nothing.
                if (onStart_)
                    onStart_();
            },
        .accessory = nullptr,
    }, this);
    layout->addWidget(bar_);
}

// The body runs before the members are destroyed, and the QPointer in the sheet's callback is
// still set at that stage. The emptied choice is what keeps a callback arriving then from starting
// an action.
DashboardNextTaskBar::~DashboardNextTaskBar()
{
    // A bar that goes takes its peek along (the peek is the bar's), and nothing chosen there runs
    // any more.
    afterPeek_.reset();
}

bool DashboardNextTaskBar::showingPeek() const { return peek_.get() != nullptr; }

void DashboardNextTaskBar::openPeek()
{
    // One sheet at a time: assigning peek_ again would replace the sheet it holds.
    if (peek_)
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboard.upNext"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(20);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ThemedText(next_.task.title, [] { return T::font(T::TextStyle::title3, T::Design::default_, T::Weight::bold); },
                                 C::textPrimary(), content);
    title->setObjectName(QStringLiteral("dashboard.upNext.title"));
    texts->addWidget(title);
    // Unlike metaText this leaves the subject out; the row below names it.
    texts->addWidget(new ThemedText(localized("%1 · %2 min").arg(next_.task.kindLabel()).arg(DashboardNextTask::shownMinutes(next_.task)),
                                    [] { return T::subheadline().font(); }, C::textSecondary(), content));
    column->addLayout(texts);
    auto* group = new SorvelRowGroup(std::nullopt, content);
    group->addRow(new SorvelListRow({.icon = SorvelRowIcon::symbol(QStringLiteral("book")),
                                     .title = localized("Open %1").arg(next_.subject.title),
                                     .showsChevron = true,
                                     .identifier = QStringLiteral("dashboard.upNext.openSubject"),
                                     .onOpen = [this] { choose(AfterPeek::openSubject); }}));
    column->addWidget(group);
    column->addStretch(1);

    // The footer bar pads it: Start lies across the sheet, its label centred.
    auto* start = new SorvelButton(localized("Start"), SorvelPrimaryButtonStyle{});
    start->setObjectName(QStringLiteral("dashboard.upNext.start"));
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(start, &QAbstractButton::clicked, this, [this] { choose(AfterPeek::start); });

    auto* sheet = new SorvelPeekSheet(localized("Up next"), std::nullopt, content, start);
    sheet->setObjectName(QStringLiteral("dashboard.upNext.sheet"));
    // The callback may outlive the bar, so it holds a guarded pointer and does nothing once the
    // bar is gone.
    const QPointer<DashboardNextTaskBar> self(this);
    peek_ = SorvelSheetHost::present(this, sheet, [self] {
        if (self)
            self->performAfterPeek();
    });
}

void DashboardNextTaskBar::choose(AfterPeek choice)
{
    // Recorded before dismissing, since the callback may run before dismiss returns. Set
    // afterwards, the choice would be missed and left over for the next peek.
    afterPeek_ = choice;
    if (peek_)
        peek_->dismiss();
}

void DashboardNextTaskBar::performAfterPeek()
{
    // Cleared before the action runs, so that showingPeek is already false and the action could
    // open a new peek.
    peek_ = nullptr;
    // Taking the choice out empties the member, so it runs once. After Start, choice holds start,
    // afterPeek_ is empty and onStart_ is called; a sheet closed without a choice leaves nothing
    // to run.
    const std::optional<AfterPeek> choice = std::exchange(afterPeek_, std::nullopt);
    if (!choice)
        return;
    const std::function<void()>& action = *choice == AfterPeek::start ? onStart_ : onOpenSubject_;
    if (action)
        action();
}

} // namespace sorvel

#include "moc_DashboardNextTaskBar.cpp"
