// The design-system gallery: every control in one scrolling page, with the appearance switch at
// the top. Options: --appearance system|light|dark, --text-size <0..11>, --sheet (opens the peek
// sheet), --screenshot <file> (saves the page in parts a screen high and quits).
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"
#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <array>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace sorvel;
namespace C = Theme::Colors;
using namespace Theme::Typography;

namespace {

// Sample files of the preparation card, one in each state a learner meets.
QList<SorvelFilePreparationFile> preparationSamples()
{
    using Step = MaterialPreparationStep;
    // Builds one step from plain values. The amounts are optional, so a queued or failed step can
    // be written without them and carries empty optionals rather than zeros, which would read as a
    // known amount of nothing.
    const auto step = [](Step::Kind kind, Step::State state, std::optional<double> done = {}, std::optional<double> total = {}) {
        Step s;
        s.kind = kind;
        s.state = state;
        s.done = done;
        s.total = total;
        // An upload is counted in fractions, such as 4.2 of 12, and needs one decimal; the other
        // kinds here count whole things, such as 35 of 240.
        s.decimals = kind == Step::Kind::upload ? 1 : 0;
        s.summary = state == Step::State::queued ? QStringLiteral("Waiting") : QStringLiteral("Done");
        return s;
    };
    // Wraps a status into a file with a fixed id: n is padded with zeros to the twelve digits of
    // the last UUID group, so file 3 ends in 000000000003. The ids are therefore the same on each
    // call, and a new sample needs a number of its own to stay distinct from the others.
    const auto file = [](int n, const QString& name, MaterialPreparationStatus status) {
        SorvelFilePreparationFile f;
        f.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        f.fileName = name;
        // The status came in by value, so moving it on leaves the caller's variable as it was.
        f.status = std::move(status);
        return f;
    };
    MaterialPreparationStatus sending;
    sending.steps = {step(Step::Kind::upload, Step::State::running, 4.2, 12), step(Step::Kind::read, Step::State::queued)};
    // The step lambda picks its summary from the state alone, so the running upload's amounts are
    // written over it here. The text is typed by hand and has to agree with the 4.2 and 12 passed
    // in the line above.
    sending.steps[0].summary = QStringLiteral("4.2 / 12.0 MB");
    MaterialPreparationStatus reading;
    reading.stage = MaterialPreparationStatus::Stage::processing;
    // A file in the middle of its work: the step before the running one is done and those after it
    // are queued. This sample is also the one that the second preparation card in main builds on.
    reading.steps = {step(Step::Kind::upload, Step::State::done, 8, 8), step(Step::Kind::read, Step::State::running, 35, 240),
                     step(Step::Kind::structure, Step::State::queued), step(Step::Kind::search, Step::State::queued),
                     step(Step::Kind::objectives, Step::State::queued)};
    // The failure is set at two levels: on the status with its flag and detail text, and on the
    // step that stopped, with its own state and activity text.
    MaterialPreparationStatus failed;
    failed.failed = true;
    failed.detail = QStringLiteral("File preparation failed.");
    failed.steps = {step(Step::Kind::upload, Step::State::done, 2, 2), step(Step::Kind::read, Step::State::failed)};
    // Index 1 is the read step by its place in the list just assigned, so it has to follow any
    // change of order there.
    failed.steps[1].activity = QStringLiteral("The pages could not be read.");
    MaterialPreparationStatus ready;
    ready.stage = MaterialPreparationStatus::Stage::ready;
    ready.fileReady = true;
    ready.steps = {step(Step::Kind::upload, Step::State::done, 5, 5), step(Step::Kind::read, Step::State::done, 80, 80)};
    // The one sample without steps: it sets nothing except that the file is no study source.
    MaterialPreparationStatus errata;
    errata.studySource = false;
    // Retrying is a property of the file and not of its status, so this file is made apart and
    // changed before it goes into the list.
    auto failedFile = file(3, QStringLiteral("Scanned notes.pdf"), failed);
    failedFile.canRetryIndexing = true;
    // The order counts beyond the display: main picks the second entry by position with mid(1, 1)
    // and expects the file that is still being read there.
    return {file(1, QStringLiteral("Biology chapter 3.pdf"), sending), file(2, QStringLiteral("Lecture slides.pdf"), reading),
            failedFile, file(4, QStringLiteral("Cell atlas.pdf"), ready), file(5, QStringLiteral("Errata.pdf"), errata)};
}

// Paints the palette as named boxes, ten to a row. It keeps pointers to the theme's colours
// instead of resolved values and looks up the current one while painting, so a repaint after the
// appearance switch shows the new look without rebuilding the list.
class Swatches : public QWidget {
public:
    Swatches()
    {
        // The address of each colour is stored, which relies on the accessors returning references
        // to objects that outlive this widget. The list order is the drawing order, left to right
        // and then down.
        colors_ = {{QStringLiteral("background"), &C::background()}, {QStringLiteral("surface"), &C::surface()},
                   {QStringLiteral("surfaceMuted"), &C::surfaceMuted()},
                   {QStringLiteral("backgroundSunken"), &C::backgroundSunken()}, {QStringLiteral("border"), &C::border()},
                   {QStringLiteral("textPrimary"), &C::textPrimary()},
                   {QStringLiteral("textSecondary"), &C::textSecondary()}, {QStringLiteral("accent"), &C::accent()},
                   {QStringLiteral("accentText"), &C::accentText()},
                   {QStringLiteral("accentTint"), &C::accentTint()}, {QStringLiteral("success"), &C::success()},
                   {QStringLiteral("warning"), &C::warning()},
                   {QStringLiteral("danger"), &C::danger()}, {QStringLiteral("info"), &C::info()},
                   {QStringLiteral("mastery0"), &C::masteryLevel0()},
                   {QStringLiteral("mastery1"), &C::masteryLevel1()}, {QStringLiteral("mastery2"), &C::masteryLevel2()},
                   {QStringLiteral("mastery3"), &C::masteryLevel3()},
                   {QStringLiteral("mastery4"), &C::masteryLevel4()}};
        // Two rows of 64 px hold up to twenty boxes, and there are nineteen colours. A
        // twenty-first would start a third row below this height, so the factor has to grow with
        // the list.
        setMinimumHeight(2 * 64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int perRow = 10;
        // Dividing as qreal keeps the fraction, so ten cells fill the whole width; an integer
        // division would leave up to 9 px over at the right.
        const qreal cell = width() / qreal(perRow);
        painter.setFont(Theme::Typography::font(TextStyle::caption2));
        for (int i = 0; i < colors_.size(); ++i) {
            // Column and row come from the remainder and the quotient of the index. Index 13
            // (info) gets column 3 and row 1, so its box runs from y = 68 to 104, and its label
            // from 106 to 124, still inside the second row that ends at 128.
            const QRectF box((i % perRow) * cell + 4, (i / perRow) * 64 + 4, cell - 8, 36);
            painter.setPen(QPen(C::border().current(), 1));
            painter.setBrush(colors_[i].second->current());
            painter.drawRoundedRect(box, 8, 8);
            // The pen was the border colour for the outline; the label needs a text colour, so it
            // is changed again for each box.
            painter.setPen(C::textSecondary().current());
            painter.drawText(QRectF(box.left(), box.bottom() + 2, box.width(), 18), Qt::AlignHCenter, colors_[i].first);
        }
    }

private:
    // Borrowed pointers: the theme owns the colours and nothing here deletes them.
    QList<std::pair<QString, const ThemeColor*>> colors_;
};

// Lines widgets up from the left. The box comes back without a parent and becomes the parent of
// the widgets passed in; the caller hands the box itself to a layout, which then takes it over.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 12)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The stretch at the end takes the spare width, so the widgets stay together at the left
    // instead of being spread over the row.
    layout->addStretch(1);
    return box;
}

// Makes a button without a parent; it has to go into a layout or a control that takes it over. The
// symbol is set only when a name is given, and a button that shows just a symbol passes an empty
// title.
SorvelButton* button(const QString& title, SorvelButtonStyle style, bool enabled = true, const QString& symbol = {})
{
    auto* b = new SorvelButton(title, std::move(style));
    b->setEnabled(enabled);
    if (!symbol.isEmpty())
        b->setSymbol(symbol);
    return b;
}

} // namespace

