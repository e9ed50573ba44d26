#include "SorvelDesignSystem/Support/LatePart.h"
#include "support/CaseNames.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

// A part made the first time it shows: where it stands, what an unmade one costs the column, and
// that it is made once.
using namespace sorvel;

namespace late_part_tests {

class Block : public QWidget {
public:
    explicit Block(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return {10, 20}; }
};

// A column of fixed blocks and late parts: top, [a], middle, [b], [c], bottom.
struct Column {
    QWidget page;
    QVBoxLayout* layout = new QVBoxLayout(&page);
    QWidget* top = new Block(&page);
    QWidget* middle = new Block(&page);
    QWidget* bottom = new Block(&page);
    int made = 0;
    SorvelLatePart<QWidget> a, b, c;

    Column()
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        const auto make = [this](const char* name) {
            return [this, name](QWidget* parent) {
                ++made;
                auto* part = new Block(parent);
                part->setObjectName(QString::fromLatin1(name));
                return part;
            };
        };
        layout->addWidget(top);
        a = SorvelLatePart<QWidget>(layout, make("a"));
        layout->addWidget(middle);
        b = SorvelLatePart<QWidget>(layout, make("b"));
        c = SorvelLatePart<QWidget>(layout, make("c"));
        layout->addWidget(bottom);
        layout->addStretch(1);
        page.resize(100, 400);
    }
    SorvelLatePart<QWidget>& part(char name) { return name == 'a' ? a : name == 'b' ? b : c; }
    // The widgets in the layout's order, by name ("top", "a", ...).
    QStringList order() const
    {
        QStringList names;
        for (int i = 0; i < layout->count(); ++i) {
            const QWidget* widget = layout->itemAt(i)->widget();
            if (widget)
                names << (widget == top ? "top" : widget == middle ? "middle" : widget == bottom ? "bottom" : widget->objectName());
        }
        return names;
    }
};

struct OrderCase {
    const char* name;
    const char* shown; // the parts, in the order they are first shown
    QStringList order;
};

class LatePartOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LatePartOrder, StandsWhereItWasPlacedWhenEverItIsMade)
{
    const OrderCase& c = GetParam();
    Column column;
    for (const char* name = c.shown; *name; ++name)
        ASSERT_NE(column.part(*name).setShown(true), nullptr);
    EXPECT_EQ(column.order(), c.order);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatePartOrder,
                         ::testing::Values(OrderCase{"none", "", {"top", "middle", "bottom"}},
                                           OrderCase{"in order", "abc", {"top", "a", "middle", "b", "c", "bottom"}},
                                           OrderCase{"reversed", "cba", {"top", "a", "middle", "b", "c", "bottom"}},
                                           OrderCase{"the last alone", "c", {"top", "middle", "c", "bottom"}},
                                           OrderCase{"one of two neighbours", "b", {"top", "middle", "b", "bottom"}}),
                         sorvel::testing::CaseName{});

TEST(LatePart, IsMadeTheFirstTimeItShowsAndThenKept)
{
    Column column;
    EXPECT_EQ(column.b.setShown(false), nullptr);
    EXPECT_EQ(column.made, 0) << "hiding what was never made makes nothing";
    EXPECT_EQ(column.b.get(), nullptr);

    QWidget* made = column.b.setShown(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), &column.page);
    EXPECT_TRUE(made->isVisibleTo(&column.page));
    EXPECT_TRUE(column.b.isShown());

    EXPECT_EQ(column.b.setShown(false), nullptr);
    EXPECT_EQ(column.b.get(), made);
    EXPECT_FALSE(made->isVisibleTo(&column.page));
    EXPECT_FALSE(column.b.isShown());
    EXPECT_EQ(column.b.setShown(true), made) << "the same part again";
    EXPECT_TRUE(made->isVisibleTo(&column.page));
    EXPECT_EQ(column.made, 1);
}

// A place with no part takes no room and adds no spacing, so a column lays out as if the part were
// not there; a part that goes (deleted by its parent's owner) leaves it so.
TEST(LatePart, APlaceWithoutItsPartTakesNoRoom)
{
    Column column;
    const auto gapAboveBottom = [&] {
        column.layout->invalidate();
        column.layout->activate();
        return column.bottom->y() - column.middle->geometry().bottom() - 1;
    };
    EXPECT_EQ(gapAboveBottom(), 10);
    EXPECT_EQ(column.middle->y(), 20 + 10) << "nothing between top and middle";
    column.b.setShown(true);
    EXPECT_EQ(gapAboveBottom(), 10 + 20 + 10);
    column.b.setShown(false);
    EXPECT_EQ(gapAboveBottom(), 10);
    delete column.b.get();
    EXPECT_EQ(column.b.get(), nullptr);
    EXPECT_EQ(gapAboveBottom(), 10);
}

} // namespace late_part_tests
