/*
 * Draws a subject's learning objectives as a card: a status line, a segmented progress bar, a
 * Today / All choice, and below them either today's objectives or a list of modules that open on a
 * click. The card makes its fixed widgets once in build(), and after that a change of model,
 * filter or list length goes through rebuild(), which derives what is visible from model_, filter_
 * and showAllSections_. Rows are matched by key, so a module row can outlive many models and gets
 * its new values through setModule(). The progress bar keeps its own repaint timer, tied to being
 * shown and hidden.
 */
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::text;
using StatusCardViews::label;

// Returns a line without a parent; it is the maker given to SorvelKeyedBox::setRows, here and in
// the card, and the box has to place it.
ObjectiveLine* objectiveLine(const SubjectLoOverview::Objective& objective)
{
    return new ObjectiveLine(objective, true, MarkdownTheme::fromTokens());
}

// The pulse of the next segment runs its curve forth and back, again and again.
double pulseOpacity(std::chrono::nanoseconds uptime, bool reduceMotion)
{
    // With reduced motion the next segment keeps one faint, steady tint.
    if (reduceMotion)
        return 0.2;
    const MotionCurve pulse = Theme::Motion::pulse();
    const auto cycle = std::chrono::nanoseconds(pulse.duration).count();
    // A full swing lasts two cycles, and the second one reads the curve backwards. With a cycle of
    // 1000, a phase of 1500 reads the curve at 2 * 1000 - 1500 = 500, so there is no jump where
    // the swing turns.
    const auto phase = uptime.count() % (2 * cycle);
    const double eased = pulse.valueAt(std::chrono::nanoseconds(phase <= cycle ? phase : 2 * cycle - phase));
    // A curve running from 0 to 1 gives opacities from 0.2 to 0.7.
    return 0.2 + 0.5 * eased;
}

} // namespace

// ---- section progress bar ----

SectionProgressBar::SectionProgressBar(qint64 done, qint64 total, QWidget* parent)
    : QWidget(parent), done_(done), total_(total), segments_(segments(done, total))
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(StatusCardTexts::counted("%1 of %Ln section read", "%1 of %Ln sections read", total)
                          .arg(LocaleText::count(done)));
}

// Recomputes the segments and the accessible name together, so what is drawn and what is read out
// agree. Equal values return early, which spares a repaint when polling brings nothing new.
void SectionProgressBar::setProgress(qint64 done, qint64 total)
{
    if (done == done_ && total == total_)
        return;
    done_ = done;
    total_ = total;
    segments_ = segments(done, total);
    setAccessibleName(StatusCardTexts::counted("%1 of %Ln section read", "%1 of %Ln sections read", total)
                          .arg(LocaleText::count(done)));
    // A bar that was full when it was shown has no timer yet, so one starts here once a segment is
    // left to fill. Testing timer_ prevents a second timer, whose id would overwrite the first and
    // leave that one impossible to stop.
    if (isVisible() && pulsingSegment() && !timer_)
        timer_ = startTimer(33);
    update();
}

// Scales done of total onto at most 24 segments, rounding down, so the last one fills only when
// done reaches total. 30 of 100 gives 24 segments with 30 * 24 / 100 = 7 filled. A total of zero
// or less counts as 1 and gives a single segment, and a negative done counts as 0.
SectionProgressBar::Segments SectionProgressBar::segments(qint64 done, qint64 total)
{
    const qint64 t = std::max<qint64>(total, 1);
    const qint64 n = std::min<qint64>(t, 24);
    // done × n / t without overflow: n is at most 24.
    const qint64 whole = std::max<qint64>(done, 0) / t;
    const qint64 rest = std::max<qint64>(done, 0) % t;
    // A done beyond the total is capped: 5 of 3 has whole 1 and rest 2, so 1 * 3 + 2 = 5 is cut to
    // the 3 segments there are.
    const qint64 filled = whole >= n ? n : std::min<qint64>(n, whole * n + (rest * n) / t);
    return {int(n), int(filled)};
}

// The segments fill from the left, so the index of the next one equals the number filled. A full
// bar has none, and then no timer is started.
std::optional<int> SectionProgressBar::pulsingSegment() const
{
    if (segments_.filled < segments_.count)
        return segments_.filled;
    return std::nullopt;
}

void SectionProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal spacing = 3;
    const int n = segments_.count;
    // The gaps are taken off before dividing: 240 pixels with 24 segments leave (240 - 3 * 23) /
    // 24 = 7.125 for each. A widget narrower than its gaps makes this negative, which the clamp in
    // the loop turns into zero.
    const qreal width = (qreal(this->width()) - spacing * (n - 1)) / n;
    const qreal height = this->height();
    const QColor tint = Colors::tint().current();
    const QColor muted = Colors::surfaceMuted().current();
    const auto& environment = ThemeEnvironment::shared();
    for (int i = 0; i < n; ++i) {
        const QRectF rect(i * (width + spacing), 0, std::max<qreal>(width, 0), height);
        QPainterPath capsule;
        capsule.addRoundedRect(rect, height / 2, height / 2);
        painter.fillPath(capsule, i < segments_.filled ? tint : muted);
        // The pulsing segment has just been filled with the muted colour, and the translucent tint
        // goes over it. In a full bar filled equals count, so i never gets here.
        if (i == segments_.filled) {
            QColor pulse = tint;
            // The opacity comes from the clock's uptime and not from a count of timer ticks, so a
            // late tick does not slow the pulse down.
            pulse.setAlphaF(float(pulseOpacity(environment.clock()->uptime(), environment.reduceMotion())));
            painter.fillPath(capsule, pulse);
        }
    }
}

void SectionProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Repaints about 30 times a second, and only while the bar is shown with a segment still to
    // fill.
    if (pulsingSegment() && !timer_)
        timer_ = startTimer(33);
}

void SectionProgressBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A timer_ of 0 means that none is running. It has to be reset here, or the next showEvent
    // would take the old id for a live timer and the pulse would stand still.
    if (timer_) {
        killTimer(timer_);
        timer_ = 0;
    }
}

void SectionProgressBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_)
        update();
}

// ---- module ledger row ----

ModuleLedgerRow::ModuleLedgerRow(SubjectLoOverview::Module module, bool isToday, QWidget* parent)
    : QWidget(parent), module_(std::move(module))
{
    // Inside its group's rounded edge, as the group's other rows are.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 4, 16, 10);
    layout_->setSpacing(6);

    // The title line becomes the content of the button, so a click anywhere in the header opens or
    // closes the module.
    auto* line = new QWidget;
    line_ = new QHBoxLayout(line);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(8);
    title_ = label(title(module_), Typography::TextStyle::footnote, Colors::textPrimary(), Typography::Weight::semibold);
    title_->setMaximumLines(2);
    // Texts draw from their top: each keeps its own height in the middle of the 44-point row.
    line_->addWidget(title_, 1, Qt::AlignVCenter);
    // This gap sits at index 1 until showToday() inserts the badge there, which then lands between
    // the title and the gap.
    line_->addSpacing(10);
    assessed_ = label(assessedLine(module_), Typography::TextStyle::caption, Colors::textSecondary());
    line_->addWidget(assessed_, 0, Qt::AlignVCenter);
    line->setMinimumHeight(44);

    header_ = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    header_->setContent(line);
    header_->setAccessibleName(title(module_));
    header_->setObjectName(QStringLiteral("plan.mastery.module.") + module_.moduleId);
    connect(header_, &QAbstractButton::clicked, this, &ModuleLedgerRow::toggle);
    layout_->addWidget(header_);
    source_ = label(sourceLine(module_).value_or(QString()), Typography::TextStyle::caption, Colors::textSecondary());
    layout_->addWidget(source_);
    // Set after addWidget has given the label its parent: showing a widget that has no parent
    // would open it as a window of its own. While hidden, the label takes no room in the layout.
    source_->setVisible(sourceLine(module_).has_value());
    showToday(isToday);
}

// Makes the badge the first time the module belongs to today and afterwards just shows or hides
// it, so rows that never need one do without.
void ModuleLedgerRow::showToday(bool isToday)
{
    if (isToday && !badge_) {
        badge_ = new SorvelBadge(text("Today"), SorvelBadge::Style::accent);
        badge_->setObjectName(QStringLiteral("plan.mastery.todayBadge"));
        line_->insertWidget(1, badge_, 0, Qt::AlignVCenter);
    }
    if (badge_)
        badge_->setVisible(isToday);
}

void ModuleLedgerRow::setModule(SubjectLoOverview::Module module, bool isToday)
{
    // Comes before the comparison because a module can enter or leave today's tasks while its own
    // data stays equal.
    showToday(isToday);
    if (module == module_)
        return;
    // Has to be compared before module_ is overwritten. A closed row needs nothing more, as
    // openObjectives() reads module_ afresh.
    const bool objectivesChanged = module.los != module_.los;
    module_ = std::move(module);
    title_->setText(title(module_));
    header_->setAccessibleName(title(module_));
    header_->setObjectName(QStringLiteral("plan.mastery.module.") + module_.moduleId);
    assessed_->setText(assessedLine(module_));
    const std::optional<QString> source = sourceLine(module_);
    source_->setText(source.value_or(QString()));
    source_->setVisible(source.has_value());
    // An open module stays open; its objectives follow the new ones.
    if (isOpen_ && objectivesChanged)
        showObjectives();
}

