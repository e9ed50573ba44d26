/*
 * Builds the sidebar: a scrolling column with the dashboard, the subjects and the library, above a
 * foot that stays in place. A click changes no screen here; it becomes an AppNavigationAction
 * passed to the handler given at construction. What is marked as current comes back from outside
 * through setCurrentSubjectId and setSettingsSelected, and both end in refreshSelection. The
 * subject rows follow the planner home store: its change signal runs rebuildSubjects, which brings
 * the rows up to date and then applies the selection again.
 */
#include "SorvelAppShared/Root/AppNavigationMenu.h"

#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelFeatureSubjects/Library/LibraryListView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// Texts are looked up under the context "Navigation"; a text without a translation there comes
// back as written in the code.
QString localized(const char* text) { return QCoreApplication::translate("Navigation", text); }

// The mark is a dynamic property on the button, so a button that was never marked reads as not
// selected.
bool isSelected(const SorvelButton& button) { return button.property("selected").toBool(); }

// Changing a dynamic property repaints nothing by itself, hence the update() call; an unchanged
// mark returns early and costs no repaint. The title and icon inside a subject row are coloured
// separately in refreshSelection.
void setSelected(SorvelButton* button, bool selected)
{
    if (isSelected(*button) == selected)
        return;
    button->setProperty("selected", selected);
    button->update();
}

// A menu row: the whole width, at least 32 high, no plate of its own; the label in the accent text
// colour while selected (or always in `fixed`).
SorvelButton::LookSource rowLook(std::optional<ThemeColor> fixed)
{
    // The selection is read when the look is asked for, not when the button is made, so one look
    // source serves a row in both states. A fixed colour wins over the selection: "Sign out" keeps
    // the danger colour, while "Dashboard" moves between the primary and the accent text colour.
    return [fixed](const SorvelButton& button) {
        ButtonLook look = buttonLook(SorvelActionRowButtonStyle{}, button);
        look.labelColor = fixed ? *fixed : isSelected(button) ? C::accentText() : C::textPrimary();
        look.iconColor.reset();
        look.fullWidth = true;
        look.minimumSize = QSizeF(0, 32);
        look.fill.reset();
        look.pressedFill.reset();
        return look;
    };
}

QWidget* sectionHeader(const QString& title, QWidget* parent)
{
    // 12 above and 2 below set the title close to the rows it heads and apart from the section
    // before it.
    auto* header = new ThemedText(title, [] { return T::footnote().font(); }, C::textSecondary(), parent);
    header->setContentsMargins(4, 12, 4, 2);
    return header;
}

} // namespace