// A sample coverage preview: two files, the second part of the first left out.
OnboardingPlanPreview::Ready samplePreview(bool fits)
{
    OnboardingPlanPreview::Ready ready;
    ready.examDate = QStringLiteral("2026-06-20");
    ready.reviewDate = QStringLiteral("2026-06-03");
    // The finish date, the late flag and the minutes over all follow from the one argument, so the
    // sample cannot contradict itself. When the plan does not fit, it ends on 24 June, four days
    // after the exam on the 20th.
    ready.finishDate = fits ? std::nullopt : std::optional<QString>(QStringLiteral("2026-06-24"));
    ready.minutesPerDay = 50;
    ready.fits = fits;
    ready.finishesAfterExam = !fits;
    ready.overMinutes = fits ? 0 : 25;
    ready.keptMinutes = 190;
    ready.totalMinutes = 240;
    // The page numbers run on within a file with both ends included: the first part covers 0 to 11
    // and the second starts at 12. The closing flag of a part tells whether it is kept, and is
    // false for the one left out.
    ready.files = {{QStringLiteral("a"), QStringLiteral("Physiology.pdf"),
                    {{QStringLiteral("p1"), QStringLiteral("The cell"), 0, 11, 60, true},
                     {QStringLiteral("p2"), QStringLiteral("Tissues"), 12, 29, 50, false}}},
                   {QStringLiteral("b"), QStringLiteral("Past papers.pdf"),
                    {{QStringLiteral("p3"), QStringLiteral("Paper 1"), 0, 3, 80, true}}}};
    return ready;
}

