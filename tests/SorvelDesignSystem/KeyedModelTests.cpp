/*
 * Lets one random-step tester drive seven different keyed widgets by wrapping each in an adapter
 * with the same interface. An adapter's constructor builds its widget, puts it in the tester's
 * window area and names the empty stop; after that the tester hands over records, and the adapter
 * turns them into the widget's own setRows or setTree call. The rows themselves come from the
 * tester's make and update callbacks, so the adapters add only layout, scrolling and the answers
 * that tell the tester which rules hold for that widget. Each test at the end picks an adapter and
 * its seeds, and runModel does the rest.
 */
#include "DesignSystemTesting.h"
#include "KeyedPieceTester.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedLayer.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedStack.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedTree.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Every keyed piece driven as a model by the one tester (KeyedPieceTester.h): a fixed seed here, as
// many fresh ones as SORVEL_MODEL_SEEDS says.
namespace sorvel::keyed_model_tests {
namespace {

using testing::KeyedPieceAdapter;
using testing::KeyedPieceTester;
using testing::ModelRecord;
using testing::ModelRow;

using KeyedModelTest = testing::DesignSystemTest;

// The steps of one seed in CI: enough for each piece to meet every kind of step many times over,
// few enough for the suite to stay quick. Each piece runs the few seeds that, within those steps,
// meet every fault the model has found in it (with the fault back, one of them fails).
constexpr int stepsInCi = 1500;

// A list keyed by the current index-based front: the records are kept for its `make` and `update`.
template <class List>
class ListAdapter : public KeyedPieceAdapter {
public:
    ListAdapter(List* list, std::string name) : list_(list), name_(std::move(name)) {}
    std::string name() const override { return name_; }
    QWidget* piece() const override { return list_; }
    void setRecords(const QList<ModelRecord>& records, const Make& make, const Update& update) override
    {
        // Stored before setRows, because the callbacks below read records_ by index. The keys are
        // built in the same order, so index 2 means the third key and the third record alike.
        records_ = records;
        QList<QString> keys;
        for (const ModelRecord& record : records)
            keys.append(record.key);
        // make and update are captured by value, so the callbacks still work if a list makes a row
        // after this call has returned. The cast to ModelRow holds because the rows come from the
        // tester's make, which returns nothing else.
        list_->setRows(
            keys, [this, make](qsizetype index) -> QWidget* { return make(records_[index]); },
            [this, update](QWidget* row, qsizetype index) { return update(*static_cast<ModelRow*>(row), records_[index]); });
        placed();
    }
    void handOnTo(const QString& going, const QString& coming) override { list_->handOnTo(going, coming); }
    QList<QString> keys() const override { return list_->keys(); }
    // May be null for a listed key whose row a lazy list has not made; the tester skips such keys
    // when it checks the rows.
    QWidget* rowOf(const QString& key) const override { return list_->rowWidget(key); }
    QList<QWidget*> placesInside() const override { return {list_}; }

protected:
    // After the rows changed, as an owner who places them does.
    virtual void placed() {}

