/*
 * Builds the streak sheet from a fixed upper part, made once from the model, and a keyed group of
 * rows that changes when the history opens. The free function content lays out the upper part and
 * leaves an empty named widget at its foot; the constructor finds that widget and puts the group
 * into it. From then on fillGroup decides which keys show and makeRow builds the widget for a key.
 * openHistory only sets the flag and runs fillGroup again.
 */
#include "SorvelFeatureDashboard/Cards/StudyStreakSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// Runs while the base class's arguments are being evaluated, before there is a sheet, so it works
// from the model alone and returns a widget with no parent.
QWidget* content(const StudyStreakCardModel& model)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("dashboard.streakSheet"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 8, 16, 16);
    stack->setSpacing(20);

    auto* header = new QWidget(column);
    header->setObjectName(QStringLiteral("dashboard.streakSheet.header"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    headerRow->addWidget(new StudyStreakGauge(model, 56, header));
    // This layout belongs to no widget until it joins headerRow, so its labels are given header as
    // their parent directly.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* headline = new ThemedText(StudyStreakSheet::streakHeadline(model),
                                    [] { return T::font(T::TextStyle::title2, T::Design::default_, T::Weight::bold); },
                                    C::textPrimary(), header);
    headline->setObjectName(QStringLiteral("dashboard.streakSheet.headline"));
    texts->addWidget(headline);
    texts->addWidget(new ThemedText(model.tasksDoneLine(), [] { return T::subheadline().font(); }, C::textSecondary(), header));
    headerRow->addLayout(texts, 1);
    // The gauge is silent for screen readers, so the header carries one phrase for the whole row,
    // such as "3-day streak, Active today · 3 of 5 tasks done".
    header->setAccessibleName(StudyStreakSheet::streakHeadline(model) + QStringLiteral(", ") + model.tasksDoneLine());
    stack->addWidget(header);

    if (!model.week.isEmpty()) {
        auto* week = new StudyStreakWeek(model.week, 28, column);
        week->setObjectName(QStringLiteral("dashboard.streakSheet.week"));
        stack->addWidget(week);
    }
    if (const std::optional<QString> target = model.weeklyTargetText()) {
        auto* line = new ThemedText(*target, [] { return T::subheadline().font(); }, C::textSecondary(), column);
        line->setObjectName(QStringLiteral("dashboard.streakSheet.target"));
        stack->addWidget(line);
    }
    // The constructor looks this widget up by its object name and adds to the layout set here, so
    // both have to stay in step with it.
    auto* rows = new QWidget(column);
    rows->setObjectName(QStringLiteral("dashboard.streakSheet.rows"));
    (new QVBoxLayout(rows))->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(rows);
    // Takes up the spare height when the sheet is taller than its content, which keeps the parts
    // together at the top.
    stack->addStretch(1);
    return column;
}

} // namespace

// The number goes in as a plain %1, with no plural forms and no digit grouping, unlike the counted
// days in the best streak row.
QString StudyStreakSheet::streakHeadline(const StudyStreakCardModel& model)
{
    if (!model.streakCurrent)
        return localized("Streak unavailable");
    return QCoreApplication::translate("Dashboard", "%1-day streak").arg(*model.streakCurrent);
}

// content is given the parameter and not model_, which is not yet constructed while the base is
// being initialised.
StudyStreakSheet::StudyStreakSheet(const StudyStreakCardModel& model, QWidget* parent)
    : SorvelPeekSheet(localized("Study streak"), std::nullopt, content(model), nullptr, parent), model_(model)
{
    setObjectName(QStringLiteral("dashboard.streakSheet.sheet"));
    // Works only once the base constructor has taken the content in as a descendant; without a
    // match the pointer is null and the layout call below would crash.
    rowsArea_ = findChild<QWidget*>(QStringLiteral("dashboard.streakSheet.rows"));
    auto* group = new SorvelRowGroup(std::nullopt, rowsArea_);
    rows_ = new SorvelKeyedBox(Qt::Vertical, group);
    // The history's row giving its place to the history, the keyboard on it goes to the close
    // button: the history holds no control.
    rows_->setEmptyStop(closeButton());
    // The group receives the keyed box once as its single row; later changes happen inside the
    // box.
    group->setRows({rows_});
    rowsArea_->layout()->addWidget(group);
    fillGroup();
}

void StudyStreakSheet::fillGroup()
{
    // The best streak stays; the history's row gives its place to the history once opened.
    QList<QString> shown;
    if (model_.streakBest)
        shown << QStringLiteral("best");
    if (showsHistory_)
        shown << QStringLiteral("history");
    else if (!model_.grid.isEmpty())
        shown << QStringLiteral("history.row");
    // Each key serves as its own item. Opening the history keeps "best" in the list, drops
    // "history.row" and brings in "history".
    rows_->setRows(shown, [](const QString& key) { return key; }, [this](const QString& key) { return makeRow(key); });
    // Without a summary there is neither a best streak nor a grid, so no key is listed and the
    // whole area is hidden.
    rowsArea_->setVisible(!shown.isEmpty());
}

// Reads streakBest without a test, relying on fillGroup to list "best" only when there is a value.
// Any key other than "best" and "history" falls through to the row that opens the history.
QWidget* StudyStreakSheet::makeRow(const QString& key)
{
    if (key == u"best") {
        auto* days = new ThemedText(countedText("Dashboard", "%Ln day", "%Ln days", *model_.streakBest),
                                    [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::bold); },
                                    C::textPrimary());
        days->setWrap(false);
        days->setObjectName(QStringLiteral("dashboard.streak.best"));
        return new SorvelListRow({.title = localized("Best streak"), .trailing = days});
    }
    if (key == u"history") {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("dashboard.streak.historyPanel"));
        auto* stack = new QVBoxLayout(panel);
        stack->setContentsMargins(16, 12, 16, 12);
        stack->setSpacing(10);
        stack->addWidget(new ThemedText(localized("Last 12 weeks"),
                                        [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                        C::textPrimary(), panel));
        stack->addWidget(new StudyStreakGrid(model_.grid, panel));
        return panel;
    }
    // The guarded pointer turns null when the sheet is destroyed, so a late call does nothing.
    // Opening the history takes the row that made the call out of the list.
    const QPointer<StudyStreakSheet> self(this);
    return new SorvelListRow({.icon = SorvelRowIcon::symbol(QStringLiteral("calendar")),
                              .title = localized("12-week history"),
                              .showsChevron = true,
                              .identifier = QStringLiteral("dashboard.streak.history"),
                              .onOpen = [self] {
                                  if (self)
                                      self->openHistory();
                              }});
}

void StudyStreakSheet::openHistory()
{
    // A repeated call asks for the large height again and passes fillGroup the same keys, so the
    // rows shown stay the same.
    requestDetent(Detent::large);
    showsHistory_ = true;
    fillGroup();
}

} // namespace sorvel

#include "moc_StudyStreakSheet.cpp"