// A small book map: three heading chapters, a due and held section, one in today's plan.
BookMap sampleBookMap()
{
    BookMapInput input;
    input.plannerOn = true;
    CoverageUnitsFile file;
    file.fileHash = QStringLiteral("gallery");
    file.fileTitle = QStringLiteral("Physiology.pdf");
    const QStringList chapters{QStringLiteral("Cells"), QStringLiteral("Tissues"), QStringLiteral("Organs")};
    // Nine sections, three to a chapter: the integer quotient u / 3 picks the chapter and the
    // remainder u % 3 the place in it. More than nine would index past the three chapter names.
    for (int u = 0; u < 9; ++u) {
        CoverageUnit unit;
        unit.id = QStringLiteral("u%1").arg(u);
        unit.kind = CoverageUnitKind::tocSection;
        // Both numbers are counted from 1 for the reader: u = 5 gives 5 / 3 + 1 = 2 and 5 % 3 + 1
        // = 3, hence "2.3 Tissues".
        unit.title = QStringLiteral("%1.%2 %3").arg(u / 3 + 1).arg(u % 3 + 1).arg(chapters[u / 3]);
        unit.headingPath = {chapters[u / 3]};
        // Each section is a single page, three apart, so the starts are 0, 3, 6 and so on up to 24
        // and no two sections share a page.
        unit.pageStart = unit.pageEnd = u * 3;
        // The four states repeat along the sections, so they cut across the chapters: u = 0, 4 and
        // 8 are solid, while u = 3 and 7 are new. With nine sections each state turns up at least
        // twice.
        unit.mapState = std::array{CoverageMapState::solid, CoverageMapState::checked, CoverageMapState::read,
                                   CoverageMapState::new_}[size_t(u % 4)];
        // The held section is 2.2, the middle one of the second chapter; the others keep an empty
        // hold.
        if (u == 4)
            unit.held = CoverageUnitHold{CoverageUnitHold::Kind::buried, QStringLiteral("2026-06-10")};
        file.units.append(unit);
    }
    input.files = {file};
    // These refer to sections by id and must match the "u" plus number given in the loop. u2 is
    // section 1.3 and u3 is section 2.1, so the due, planned and held (u4) marks fall on three
    // different sections.
    input.dueUnitIds = {QStringLiteral("u2")};
    input.todayUnitIds = {QStringLiteral("u3")};
    return BookMapModel::build(input);
}

