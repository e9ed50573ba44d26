#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedLayer.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

// The keyed lists' one contract: rows made only for new keys, kept and updated in place while their
// key stays, and the keyboard of a row that goes handed on by one rule, in both lists.
namespace sorvel {
namespace {

using KeyedListTest = testing::DesignSystemTest;

// A row of the list: "<key>.open" and "<key>.more"; a key starting with "landing" marks its "more"
// as the row's main control, one starting with "bare" has no control at all, and one starting with
// "self" is a control itself (a row that is one button), of the key's name.
class Row final : public QWidget {
public:
    explicit Row(const QString& key)
    {
        setFixedHeight(40);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        if (key.startsWith(QLatin1String("self"))) {
            setObjectName(key);
            setFocusPolicy(Qt::StrongFocus);
            return;
        }
        if (key.startsWith(QLatin1String("bare")))
            return;
        for (const char* part : {".open", ".more"}) {
            auto* button = new SorvelButton(key + QLatin1String(part), SorvelSecondaryButtonStyle{});
            button->setObjectName(key + QLatin1String(part));
            line->addWidget(button);
        }
        if (key.startsWith(QLatin1String("landing")))
            KeyboardConventions::markLanding(findChild<QWidget*>(key + QStringLiteral(".more")));
    }
};

// A window holding a control outside the list, the list's empty stop and the list, shown and active.
struct Window {
    QWidget window;
    SorvelButton* outside = new SorvelButton(QStringLiteral("outside"), SorvelSecondaryButtonStyle{});
    SorvelButton* empty = new SorvelButton(QStringLiteral("empty"), SorvelSecondaryButtonStyle{});
    QVBoxLayout* column = new QVBoxLayout(&window);

