/*
 * Builds the screens PlanHomeView shows when there is no plan column: a missing exam date, missing
 * material, files outside the plan, a plan in the making, or study without a plan.
 * makeUnavailableScreen picks its body through PlanHomeContent::unavailableBody and assembles it
 * from the same prompt builders that makeExamDateScreen and the plan column use. The widgets are
 * filled once from the view model, so a state change shows only when the screen is built again.
 * Buttons lead to another tab, the plan settings, the mastery sheet, a plan recompute or the
 * add-all flow.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Plan/PlanEntryRole.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

// Opens mastery in a sheet presented from this view; nothing is kept in a member, so each call
// creates a new view and sheet.
void PlanHomeView::openMastery()
{
    auto* view = new SubjectMasteryView(dependencies_, setId_, platform_.model.clock);
    // Expanding with a vertical stretch of 1 lets the mastery view claim the sheet's spare height
    // instead of stopping at its preferred size.
    QSizePolicy fills(QSizePolicy::Preferred, QSizePolicy::Expanding);
    fills.setVerticalStretch(1);
    view->setSizePolicy(fills);
    // A screen over the plan at full height; closing it returns to whatever sheet opened it.
    const Binding<SorvelPeekSheet::Detent> fullHeight{[] { return SorvelPeekSheet::Detent::large; },
                                                      [](const SorvelPeekSheet::Detent&) {}};
    // The binding reads as large every time and ignores writes, so dragging the sheet cannot store
    // another height.
    auto* sheet = new SorvelPeekSheet(tr("View mastery"), fullHeight, view);
    sheet->setObjectName(QStringLiteral("plan.mastery"));
    SorvelSheetHost::present(this, sheet);
}

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;

namespace {

// The font is passed as a callable, not as a finished QFont. An empty objectName leaves the label
// unnamed, which suits texts that nothing has to look up.
ThemedText* centredText(const QString& text, ThemedText::FontSource font, const ThemeColor& color,
                        const QString& objectName = {})
{
    auto* label = new ThemedText(text, std::move(font), color);
    label->setAlignment(Qt::AlignHCenter);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// The style is taken by value so that the primary and secondary style types can both be passed and
// then moved into the button.
SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& objectName)
{
    auto* b = new SorvelButton(title, std::move(style));
    b->setObjectName(objectName);
    return b;
}

// A vertical stack centred across, `spacing` apart.
QVBoxLayout* centredStack(QWidget* page, int spacing, int margin)
{
    // Giving page to the constructor installs the layout on it, so page owns the layout and must
    // not have one already.
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignHCenter);
    return stack;
}

} // namespace

// Prefers the upload widget from materialUpload_. If no factory is set, or the factory returns
// null, it falls back to a text prompt with a button to the Documents tab.
QWidget* PlanHomeView::makeMaterialPrompt()
{
    if (materialUpload_) {
        // A finished upload reloads the plan at once.
        QWidget* upload = materialUpload_([view = QPointer<PlanHomeView>(this)] {
            // An upload can finish after this view has been destroyed. The QPointer is null by
            // then and the reload is skipped, where a captured this would dangle.
            if (view)
                view->reloadPlan();
        });
        if (upload)
            return upload;
    }
    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("plan.materialPrompt"));
    // The margin is 0 because the prompt sits inside a page that sets its own.
    auto* stack = centredStack(prompt, 16, 0);
    stack->addWidget(centredText(tr("Add your study material"), [] { return headline().font(); }, C::textPrimary()));
    stack->addWidget(centredText(tr("Upload a PDF in Documents and your plan builds from it."),
                                 [] { return body().font(); }, C::textSecondary()));
    auto* documents = button(tr("Go to Documents"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.goToDocuments"));
    connect(documents, &QAbstractButton::clicked, this, [this] { openTab(QStringLiteral("documents")); });
    stack->addWidget(documents, 0, Qt::AlignHCenter);
    return prompt;
}

// Holds only the symbol and texts. Each screen that uses it adds its own action below:
// makeExamDateScreen offers a build or the documents, makeUnavailableScreen a "Set date" button.
QWidget* PlanHomeView::makeExamDatePrompt()
{
    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("plan.examDatePrompt"));
    auto* stack = centredStack(prompt, 16, 0);
    stack->addWidget(new SymbolView(QStringLiteral("calendar.badge.plus"), [] { return display48().font(); }, C::textTertiary()),
                     0, Qt::AlignHCenter);
    stack->addWidget(centredText(tr("Choose an exam date"),
                                 [] { return Theme::Typography::font(TextStyle::title3, Design::default_, Weight::semibold); }, C::textPrimary()));
    auto* detail = centredText(tr("Your planner schedules your material backward from the date you are working toward."),
                               [] { return subheadline().font(); }, C::textSecondary());
    // This inset adds to the page's margin. In makeExamDateScreen the page has 0, giving 32 on
    // each side; in makeUnavailableScreen it has 32, giving 64.
    detail->setContentsMargins(32, 0, 32, 0);
    stack->addWidget(detail);
    return prompt;
}

// Shows the date prompt and then one of two sets of actions: building at once if the model allows
// it, or going to the documents, with the plan settings added when the plan is not configured. A
// settings error appears below either set.
QWidget* PlanHomeView::makeExamDateScreen()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("plan.examDate"));
    auto* stack = centredStack(page, 16, 0);
    // This stretch and its twin at the end share the spare height equally, which centres the
    // content vertically.
    stack->addStretch(1);
    stack->addWidget(makeExamDatePrompt());
    if (viewModel_->build().canStartPlanBuild()) {
        auto* hint = centredText(tr("Already added your materials? Build today's plan from them now."),
                                 [] { return footnote().font(); }, C::textTertiary());
        hint->setContentsMargins(32, 10, 32, 0);
        stack->addWidget(hint);
        // Read once, so the title, symbol and enabled state of the button agree with one another.
        const bool pending = viewModel_->reads().recomputePending();
        auto* build = button(pending ? tr("Generating…") : tr("Build plan"), SorvelPrimaryButtonStyle{},
                             QStringLiteral("plan.buildPlan"));
        // While the recompute runs the symbol gives way to the spinner of the disabled button.
        if (!pending)
            build->setSymbol(QStringLiteral("sparkles"));
        build->setEnabled(!pending);
        connect(build, &QAbstractButton::clicked, this, [this] { buildPlanNow(); });
        stack->addWidget(build, 0, Qt::AlignHCenter);
    } else {
        auto* documents = button(tr("Review your documents"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.reviewDocuments"));
        connect(documents, &QAbstractButton::clicked, this, [this] { openTab(QStringLiteral("documents")); });
        stack->addWidget(documents, 0, Qt::AlignHCenter);
        if (viewModel_->reads().planNotConfigured()) {
            auto* settings = button(tr("Plan settings"), SorvelSecondaryButtonStyle{}, QStringLiteral("plan.planSettings"));
            connect(settings, &QAbstractButton::clicked, this, [this] { setShowingPlanSettings(true); });
            stack->addWidget(settings, 0, Qt::AlignHCenter);
        }
    }
    // The text is taken from the model as it is, and no label or gap is added when there is no
    // error.
    if (const auto& error = viewModel_->settings().planSettingsError()) {
        auto* text = centredText(*error, [] { return footnote().font(); }, C::destructive(),
                                 QStringLiteral("plan.planSettingsError"));
        text->setContentsMargins(32, 0, 32, 0);
        stack->addWidget(text);
    }
    stack->addStretch(1);
    return page;
}

// Checks the pending state again at the time of the click, since the button's enabled state dates
// from when the screen was built and may have gone stale.
void PlanHomeView::buildPlanNow()
{
    // The model guards against a second recompute while one runs.
    if (!viewModel()->reads().recomputePending())
        viewModel_->reads().recomputePlan();
}

// The body depends on the availability, on whether only generations are pending, and on the number
// of files out of the plan. Whatever the body, a "View mastery" button follows it, so mastery
// stays reachable without a plan.
QWidget* PlanHomeView::makeUnavailableScreen(PlanReadAvailability availability)
{
    auto* page = new QWidget;
    auto* stack = centredStack(page, 16, 32);
    stack->addStretch(1);
    switch (PlanHomeContent::unavailableBody(availability, viewModel_->build().onlyGenerationsPending(),
                                             viewModel_->build().filesOutOfPlanCount())) {
    case PlanHomeContent::UnavailableBody::openStudy:
        stack->addWidget(centredText(tr("Open study"), [] { return headline().font(); }, C::textPrimary(),
                                     QStringLiteral("plan.openStudy")));
        stack->addWidget(centredText(tr("Use your materials and track mastery without a study plan."),
                                     [] { return body().font(); }, C::textSecondary()));
        break;
    case PlanHomeContent::UnavailableBody::examDatePrompt: {
        stack->addWidget(makeExamDatePrompt());
        auto* setDate = button(tr("Set date"), SorvelPrimaryButtonStyle{}, QStringLiteral("plan.setDate"));
        // The date has no picker on this screen; it is set in the plan settings.
        connect(setDate, &QAbstractButton::clicked, this, [this] { setShowingPlanSettings(true); });
        stack->addWidget(setDate, 0, Qt::AlignHCenter);
        break;
    }
    case PlanHomeContent::UnavailableBody::materialPrompt:
        stack->addWidget(makeMaterialPrompt());
        break;
    case PlanHomeContent::UnavailableBody::makingPlan:
        stack->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()), 0, Qt::AlignHCenter);
        stack->addWidget(centredText(tr("Making your study plan"), [] { return headline().font(); }, C::textPrimary(),
                                     QStringLiteral("plan.makingPlan")));
        stack->addWidget(centredText(tr("Your materials are processing. Your plan appears when useful work is ready."),
                                     [] { return body().font(); }, C::textSecondary()));
        break;
    case PlanHomeContent::UnavailableBody::filesOutOfPlan:
        // Uses filesOutOfPlanCount, the number that also went into choosing this body, whereas the
        // plan column passes outOfPlanNoticeCount to the same builder.
        stack->addWidget(makeFilesOutOfPlanActions(viewModel_->build().filesOutOfPlanCount()));
        break;
    }
    auto* mastery = button(tr("View mastery"), SorvelSecondaryButtonStyle{}, QStringLiteral("plan.viewMastery"));
    connect(mastery, &QAbstractButton::clicked, this, [this] { openMastery(); });
    stack->addWidget(mastery, 0, Qt::AlignHCenter);
    // There is no plan to draw on here, so the row gets no tasks, no due ids and plannerOn false.
    // Showing it can still start the section map load.
    if (PlanHomeContent::unavailableShowsBookMapRow(availability, focusOnly_))
        stack->addWidget(makeBookMapEntryRow({}, {}, false));
    stack->addStretch(1);
    return page;
}

// count feeds only the wording. Whether a button to add everything appears depends on the rows
// built from the files and schedules, so the two numbers may differ: 5 files out of the plan with
// 3 addable rows calls buttonTitle(3, 5).
QWidget* PlanHomeView::makeFilesOutOfPlanActions(qint64 count)
{
    auto* box = new QWidget;
    auto* stack = centredStack(box, 10, 16);
    stack->addWidget(centredText(PlanGlance::filesOutOfPlanText(count), [] { return headline().font(); }, C::textPrimary(),
                                 QStringLiteral("plan.filesOutOfPlan.text")));
    stack->addWidget(centredText(PlanGlance::filesOutOfPlanHint(count), [] { return body().font(); }, C::textSecondary()));

    QList<AddAllToPlanRow> rows;
    // Both values are optional. Until both are present, or if addAll_ has no repository, rows
    // stays empty and the panel offers only the route to the documents.
    const auto& files = viewModel_->build().buildFiles();
    const auto& schedules = viewModel_->build().buildSchedules();
    if (addAll_->hasRepository() && files && schedules)
        rows = AddAllToPlanRow::makeRows(*files, *schedules, {});
    if (!rows.isEmpty()) {
        auto* add = button(AddAllToPlanTexts::buttonTitle(rows.size(), count), SorvelPrimaryButtonStyle{},
                           QStringLiteral("plan.addAllToPlan"));
        // Files and schedules are fetched again on the click, because they may have changed or
        // gone since the panel was built. The outer references are deliberately not captured, as
        // they might no longer be valid.
        connect(add, &QAbstractButton::clicked, this, [this] {
            const auto& files = viewModel_->build().buildFiles();
            const auto& schedules = viewModel_->build().buildSchedules();
            if (files && schedules)
                addAll_->open(*files, *schedules);
        });
        // Here this is the second choice, so it has the secondary style. The other branch gives
        // its only button the same object name and target, so a lookup by name works in both
        // layouts.
        auto* choose = button(StatusCardTexts::text("Choose which", "plan.chooseWhichFiles"),
                              SorvelSecondaryButtonStyle{}, QStringLiteral("plan.chooseFilesForPlan"));
        connect(choose, &QAbstractButton::clicked, this, [this] { openTab(QStringLiteral("documents")); });
        stack->addWidget(add, 0, Qt::AlignHCenter);
        stack->addWidget(choose, 0, Qt::AlignHCenter);
    } else {
        auto* choose = button(StatusCardTexts::text("Choose what's in the plan", "plan.chooseFilesForPlan"),
                              SorvelPrimaryButtonStyle{}, QStringLiteral("plan.chooseFilesForPlan"));
        connect(choose, &QAbstractButton::clicked, this, [this] { openTab(QStringLiteral("documents")); });
        stack->addWidget(choose, 0, Qt::AlignHCenter);
    }
    return box;
}

} // namespace sorvel
