/*
 * Turns the state of a task's learning objectives into two widgets, a one-line button and the
 * panel it opens. The button gets its wording from label() and takes a new state in place through
 * setState(), while the panel lays out its content once in its constructor and has to be made
 * again for another state. Where there are no objectives, both prefer the span's module label to
 * the section label passed in. The expanded flag stays behind the binding, and the button reads it
 * from there when it paints, picks its chevron or handles a click.
 */
#include "SorvelFeaturePlan/TaskList/PlanTaskObjectives.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <climits>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

ThemedText* captionText(const QString& text, QWidget* parent)
{
    auto* label = new ThemedText(text, [] { return Type::caption().font(); }, Colors::textSecondary(), parent);
    label->setWrap(true);
    return label;
}

// Empty when the span has no module as well as when its module has no label, so callers have one
// case to handle before they fall back to the section label.
std::optional<QString> moduleLabel(const SpanObjectives::Entry& entry)
{
    if (entry.module && entry.module->label)
        return entry.module->label;
    return std::nullopt;
}

} // namespace

// ---- button ----

PlanTaskObjectivesButton::PlanTaskObjectivesButton(PlanTaskObjectivesState state, std::optional<QString> sectionLabel,
                                                   Binding<bool> isExpanded, QWidget* parent)
    : QAbstractButton(parent), expanded_(std::move(isExpanded))
{
    // The name stays the same for the button's whole life; setState() puts the changing text in
    // the accessible description.
    setAccessibleName(TaskListText::tr("Learning objectives for this task"));
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    text_ = new ThemedText(QString(), [] { return Type::font(Type::TextStyle::footnote, Type::Design::default_, Type::Weight::semibold); },
                           Colors::textSecondary(), this);
    text_->setWrap(false);
    text_->setMaximumLines(1);
    // The label and the chevron are child widgets lying over the button, so they let the mouse
    // through and a click on them still reaches it.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron_ = new SymbolView(QStringLiteral("chevron.down"),
                              [] { return Type::font(Type::TextStyle::caption2, Type::Design::default_, Type::Weight::bold); },
                              Colors::textSecondary(), this);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setMinimumHeight(44);

    // The flag is flipped before the signal goes out, because a listener reads the new value:
    // PlanTaskRow::showPanel() decides from it whether to open or close the panel.
    connect(this, &QAbstractButton::clicked, this, [this] {
        expanded_.set(!expanded_.get());
        refresh();
        emit expandedChanged(expanded_.get());
    });
    setState(state, sectionLabel);
    refresh();
}

// Leaves the expanded flag alone, so an open button stays open as its state changes. The visible
// label, the button text and the accessible description are set together to keep them the same.
void PlanTaskObjectivesButton::setState(const PlanTaskObjectivesState& state, const std::optional<QString>& sectionLabel)
{
    const Label shown = label(state, sectionLabel);
    setText(shown.text);
    setAccessibleDescription(shown.text);
    text_->setText(shown.text);
    text_->setColor(shown.emphasised ? Colors::accentText() : Colors::textSecondary());
    setEnabled(state.value != PlanTaskObjectivesState::Case::loading);
}

// Works from its arguments alone. A ready entry with 3 objectives gives the text for 3,
// emphasised; a ready state without an entry counts as 0.
PlanTaskObjectivesButton::Label PlanTaskObjectivesButton::label(const PlanTaskObjectivesState& state,
                                                                const std::optional<QString>& sectionLabel)
{
    using Kind = PlanTaskObjectivesState::Case;
    switch (state.value) {
    case Kind::ready: {
        const qsizetype count = state.entry ? state.entry->objectives.size() : 0;
        return {QCoreApplication::translate("Plan", "%Ln objectives", nullptr, pluralCount(count)), true};
    }
    case Kind::pending:
        return {TaskListText::tr("Pending", "Task row button: objectives not found yet"), false};
    // Falls back in order: the module's label, then the section label, then the fixed word. With
    // no module label and a section label "Osmosis", the button reads "Osmosis".
    case Kind::none:
        if (state.entry) {
            if (auto label = moduleLabel(*state.entry))
                return {*label, true};
        }
        if (sectionLabel)
            return {*sectionLabel, true};
        return {TaskListText::tr("Section", "Task row button fallback: the task's section has no label"), true};
    case Kind::loading:
        break;
    }
    return {TaskListText::tr("Objectives", "Task row button while its objectives load"), false};
}