int main(int argc, char** argv)
{
    // Comes first because Qt needs the application object before any widget is made, and because
    // the parser reads its arguments from it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sorvel-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption appearance(QStringLiteral("appearance"), QStringLiteral("system, light or dark"),
                                  QStringLiteral("appearance"), QStringLiteral("system"));
    QCommandLineOption textSize(QStringLiteral("text-size"), QStringLiteral("text size step, 0 to 11 (3 is the default)"),
                                QStringLiteral("step"), QStringLiteral("3"));
    QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("open the peek sheet"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("save the page to this file and quit"),
                                  QStringLiteral("file"));
    parser.addOptions({appearance, textSize, sheet, screenshot});
    // This call ends the program itself for --help and for an unknown option, so the code below
    // can count on a valid set of options.
    parser.process(app);

    // The theme is set up before the first widget is made, so the page is built in the look and
    // text size asked for on the command line.
    ThemeEnvironment::shared().followSystemColorScheme();
    ThemeEnvironment::shared().applyToApplication();
    AppearanceSetting::shared().setAppearance(Theme::appearanceFromStored(parser.value(appearance)));
    // Text that is not a number becomes 0 in toInt and so gives the smallest step; numbers outside
    // the range are pulled to its ends, 15 to 11 and -2 to 0.
    ThemeEnvironment::shared().setTextSize(TextSize(std::clamp(parser.value(textSize).toInt(), 0, 11)));

    // Lives on the stack and is declared after the application, so it is destroyed before it,
    // together with the widgets it has taken over.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Sorvel design system"));
    sorvelScreenStyle(&window);
    // Has no parent yet; the scroll area made near the end takes it over.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Adds a heading and its content below what is already there, so the order of the calls is the
    // order on the page. Both widgets pass to the column; the optional trailing widget goes to the
    // header.
    const auto section = [&](const QString& title, QWidget* content, QWidget* trailing = nullptr) {
        column->addWidget(new SorvelSectionHeader(title, trailing));
        column->addWidget(content);
    };

    // Read back from the setting after the command line was applied, so the switch starts on the
    // look that is really in use. The picker's binding refers to this local, which lasts because
    // main stays in its event loop.
    Theme::Appearance chosen = AppearanceSetting::shared().appearance();
    const QList<Theme::Appearance> looks{Theme::Appearance::system, Theme::Appearance::light, Theme::Appearance::dark};
    auto* picker = SorvelSegmentedControl::make<Theme::Appearance>(
        looks,
        [](const Theme::Appearance& a) {
            return a == Theme::Appearance::system ? QStringLiteral("System")
                   : a == Theme::Appearance::light ? QStringLiteral("Light")
                                                   : QStringLiteral("Dark");
        },
        Binding<Theme::Appearance>{[&chosen] { return chosen; },
                                   [&chosen](const Theme::Appearance& a) {
                                       // The local is changed before the setting, so a read of the
                                       // binding during the theme change already gives the new
                                       // choice.
                                       chosen = a;
                                       AppearanceSetting::shared().setAppearance(a);
                                   }},
        SorvelSegmentedControl::Appearance::bordered);
    // Without the limit the three segments could stretch over the full width of the column.
    picker->setMaximumWidth(360);
    section(QStringLiteral("Theme"), picker);
    section(QStringLiteral("Colours"), new Swatches);

    auto* type = new QWidget;
    auto* typeColumn = new QVBoxLayout(type);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    // Each sample gets a function that makes the font, not a finished font, so it can be asked
    // again when the text size changes. The pointer is copied into that function under the same
    // name because the loop's variable is gone after each round.
    for (const auto& [name, token] : std::initializer_list<std::pair<QString, const FontToken*>>{
             {QStringLiteral("Large title"), &largeTitle()}, {QStringLiteral("Title 2 bold"), &title2Bold()},
             {QStringLiteral("Headline"), &headline()},
             {QStringLiteral("Body text for reading"), &body()}, {QStringLiteral("Footnote"), &footnote()},
             {QStringLiteral("let code = 42;"), &code()}})
        typeColumn->addWidget(new ThemedText(name, [token = token] { return token->font(); }, C::textPrimary()));
    section(QStringLiteral("Typography"), type);

    auto* buttons = new QWidget;
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Each entry is used for two buttons below, which is why the styles are kept as values and
    // copied into them.
    const QList<std::pair<QString, SorvelButtonStyle>> styles{
        {QStringLiteral("Primary"), SorvelPrimaryButtonStyle{}}, {QStringLiteral("Secondary"), SorvelSecondaryButtonStyle{44}},
        {QStringLiteral("Ghost"), SorvelGhostButtonStyle{}},
        {QStringLiteral("Glass"), SorvelGlassButtonStyle{}}, {QStringLiteral("Prominent"), SorvelGlassProminentButtonStyle{}},
        {QStringLiteral("Text"), SorvelTextButtonStyle{}},
        {QStringLiteral("Destructive"), SorvelDestructiveButtonStyle{}},
        {QStringLiteral("Good"), SorvelGradeButtonStyle{C::success(), C::successText()}}};
    // The style picks the column and the state the row, so each disabled button stands right under
    // its enabled twin.
    for (int i = 0; i < styles.size(); ++i) {
        grid->addWidget(button(styles[i].first, styles[i].second), 0, i);
        grid->addWidget(button(styles[i].first, styles[i].second, false), 1, i);
    }
    // The circle button has a symbol and no title, so it stays out of the list and takes the next
    // free column: 8, after the eight styles in 0 to 7. Taking the column from the list size keeps
    // it right when a style is added.
    grid->addWidget(button(QString(), SorvelGlassCircleButtonStyle{}, true, QStringLiteral("xmark")), 0, int(styles.size()));
    // The empty column after the last button takes the spare width, so the buttons keep to the
    // left.
    grid->setColumnStretch(int(styles.size()) + 1, 1);
    section(QStringLiteral("Buttons (second row disabled)"), buttons);

    auto* actions = new SorvelRowGroup;
    auto* rename = button(QStringLiteral("Rename file"), SorvelActionRowButtonStyle{}, true, QStringLiteral("doc.text"));
    auto* remove = button(QStringLiteral("Delete file"), SorvelActionRowButtonStyle{}, true, QStringLiteral("xmark"));
    // Both rows share one style; the role alone marks this one as the deleting action.
    remove->setRole(SorvelButton::Role::destructive);
    actions->addRow(rename);
    actions->addRow(remove);
    section(QStringLiteral("Action rows"), actions);

    // The selections live in these locals of main, and the controls reach them by reference
    // through their bindings. The inset control starts at index 1, "Missed", and the other two at
    // 0, "Day".
    int inset = 1;
    int bordered = 0;
    auto* segments = new QWidget;
    auto* segmentColumn = new QVBoxLayout(segments);
    segmentColumn->setContentsMargins(0, 0, 0, 0);
    segmentColumn->setSpacing(12);
    segmentColumn->addWidget(new SorvelSegmentedControl({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")},
                                                        {[&] { return bordered; }, [&](const int& i) { bordered = i; }},
                                                        SorvelSegmentedControl::Appearance::bordered));
    // Bound to the same index as the bordered control above, so both read and write one selection.
    segmentColumn->addWidget(new SorvelSegmentedControl({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")},
                                                        {[&] { return bordered; }, [&](const int& i) { bordered = i; }},
                                                        SorvelSegmentedControl::Appearance::glass));
    segmentColumn->addWidget(new SorvelSegmentedControl({QStringLiteral("Correct"), QStringLiteral("Missed"),
                                                         QStringLiteral("All")},
                                                         {[&] { return inset; }, [&](const int& i) { inset = i; }},
                                                        SorvelSegmentedControl::Appearance::inset));
    // The optional allows for no time chosen; the sample starts at 1.25 hours, which is 75
    // minutes. Whether the custom entry is open is a second binding, kept apart from the value.
    std::optional<double> hours = 1.25;
    bool customOpen = false;
    segmentColumn->addWidget(new DailyStudyTimeControl({[&] { return hours; }, [&](const std::optional<double>& h) { hours = h; }},
                                                       {[&] { return customOpen; }, [&](const bool& open) { customOpen = open; }}));
    section(QStringLiteral("Segmented controls and daily study time"), segments);

    auto* callouts = new QWidget;
    auto* calloutColumn = new QVBoxLayout(callouts);
    calloutColumn->setContentsMargins(0, 0, 0, 0);
    calloutColumn->addWidget(new SorvelCallout(QStringLiteral("Your plan is up to date."), std::nullopt, std::nullopt,
                                               SorvelCalloutTone::success));
    calloutColumn->addWidget(new SorvelCallout(QStringLiteral("Some sections changed on another device."),
                                               QStringLiteral("Plan changed"), std::nullopt,
                                               SorvelCalloutTone::caution, {button(QStringLiteral("Reload"), SorvelTextButtonStyle{})}));
    calloutColumn->addWidget(new SorvelCallout(QStringLiteral("The plan could not be loaded."), std::nullopt, std::nullopt,
                                               SorvelCalloutTone::critical,
                                               {button(QStringLiteral("Try again"), SorvelSecondaryButtonStyle{})}));
    calloutColumn->addWidget(new SorvelToast(QStringLiteral("Task removed from today's plan."),
                                             button(QStringLiteral("Undo"), SorvelTextButtonStyle{})));
    // The alignment lets this toast keep its own width; the one above, added without it, may fill
    // the column.
    calloutColumn->addWidget(new SorvelToast(QStringLiteral("Saved.")), 0, Qt::AlignLeft);
    section(QStringLiteral("Callouts and toasts"), callouts);

    auto* group = new SorvelRowGroup;
    // Designated initializers must follow the order in which the fields are declared, and those
    // left out keep their defaults. The three rows use this to show different mixes: one that
    // opens, one with a progress icon and one with a chip at the end.
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("calendar")),
        .title = QStringLiteral("Exam on 12 June"),
        .meta = QStringLiteral("28 days left"),
        .titleLineLimit = 1,
        .combinesText = true,
        .showsChevron = true,
        .identifier = QStringLiteral("gallery.exam"),
        .onOpen = [] {},
    }));
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::progress(),
        .title = QStringLiteral("Building your plan"),
        .meta = QStringLiteral("About a minute"),
        .combinesText = true,
    }));
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("sparkles")),
        .title = QStringLiteral("Weak spots"),
        .titleLineLimit = 1,
        .combinesText = true,
        .trailing = new PlanLaneChip(PlanTaskLane::of(PlanTaskLaneCase::weak)),
    }));
    section(QStringLiteral("Rows"), group, button(QStringLiteral("See all"), SorvelTextButtonStyle{}));

    auto* badges = row({new SorvelBadge(QStringLiteral("Accent"), SorvelBadge::Style::accent),
                        new SorvelBadge(QStringLiteral("Muted"), SorvelBadge::Style::muted),
                        new SorvelBadge(QStringLiteral("Done"), SorvelBadge::Style::success),
                        new SorvelBadge(QStringLiteral("Due"), SorvelBadge::Style::caution),
                        new SorvelBadge(QStringLiteral("Late"), SorvelBadge::Style::critical),
                        new SorvelBadge(QStringLiteral("Info"), SorvelBadge::Style::info),
                        new PlanLaneChip(PlanTaskLane::of(PlanTaskLaneCase::new_)),
                        new PlanLaneChip(PlanTaskLane::of(PlanTaskLaneCase::review))},
                       8);
    section(QStringLiteral("Badges and lane chips"), badges);

    // The text and the bar are given separately and have to be kept in step by hand: 3 of 5 is 0.6
    // and 72% is 0.72. The exam tile has no bar at all.
    auto* tiles = row({new SorvelGlanceTile(QStringLiteral("Today"), QStringLiteral("3 of 5"), QStringLiteral("45 min left"),
                                            SorvelGlanceProgress{0.6, SorvelProgressBar::Tone::brand},
                                            QStringLiteral("plan.glance.today"), [] {}),
                       new SorvelGlanceTile(QStringLiteral("Mastery"), QStringLiteral("72%"), std::nullopt,
                                            SorvelGlanceProgress{0.72, SorvelProgressBar::Tone::mastery},
                                            QStringLiteral("plan.glance.mastery"), [] {}),
                       new SorvelGlanceTile(QStringLiteral("Exam"), QStringLiteral("12 June"), QStringLiteral("28 days"),
                                            std::nullopt, QStringLiteral("plan.glance.exam"), [] {})});
    // The layout in row() has already made the tiles children of its box, so they can be found
    // there. At 220 px each, with two gaps of 12, they take 684 px and the stretch gets the rest.
    for (QWidget* tile : tiles->findChildren<SorvelGlanceTile*>())
        tile->setFixedWidth(220);
    section(QStringLiteral("Glance tiles"), tiles);

    auto* states = new QWidget;
    auto* stateGrid = new QGridLayout(states);
    stateGrid->setContentsMargins(0, 0, 0, 0);
    stateGrid->addWidget(new SorvelEmptyState(QStringLiteral("No flashcards yet"),
                                              QStringLiteral("Make cards from a reading to review them here."),
                                              QStringLiteral("doc.text"),
                                              {button(QStringLiteral("Make cards"), SorvelPrimaryButtonStyle{})}),
                         0, 0);
    stateGrid->addWidget(new SorvelFileChooserTile(QStringLiteral("Choose a PDF"), QStringLiteral("Up to 200 pages"), [] {}), 0, 1);
    stateGrid->addWidget(new SorvelLoadState(SorvelLoadState::Phase::loading(QStringLiteral("Loading sections\u2026")),
                                             QStringLiteral("exclamationmark.triangle.fill")), 1, 0);
    // Unlike the loading state beside it, the failed one is given a handler, here an empty one.
    stateGrid->addWidget(new SorvelLoadState(SorvelLoadState::Phase::failed(QStringLiteral("The sections could not be loaded.")),
                                             QStringLiteral("exclamationmark.triangle.fill"), [] {}),
                         1, 1);
    section(QStringLiteral("Empty, file chooser and load states"), states);

    auto* fieldBox = new QWidget;
    auto* fieldColumn = new QVBoxLayout(fieldBox);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("Subject name"));
    fieldColumn->addWidget(new SorvelLabeledField(QStringLiteral("Name"), sorvelFieldStyle(name)));
    // A bare QLabel on purpose, not a ThemedText: it shows that the section styles ordinary text
    // placed in it.
    fieldColumn->addWidget(new QLabel(QStringLiteral("Plain text in a section takes its font and colour.")));
    section(QStringLiteral("Form pieces"),
            new SorvelSettingsSection(QStringLiteral("Study reminders"), QStringLiteral("We remind you once a day."), fieldBox));

    auto* accessory = new ThemedText(QStringLiteral("Chapter 3 \u00b7 pages 41\u201358"), [] { return footnote().font(); },
                                     C::textSecondary());
    // The fields are filled by position, so this list depends on their declared order. The
    // accessory made just above goes in last and belongs to this one bar.
    section(QStringLiteral("Action bar"),
            new SorvelActionBar({QStringLiteral("doc.text"), QStringLiteral("Read chapter 3"),
                                 QStringLiteral("20 min \u00b7 Biology"), QStringLiteral("Start"), std::nullopt, false,
                                 QStringLiteral("gallery.bar.open"), QStringLiteral("gallery.bar.start"), [] {}, [] {}, accessory}));

    auto* chrome = new QWidget;
    auto* chromeColumn = new QVBoxLayout(chrome);
    chromeColumn->setContentsMargins(0, 0, 0, 0);
    chromeColumn->addWidget(new SorvelFloatingHeader(button(QString(), SorvelGlassCircleButtonStyle{}, true,
                                                            QStringLiteral("chevron.right")),
                                                     QStringLiteral("Floating header"),
                                                     button(QStringLiteral("Done"), SorvelTextButtonStyle{})));
    chromeColumn->addWidget(sorvelGlassBar(row({new ThemedText(QStringLiteral("Glass bar"), [] { return body().font(); },
                                                               C::textPrimary())})));
    auto* loading = new SorvelLoadingView;
    // The page scrolls and so has no screen height for the loading view to fill; a fixed height
    // gives it a definite space.
    loading->setFixedHeight(260);
    chromeColumn->addWidget(loading);
    section(QStringLiteral("Chrome and loading view"), chrome);

    auto* preparation = new QWidget;
    auto* preparationColumn = new QVBoxLayout(preparation);
    preparationColumn->setSpacing(16);
    preparationColumn->addWidget(new SorvelWarmupReadyCard({.headline = QStringLiteral("Quick quiz ready"),
                                                            .title = QStringLiteral("Cell structure"),
                                                            .message = QStringLiteral("Practice from your file while it prepares."),
                                                            .onStart = [] {},
                                                            .onLater = [] {},
                                                            .laterHint = QStringLiteral("It waits in Quizzes.")}));
    preparationColumn->addWidget(new SorvelFilePreparationCard({.files = preparationSamples(), .transferRate = 1'800'000.0, .showsOutputs = true}));
    // A list of one, taken from a fresh set of samples, so the changes below do not touch the
    // files of the card above.
    QList<SorvelFilePreparationFile> mapped = preparationSamples().mid(1, 1);
    // The first look must hold a value before the next line writes through it. Its 240 pages match
    // the total of this file's read step.
    mapped[0].firstLook = SetFileFirstLook{};
    mapped[0].firstLook->pageCount = 240;
    mapped[0].firstQuiz = SorvelFirstQuiz{QStringLiteral("Cells and membranes"), 6, std::pair<qint64, qint64>(11, 19)};
    preparationColumn->addWidget(new SorvelFilePreparationCard(
        {.files = mapped, .bookMap = SorvelBookMapActions{.addsToExistingPlan = true, .openPlan = [] {}}}));
    section(QStringLiteral("File preparation"), preparation);
    // Over sample previews and without a server: the sheet shows the card's preview.
    auto* coverage = new QWidget;
    auto* coverageColumn = new QVBoxLayout(coverage);
    coverageColumn->setSpacing(12);
    // Shows both outcomes, first a plan that fits and then one that ends after the exam. The
    // inputs are made anew in each round because they are moved into the card at its end.
    for (const bool fits : {true, false}) {
        CoverageCard::Inputs in;
        in.request = {QStringLiteral("gallery"), QStringLiteral("2026-06-20"), 1.0, std::nullopt, std::nullopt, std::nullopt};
        // Copies the request next to the preview, so it has to come after the request is filled;
        // the other way round, the preview would be paired with an empty one. The exam date there
        // is the same 20 June that samplePreview uses.
        in.loaded = {samplePreview(fits), in.request};
        // Nothing is stored: the callback is answered at once with an empty optional, within the
        // same call.
        in.onDone = [](std::optional<double>, std::optional<QList<OnboardingPageRange>>, DailyStudyTimeSheet::SaveDone done) {
            done(std::nullopt);
        };
        in.onDismiss = [] {};
        coverageColumn->addWidget(new CoverageCard(std::move(in)));
    }
    section(QStringLiteral("Coverage cards"), coverage);
    // A fixed UTC zone keeps the map's dates independent of the time zone of the machine.
    auto* map = new SorvelBookMapBrowser(sampleBookMap(), SorvelBookMapMode::browse, QStringLiteral("gallery"),
                                         QTimeZone::utc());
    // The map sits inside the page's scroll area, so it is laid out at full height; scrolling on
    // its own would nest one scroller in another and hide part of the map from a page screenshot.
    map->setScrollsItself(false);
    section(QStringLiteral("Book map"), map);

    auto* scroll = new QScrollArea;
    // Lets the page follow the width of the viewport; otherwise it would keep its own size when
    // the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    sorvelListBackground(scroll);
    auto* windowLayout = new QVBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scroll);
    window.resize(1240, 900);
    window.show();

    if (parser.isSet(sheet)) {
        // Within this block the name hides the body() font function used further up, so that
        // function cannot be called by its short name here.
        auto* body = new SorvelRowGroup;
        body->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("clock")),
            .title = QStringLiteral("45 minutes"),
            .meta = QStringLiteral("Reading"),
            .titleLineLimit = 1,
            .combinesText = true,
        }));
        body->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("list.bullet.indent")),
            .title = QStringLiteral("Sections 3.1 to 3.4"),
            .titleLineLimit = 1,
            .combinesText = true,
            .showsChevron = true,
            .onOpen = [] {},
        }));
        // Comes after the window is shown and sized, since the sheet is presented over it.
        SorvelSheetHost::present(&window,
                                 new SorvelPeekSheet(QStringLiteral("Task"), std::nullopt, body,
                                                     button(QStringLiteral("Start task"), SorvelPrimaryButtonStyle{})));
    }
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // The timer fires once the event loop below is running. The delay leaves time for the
        // layout, the first painting and the opening of the sheet before the picture is taken.
        QTimer::singleShot(600, &app, [&] {
            // The sheet lies over the window and is not part of the page, so with it the visible
            // window is taken. Otherwise the page itself is drawn, including what is scrolled out
            // of view.
            const QPixmap shot = parser.isSet(sheet) ? window.grab() : page->grab();
            // Long pages are saved in parts a screen high: <file>-1.png, <file>-2.png, ...
            const QString base = file.endsWith(QLatin1String(".png")) ? file.chopped(4) : file;
            // The steps count pixels of the image, so on a screen with a ratio of 2 a part covers
            // 500 px of the page. An image 2500 high gives parts from 0, 1000 and 2000, and the
            // last is cut to the 500 that remain, as copying past the edge would add an undefined
            // area.
            for (int top = 0, part = 1; top < shot.height(); top += 1000, ++part)
                shot.copy(0, top, shot.width(), std::min(1000, shot.height() - top)).save(QStringLiteral("%1-%2.png").arg(base).arg(part));
            app.quit();
        });
    }
    return app.exec();
}
