/*
 * Turns today's minutes, the files being read and the plans being made into a block of tappable
 * rows. make() brings the figures into range, the text and progress functions derive what a row
 * shows, and the view's constructor adds the rows in a fixed order: today, files, subjects. The
 * rows are built once from the status passed in, so a changed status needs a new view.
 */
#include "SorvelFeaturePlan/Settings/PlanHomeStatus.h"

#include "SorvelFeaturePlan/Settings/PlanPlainRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

using namespace Theme::Typography;

// Builds one row as a plain button whose content stacks the title, then a detail line and a bar.
// An absent optional adds no widget, so the row for today has no detail and a building row has
// only its title.
QWidget* statusRow(const QString& name, const QString& title, const std::optional<QString>& detail,
                   std::optional<double> progress, const std::function<void()>& onOpen)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* titleText = new ThemedText(title, [] { return Theme::Typography::font(TextStyle::callout, Design::default_, Weight::semibold); },
                                     Theme::Colors::textPrimary());
    // One unwrapped line keeps a long file name from making its row taller than the others.
    titleText->setWrap(false);
    titleText->setMaximumLines(1);
    stack->addWidget(titleText);
    if (detail)
        stack->addWidget(new ThemedText(*detail, [] { return Theme::Typography::font(TextStyle::footnote); }, Theme::Colors::textSecondary()));
    if (progress)
        stack->addWidget(new SorvelProgressBar(*progress, SorvelProgressBar::Tone::brand));
    auto* row = new SorvelButton(title, planPlainRowLook(QMarginsF(16, 12, 16, 12)));
    row->setObjectName(name);
    row->setContent(content);
    // The callback is captured by value because the reference ends with this call, while clicks
    // come later. With the row as context, the connection goes when the row does.
    QObject::connect(row, &QAbstractButton::clicked, row, [onOpen] {
        if (onOpen)
            onOpen();
    });
    return row;
}

} // namespace

PlanHomeStatus PlanHomeStatus::make(qint64 doneMinutes, std::optional<qint64> capMinutes, QList<File> files,
                                    QList<QString> building)
{
    PlanHomeStatus status;
    status.doneMinutes = std::max<qint64>(doneMinutes, 0);
    // A cap of 0 becomes no cap, which keeps todayProgress() from dividing by zero.
    status.capMinutes = capMinutes && *capMinutes > 0 ? capMinutes : std::nullopt;
    status.files = std::move(files);
    status.building = std::move(building);
    return status;
}

bool PlanHomeStatus::isEmpty() const { return !capMinutes && files.isEmpty() && building.isEmpty(); }

std::optional<QString> PlanHomeStatus::todayText() const
{
    if (!capMinutes)
        return std::nullopt;
    //: Chat home status: today's study minutes done out of the daily time
    return QCoreApplication::translate("Plan", "Today · %1 of %2 min", "planPanel.status.today")
        .arg(doneMinutes)
        .arg(*capMinutes);
}

double PlanHomeStatus::todayProgress() const
{
    if (!capMinutes)
        return 0;
    // The casts keep the fraction: 30 of 120 gives 0.25, where whole numbers would give 0. At 60
    // of 40 the ratio of 1.5 is held at 1, while todayText() still tells both real figures.
    return std::min(double(doneMinutes) / double(*capMinutes), 1.0);
}

QString PlanHomeStatus::buildingText(const QString& subjectName)
{
    //: Chat home status: a subject whose plan is being made
    return QCoreApplication::translate("Plan", "%1 · Making your plan…", "planPanel.status.building").arg(subjectName);
}

QString PlanHomeStatus::fileProgressText(qint64 percent)
{
    //: Under a file that is still being read, with how much is done
    return QCoreApplication::translate("Plan", "Getting your file ready · %1%", "library.rail.gettingReady").arg(percent);
}

PlanHomeStatusView::PlanHomeStatusView(PlanHomeStatus status, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), status_(std::move(status)), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("chat.home.status"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (status_.isEmpty()) {
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    auto* group = new SorvelRowGroup;
    layout->addWidget(group);
    // All rows share this closure. It captures the view, so no row may outlive it.
    const std::function<void()> open = [this] {
        if (onOpen_)
            onOpen_();
    };
    // The text exists exactly when there is a cap, so the progress beside it is a real ratio and
    // not the 0 that stands for no cap.
    if (auto today = status_.todayText())
        group->addRow(statusRow(QStringLiteral("chat.home.status.today"), *today, std::nullopt, status_.todayProgress(), open));
    // The bar takes a fraction, as it does for today, so 40 percent is passed as 0.4.
    for (const PlanHomeStatus::File& file : status_.files)
        group->addRow(statusRow(QStringLiteral("chat.home.status.file.") + file.id, file.name,
                                PlanHomeStatus::fileProgressText(file.percent), double(file.percent) / 100.0, open));
    // Building entries carry a name but no id, so their rows all share one object name, and a
    // lookup by it can match several.
    for (const QString& name : status_.building)
        group->addRow(statusRow(QStringLiteral("chat.home.status.building"), PlanHomeStatus::buildingText(name),
                                std::nullopt, std::nullopt, open));
}

} // namespace sorvel

#include "moc_PlanHomeStatus.cpp"