// The repaint is needed besides the new symbol, since paintEvent() fills the background only while
// expanded.
void PlanTaskObjectivesButton::refresh()
{
    chevron_->setSymbol(expanded_.get() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    update();
}

// The layout's own hint with a floor of 44 on the height: a hint of 80 by 20 becomes 80 by 44.
// minimumSizeHint() keeps the same floor.
QSize PlanTaskObjectivesButton::sizeHint() const
{
    return layout()->sizeHint().expandedTo({0, 44});
}

QSize PlanTaskObjectivesButton::minimumSizeHint() const
{
    return layout()->minimumSize().expandedTo({0, 44});
}

// The text and chevron are children that draw themselves, so only the rounded background of the
// open state is painted here.
void PlanTaskObjectivesButton::paintEvent(QPaintEvent*)
{
    if (!expanded_.get())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Colors::hoverOverlay().current());
}

// ---- panel ----

QString PlanTaskObjectivesPanel::pendingMessage(const SpanObjectives::Entry& entry)
{
    const qint64 done = entry.doneModuleCount.value_or(0);
    const qint64 total = entry.moduleCount.value_or(0);
    // Without an ordinal the section cannot be named, so the message gives only the overall count.
    // Missing counts read as 0.
    if (!entry.module || !entry.module->ordinal) {
        return TaskListText::tr("The objectives for these pages are still being found; %1 of %2 sections are done.")
            .arg(LocaleText::count(done), LocaleText::count(total));
    }
    const QString label = entry.module->label.value_or(TaskListText::tr("untitled", "Section with no heading"));
    // With ordinal 4, label "Cells", 3 modules done and 8 in total, this reads "Section 4 of 8
    // (Cells)" and ends with "3 of 8 are done."
    return TaskListText::tr("The objectives for these pages are still being found. Section %1 of %2 (%3) has not been read yet; "
                  "%4 of %5 are done.")
        // One pass, so a label holding "%4" stays as it is.
        .arg(QString::number(*entry.module->ordinal), LocaleText::count(total), label, LocaleText::count(done),
             LocaleText::count(total));
}

// The total is at least 1, because a QProgressBar with the range 0 to 0 shows a busy animation
// instead of a value. The value is capped at the total: 9 done of 8 gives (8, 8), and no counts at
// all give (0, 1).
std::pair<qint64, qint64> PlanTaskObjectivesPanel::pendingProgress(const SpanObjectives::Entry& entry)
{
    const qint64 total = std::max<qint64>(entry.moduleCount.value_or(0), 1);
    return {std::min(entry.doneModuleCount.value_or(0), total), total};
}

QString PlanTaskObjectivesPanel::noneMessage(const PlanTaskKind& kind)
{
    if (kind.value == PlanTaskKindCase::read_section)
        return TaskListText::tr("No learning objectives are attached to these pages, so the reading follows its section.");
    return TaskListText::tr("No learning objectives are attached to these pages, so the quiz follows its section.");
}

// The same order as the button's label, but without its last fixed word: when both labels are
// missing the panel shows its message alone.
std::optional<QString> PlanTaskObjectivesPanel::noneSectionLabel(const SpanObjectives::Entry& entry,
                                                                 const std::optional<QString>& sectionLabel)
{
    if (auto label = moduleLabel(entry))
        return label;
    return sectionLabel;
}