    // Created by the derived constructor and not deleted here: once it is in a layout, its Qt
    // parent owns it.
    List* list_;

private:
    std::string name_;
    QList<ModelRecord> records_;
};

// A box of rows one under another.
class BoxAdapter final : public ListAdapter<SorvelKeyedBox> {
public:
    explicit BoxAdapter(const KeyedPieceTester::Window& window) : ListAdapter(new SorvelKeyedBox(Qt::Vertical), "a keyed box")
    {
        window.area->layout()->addWidget(list_);
        // The cast relies on the tester giving its area a QVBoxLayout. The stretch takes the
        // height left over, so the box is not pulled to fill the area.
        static_cast<QVBoxLayout*>(window.area->layout())->addStretch(1);
        // The stop is where the tester expects the keyboard once no row can take it.
        list_->setEmptyStop(window.emptyStop);
    }
};

// A layer whose owner places its rows one under another, as they come.
class LayerAdapter final : public ListAdapter<SorvelKeyedLayer> {
public:
    explicit LayerAdapter(const KeyedPieceTester::Window& window) : ListAdapter(new SorvelKeyedLayer, "a keyed layer")
    {
        // Room for at least four whole rows: the fourth ends at 3 * 44 + 40 = 172, while a fifth
        // would end at 216.
        list_->setMinimumHeight(200);
        window.area->layout()->addWidget(list_);
        list_->setEmptyStop(window.emptyStop);
    }

protected:
    // Runs after every setRows, since new or reordered rows do not yet have the geometry of their
    // place in the order.
    void placed() override
    {
        // A step of 44 is the row's fixed height of 40 plus a gap of 4, so the third row starts at
        // y = 88.
        for (qsizetype i = 0; i < list_->rows().size(); ++i)
            list_->rows()[i]->setGeometry(0, int(i) * 44, 360, 40);
    }
};

// A lazy column among other parts of a page that scrolls.
class ColumnAdapter final : public ListAdapter<SorvelLazyColumn> {
public:
    explicit ColumnAdapter(const KeyedPieceTester::Window& window) : ListAdapter(new SorvelLazyColumn, "a lazy column in a scroll area")
    {
        page_->setWidgetResizable(true);
        auto* content = new QWidget;
        // The object names are what the tester's log and failure messages print; a widget without
        // one appears by its class name.
        content->setObjectName(QStringLiteral("page"));
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        above_->setObjectName(QStringLiteral("above"));
        stack->addWidget(above_);
        stack->addWidget(list_);
        stack->addStretch(1);
        page_->setWidget(content);
        window.area->layout()->addWidget(page_);
        list_->setEmptyStop(window.emptyStop);
    }
    // Spots that are no row, where the tester also puts the keyboard. It picks one at random, so
    // the list must not be empty or hold a null.
    QList<QWidget*> placesInside() const override { return {list_, page_->viewport(), page_->widget(), above_}; }
    void scrollTo(double fraction) override
    {
        QScrollBar* bar = page_->verticalScrollBar();
        // The tester passes quarters from 0 to 1: with a maximum of 300, 0.75 scrolls to 225. When
        // everything fits, the maximum is 0 and nothing moves.
        bar->setValue(int(bar->maximum() * fraction));
    }

private:
    // The member initialisers run before the constructor body, which can therefore use both
    // widgets at once and gives each a parent there.
    QScrollArea* page_ = new QScrollArea;
    SorvelButton* above_ = new SorvelButton(QStringLiteral("above"), SorvelSecondaryButtonStyle{});
};

// A row list with a header of its own, which holds a control.
class RowListAdapter final : public ListAdapter<SorvelLazyRowList> {
public:
    explicit RowListAdapter(const KeyedPieceTester::Window& window) : ListAdapter(new SorvelLazyRowList, "a lazy row list")
    {
        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("header"));
        auto* line = new QVBoxLayout(header);
        headerControl_->setObjectName(QStringLiteral("header.control"));
        line->addWidget(headerControl_);
        list_->setHeader(header);
        window.area->layout()->addWidget(list_);
        list_->setEmptyStop(window.emptyStop);
    }
    QList<QWidget*> placesInside() const override { return {list_, list_->viewport(), list_->header(), headerControl_}; }
    void scrollTo(double fraction) override
    {
        // This list scrolls by itself, so its own bar and viewport are used where the column uses
        // those of the page around it.
        QScrollBar* bar = list_->verticalScrollBar();
        bar->setValue(int(bar->maximum() * fraction));
    }

private:
    SorvelButton* headerControl_ = new SorvelButton(QStringLiteral("header"), SorvelSecondaryButtonStyle{});
};

// A piece on the typed front: the records themselves, keyed by their key.
template <class Piece>
class TypedAdapter : public KeyedPieceAdapter {
public:
    TypedAdapter(Piece* piece, std::string name) : piece_(piece), name_(std::move(name)) {}
    std::string name() const override { return name_; }
    QWidget* piece() const override { return piece_; }
    void setRecords(const QList<ModelRecord>& records, const Make& make, const Update& update) override
    {
        // The callbacks get the record itself, not an index, so no copy of the records has to be
        // kept in step here.
        piece_->setRows(
            records, [](const ModelRecord& record) { return record.key; }, [make](const ModelRecord& record) { return make(record); },
            [update](ModelRow& row, const ModelRecord& record) { return update(row, record); });
    }
    void handOnTo(const QString& going, const QString& coming) override { piece_->handOnTo(going, coming); }
    QList<QString> keys() const override { return piece_->keys(); }
    QWidget* rowOf(const QString& key) const override { return piece_->template row<ModelRow>(key); }
    QList<QWidget*> placesInside() const override { return {piece_}; }

protected:
    Piece* piece_;

private:
    std::string name_;
};

// Pushed screens: the last one shows.
class StackAdapter final : public TypedAdapter<SorvelKeyedStack> {
public:
    explicit StackAdapter(const KeyedPieceTester::Window& window) : TypedAdapter(new SorvelKeyedStack, "a keyed stack")
    {
        // Must agree with shows() below: of three listed pages, the tester expects index 2 to be
        // visible and the other two hidden.
        piece_->setShowsLast(true);
        window.area->layout()->addWidget(piece_);
        piece_->setEmptyStop(window.emptyStop);
    }
    bool shows(const QList<ModelRecord>& listed, qsizetype index) const override { return index == listed.size() - 1; }
    // Visibility belongs to the stack here, so the tester makes no hidden records and turns its
    // hide step into a plain refresh.
    bool ownerHidesRows() const override { return false; }
    bool landsWhatItShows() const override { return true; }
    // When the last page goes, the tester expects the keyboard back on the control that held it
    // when that page was pushed, if that control can still take it.
    bool remembersOpeners() const override { return true; }
    bool ringsWhatItLands() const override { return true; }
    std::optional<QString> holdsForItsLanding(const QList<ModelRecord>& listed) const override
    {
        // Asked once no listed page offers a control: the last page then holds the keyboard
        // itself. With no pages, or the last one off, the answer is none and the stop is next. The
        // empty check comes first because last() needs an element.
        return listed.isEmpty() || listed.last().off ? std::nullopt : std::optional(listed.last().key);
    }
};

// One part at a time.
class SlotAdapter final : public TypedAdapter<SorvelKeyedSlot> {
public:
    explicit SlotAdapter(const KeyedPieceTester::Window& window) : TypedAdapter(new SorvelKeyedSlot, "a keyed slot")
    {
        window.area->layout()->addWidget(piece_);
        static_cast<QVBoxLayout*>(window.area->layout())->addStretch(1);
        piece_->setEmptyStop(window.emptyStop);
    }
    // Caps the tester's random additions: an empty slot gets exactly one record, and an add step
    // on a full one becomes a refresh.
    int mostRecords() const override { return 1; }
};

// A tree in a page that scrolls, whose owner folds and opens its rows when the tree asks.
class TreeAdapter final : public KeyedPieceAdapter {
public:
    explicit TreeAdapter(const KeyedPieceTester::Window& window)
    {
        page_->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(tree_);
        stack->addStretch(1);
        page_->setWidget(content);
        window.area->layout()->addWidget(page_);
        tree_->setEmptyStop(window.emptyStop);
        // The tree only asks; the fold state lives in all_. The handler changes it there and gives
        // the whole tree again, which is how the rows under the key come or go.
        tree_->setOpening([this](const QString& key, bool open) {
            for (ModelRecord& record : all_)
                if (record.key == key)
                    record.folded = !open;
            give();
        });
    }
    std::string name() const override { return "a keyed tree"; }
    QWidget* piece() const override { return tree_; }
    void setRecords(const QList<ModelRecord>& records, const Make& make, const Update& update) override
    {
        // All three are kept because the opening handler calls give() later, outside any
        // setRecords, and needs the latest of each.
        all_ = records;
        make_ = make;
        update_ = update;
        give();
        // A refusal is for the one change that gave it.
        for (ModelRecord& record : all_)
            record.refuses = false;
    }
    void handOnTo(const QString& going, const QString& coming) override { tree_->handOnTo(going, coming); }
    QList<QString> keys() const override { return tree_->keys(); }
    QWidget* rowOf(const QString& key) const override { return tree_->row<ModelRow>(key); }
    QList<QWidget*> placesInside() const override { return {tree_, page_->viewport(), page_->widget()}; }
    // The tester compares this with the tree's keys(), so it leaves out folded-away rows through
    // the same shown() that give() uses.
    QList<QString> listedKeys(const QList<ModelRecord>& records) const override
    {
        QList<QString> keys;
        for (const ModelRecord& record : shown(records))
            keys.append(record.key);
        return keys;
    }
    void scrollTo(double fraction) override { page_->verticalScrollBar()->setValue(int(page_->verticalScrollBar()->maximum() * fraction)); }
    bool folds() const override { return true; }
    void fold(const QList<ModelRecord>& records, const QString& key, bool folded) override
    {
        // These records still hold the old fold state; the opening handler makes the change. They
        // are set first because the handler edits and gives all_.
        all_ = records;
        tree_->setOpen(key, !folded);
    }

private:
    // The records not under a folded one.
    static QList<ModelRecord> shown(const QList<ModelRecord>& records)
    {
        QList<ModelRecord> listed;
        // Depth of the folded row whose descendants are being skipped, or -1 when none is.
        int foldedAt = -1;
        for (const ModelRecord& record : records) {
            // With depths 0 (folded), 1, 2, 0, the middle two are skipped and the last ends the
            // skipping, as 0 is not greater than 0. Skipped records never reach the line below, so
            // a fold inside a folded branch changes nothing.
            if (foldedAt >= 0 && record.depth > foldedAt)
                continue;
            foldedAt = record.folded ? record.depth : -1;
            listed.append(record);
        }
        return listed;
    }
    void give()
    {
        QHash<QString, SorvelKeyedTree::Node> nodes;
        // Walks all records, not just the shown ones, so a folded row still counts as having
        // children. A row has them when the next record is deeper: for depths 0, 1, 1 only the
        // first does. This needs parents listed right before their descendants.
        for (qsizetype i = 0; i < all_.size(); ++i)
            nodes.insert(all_[i].key, {all_[i].depth, i + 1 < all_.size() && all_[i + 1].depth > all_[i].depth, !all_[i].folded});
        // nodes is local, so its callback takes a copy; make_ and update_ are read through this
        // when called.
        tree_->setTree(
            shown(all_), [](const ModelRecord& record) { return record.key; },
            [nodes](const ModelRecord& record) { return nodes.value(record.key); }, [this](const ModelRecord& record) { return make_(record); },
            [this](ModelRow& row, const ModelRecord& record) { return update_(row, record); });
    }