    Window()
    {
        outside->setObjectName(QStringLiteral("outside"));
        empty->setObjectName(QStringLiteral("empty"));
        column->addWidget(outside);
        column->addWidget(empty);
    }
    void show(int height)
    {
        window.resize(400, height);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

// A layer whose owner places its rows one under another, as they come.
class PlacedLayer final : public SorvelKeyedLayer {
public:
    void setRows(QList<QString> keys, MakeRow make, UpdateRow update = {})
    {
        SorvelKeyedLayer::setRows(std::move(keys), std::move(make), std::move(update));
        for (qsizetype i = 0; i < rows().size(); ++i)
            rows()[i]->setGeometry(0, int(i) * 44, 360, 40);
    }
};

// A column in a page that scrolls (so it makes rows as they come into view), a row list, a box
// of rows side by side, or a layer its owner places.
template <class List>
List* placeList(Window& in)
{
    if constexpr (std::is_same_v<List, SorvelKeyedBox>) {
        auto* list = new SorvelKeyedBox(Qt::Horizontal);
        list->setRowPlacement(1, Qt::AlignTop);
        in.column->addWidget(list);
        in.column->addStretch(1);
        list->setEmptyStop(in.empty);
        return list;
    } else if constexpr (std::is_same_v<List, PlacedLayer>) {
        auto* list = new PlacedLayer;
        list->setMinimumHeight(200);
        in.column->addWidget(list);
        in.column->addStretch(1);
        list->setEmptyStop(in.empty);
        return list;
    } else if constexpr (std::is_same_v<List, SorvelLazyColumn>) {
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* list = new SorvelLazyColumn;
        stack->addWidget(list);
        stack->addStretch(1);
        page->setWidget(content);
        in.column->addWidget(page, 1);
        list->setEmptyStop(in.empty);
        return list;
    } else {
        auto* list = new SorvelLazyRowList;
        in.column->addWidget(list, 1);
        list->setEmptyStop(in.empty);
        return list;
    }
}

QWidget* named(const QWidget& window, const QString& name)
{
    for (QWidget* widget : window.findChildren<QWidget*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

struct Case {
    const char* what;
    QList<QString> before;
    QString focused; // a control's name, or "outside"
    QList<QString> after;
    QString expected; // where the keyboard is then
    QSet<QString> refused{}; // keys whose update refuses, so their row is made again
    QString turnedOff{}; // a control (or a whole row, by its key) the update turns off
    bool sameWidget = false; // the control holding it is the one it had
    QString going{}; // a key that goes naming the key that comes in its place
    QString coming{};
};

const Case cases[] = {
    {"the middle row goes", {"a", "b", "c"}, "b.open", {"a", "c"}, "c.open"},
    {"the first row goes", {"a", "b", "c"}, "a.more", {"b", "c"}, "b.open"},
    {"the last row goes", {"a", "b", "c"}, "c.more", {"a", "b"}, "b.open"},
    {"the only row goes", {"a"}, "a.open", {}, "empty"},
    {"a new row comes in its place", {"a", "b", "c"}, "b.more", {"a", "x", "c"}, "x.open"},
    {"the rows after it have no control", {"a", "b", "bare1"}, "b.open", {"a", "bare1"}, "a.open"},
    {"the next row's marked control", {"a", "b", "landing"}, "b.open", {"a", "landing"}, "landing.more"},
    {"the next row is a control itself", {"a", "b", "self"}, "b.open", {"a", "self"}, "self"},
    {"the row going is a control itself", {"a", "self", "b"}, "self", {"a", "b"}, "b.open"},
    {"rows go around it and the rest come in another order", {"a", "b", "c", "d"}, "c.more", {"d", "c", "a"}, "c.more",
     {}, {}, true},
    {"its row is updated in place", {"a", "b"}, "a.more", {"a", "b"}, "a.more", {}, {}, true},
    {"its row is made again", {"a", "b"}, "a.more", {"a", "b"}, "a.open", {"a"}},
    {"its control is turned off", {"a", "b"}, "a.more", {"a", "b"}, "a.open", {}, "a.more"},
    {"its row is turned off", {"a", "b"}, "a.open", {"a", "b"}, "b.open", {}, "a"},
    {"the keyboard is outside the list", {"a", "b"}, "outside", {"b"}, "outside", {}, {}, true},
    {"its row is hidden by its update", {"a", "b", "c"}, "b.open", {"a", "b", "c"}, "c.open", {}, "hide:b"},
    {"the row in its place is hidden", {"a", "b", "c", "d"}, "b.open", {"a", "c", "d"}, "d.open", {}, "hide:c"},
    {"an editor names what it made, placed elsewhere", {"a", "editor", "c"}, "editor.open", {"a", "c", "made"}, "made.open",
     {}, {}, false, "editor", "made"},
    {"a row names a key that does not come", {"a", "editor", "c"}, "editor.open", {"a", "c"}, "c.open", {}, {}, false, "editor",
     "made"},
    {"another key names what comes in its place", {"a", "b", "c", "d"}, "b.open", {"a", "c", "d"}, "c.open", {}, {}, false, "x",
     "d"},
};

template <class List>
void checkTheKeyboardRule()
{
    // How the keyboard came to the control: by a key (ringed), by the learner's click into it, or
    // handed back to it by a sheet that went by a click.
    enum class Came { ringed, clickedInto, givenBack };
    for (const Case& step : cases)
        for (const Came came : {Came::ringed, Came::clickedInto, Came::givenBack}) {
            const bool ringed = came == Came::ringed;
            SCOPED_TRACE(std::string(step.what)
                         + (ringed ? ", ringed" : came == Came::clickedInto ? ", clicked into" : ", given back after a click"));
            Window in;
            List* list = placeList<List>(in);
            in.show(600);
            int made = 0;
            const auto make = [&](const QList<QString>& keys) {
                return [&made, keys](qsizetype index) -> QWidget* {
                    ++made;
                    return new Row(keys[index]);
                };
            };
            list->setRows(step.before, make(step.before));
            QApplication::processEvents();
            QWidget* control = named(in.window, step.focused);
            ASSERT_NE(control, nullptr);
            if (ringed) {
                KeyboardConventions::giveKeyboardWithRing(control);
            } else if (came == Came::clickedInto) {
                QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
            } else {
                // The learner clicked elsewhere (a sheet's button); the sheet went and gave it back.
                QTest::mouseClick(in.empty, Qt::LeftButton, {}, in.empty->rect().center());
                KeyboardConventions::returnKeyboardToOpener(control, true);
            }
            ASSERT_EQ(QApplication::focusWidget(), control);
            ASSERT_EQ(KeyboardConventions::hasRing(control), ringed);
            const QPointer<QWidget> had(control);
            const int madeBefore = made;
            if (!step.going.isEmpty())
                list->handOnTo(step.going, step.coming);
            list->setRows(step.after, make(step.after), [&](QWidget* row, qsizetype index) {
                const QString& key = step.after[index];
                if (step.refused.contains(key))
                    return false;
                if (step.turnedOff.isEmpty())
                    return true;
                if (step.turnedOff == QStringLiteral("hide:") + key)
                    row->hide();
                else if (step.turnedOff == key)
                    row->setEnabled(false);
                else if (QWidget* off = row->findChild<QWidget*>(step.turnedOff))
                    off->setEnabled(false);
                return true;
            });
            EXPECT_EQ(focusName(), step.expected);
            // Unringed only where the learner's click put it: handed on from where a sheet gave it
            // back, it is ringed as the program moved it.
            const bool moved = QApplication::focusWidget() != had.data();
            EXPECT_EQ(KeyboardConventions::hasRing(QApplication::focusWidget()), ringed || (came == Came::givenBack && moved))
                << "ringed as it was";
            if (step.sameWidget)
                EXPECT_EQ(QApplication::focusWidget(), had.data()) << "the same control keeps it";
            // Only the keys that came, and the rows refused, were made.
            QSet<QString> fresh(step.after.cbegin(), step.after.cend());
            for (const QString& key : step.before)
                if (!step.refused.contains(key))
                    fresh.remove(key);
            EXPECT_EQ(made - madeBefore, fresh.size());
            // Nothing later takes it elsewhere: the rows that went go, the layouts run.
            QApplication::processEvents();
            EXPECT_EQ(focusName(), step.expected);
        }
}

TEST_F(KeyedListTest, TheKeyboardOfARowThatGoesGoesToTheRowInItsPlaceInAColumn)
{
    checkTheKeyboardRule<SorvelLazyColumn>();
}

TEST_F(KeyedListTest, TheKeyboardOfARowThatGoesGoesToTheRowInItsPlaceInARowList)
{
    checkTheKeyboardRule<SorvelLazyRowList>();
}

TEST_F(KeyedListTest, TheKeyboardOfARowThatGoesGoesToTheRowInItsPlaceInABox)
{
    checkTheKeyboardRule<SorvelKeyedBox>();
}

TEST_F(KeyedListTest, TheKeyboardOfARowThatGoesGoesToTheRowInItsPlaceInALayerItsOwnerPlaces)
{
    checkTheKeyboardRule<PlacedLayer>();
}

// A list that draws its rows keeps the row the keyboard is on by the same rule: the key that goes
// hands it to the row now in its place, else the one before; a row that stays keeps it.
TEST_F(KeyedListTest, APaintedListsCurrentRowGoesToTheRowInItsPlace)
{
    class Painted final : public SorvelLazyRowList::PaintedRow {
    public:
        int heightForWidth(int) const override { return 40; }
        void paint(QPainter&, const QRect&) const override {}
    };
    const struct {
        const char* what;
        QList<QString> before;
        QString current;
        QList<QString> after;
        std::optional<QString> expected;
        bool refused = false; // the rows kept are made again
    } steps[] = {
        {"the middle row goes", {"a", "b", "c"}, "b", {"a", "c"}, "c"},
        {"the last row goes", {"a", "b", "c"}, "c", {"a", "b"}, "b"},
        {"the first row goes", {"a", "b", "c"}, "a", {"b", "c"}, "b"},
        {"a new row comes in its place", {"a", "b", "c"}, "b", {"a", "x", "c"}, "x"},
        {"the rows after it go too", {"a", "b", "c", "d"}, "b", {"a", "d"}, "d"},
        {"the only row goes", {"a"}, "a", {}, std::nullopt},
        {"the rows come in another order", {"a", "b", "c"}, "b", {"c", "a", "b"}, "b"},
        {"its row is made again", {"a", "b"}, "b", {"a", "b"}, "b", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Window in;
        auto* list = placeList<SorvelLazyRowList>(in);
        in.show(300);
        const auto make = [](qsizetype) -> std::unique_ptr<SorvelLazyRowList::PaintedRow> { return std::make_unique<Painted>(); };
        list->setPaintedRows(step.before, make);
        list->setCurrentKey(step.current);
        list->setPaintedRows(step.after, make, [&](SorvelLazyRowList::PaintedRow&, qsizetype) { return !step.refused; });
        EXPECT_EQ(list->currentKey(), step.expected);
    }
}

// A list that draws its rows, given the keyboard before its rows came (its read answered after the
// screen opened), is on its top row once they come, not round the list as a whole; one without the
// keyboard still has none.
TEST_F(KeyedListTest, APaintedListHoldingTheKeyboardIsOnItsTopRowOnceRowsCome)
{
    class Painted final : public SorvelLazyRowList::PaintedRow {
    public:
        int heightForWidth(int) const override { return 40; }
        void paint(QPainter&, const QRect&) const override {}
    };
    const auto make = [](qsizetype) -> std::unique_ptr<SorvelLazyRowList::PaintedRow> { return std::make_unique<Painted>(); };
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds ? "holding the keyboard" : "without the keyboard");
        Window in;
        auto* list = placeList<SorvelLazyRowList>(in);
        list->setFocusPolicy(Qt::StrongFocus);
        in.show(300);
        list->setPaintedRows({}, make);
        (holds ? static_cast<QWidget*>(list) : in.outside)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(list->hasFocus(), holds);
        list->setPaintedRows({"a", "b", "c"}, make);
        EXPECT_EQ(list->currentKey(), holds ? std::optional<QString>(QStringLiteral("a")) : std::nullopt);
    }
}

// Rows that are one button each, made one Tab stop the arrows walk (a list of hits): the one in the
// place of the row that went takes the keyboard, though Tab passes over it.
TEST_F(KeyedListTest, ARowThatIsOneButtonOfARunTakesTheKeyboardOfTheRowThatWent)
{
    Window in;
    auto* box = placeList<SorvelKeyedBox>(in);
    KeyboardConventions::makeRowsOneTabStop(box);
    in.show(300);
    const auto make = [](const QList<QString>& keys) {
        return [keys](qsizetype index) -> QWidget* {
            auto* row = new SorvelButton(keys[index], SorvelSecondaryButtonStyle{});
            row->setObjectName(keys[index]);
            return row;
        };
    };
    const QList<QString> before{"a", "b", "c"};
    box->setRows(before, make(before));
    QApplication::processEvents();
    QWidget* b = named(in.window, QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    KeyboardConventions::giveKeyboardWithRing(b);
    ASSERT_EQ(QApplication::focusWidget(), b);
    ASSERT_FALSE(named(in.window, QStringLiteral("c"))->focusPolicy() & Qt::TabFocus) << "one Tab stop";
    const QList<QString> after{"a", "c"};
    box->setRows(after, make(after));
    EXPECT_EQ(focusName(), QStringLiteral("c"));
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

// A box lays its rows out as a box layout would, in the keys' order, each with the placement its
// owner gives; a row its maker hid stays hidden until its update shows it.
TEST_F(KeyedListTest, ABoxStandsItsRowsInTheKeysOrderAsALayoutWould)
{
    Window in;
    auto* box = placeList<SorvelKeyedBox>(in);
    box->setSpacing(6);
    in.show(300);
    QSet<QString> hidden{QStringLiteral("b")};
    const auto make = [&](const QList<QString>& keys) {
        return [&hidden, keys](qsizetype index) -> QWidget* {
            auto* row = new Row(keys[index]);
            row->setObjectName(keys[index]);
            if (hidden.contains(keys[index]))
                row->hide();
            return row;
        };
    };
    const auto update = [&](const QList<QString>& keys) {
        return [&hidden, keys](QWidget* row, qsizetype index) {
            row->setVisible(!hidden.contains(keys[index]));
            return true;
        };
    };
    const auto order = [&] {
        QList<QString> names;
        for (QWidget* row : box->rows())
            names << row->objectName() + (row->isVisible() ? QString() : QStringLiteral("(hidden)"));
        return names;
    };
    const QList<QString> first{"a", "b", "c"};
    box->setRows(first, make(first), update(first));
    QApplication::processEvents();
    EXPECT_EQ(order(), (QList<QString>{"a", "b(hidden)", "c"}));
    QWidget* a = box->rowWidget(QStringLiteral("a"));
    QWidget* c = box->rowWidget(QStringLiteral("c"));
    ASSERT_TRUE(a && c);
    EXPECT_EQ(c->x() - a->geometry().right() - 1, 6) << "the spacing, and no room for the hidden row";
    EXPECT_EQ(a->width(), c->width()) << "the rows share the width alike";

    hidden.clear();
    const QList<QString> second{"c", "x", "b", "a"};
    box->setRows(second, make(second), update(second));
    QApplication::processEvents();
    EXPECT_EQ(order(), (QList<QString>{"c", "x", "b", "a"}));
    EXPECT_EQ(box->rowWidget(QStringLiteral("a")), a) << "a row that stays is kept";
    EXPECT_LT(c->x(), box->rowWidget(QStringLiteral("x"))->x());
    EXPECT_LT(box->rowWidget(QStringLiteral("b"))->x(), a->x());
}

// A row group holding a box of keyed rows, and a row of its own after it, draws a divider above
// every shown row but the first, across the box's rows as across its own.
TEST_F(KeyedListTest, ARowGroupDividesTheRowsOfABoxInIt)
{
    const struct {
        const char* what;
        QList<QString> keys;
        QSet<QString> hidden;
        bool trailing; // the group's own row after the box
        QList<QString> dividedAbove;
    } steps[] = {
        {"three rows", {"a", "b", "c"}, {}, false, {"b", "c"}},
        {"a hidden row in the middle", {"a", "b", "c"}, {"b"}, false, {"c"}},
        {"the first row hidden", {"a", "b"}, {"a"}, false, {}},
        {"one row and the group's own", {"a"}, {}, true, {"own"}},
        {"no rows and the group's own", {}, {}, true, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Window in;
        auto* group = new SorvelRowGroup;
        auto* box = new SorvelKeyedBox;
        auto* own = new SorvelButton(QStringLiteral("own"), SorvelSecondaryButtonStyle{});
        own->setObjectName(QStringLiteral("own"));
        own->setVisible(step.trailing);
        group->setRows({box, own});
        in.column->addWidget(group);
        in.column->addStretch(1);
        box->setRows(step.keys, [&](qsizetype index) -> QWidget* {
            auto* row = new Row(step.keys[index]);
            row->setObjectName(step.keys[index]);
            row->setVisible(!step.hidden.contains(step.keys[index]));
            return row;
        });
        in.show(400);
        QList<QString> above;
        for (const QRectF& line : group->dividerRects())
            for (QWidget* row : group->findChildren<QWidget*>())
                if (row->isVisible() && (row->parentWidget() == box || row == own)
                    && row->mapTo(group, QPoint(0, 0)).y() == int(line.top()))
                    above << row->objectName();
        EXPECT_EQ(above, step.dividedAbove);
    }
}

// The keyboard parked on the list itself (a row's only control turned off while its decision is in
// flight) holds no row: the rows change around it and nothing walks past the list looking for one.
template <class List>
void checkTheListItselfHoldsNoRow()
{
    const auto rows = [](const QList<QString>& keys) { return [keys](qsizetype index) -> QWidget* { return new Row(keys[index]); }; };
    for (const QList<QString>& after : {QList<QString>{"a", "b"}, QList<QString>{"b"}, QList<QString>{}}) {
        SCOPED_TRACE(after.join(QLatin1Char(',')).toStdString());
        Window in;
        List* list = placeList<List>(in);
        in.show(300);
        const QList<QString> before{"a", "b"};
        list->setRows(before, rows(before));
        QApplication::processEvents();
        QWidget* container = list;
        if constexpr (std::is_same_v<List, SorvelLazyRowList>)
            container = list->viewport();
        container->setFocus(Qt::OtherFocusReason);
        // A scroll area's viewport hands the keyboard to the area itself.
        container = QApplication::focusWidget();
        ASSERT_TRUE(container == list || list->isAncestorOf(container));
        list->setRows(after, rows(after));
        EXPECT_EQ(QApplication::focusWidget(), container) << "left where it was";
        QApplication::processEvents();
    }
}

TEST_F(KeyedListTest, TheKeyboardOnTheListItselfHoldsNoRow)
{
    {
        SCOPED_TRACE("a column");
        checkTheListItselfHoldsNoRow<SorvelLazyColumn>();
    }
    {
        SCOPED_TRACE("a row list");
        checkTheListItselfHoldsNoRow<SorvelLazyRowList>();
    }
    {
        SCOPED_TRACE("a box");
        checkTheListItselfHoldsNoRow<SorvelKeyedBox>();
    }
    {
        SCOPED_TRACE("a layer");
        checkTheListItselfHoldsNoRow<PlacedLayer>();
    }
}

// A row that holds a keyed box of its own (a category and its options): the box handing the
// keyboard on from a part of it made again, the row's piece keeps it where the box put it, not on
// the row's first control, as it would Qt's own move to the next control of the row.
TEST_F(KeyedListTest, AKeyedBoxInARowHandsTheKeyboardOnAndTheRowsPieceKeepsItThere)
{
    struct Part {
        QString key;
        int version = 0;
    };
    struct Section {
        QString key;
        QList<Part> parts;
    };
    class SectionRow final : public QWidget {
    public:
        explicit SectionRow(const QString& key)
        {
            auto* column = new QVBoxLayout(this);
            header = new SorvelButton(key, SorvelSecondaryButtonStyle{});
            header->setObjectName(key + QStringLiteral(".header"));
            column->addWidget(header);
            column->addWidget(parts);
        }
        void set(const Section& section)
        {
            parts->setRows(
                section.parts, [](const Part& part) { return part.key; },
                [](const Part& part) {
                    auto* button = new SorvelButton(part.key, SorvelSecondaryButtonStyle{});
                    button->setObjectName(part.key);
                    button->setProperty("version", part.version);
                    return button;
                },
                // A part of another version is made again in its place.
                [](SorvelButton& button, const Part& part) { return button.property("version").toInt() == part.version; });
        }
        SorvelButton* header;
        SorvelKeyedBox* parts = new SorvelKeyedBox(Qt::Vertical);
    };
    Window window;
    auto* list = new SorvelKeyedBox(Qt::Vertical);
    list->setEmptyStop(window.empty);
    window.column->addWidget(list);
    const auto give = [&](const QList<Section>& sections) {
        list->setRows(
            sections, [](const Section& section) { return section.key; },
            [](const Section& section) {
                auto* row = new SectionRow(section.key);
                row->set(section);
                return row;
            },
            [](SectionRow& row, const Section& section) { row.set(section); });
    };
    give({{QStringLiteral("a"), {{QStringLiteral("a1")}, {QStringLiteral("a2")}}}, {QStringLiteral("b"), {{QStringLiteral("b1")}}}});
    window.show(400);
    KeyboardConventions::giveKeyboardWithRing(window.window.findChild<QWidget*>(QStringLiteral("a2")));
    const QPointer<QWidget> before = QApplication::focusWidget();
    ASSERT_TRUE(before);
    give({{QStringLiteral("a"), {{QStringLiteral("a1")}, {QStringLiteral("a2"), 1}}}, {QStringLiteral("b"), {{QStringLiteral("b1")}}}});
    QApplication::processEvents();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->objectName(), QStringLiteral("a2")) << "the part made again in its place, not " << now->objectName().toStdString();
    EXPECT_NE(now, before.data());
    EXPECT_TRUE(KeyboardConventions::hasRing(now));
    // The part going with none after it in its box: the box's rule gives the one before it.
    give({{QStringLiteral("a"), {{QStringLiteral("a1")}}}, {QStringLiteral("b"), {{QStringLiteral("b1")}}}});
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("a1"));
}

QList<QString> numbered(int count)
{
    QList<QString> keys;
    for (int i = 0; i < count; ++i)
        keys << QStringLiteral("row%1").arg(i);
    return keys;
}

// A lazy list makes the row the keyboard goes to when it is not made yet; the row list keeps the
// row holding the keyboard while the learner scrolls far away from it.
TEST_F(KeyedListTest, ALazyListMakesTheRowTheKeyboardGoesToAndKeepsTheOneHoldingIt)
{
    const auto rows = [](const QList<QString>& keys) { return [keys](qsizetype index) -> QWidget* { return new Row(keys[index]); }; };
    const QList<QString> keys = numbered(200);
    {
        SCOPED_TRACE("a column");
        Window in;
        auto* list = placeList<SorvelLazyColumn>(in);
        in.show(300);
        list->setRows(keys, rows(keys));
        QApplication::processEvents();
        QWidget* control = named(in.window, QStringLiteral("row1.open"));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        ASSERT_EQ(list->rowWidget(QStringLiteral("row120")), nullptr) << "far below, not made";
        const QList<QString> after = keys.mid(0, 1) + keys.mid(120);
        list->setRows(after, rows(after));
        EXPECT_EQ(focusName(), QStringLiteral("row120.open"));
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    }
    {
        SCOPED_TRACE("a row list");
        Window in;
        auto* list = placeList<SorvelLazyRowList>(in);
        in.show(300);
        list->setRows(keys, rows(keys));
        QApplication::processEvents();
        QWidget* control = named(in.window, QStringLiteral("row1.open"));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        const QPointer<QWidget> holding(control);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QApplication::processEvents();
        ASSERT_EQ(list->rowWidget(QStringLiteral("row2")), nullptr) << "the rows scrolled far away are dropped";
        EXPECT_TRUE(holding) << "but the one holding the keyboard";
        EXPECT_EQ(QApplication::focusWidget(), holding.data());
        const QList<QString> after = keys.mid(0, 1) + keys.mid(2);
        list->setRows(after, rows(after));
        EXPECT_EQ(focusName(), QStringLiteral("row2.open"));
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
        QApplication::processEvents();
        EXPECT_EQ(focusName(), QStringLiteral("row2.open"));
        EXPECT_FALSE(list->rowRect(QStringLiteral("row2")).isEmpty()) << "made where its key stands";
    }
}

} // namespace
} // namespace sorvel