// The order of construction matters. The library is made before the foot, which takes in its
// notice, and the dashboard and account entries exist before rebuildSubjects runs, since that ends
// by marking them. With a null scope the menu still works, but has no library and no subject rows.
AppNavigationMenu::AppNavigationMenu(SessionScope* scope, OnAction onAction, QWidget* parent)
    : QWidget(parent), scope_(scope), onAction_(std::move(onAction))
{
    setObjectName(QStringLiteral("mac.sidebar"));
    setWindowTitle(localized("Sorvel"));
    setAutoFillBackground(true);
    // A palette holds plain colours, so the background is resolved and written again at each theme
    // change. The list below does the same for itself.
    onThemeChange(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, C::background().current());
        setPalette(palette);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* listBar = overlayScrollBar(scroll, QStringLiteral("nav.menu.scrollBar"));
    outer->addWidget(scroll, 1);

    // Made without a parent, because setWidget further down hands it to the scroll area, which
    // then owns it.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("nav.menu"));
    list->setAutoFillBackground(true);
    onThemeChange(list, [list] {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Window, C::background().current());
        list->setPalette(palette);
    });
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);

    dashboard_ = addEntry(layout, localized("Dashboard"), QStringLiteral("square.grid.2x2"), QStringLiteral("nav.dashboard"),
                          AppNavigationAction::of(AppNavigationAction::Kind::dashboard));

    layout->addWidget(sectionHeader(localized("Subjects"), list));
    subjectRows_ = new SorvelKeyedBox;
    subjectRows_->setSpacing(2);
    layout->addWidget(subjectRows_);
    // The last subject gone, the keyboard on its row goes to the entry that makes one.
    subjectRows_->setEmptyStop(addEntry(layout, localized("New subject"), QStringLiteral("plus"), QStringLiteral("nav.newSubject"),
                                        AppNavigationAction::of(AppNavigationAction::Kind::newSubject)));

    // library_ depends on the scope, so the later uses of it, at the foot and in reloadLibrary,
    // test it first.
    if (scope_) {
        layout->addWidget(sectionHeader(localized("Library"), list));
        library_ = new LibraryListView(scope_->libraryNavViewModel(),
                                       {.onOpenSubject =
                                            [this](const QString& id) {
                                                // The handler may be empty, so it is tested before
                                                // each call, here and in the entries and subject
                                                // rows.
                                                if (onAction_)
                                                    onAction_(AppNavigationAction::subject(id));
                                            },
                                        .onOpenFile =
                                            [this](const QString& id, const SubjectTabPayload& payload) {
                                                if (onAction_)
                                                    onAction_(AppNavigationAction::file(id, payload));
                                            }},
                                       scope_->events(), list);
        library_->setObjectName(QStringLiteral("nav.library"));
        layout->addWidget(library_);
    }
    // Takes up the spare height when the list is shorter than its view, so the rows stay together
    // at the top.
    layout->addStretch(1);
    scroll->setWidget(list);

    // The settings, the theme and sign-out stay at the sidebar's foot whatever the subjects and the
    // library above them hold; only those scroll.
    // A line over the foot while the list scrolls above it, where rows pass under the foot's edge;
    // it keeps its place either way, so nothing moves when the list starts or stops scrolling.
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("nav.menu.footDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    // Works out the colour from the present scroll range: a range of 0 to 0 paints the line in the
    // background colour, so it can't be seen, and 0 to 120 paints it in the border colour. The bar
    // is held through a QPointer because this can run after the bar is gone; the line then counts
    // as not scrolling.
    const auto paintDivider = [divider, listBar = QPointer<QScrollBar>(listBar)] {
        QPalette palette = divider->palette();
        const bool scrolls = listBar && listBar->maximum() > listBar->minimum();
        palette.setColor(QPalette::Window, scrolls ? C::border().current() : C::background().current());
        divider->setPalette(palette);
    };
    onThemeChange(divider, paintDivider);
    // The range moves when rows come or go and when the window changes height, so the line needs
    // this signal as well as the theme's.
    connect(listBar, &QScrollBar::rangeChanged, divider, paintDivider);
    outer->addWidget(divider);
    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("nav.menu.foot"));
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(12, 6, 12, 12);
    footLayout->setSpacing(2);
    // The library's notice at the foot, always in view whatever the list's scroll, its room kept.
    if (library_)
        footLayout->addWidget(library_->noticeRoom());
    // The button returned is not kept: refreshSelection has no state that would mark this entry,
    // unlike the account settings below.
    addEntry(footLayout, localized("Chat Settings"), QStringLiteral("bubble.left.and.bubble.right"),
             QStringLiteral("nav.chatSettings"), AppNavigationAction::of(AppNavigationAction::Kind::chatSettings));
    accountSettings_ = addEntry(footLayout, localized("Account Settings"), QStringLiteral("gearshape"), QStringLiteral("you.tab"),
                                AppNavigationAction::of(AppNavigationAction::Kind::settings));

    footLayout->addWidget(sectionHeader(localized("Theme"), foot));
    theme_ = SorvelSegmentedControl::make<Theme::Appearance>(
        {Theme::Appearance::light, Theme::Appearance::dark, Theme::Appearance::system},
        [](const Theme::Appearance& appearance) {
            switch (appearance) {
            case Theme::Appearance::light:
                return localized("Light");
            case Theme::Appearance::dark:
                return localized("Dark");
            case Theme::Appearance::system:
                // Leaves the switch for the return after it, so the function gives a label on
                // every path.
                break;
            }
            return localized("System");
        },
        Binding<Theme::Appearance>{[] { return AppearanceSetting::shared().appearance(); },
                                   [](const Theme::Appearance& appearance) {
                                       AppearanceSetting::shared().setAppearance(appearance);
                                   }},
        SorvelSegmentedControl::Appearance::bordered, foot);
    theme_->setObjectName(QStringLiteral("settings.appearance"));
    theme_->setAccessibleName(localized("Theme"));
    footLayout->addWidget(theme_);
    // Brings the control up to date when the appearance is changed from somewhere other than its
    // own segments.
    connect(&AppearanceSetting::shared(), &AppearanceSetting::changed, theme_, &SorvelSegmentedControl::refresh);

    footLayout->addSpacing(6);
    addEntry(footLayout, localized("Sign out"), QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("nav.signOut"),
             AppNavigationAction::of(AppNavigationAction::Kind::signOut), true);
    outer->addWidget(foot);

    if (scope_)
        connect(scope_->plannerHomeStore().get(), &PlannerHomeStore::changed, this, &AppNavigationMenu::rebuildSubjects);
    // Fills the rows from what the store already holds, which no later signal need announce, and
    // sets the first marks.
    rebuildSubjects();
}