    QScrollArea* page_ = new QScrollArea;
    SorvelKeyedTree* tree_ = new SorvelKeyedTree;
    QList<ModelRecord> all_;
    Make make_;
    Update update_;
};

template <class Adapter>
void runModel(const QList<quint64>& fixedSeeds)
{
    // Seeds named in SORVEL_MODEL_SEED replace the fixed ones. Each seed gets a new adapter and
    // window, and the first failing seed ends the loop unless SORVEL_MODEL_ALL is set. The tester
    // has already reported the failure, so nothing is returned.
    for (const quint64 seed : KeyedPieceTester::seeds(fixedSeeds))
        if (!KeyedPieceTester::run([](const KeyedPieceTester::Window& window) { return std::make_unique<Adapter>(window); }, seed,
                                   KeyedPieceTester::steps(stepsInCi))
            && !qEnvironmentVariableIsSet("SORVEL_MODEL_ALL"))
            return;
}

// A seed's steps depend on the adapter too: its answers and the number of placesInside() steer the
// random draws. Changing either sends the same fixed seeds down other paths, so they may no longer
// meet the faults they were chosen for.
TEST_F(KeyedModelTest, AKeyedBoxKeepsItsRowsAndTheKeyboardByTheRule) { runModel<BoxAdapter>({10, 11, 12}); }

TEST_F(KeyedModelTest, AKeyedLayerKeepsItsRowsAndTheKeyboardByTheRule) { runModel<LayerAdapter>({10, 11, 12}); }

TEST_F(KeyedModelTest, ALazyColumnKeepsItsRowsAndTheKeyboardByTheRule) { runModel<ColumnAdapter>({12, 19, 21}); }

TEST_F(KeyedModelTest, AKeyedTreeKeepsItsRowsAndTheKeyboardByTheRule) { runModel<TreeAdapter>({12, 21}); }

TEST_F(KeyedModelTest, AKeyedStackKeepsItsPagesAndTheKeyboardByTheRule) { runModel<StackAdapter>({1, 13}); }

TEST_F(KeyedModelTest, AKeyedSlotKeepsItsPartAndTheKeyboardByTheRule) { runModel<SlotAdapter>({17, 21}); }

TEST_F(KeyedModelTest, ALazyRowListKeepsItsRowsAndTheKeyboardByTheRule) { runModel<RowListAdapter>({12, 18, 21}); }

} // namespace
} // namespace sorvel::keyed_model_tests