// Needs objectiveRows_, so it may run only while the row is open: openObjectives() calls it after
// making the box, and setModule() checks isOpen_ first. The last function passed to setRows
// changes nothing in a line; it tells whether the line already holds an equal objective.
void ModuleLedgerRow::showObjectives()
{
    // One row per objective, in order: an id listed twice keeps a row for each time.
    objectiveRows_->setRows(
        module_.los, SorvelKeyedPiece::numberingRepeats([](const SubjectLoOverview::Objective& objective) { return objective.loId; }),
        objectiveLine, [](ObjectiveLine& line, const SubjectLoOverview::Objective& objective) { return line.objective() == objective; });
}

// Takes the first name that is not blank: the module's label, the source's label without its
// ".pdf" ending, then a general title. With ordinal 3, no label and the source "Week 2.PDF" the
// result is "3 · Week 2".
QString ModuleLedgerRow::title(const SubjectLoOverview::Module& module)
{
    QString name = module.moduleLabel.value_or(QString()).trimmed();
    if (name.isEmpty() && module.sourceLabel) {
        // Static, so the pattern is built once and shared by the titles of all rows.
        static const QRegularExpression pdfSuffix(QStringLiteral("\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
        name = QString(*module.sourceLabel).remove(pdfSuffix).trimmed();
    }
    if (name.isEmpty())
        name = text("Learning objectives");
    if (module.ordinal)
        return QString::number(*module.ordinal) + QStringLiteral(" · ") + name;
    return name;
}

QString ModuleLedgerRow::assessedLine(const SubjectLoOverview::Module& module)
{
    const QString assessed = StatusCardTexts::counted("%1 of %Ln assessed", "%1 of %Ln assessed", module.loCount)
                                 .arg(LocaleText::count(module.measuredLoCount));
    // With nothing measured there is no average worth showing, so the percentage is left out. When
    // something is measured but the average is missing, it is shown as zero.
    if (module.measuredLoCount < 1)
        return assessed;
    return assessed + QStringLiteral(" · ") + formatPercent(module.avgMastery.value_or(0));
}

// Joins the source's label and the page label with a comma, leaving out whichever is missing. An
// empty result becomes nullopt, which tells the callers to hide the label.
std::optional<QString> ModuleLedgerRow::sourceLine(const SubjectLoOverview::Module& module)
{
    QStringList parts;
    if (module.sourceLabel)
        parts.append(*module.sourceLabel);
    if (const auto pages = ObjectiveLine::pageLabel(module.pageStart, module.pageEnd))
        parts.append(*pages);
    const QString line = parts.join(QStringLiteral(", "));
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

// Keeps isOpen_ and objectives_ in step: the widget pointer is set while the row is open and null
// while it is closed.
void ModuleLedgerRow::toggle()
{
    isOpen_ = !isOpen_;
    if (isOpen_)
        openObjectives();
    else
        closeObjectives();
}

void ModuleLedgerRow::closeObjectives()
{
    leaveWithMotion(objectives_, MotionTransition{.curve = Theme::Motion::standard()});
    // Both pointers are dropped as soon as the widget is handed over to its leaving motion.
    // Opening the row again during that motion then builds a new list and does not touch the one
    // going away.
    objectives_ = nullptr;
    objectiveRows_ = nullptr;
}

void ModuleLedgerRow::openObjectives()
{
    const MotionTransition toggle{.curve = Theme::Motion::standard()};
    objectives_ = new QWidget;
    objectives_->setObjectName(QStringLiteral("plan.mastery.moduleObjectives"));
    auto* list = new QVBoxLayout(objectives_);
    list->setContentsMargins(12, 0, 0, 0);
    objectiveRows_ = new SorvelKeyedBox;
    list->addWidget(objectiveRows_);
    // Filled before it joins the layout, so the entering motion starts on a list that already has
    // its lines.
    showObjectives();
    layout_->addWidget(objectives_);
    enterWithMotion(objectives_, toggle);
}

// ---- the card ----

LearningObjectivesCard::LearningObjectivesCard(LearningObjectivesCardModel model, std::function<void()> openFullScreen,
                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)), openFullScreen_(std::move(openFullScreen))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // build() must come first, as rebuild() uses the spinner, the status text and the row boxes
    // without checking them.
    build();
    rebuild();
}

void LearningObjectivesCard::setModel(LearningObjectivesCardModel model)
{
    if (model == model_)
        return;
    model_ = std::move(model);
    rebuild();
}

void LearningObjectivesCard::setFilter(LearningObjectivesFilter filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    rebuild();
}

// The chosen filter counts only while today's tasks touch some module. Without any, the card falls
// back to the ledger but leaves filter_ as it is, so today's view returns by itself when such
// modules appear again.
bool LearningObjectivesCard::showsTodayObjectives() const
{
    return !model_.todayModuleIds.isEmpty() && filter_ == LearningObjectivesFilter::today;
}

QList<SubjectLoOverview::Module> LearningObjectivesCard::visibleModules() const
{
    // Eight modules are all listed, while nine give the first eight and the "Show all" button. The
    // result may still hold repeated module ids, which rebuild() drops.
    if (showAllSections_ || model_.modules.size() <= shortListLength)
        return model_.modules;
    return model_.modules.first(shortListLength);
}

void LearningObjectivesCard::showAllSections()
{
    // Nothing in this class sets the flag back, so the list stays unfolded for the life of the
    // card.
    showAllSections_ = true;
    rebuild();
}

// Makes the widgets that last as long as the card and connects the buttons. Texts and visibility
// that depend on the model are left to rebuild().
void LearningObjectivesCard::build()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    spinner_ = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
    spinner_->setObjectName(QStringLiteral("plan.mastery.working"));
    column->addWidget(new SorvelSectionHeader(text("Learning objectives"), spinner_));
    status_ = label({}, Typography::TextStyle::footnote, Colors::textSecondary());
    status_->setObjectName(QStringLiteral("plan.mastery.status"));
    column->addWidget(status_);
    // An empty layout holds the place of the progress bar, and another that of the filter. Both
    // are made later, on first need, and still appear above the lists.
    progressSlot_ = new QVBoxLayout;
    progressSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(progressSlot_);
    filterSlot_ = new QVBoxLayout;
    filterSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(filterSlot_);
    // Today's objectives and the module ledger, each made once; a new model sets their rows by key.
    today_ = new SorvelRowGroup;
    today_->setObjectName(QStringLiteral("plan.mastery.today"));
    todayRows_ = new SorvelKeyedBox;
    today_->addRow(todayRows_);
    today_->hide();
    column->addWidget(today_);
    ledger_ = new SorvelRowGroup;
    ledger_->setObjectName(QStringLiteral("plan.mastery.ledger"));
    ledgerRows_ = new SorvelKeyedBox;
    ledger_->addRow(ledgerRows_);
    showAll_ = new SorvelButton(QString(), SorvelTextButtonStyle{});
    showAll_->setObjectName(QStringLiteral("plan.mastery.showAll"));
    // Queued because rebuild() hides this very button, which should wait until its click has been
    // fully handled. With the card as context, the call is dropped if the card is destroyed first.
    connect(showAll_, &QAbstractButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, [this] { showAllSections(); }, Qt::QueuedConnection); });
    ledger_->addRow(showAll_);
    ledger_->hide();
    column->addWidget(ledger_);
    auto* linkGroup = new SorvelRowGroup;
    link_ = new SorvelButton(text("Open full mastery"), SorvelActionRowButtonStyle{});
    link_->setSymbol(QStringLiteral("chart.bar.doc.horizontal"));
    link_->setObjectName(QStringLiteral("plan.mastery.full"));
    connect(link_, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and then the link does nothing.
        if (openFullScreen_)
            openFullScreen_();
    });
    linkGroup->addRow(link_);
    column->addSpacing(10);
    column->addWidget(linkGroup);
    layout_->addWidget(body);
}