// Serves both the list and the foot. The button's parent is taken from the layout, so the layout
// must already be set on its widget. The action is copied into the click handler and stays the
// same for the life of the button.
SorvelButton* AppNavigationMenu::addEntry(QVBoxLayout* layout, const QString& title, const QString& symbol,
                                          const QString& name, AppNavigationAction action, bool danger)
{
    auto* entry = new SorvelButton(title, rowLook(danger ? std::optional<ThemeColor>(C::dangerText()) : std::nullopt),
                                   layout->parentWidget());
    entry->setObjectName(name);
    entry->setSymbol(symbol);
    connect(entry, &QAbstractButton::clicked, this, [this, action] {
        if (onAction_)
            onAction_(action);
    });
    layout->addWidget(entry);
    return entry;
}

// Makes the fixed parts of a row and leaves the texts to fillSubjectRow, which finds the labels by
// the object names given here; a name changed in one place must change in the other.
SorvelButton* AppNavigationMenu::makeSubjectRow(const PlannerHomeSubjectSummary& subject)
{
    auto* button = new SorvelButton(QString(), rowLook(std::nullopt));
    button->setObjectName(QStringLiteral("subjects.select.") + subject.subjectId);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(10);
    // refreshSelection recolours both with the selection.
    auto* book = new SymbolView(QStringLiteral("book"), [] { return T::body().font(); }, C::textPrimary(), label);
    auto* title = new ThemedText(QString(), [] { return T::body().font(); }, C::textPrimary(), label);
    title->setObjectName(QStringLiteral("subjects.title"));
    title->setWrap(false);
    title->setMaximumLines(1);
    // A long name is cut at its end, never widening the sidebar past its pane.
    title->setGivesWay(true);
    row->addWidget(book);
    // The stretch gives the title the free width and pushes the progress figure to the right edge.
    row->addWidget(title, 1);
    auto* figure = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary(), label);
    figure->setObjectName(QStringLiteral("subjects.progress"));
    figure->setWrap(false);
    row->addWidget(figure);
    button->setContent(label);
    button->setMinimumHeight(32);
    // The handler needs its own copy, as the summary is only a reference for this call. The id
    // alone is enough: it is the row's key, while the title may change under it.
    const QString id = subject.subjectId;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (onAction_)
            onAction_(AppNavigationAction::subject(id));
    });
    fillSubjectRow(button, subject);
    return button;
}

