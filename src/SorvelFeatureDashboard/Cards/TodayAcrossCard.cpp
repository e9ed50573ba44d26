#include "SorvelFeatureDashboard/Cards/TodayAcrossCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardMenuButton.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;
using DashboardText::fontOf;

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using T::TextStyle;
using T::Weight;

namespace {

ThemedText* footnote(const QString& text, const QString& name, QWidget* parent)
{
    auto* note = new ThemedText(text, [] { return T::caption().font(); }, C::textSecondary(), parent);
    note->setObjectName(name);
    note->setContentsMargins(16, 6, 16, 6);
    return note;
}

} // namespace

TodayAcrossCard::TodayAcrossCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("dashboard.today"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* trailing = new QWidget(this);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(0);
    auto* meta = new ThemedText(TodayAcrossModel::plannedLabel(inputs_.model.planned, inputs_.model.cap),
                                fontOf(TextStyle::footnote, Weight::semibold), C::textSecondary(), trailing);
    meta->setObjectName(QStringLiteral("dashboard.today.meta"));
    meta->setWrap(false);
    trailingRow->addWidget(meta);
    trailingRow->addWidget(makeDashboardMenuButton(
        QStringLiteral("dashboard.today.menu"), localized("More options for Today"), TextStyle::body,
        [this](QMenu* menu) {
            QAction* budget = menu->addAction(localized("Daily time across subjects…"));
            budget->setObjectName(QStringLiteral("dashboard.today.budget"));
            connect(budget, &QAction::triggered, this, [this] {
                if (inputs_.onDailyTime)
                    inputs_.onDailyTime();
            });
        },
        trailing), 0, Qt::AlignVCenter);
    column->addWidget(new SorvelSectionHeader(localized("Today"), trailing, this));

    auto* group = new SorvelRowGroup(std::nullopt, this);
    for (const TodayAcrossModel::Row& row : inputs_.model.rows) {
        if (row.startsOverflow) {
            auto* cut = new ThemedText(localized("If you have more time"), fontOf(TextStyle::caption, Weight::bold),
                                       C::textSecondary(), group);
            cut->setObjectName(QStringLiteral("dashboard.today.cut"));
            cut->setContentsMargins(16, 6, 16, 6);
            cut->setAccessibleDescription(localized("Heading"));
            group->addRow(cut);
        }
        group->addRow(makeRow(row, group));
    }
    if (inputs_.model.anyOrder)
        group->addRow(footnote(localized("Any order. Skipping one blocks nothing."), QStringLiteral("dashboard.today.anyOrder"), group));
    if (inputs_.model.truncated)
        group->addRow(footnote(localized("Some subjects are not in this list. Open them below."),
                               QStringLiteral("dashboard.today.truncated"), group));
    column->addWidget(group);
}

QWidget* TodayAcrossCard::makeRow(const TodayAcrossModel::Row& row, QWidget* parent)
{
    const PlannerTodayItem& item = row.item;
    const QString taskId = item.taskId;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("dashboard.today.row.") + taskId);
    box->setMinimumHeight(56);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(16, 6, 8, 6);
    line->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new PlanLaneChip(item.lane, box));
    auto* subject = new ThemedText(item.subjectTitle, [] { return T::footnote().font(); }, C::textSecondary(), box);
    subject->setObjectName(QStringLiteral("dashboard.today.subject.") + taskId);
    subject->setMaximumLines(1);
    top->addWidget(subject, 1);
    if (row.carriedFrom) {
        if (const std::optional<QString> carried = TodayAcrossModel::carriedLabel(*row.carriedFrom)) {
            auto* from = new ThemedText(*carried, [] { return T::caption().font(); }, C::textSecondary(), box);
            from->setObjectName(QStringLiteral("dashboard.today.carried.") + taskId);
            from->setWrap(false);
            top->addWidget(from);
        }
    }
    texts->addLayout(top);
    const bool done = item.status.value == PlanTaskStatusCase::done;
    auto* title = new ThemedText(item.title, fontOf(TextStyle::callout, Weight::semibold, done),
                                 done ? C::textSecondary() : C::textPrimary(), box);
    title->setObjectName(QStringLiteral("dashboard.today.title.") + taskId);
    title->setMaximumLines(2);
    texts->addWidget(title);
    line->addLayout(texts, 1);

    auto* minutes = new ThemedText(TodayAcrossModel::minutesLabel(item.minutes), fontOf(TextStyle::footnote, Weight::semibold),
                                   C::textSecondary(), box);
    minutes->setWrap(false);
    line->addWidget(minutes);

    if (inputs_.onAsk) {
        line->addWidget(makeDashboardMenuButton(
            QStringLiteral("plan.task.menu.") + taskId,
            localized("More options for %1", "planPanel.task.menu").arg(item.title),
            TextStyle::footnote,
            [this, row, taskId](QMenu* menu) {
                QAction* ask = menu->addAction(localized("Ask about this task", "planPanel.task.ask"));
                ask->setObjectName(QStringLiteral("plan.task.ask.") + taskId);
                connect(ask, &QAction::triggered, this, [this, row] { inputs_.onAsk(row); });
            },
            box));
    }

    switch (item.status.value) {
    case PlanTaskStatusCase::done: {
        auto* check = new SymbolView(QStringLiteral("checkmark"), fontOf(TextStyle::footnote, Weight::bold), C::accentText(), box);
        check->setObjectName(QStringLiteral("dashboard.today.done.") + taskId);
        check->setAccessibleName(localized("Done today"));
        check->setFixedSize(44, 44);
        line->addWidget(check);
        break;
    }
    case PlanTaskStatusCase::skipped: {
        auto* skipped = new ThemedText(localized("Skipped"), [] { return T::footnote().font(); }, C::textSecondary(), box);
        skipped->setObjectName(QStringLiteral("dashboard.today.skipped.") + taskId);
        skipped->setWrap(false);
        skipped->setMinimumHeight(44);
        skipped->setAlignment(Qt::AlignCenter);
        line->addWidget(skipped);
        break;
    }
    default: {
        auto* start = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::footnote;
            look.weight = Weight::bold;
            look.labelColor = C::accentText();
            look.fixedSize = QSizeF(44, 44);
            look.fill = C::accentTint();
            look.shape = SorvelShape::circle();
            look.padding = QMarginsF(4, 4, 4, 4);
            return look;
        }, box);
        start->setSymbol(QStringLiteral("play.fill"));
        start->setObjectName(QStringLiteral("dashboard.today.start.") + taskId);
        start->setAccessibleName(localized("Start: %1").arg(item.title));
        connect(start, &QAbstractButton::clicked, this, [this, row] {
            if (inputs_.onStart)
                inputs_.onStart(row);
        });
        line->addWidget(start);
        break;
    }
    }
    return box;
}

} // namespace sorvel

#include "moc_TodayAcrossCard.cpp"