void LearningObjectivesCard::makeFilter()
{
    // Index 0 is Today and index 1 is All, in the getter, the setter and the order of the labels
    // alike; a new choice has to be added to all three.
    filterControl_ = new SorvelSegmentedControl(
        {text("Today", "Learning objectives filter: sections in today's tasks"),
         text("All", "Learning objectives filter: every section")},
        Binding<int>{[this] { return filter_ == LearningObjectivesFilter::today ? 0 : 1; },
                     [this](const int& index) {
                         // After the click, as the control expects of a value it set.
                         QMetaObject::invokeMethod(
                             this,
                             [this, index] { setFilter(index == 0 ? LearningObjectivesFilter::today : LearningObjectivesFilter::all); },
                             Qt::QueuedConnection);
                     }},
        SorvelSegmentedControl::Appearance::inset);
    filterControl_->setObjectName(QStringLiteral("plan.mastery.filter"));
    filterSlot_->addWidget(filterControl_);
}

// Brings the whole card in line with model_, filter_ and showAllSections_. It can run any number
// of times, since it makes a missing widget once and otherwise updates what is there.
void LearningObjectivesCard::rebuild()
{
    // Polled objectives change the values where they stand: rows stay by key, with the keyboard
    // and what is open in them.
    spinner_->setVisible(model_.summary.isWorking());
    status_->setText(model_.summary.headline());
    const auto progress = model_.summary.progress();
    if (progress && !progress_) {
        progress_ = new SectionProgressBar(progress->first, progress->second);
        progress_->setObjectName(QStringLiteral("plan.mastery.progress"));
        progressSlot_->addWidget(progress_);
    }
    // Once made, the bar is kept and only hidden while there is no progress to show. Straight
    // after its creation setProgress() gets the same values and returns at once.
    if (progress_) {
        if (progress)
            progress_->setProgress(progress->first, progress->second);
        progress_->setVisible(progress.has_value());
    }
    // The filter comes the first time today's tasks have objectives.
    if (!model_.todayModuleIds.isEmpty() && !filterControl_)
        makeFilter();
    if (filterControl_) {
        filterControl_->setVisible(!model_.todayModuleIds.isEmpty());
        // The filter can also be set through setFilter() from outside, so the control has to read
        // its value again.
        filterControl_->refresh();
    }

    const bool today = showsTodayObjectives();
    // Today's modules' objectives, each once.
    struct TodayObjective {
        QString key;
        SubjectLoOverview::Objective objective;
    };
    QList<TodayObjective> todayObjectives;
    QHash<QString, bool> listed;
    if (today)
        for (const SubjectLoOverview::Module& module : std::as_const(model_.modules)) {
            if (!model_.todayModuleIds.contains(module.moduleId))
                continue;
            for (const SubjectLoOverview::Objective& objective : module.los) {
                // The module id is part of the key, so an objective id found in two modules gets
                // two rows, while one repeated within a module gets a single row.
                const QString key = module.moduleId + QLatin1Char('/') + objective.loId;
                // A key seen for the first time is inserted as false, so exchange returns false
                // and the objective is added; from then on it returns true and the repeat is
                // skipped.
                if (!std::exchange(listed[key], true))
                    todayObjectives.append({key, objective});
            }
        }
    todayRows_->setRows(
        todayObjectives, [](const TodayObjective& each) { return each.key; },
        [](const TodayObjective& each) { return objectiveLine(each.objective); },
        [](ObjectiveLine& line, const TodayObjective& each) { return line.objective() == each.objective; });
    today_->setVisible(today);

    // The two views exclude each other: while today's objectives are listed, the ledger is given
    // no modules.
    const QList<SubjectLoOverview::Module> visible = today ? QList<SubjectLoOverview::Module>{} : visibleModules();
    QList<SubjectLoOverview::Module> ledgerModules;
    QHash<QString, bool> inLedger;
    for (const SubjectLoOverview::Module& module : visible)
        if (!std::exchange(inLedger[module.moduleId], true))
            ledgerModules.append(module);
    const QSet<QString> todayIds = model_.todayModuleIds;
    // "Show all" goes with the short list it unfolded: the link under the list takes the keyboard.
    const bool showsAll = !today && visible.size() < model_.modules.size();
    // Must happen while the button is still visible, as hiding a focused widget makes Qt move the
    // focus elsewhere.
    if (!showsAll && showAll_->isVisible())
        KeyboardConventions::KeyboardBefore(showAll_).handTo(link_);
    ledgerRows_->setRows(
        ledgerModules, [](const SubjectLoOverview::Module& module) { return module.moduleId; },
        [todayIds](const SubjectLoOverview::Module& module) { return new ModuleLedgerRow(module, todayIds.contains(module.moduleId)); },
        [todayIds](ModuleLedgerRow& row, const SubjectLoOverview::Module& module) {
            // A row that already exists takes the module in place, which keeps its objectives open
            // if they were.
            row.setModule(module, todayIds.contains(module.moduleId));
        });
    showAll_->setText(StatusCardTexts::counted("Show all %Ln sections", "Show all %Ln sections", model_.modules.size()));
    showAll_->setVisible(showsAll);
    ledger_->setVisible(!today && !model_.modules.isEmpty());
    // The ledger may be hidden at this point; the link never is by this class, so it serves as the
    // starting point instead.
    settleLayoutsAbove(ledger_->isVisible() ? static_cast<QWidget*>(ledger_) : link_);
}

} // namespace sorvel

#include "moc_LearningObjectivesCard.cpp"