// Runs on new rows and on rows kept from before, so it must write each text even when the new
// value is absent, or the old one would remain. It expects a button from makeSubjectRow, since the
// labels it looks up are used without a test.
void AppNavigationMenu::fillSubjectRow(SorvelButton* button, const PlannerHomeSubjectSummary& subject)
{
    auto* title = button->findChild<ThemedText*>(QStringLiteral("subjects.title"));
    title->setText(subject.title);
    // A title cut short says the whole of it when the pointer rests on it.
    button->setToolTip(subject.title);
    auto* figure = button->findChild<ThemedText*>(QStringLiteral("subjects.progress"));
    const std::optional<QString> progress = subject.progressLabel();
    figure->setText(progress.value_or(QString()));
    // A hidden label takes no room in the layout, so without progress the title gets the whole
    // width.
    figure->setVisible(progress.has_value());
    // The button's own text is empty, its title being a child label, so a screen reader needs the
    // name set here.
    button->setAccessibleName(subject.title);
    button->setAccessibleDescription(subject.doneTodayLabel().value_or(QString()));
}

// A store without a list yet is treated like one with no subjects.
void AppNavigationMenu::rebuildSubjects()
{
    QList<PlannerHomeSubjectSummary> subjects;
    if (scope_)
        subjects = scope_->plannerHomeStore()->subjects().value_or(QList<PlannerHomeSubjectSummary>{});
    // A subject's row stays while the store lists it, updated in place: rows made again would leave
    // the list without them for a moment (what lies below would jump up and back), and would take
    // the keyboard and the hover from where they are.
    subjectRows_->setRows(
        subjects, [](const PlannerHomeSubjectSummary& subject) { return subject.subjectId; },
        [this](const PlannerHomeSubjectSummary& subject) { return makeSubjectRow(subject); },
        [](SorvelButton& row, const PlannerHomeSubjectSummary& subject) { fillSubjectRow(&row, subject); });
    // No room, and no spacing, without a subject.
    subjectRows_->setVisible(!subjects.isEmpty());
    // Must follow setRows: a row just made carries no mark and the primary colour, even if its
    // subject is the current one.
    refreshSelection();
}

void AppNavigationMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The order of the tests counts. A show event from the window system, such as a restored
    // window, returns before it can use up shown_; the first show by the application sets the
    // flag, and later ones stop there.
    if (event->spontaneous() || std::exchange(shown_, true) || !scope_)
        return;
    // Once the screen shown with it has started its reads: the menu lists the subjects even when the
    // window opens on a subject rather than on the dashboard.
    QTimer::singleShot(0, this, [this] {
        if (scope_)
            scope_->plannerHomeStore()->loadIfNeverLoaded();
    });
}

void AppNavigationMenu::reloadLibrary()
{
    if (library_)
        library_->reload();
}

// No id means that no subject is open, which marks the dashboard unless the settings are selected.
void AppNavigationMenu::setCurrentSubjectId(const std::optional<QString>& id)
{
    currentSubjectId_ = id;
    refreshSelection();
}

// The current subject is kept while the settings are selected. With "a" current, true moves the
// mark from row "a" to the account settings, and false brings it back to "a".
void AppNavigationMenu::setSettingsSelected(bool selected)
{
    settingsSelected_ = selected;
    refreshSelection();
}

// Works out all the marks afresh from the two stored values, so the setters may be called in
// either order. The settings come first, then the subject, then the dashboard. If the current id
// has no row, as before the subjects are loaded, nothing is marked until rebuildSubjects adds the
// row.
void AppNavigationMenu::refreshSelection()
{
    setSelected(dashboard_, !currentSubjectId_ && !settingsSelected_);
    setSelected(accountSettings_, settingsSelected_);
    for (const QString& key : subjectRows_->keys()) {
        auto* button = subjectRows_->row<SorvelButton>(key);
        if (!button)
            continue;
        // An empty optional never equals a key, so this needs no separate test for having no
        // current subject.
        const bool selected = !settingsSelected_ && currentSubjectId_ == key;
        setSelected(button, selected);
        // The title and icon are child widgets with colours of their own, so they are set here
        // along with the mark. The progress figure is left in its secondary colour.
        const ThemeColor colour = selected ? C::accentText() : C::textPrimary();
        for (ThemedText* text : button->findChildren<ThemedText*>(QStringLiteral("subjects.title")))
            text->setColor(colour);
        for (SymbolView* symbol : button->findChildren<SymbolView*>())
            symbol->setColor(colour);
    }
}

} // namespace sorvel