// There is no way to change the state afterwards; PlanTaskRow makes a new panel when the
// objectives change.
PlanTaskObjectivesPanel::PlanTaskObjectivesPanel(const SubjectPlanTask& task, PlanTaskObjectivesState state,
                                                 std::optional<QString> sectionLabel, QWidget* parent)
    : QWidget(parent)
{
    using Kind = PlanTaskObjectivesState::Case;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 0, 0, 0);
    stack->setSpacing(6);
    // Taken from the entry's own status and not from the state's case, and set before the early
    // return so that paintEvent() has it for an empty panel too.
    barPending_ = state.entry && state.entry->status == SpanObjectives::Status::pending;
    if (!state.entry || state.value == Kind::loading)
        return;
    const SpanObjectives::Entry& entry = *state.entry;

    switch (state.value) {
    case Kind::ready:
        for (const auto& objective : entry.objectives) {
            auto* line = new ObjectiveLine(objective, false, MarkdownTheme::fromTokens(), this);
            line->setObjectName(QStringLiteral("plan.objective.") + objective.loId);
            stack->addWidget(line);
        }
        break;
    case Kind::pending: {
        stack->addWidget(captionText(pendingMessage(entry), this));
        const auto [value, total] = pendingProgress(entry);
        progress_ = new QProgressBar(this);
        progress_->setTextVisible(false);
        // QProgressBar takes int, so both 64-bit numbers are limited to INT_MAX before the cast; a
        // larger one would not survive it.
        progress_->setRange(0, int(std::min<qint64>(total, INT_MAX)));
        progress_->setValue(int(std::min<qint64>(value, INT_MAX)));
        progress_->setMaximumWidth(220);
        QPalette palette = progress_->palette();
        palette.setColor(QPalette::Highlight, Colors::tint().current());
        progress_->setPalette(palette);
        stack->addWidget(progress_);
        stack->addWidget(captionText(TaskListText::tr("You can start now. The objectives attach to this task when the section lands."), this));
        break;
    }
    case Kind::none: {
        stack->addWidget(captionText(noneMessage(task.kind), this));
        const auto label = noneSectionLabel(entry, sectionLabel);
        if (!label)
            break;
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("plan.objectives.section"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // A section with no ordinal gets a bullet in place of its number, so the title still has
        // something in front of it.
        const auto ordinal = entry.module ? entry.module->ordinal : std::nullopt;
        auto* number = new ThemedText(ordinal ? QLocale().toString(*ordinal) : QStringLiteral("•"),
                                      [] { return Type::font(Type::TextStyle::footnote, Type::Design::default_, Type::Weight::bold); },
                                      Colors::accentText(), line);
        number->setWrap(false);
        auto* title = new ThemedText(*label, [] { return Type::footnote().font(); }, Colors::textPrimary(), line);
        row->addWidget(number, 0, Qt::AlignTop);
        // The title takes all the spare width, which pushes the page label to the right edge.
        row->addWidget(title, 1, Qt::AlignTop);
        row->addSpacing(10);
        const auto pages = entry.module ? ObjectiveLine::pageLabel(entry.module->pageStart, entry.module->pageEnd)
                                        : std::nullopt;
        if (pages) {
            auto* pageText = captionText(*pages, line);
            pageText->setWrap(false);
            pageText->setObjectName(QStringLiteral("plan.objectives.pages"));
            row->addWidget(pageText, 0, Qt::AlignTop);
        }
        stack->addWidget(line);
        break;
    }
    case Kind::loading:
        break;
    }
}

// The stripe covers the first 2 pixels of the 12 pixel left margin set in the constructor, leaving
// a gap of 10 before the content. Its colour tells a pending span from the others.
void PlanTaskObjectivesPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, 2, height()), (barPending_ ? Colors::borderStrong() : Colors::accentSoft()).current());
}

} // namespace sorvel

#include "moc_PlanTaskObjectives.cpp"
