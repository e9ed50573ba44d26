/*
 * Builds the book map widget and keeps it current by comparing keyed parts instead of rebuilding
 * the whole view. render() turns the inputs and the current time into a list of BookMapPart
 * values, and a keyed box then makes, updates or replaces the widgets behind them. New data comes
 * in through setFiles, time passes through a repeating tick while the view is visible, and a click
 * on a file row changes which file is open; all three end in render(). Changes in status text take
 * a separate path to the screen reader, which starts after the first show.
 */
#include "SorvelDesignSystem/FilePreparation/BookMapView.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/FilePreparation/StageBar.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>
#include <tuple>

namespace sorvel {

// A part of the map: made by `make`, and while its key stays brought up to date by `update`, which
// refuses (false) a part that cannot show what the key holds now, so it is made again in its place.
struct BookMapPart {
    // Has to be unique among the parts of one column, not across the map: "header" names both the
    // top of the quiz list and the top of the single file panel.
    QString key;
    // Both callables may run well after the part list was put together, so they capture values, or
    // `this` for actions looked up at the click, and not references into the list of files.
    std::function<QWidget*()> make;
    std::function<bool(QWidget& part)> update;
};

namespace {

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;
using S::TextStyle;
using S::Weight;
using Progress = BookMapProgress::Case;

// The pause between two redraws, counted from the end of one render to the start of the next, so a
// slow render cannot make ticks pile up.
constexpr std::chrono::seconds readyNowTick{10};

// Asked of the environment at each use instead of being stored, so the view follows whichever
// clock the environment holds at that moment.
std::shared_ptr<Clock> clock() { return ThemeEnvironment::shared().clock(); }

// The plain hyphenated form, used in part keys and object names. Changing it changes the names
// under which the browser's rows are opened.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

// Stalled is left out on purpose of this group: it gets the warning colour in lineColor and its
// own icon in statusIcon.
bool isAlarming(const BookMapProgress& progress)
{
    return progress.kind == Progress::uploadStopped || progress.kind == Progress::failed || progress.kind == Progress::removed;
}

// Each call creates a new widget for the caller to place. The kinds that stop the work break out
// of the switch and share the danger icon at the end, and with no default case a compiler can warn
// when a new kind is not handled.
QWidget* statusIcon(const BookMapProgress& progress)
{
    switch (progress.kind) {
    case Progress::sending:
    case Progress::reading:
    case Progress::waiting:
    case Progress::organizing:
        // With reduced motion the spinner gives way to a still hourglass. Whoever caches this icon
        // must therefore count the motion setting as part of what it shows, as statusPart and
        // FileToggle::set both do.
        if (ThemeEnvironment::shared().reduceMotion())
            return S::symbol(QStringLiteral("hourglass"), TextStyle::footnote, Weight::semibold, C::tint());
        return new ActivityIndicator(ActivityIndicator::Size::small, C::tint());
    case Progress::stalled: return S::symbol(QStringLiteral("clock"), TextStyle::footnote, Weight::semibold, C::warningText());
    case Progress::waitingToSend: return S::symbol(QStringLiteral("clock"), TextStyle::footnote, Weight::semibold, C::textSecondary());
    case Progress::ready:
        return S::symbol(QStringLiteral("checkmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::tint().opacity(0.7));
    case Progress::skipped:
    case Progress::errata: return S::symbol(QStringLiteral("doc"), TextStyle::footnote, Weight::semibold, C::textSecondary());
    case Progress::uploadStopped:
    case Progress::failed:
    case Progress::removed: break;
    }
    return S::symbol(QStringLiteral("exclamationmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::danger());
}

// In a list row an ordinary status is secondary text below the file name; on its own in the single
// file panel it takes the primary colour. Warning and danger colours are the same in both places.
ThemeColor lineColor(const BookMapProgress& progress, bool inRow)
{
    if (progress.kind == Progress::stalled)
        return C::warningText();
    if (isAlarming(progress))
        return C::dangerText();
    return inRow ? C::textSecondary() : C::textPrimary();
}

// The button has no parent yet; the layout or content it is added to takes it over. The action may
// be empty, in which case a click does nothing. The button is also the context of the connection,
// so a click still queued when the button is destroyed is dropped by Qt.
SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& name, std::function<void()> action)
{
    auto* made = new SorvelButton(title, std::move(style));
    made->setObjectName(name);
    // Queued: the action may replace this very view's content.
    QObject::connect(made, &QAbstractButton::clicked, made, [action = std::move(action)] {
        if (action)
            action();
    }, Qt::QueuedConnection);
    return made;
}

// Installs the layout on `owner`, which must not have one yet, since a QWidget accepts a single
// layout.
QVBoxLayout* columnOf(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// A part of a column. The room after it is its own, under what it shows (the column's spacing,
// or after its last part what follows the column), so a button's shadow draws into that room as
// it would in one layout, not cut off at the part's edge.
class Part : public QWidget {
public:
    // The margins are kept as well as given to the layout, because setRoomAfter works out the
    // bottom margin anew from them each time and so never adds one room on top of another.
    explicit Part(QMargins margins = {}) : margins_(margins) {}
    virtual void setRoomAfter(int room)
    {
        // With margins of 30 on the left and a room of 10, the layout gets 30 on the left and 10
        // at the bottom; a later call with 0 takes the bottom back to 0. A part that has no layout
        // is left as it is.
        if (layout())
            layout()->setContentsMargins(margins_ + QMargins(0, 0, 0, room));
    }

protected:
    QMargins margins_;
};

// A part made from what it shows.
template <class Shows>
class ShownPart : public Part {
public:
    // `shows` is a copy of the values the part was built from. It stays fixed for the life of the
    // widget, and a later render compares its own values with it.
    ShownPart(Shows shows, QMargins margins) : Part(margins), shows_(std::move(shows)) {}
    const Shows& shows() const { return shows_; }

private:
    Shows shows_;
};

// The part `fill` lays out in a column of `spacing`, kept while it would show the same `shows`
// and made again when that changes.
template <class Shows, class Fill>
BookMapPart shown(QString key, Shows shows, int spacing, Fill fill, QMargins margins = {})
{
    // Whatever `fill` draws, or binds into a click, and that can change must be in `shows`; a
    // value that is only captured goes stale without the part being made again. An empty tuple
    // equals itself, so a part with fixed content is made once and then kept. `Shows` needs an
    // equality operator.
    return {std::move(key),
            [shows, spacing, margins, fill]() -> QWidget* {
                auto* part = new ShownPart<Shows>(shows, margins);
                fill(columnOf(part, spacing, margins));
                return part;
            },
            [shows](QWidget& part) {
                // The cast also covers a key whose part now holds another type of values: it
                // yields null, update refuses, and the part is made again.
                const auto* made = dynamic_cast<const ShownPart<Shows>*>(&part);
                return made && made->shows() == shows;
            }};
}

// Matches rows by key and leaves to each part the choice between staying and being made anew. This
// one function serves the outer box of the map and the nested columns alike.
void setParts(SorvelKeyedBox* box, const QList<BookMapPart>& parts)
{
    box->setRows(
        parts, [](const BookMapPart& part) { return part.key; }, [](const BookMapPart& part) { return part.make(); },
        [](QWidget& made, const BookMapPart& part) { return part.update(made); });
}

// A column of parts, each kept by its key, `spacing` apart.
class PartColumn : public Part {
public:
    // The box itself has no spacing, because the gaps are drawn inside the parts as their room
    // after. Spacing set here as well would be added to it.
    PartColumn(int spacing, QMargins margins) : Part(margins), spacing_(spacing)
    {
        box_ = new SorvelKeyedBox(Qt::Vertical, this);
        box_->setSpacing(0);
        columnOf(this, 0, margins)->addWidget(box_);
    }
    void setParts(const QList<BookMapPart>& parts)
    {
        // Qualified because the member of the same name hides the free function. The rooms are
        // placed again afterwards, since a part may have been added, removed or hidden, which
        // changes which one is last.
        sorvel::setParts(box_, parts);
        placeRoom();
    }
    // The room after the column is its last shown part's.
    void setRoomAfter(int room) override
    {
        // Remembered, not just passed on, so that a later setParts can give the same room to a new
        // last part without the outer column having to repeat it.
        roomAfter_ = room;
        placeRoom();
    }

private:
    void placeRoom()
    {
        // Finds the last row that is not hidden on purpose and gives it the outer room; the shown
        // rows before it get the column's spacing. With spacing 10, an outer room of 24 and three
        // rows of which the third is hidden, the rooms are 10, 24 and 24.
        const QList<QWidget*>& rows = box_->rows();
        qsizetype last = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i] && !KeyedRows::hiddenOnPurpose(rows[i]))
                last = i;
        // If no row is shown, `last` stays -1 and all rows get the outer room. Rows that are not a
        // Part have no room to set and are passed over.
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (auto* part = dynamic_cast<Part*>(rows[i]))
                part->setRoomAfter(i >= last ? roomAfter_ : spacing_);
    }

    SorvelKeyedBox* box_;
    int spacing_;
    int roomAfter_ = 0;
};

// A column of parts as one part (a file of the list, its open body).
BookMapPart column(QString key, int spacing, QList<BookMapPart> parts, QMargins margins = {})
{
    // Unlike shown(), the update compares nothing here: it passes the new list down, and each
    // inner part decides for itself. A change deep in one file thus replaces that part and leaves
    // its neighbours alone. Spacing and margins are used when the column is made, so they must
    // stay the same for a given key.
    return {std::move(key),
            [spacing, margins, parts]() -> QWidget* {
                auto* made = new PartColumn(spacing, margins);
                made->setParts(parts);
                return made;
            },
            [parts](QWidget& part) {
                auto* made = dynamic_cast<PartColumn*>(&part);
                if (made)
                    made->setParts(parts);
                return made != nullptr;
            }};
}

// A panel of parts (Ready now, the files), its column named `name`.
class PartPanel : public SorvelPanelModifier {
public:
    // Delegates to the private constructor so that the new column can go both to the base class,
    // as its content, and into `column_`. The name is set afterwards, once the field holds the
    // column.
    PartPanel(int spacing, const QString& name) : PartPanel(new PartColumn(spacing, {})) { column_->setObjectName(name); }
    void setParts(const QList<BookMapPart>& parts) { column_->setParts(parts); }

private:
    explicit PartPanel(PartColumn* column) : SorvelPanelModifier(column, 16), column_(column) {}
    PartColumn* column_;
};

BookMapPart panel(QString key, int spacing, QString name, QList<BookMapPart> parts)
{
    // Works as column() does, with the panel's surface around the parts. A PartPanel is not a
    // Part, so it takes no room after it; the gap between panels is the spacing of the map's outer
    // box.
    return {std::move(key),
            [spacing, name, parts]() -> QWidget* {
                auto* made = new PartPanel(spacing, name);
                made->setParts(parts);
                return made;
            },
            [parts](QWidget& part) {
                auto* made = dynamic_cast<PartPanel*>(&part);
                if (made)
                    made->setParts(parts);
                return made != nullptr;
            }};
}

// Holds the caller's objectives view of a file while it shows, and gives it back to the map as it
// goes (unless a part made since holds it).
class ObjectivesHolder : public Part {
public:
    ObjectivesHolder(QWidget* view, QWidget* home) : view_(view), home_(home)
    {
        // Adding the view to the layout makes this holder its parent, which takes it away from the
        // map or from an earlier holder. It arrives hidden from objectivesOf, hence the show().
        columnOf(this, 0)->addWidget(view);
        view->show();
    }
    ~ObjectivesHolder() override
    {
        // When a file's panel is remade, the new holder may take the view before the old one is
        // destroyed. The parent check then keeps the old holder from pulling it back. Without the
        // handover to `home_`, the view would be deleted along with the holder as its child.
        if (view_ && home_ && view_->parentWidget() == this) {
            view_->hide();
            view_->setParent(home_);
        }
    }
    QWidget* view() const { return view_; }

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> home_;
};

// The caller's accessory of a file, asked for again when the file changes; hidden when the caller
// gives none.
class AccessoryHolder : public Part {
public:
    AccessoryHolder(QWidget* accessory, SorvelFilePreparationFile file) : file_(std::move(file))
    {
        // Without an accessory the holder stays in the list as a hidden part, so its key still has
        // a widget to compare and the caller is not asked again at each render.
        auto* column = columnOf(this, 0);
        if (accessory)
            column->addWidget(accessory);
        else
            hide();
    }
    bool shows(const SorvelFilePreparationFile& file) const
    {
        // Compares just these fields, through references and without copying. A field that is
        // missing here can change without the caller being asked for a new accessory, so one the
        // accessory comes to depend on has to be added.
        const auto facts = [](const SorvelFilePreparationFile& f) {
            return std::tie(f.id, f.fileName, f.status, f.error, f.canRetryIndexing, f.firstLook, f.firstQuiz, f.skipsQuickQuiz,
                            f.excludedFromPlan);
        };
        return facts(file) == facts(file_);
    }

private:
    SorvelFilePreparationFile file_;
};

// A file's line in the list, opening and closing its body; set in place, so the keyboard stays on
// it as it opens.
class FileToggle : public Part {
public:
    // Builds the row once with empty texts; set() fills them in and must run before the row is
    // shown. The labels sit in a plain widget handed to the button as its content, so the whole
    // row is the click target.
    explicit FileToggle(std::function<void()> toggled)
    {
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        icon_ = new SorvelKeyedSlot;
        row->addWidget(icon_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        name_ = S::label(QString(), TextStyle::footnote, Weight::semibold, C::textPrimary());
        texts->addWidget(name_);
        status_ = S::label(QString(), TextStyle::caption, Weight::regular, C::textSecondary());
        texts->addWidget(status_);
        row->addLayout(texts, 1);
        pages_ = S::label(QString(), TextStyle::caption, Weight::regular, C::textSecondary());
        row->addWidget(pages_);
        chevron_ = S::symbol(QStringLiteral("chevron.right"), TextStyle::caption2, Weight::semibold, C::textSecondary());
        row->addWidget(chevron_);
        toggle_ = button(QString(), SorvelPressedRowButtonStyle{}, QStringLiteral("upload.preparation.file"), std::move(toggled));
        toggle_->setContent(label);
        columnOf(this, 0)->addWidget(toggle_);
    }

    // Brings the row up to date without replacing the button, and is called both right after
    // construction and at later renders. It writes every varying piece, since nothing else resets
    // what an earlier call left behind.
    void set(const SorvelFilePreparationFile& file, bool isOpen)
    {
        const BookMapProgress progress = file.bookMapProgress();
        const bool still = ThemeEnvironment::shared().reduceMotion();
        // The icon's key is the progress kind plus the motion setting, for example "2" or
        // "2.still". Other changes in the progress, such as its wording, leave the key as it was,
        // so they do not call for a new icon.
        icon_->setPart(std::optional<BookMapProgress>(progress),
                       [still](const BookMapProgress& shown) -> QString {
                           return QString::number(int(shown.kind)) + (still ? QStringLiteral(".still") : QString());
                       },
                       [](const BookMapProgress& shown) { return statusIcon(shown); });
        name_->setText(file.fileName);
        status_->setText(progress.statusLine());
        status_->setColor(lineColor(progress, true));
        // The page label is hidden when there is no count, so that an old number does not stay on
        // screen after the first look has gone.
        const bool counted = file.firstLook && file.firstLook->pageCount;
        if (counted)
            pages_->setText(QCoreApplication::translate("FilePreparation", "%Ln p.", nullptr, pluralCount(*file.firstLook->pageCount)));
        pages_->setVisible(counted);
        chevron_->setSymbol(isOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        // The file name and open state are set on the button itself, because the visible texts are
        // separate labels inside it and the button's own title is empty.
        toggle_->setAccessibleName(file.fileName);
        toggle_->setAccessibleDescription(isOpen ? S::tr("expanded") : S::tr("collapsed"));
    }

private:
    SorvelButton* toggle_ = nullptr;
    SorvelKeyedSlot* icon_ = nullptr;
    ThemedText* name_ = nullptr;
    ThemedText* status_ = nullptr;
    ThemedText* pages_ = nullptr;
    SymbolView* chevron_ = nullptr;
};

// Keys numbered by how many parts before had the same one (a file listed twice).
class KeyCount {
public:
    // Listing the ids A, A, B gives "A#0", "A#1" and "B#0". The count runs in list order, so the
    // keys stay the same between renders as long as equal entries are numbered from a fresh
    // KeyCount each time.
    QString operator()(const QString& key) { return key + u'#' + QString::number(seen_[key]++); }

private:
    QHash<QString, int> seen_;
};

} // namespace

// The box has to exist before render(), which puts the first parts into it. Nothing is announced
// or scheduled here; both start with the first showEvent.
BookMapView::BookMapView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("bookMap"));
    parts_ = new SorvelKeyedBox(Qt::Vertical, this);
    parts_->setSpacing(24);
    columnOf(this, 0)->addWidget(parts_);
    render();
}

BookMapView::~BookMapView()
{
    // Cancelled first, so that neither wait goes on towards a render or an announcement on a map
    // that is being taken down.
    tick_.cancel();
    flush_.cancel();
    // The objectives views go with the map, not back to it from the parts that hold them.
    for (const QPointer<QWidget>& view : std::as_const(objectives_))
        delete view.data();
}

// `page` counts from zero, as the texts in addChaptersPart show by adding one. Buttons come
// through here at the moment of the click, so they use the actions last given to setFiles even
// when the button itself was kept.
void BookMapView::openReader(const QUuid& file, qint64 page) const
{
    if (in_.actions.openReader)
        in_.actions.openReader(file, page);
}

// Shared by the retry button of a stalled file and the one of a halted file. Without a handler the
// click has no effect.
void BookMapView::retryIndexing(const QUuid& file) const
{
    if (in_.onRetryIndexing)
        in_.onRetryIndexing(file);
}

// Replaces the files, summary and actions, while the other inputs stay as constructed. It renders
// first and announces second, and stays silent until showEvent has seeded the announcer, so
// changes made before the first show are not read out.
void BookMapView::setFiles(QList<SorvelFilePreparationFile> files, QString summary, SorvelBookMapActions actions)
{
    in_.files = std::move(files);
    in_.summary = std::move(summary);
    in_.actions = std::move(actions);
    render();
    if (seeded_)
        announceChanges();
}

// One text per file id. For a file listed twice the first entry wins, so the announcer does not
// get two texts for one id.
QMap<QUuid, QString> BookMapView::statusTexts() const
{
    QMap<QUuid, QString> texts;
    for (const SorvelFilePreparationFile& file : in_.files) {
        if (!texts.contains(file.id))
            texts.insert(file.id, S::tr("%1: %2").arg(shownInSentence(file.fileName), file.bookMapProgress().statusLine()));
    }
    return texts;
}

// Picks the open file in this order: the one the user chose, the first with a first look that is
// still moving, the first with a first look. With files A (no first look), B (ready) and C
// (moving), both B and C having one, C opens until the user picks another.
std::optional<QUuid> BookMapView::openFileId() const
{
    const auto has = [&](auto test) -> std::optional<QUuid> {
        for (const SorvelFilePreparationFile& file : in_.files)
            if (test(file))
                return file.id;
        return std::nullopt;
    };
    // A chosen file counts even without a first look. If it has left the list the choice is passed
    // over but not cleared, so the file opens again should it come back.
    if (chosen_) {
        if (auto found = has([&](const auto& file) { return file.id == *chosen_; }))
            return found;
    }
    if (auto moving = has([](const auto& file) { return file.firstLook && file.bookMapProgress().isMoving(); }))
        return moving;
    return has([](const auto& file) { return file.firstLook.has_value(); });
}

// Seeds the announcer once, at the first show, and drops what update returns. Later shows just
// start the tick again.
void BookMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!seeded_) {
        // What is on screen when the map comes up is not read out.
        announcer_.update(statusTexts(), clock()->now());
        seeded_ = true;
    }
    scheduleTick();
}

void BookMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The tick serves what is on screen, so it rests while the view is hidden. The wait for
    // announcements is not cancelled here and runs on.
    tick_.cancel();
}

// Reads out what the announcer lets through now; texts it holds back come later through
// scheduleFlush.
void BookMapView::announceChanges()
{
    for (const QString& text : announcer_.update(statusTexts(), clock()->now()))
        Announcer::shared().announce(text);
    scheduleFlush();
}

void BookMapView::scheduleFlush()
{
    // Keeps at most one wait running. If the due time is unchanged and its wait is still under
    // way, that wait is left alone; otherwise it is cancelled and started for the new time, or not
    // at all when nothing is due.
    const std::optional<QDateTime> due = announcer_.nextDue();
    if (due == flushDue_ && flush_.isValid() && !flush_.isFinished())
        return;
    flush_.cancel();
    flushDue_ = due;
    if (!due)
        return;
    // A due time 300 ms ahead gives a wait of 300 ms; one already past gives 0 instead of a
    // negative wait.
    const auto wait = std::chrono::milliseconds(std::max<qint64>(0, clock()->now().msecsTo(*due)));
    // The sleeping step holds its own reference to the clock and does not touch the view.
    flush_ = runTask(
        this, [source = clock(), wait] { source->sleep(wait); },
        [this] {
            // Takes the later of the due time and now, so that a sleep that ends slightly early by
            // the clock still flushes the text it was waiting for.
            const QDateTime at = std::max(*flushDue_, clock()->now());
            // Cleared before scheduling again; otherwise the wait that has just ended could be
            // taken for one still pending on the same due time.
            flushDue_.reset();
            for (const QString& text : announcer_.flush(at))
                Announcer::shared().announce(text);
            scheduleFlush();
        },
        "bookMap.announce.wait");
}

void BookMapView::scheduleTick()
{
    // Does nothing while the view is hidden or a tick is already waiting, so repeated show events
    // cannot start a second chain of ticks.
    if (!isVisible() || (tick_.isValid() && !tick_.isFinished()))
        return;
    tick_ = runTask(
        this, [source = clock()] { source->sleep(readyNowTick); },
        [this] {
            // Renders with the same files but a later time, which lets the milestones move on.
            // Parts whose values did not change are kept, so a tick with nothing new leaves the
            // widgets in place.
            render();
            scheduleTick();
        },
        "bookMap.tick.wait");
}

// Asks the caller once per file id and keeps the answer for the life of the map, a null one
// included. Closing and reopening a file therefore brings back the same view with its state, and a
// later change to the file does not ask for a new one.
QWidget* BookMapView::objectivesOf(const SorvelFilePreparationFile& file)
{
    if (!in_.objectives)
        return nullptr;
    if (!objectives_.contains(file.id)) {
        // The report is handed to the caller by reference and may be used after this call, so it
        // is a child of the map and lives as long as the map does.
        auto* report = new SorvelObjectivesReport(this);
        reports_.insert(file.id, report);
        QWidget* view = in_.objectives(file, *report);
        if (view) {
            // Until a holder takes it, the view is a child of the map outside any layout. It is
            // hidden so that it does not lie over the other parts.
            view->hide();
            view->setParent(this);
        }
        objectives_.insert(file.id, view);
    }
    return objectives_.value(file.id);
}

void BookMapView::render()
{
    QList<BookMapPart> parts;
    // Computed once per render and passed on, so the choice to show the panel and the panel's
    // content rest on the same moment.
    const QList<BookMapMilestone> milestones = in_.actions.milestones(in_.files, clock()->now());
    if (in_.actions.showsReadyNow(in_.files, milestones))
        parts.append(panel(QStringLiteral("readyNow"), 16, QStringLiteral("readyNow"), readyNowParts(milestones)));
    // Exactly one file gets the detailed panel; several, or none, get the list. The two have
    // different keys, and the single panel's key holds the file id, so going from one form or file
    // to another builds a new panel instead of reusing widgets bound to the old one.
    if (in_.files.size() == 1)
        parts.append(panel(QStringLiteral("file.") + idText(in_.files.first().id), 16, QString(), singleFileParts(in_.files.first())));
    else
        parts.append(panel(QStringLiteral("files"), 10, QString(), fileListParts()));
    setParts(parts_, parts);
}

// Chooses one of three forms for quizzes: a card when the only file has one, a list when any of
// several files has one, or a hint when none has. The plan and the milestones follow on their own
// conditions, even when quizzes are hidden.
QList<BookMapPart> BookMapView::readyNowParts(const QList<BookMapMilestone>& milestones)
{
    const SorvelBookMapActions& actions = in_.actions;
    QList<BookMapPart> parts;
    parts.append(shown(QStringLiteral("title"), std::tuple<>(), 0, [](QVBoxLayout* into) {
        into->addWidget(S::label(S::tr("Ready now"), TextStyle::headline, Weight::bold, C::textPrimary()));
    }));

    if (!actions.quizzesHidden) {
        QList<SorvelFilePreparationFile> quizFiles;
        for (const SorvelFilePreparationFile& file : in_.files)
            if (file.firstQuiz)
                quizFiles.append(file);
        // Binds the file id but looks up the handler at the click. That is why the handlers need
        // not be part of the compared values: a kept button still calls the current one.
        const auto start = [this](const QUuid& id) {
            return [this, id] {
                if (in_.actions.startQuiz)
                    in_.actions.startQuiz(id);
            };
        };
        if (in_.files.size() == 1 && in_.files.first().firstQuiz) {
            const SorvelFilePreparationFile& file = in_.files.first();
            // The card takes the whole file but draws just its quiz, so id and quiz are enough to
            // compare. Progress updates leave the card, and the focus on its button, alone.
            parts.append(shown(QStringLiteral("quiz"), std::tuple(file.id, *file.firstQuiz), 10, [file, go = start(file.id)](QVBoxLayout* card) {
                auto* headline = new QHBoxLayout;
                headline->setSpacing(6);
                headline->addWidget(S::symbol(QStringLiteral("circle.fill"), TextStyle::caption, Weight::regular, C::accentText()));
                headline->addWidget(S::label(S::tr("Your first quiz is ready"), TextStyle::caption, Weight::regular, C::accentText()), 1);
                card->addLayout(headline);
                card->addWidget(S::label(file.firstQuiz->title, TextStyle::headline, Weight::semibold, C::textPrimary(),
                                         QStringLiteral("readyNow.title")));
                card->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln questions", nullptr, pluralCount(file.firstQuiz->questionCount)), TextStyle::footnote,
                                         Weight::regular, C::textSecondary()));
                auto* startQuiz = button(S::tr("Start quiz"), SorvelPrimaryButtonStyle{}, QStringLiteral("readyNow.start"), go);
                startQuiz->setSymbol(QStringLiteral("play.fill"));
                card->addWidget(startQuiz);
            }));
        } else if (!quizFiles.isEmpty()) {
            QList<BookMapPart> list;
            // The count is the header's one changing value; when a further quiz arrives, the
            // header is remade while the rows already there stay.
            list.append(shown(QStringLiteral("header"), std::tuple(quizFiles.size()), 0, [count = quizFiles.size()](QVBoxLayout* into) {
                auto* header = new QHBoxLayout;
                header->setContentsMargins(0, 0, 0, 6);
                header->addWidget(S::label(S::tr("First quizzes"), TextStyle::caption, Weight::bold, C::textSecondary()));
                header->addStretch(1);
                header->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln ready", nullptr, pluralCount(count)), TextStyle::caption, Weight::regular,
                                           C::textSecondary()));
                into->addLayout(header);
            }));
            KeyCount keys;
            for (const SorvelFilePreparationFile& file : std::as_const(quizFiles)) {
                // The file name is compared too, since the row prints it. The divider belongs to
                // the row, so it comes and goes with the quiz below it.
                list.append(shown(keys(QStringLiteral("quiz.") + idText(file.id)), std::tuple(file.id, file.fileName, *file.firstQuiz), 0,
                                  [file, go = start(file.id)](QVBoxLayout* into) {
                                      into->addWidget(S::divider());
                                      auto* row = new QHBoxLayout;
                                      row->setContentsMargins(0, 6, 0, 6);
                                      row->setSpacing(10);
                                      auto* texts = new QVBoxLayout;
                                      texts->setSpacing(2);
                                      texts->addWidget(S::label(file.fileName, TextStyle::footnote, Weight::semibold, C::textPrimary()));
                                      texts->addWidget(S::label(file.firstQuiz->title + QStringLiteral(" · ") +
                                                                    QCoreApplication::translate("FilePreparation", "%Ln questions", nullptr, pluralCount(file.firstQuiz->questionCount)),
                                                                TextStyle::caption, Weight::regular, C::textSecondary()));
                                      row->addLayout(texts, 1);
                                      row->addWidget(button(S::tr("Start"), SorvelSecondaryButtonStyle{}, QStringLiteral("readyNow.start"), go));
                                      into->addLayout(row);
                                  }));
            }
            parts.append(column(QStringLiteral("quizzes"), 0, list));
        } else if (const std::optional<QString> hint = actions.firstQuizHint(in_.files, milestones)) {
            parts.append(shown(QStringLiteral("hint"), std::tuple(*hint), 0, [hint = *hint](QVBoxLayout* into) {
                into->addWidget(S::label(hint, TextStyle::footnote, Weight::regular, C::textSecondary(), QStringLiteral("readyNow.hint")));
            }));
        }
        // Offered only next to a quiz that can be put off, and only when the caller handles it.
        if (actions.later && (!quizFiles.isEmpty()))
            parts.append(shown(QStringLiteral("later"), std::tuple<>(), 0, [this](QVBoxLayout* into) {
                into->addWidget(button(S::tr("Later"), SorvelGhostButtonStyle{}, QStringLiteral("readyNow.later"), [this] {
                    if (in_.actions.later)
                        in_.actions.later();
                }));
            }));
    }
    if (actions.showsPlan(in_.files)) {
        // The button needs both a handler and an existing plan to add to; otherwise a line of text
        // takes its place. `opens` is the compared value, so the part is remade when this answer
        // changes.
        const bool opens = actions.openPlan && actions.addsToExistingPlan;
        parts.append(shown(QStringLiteral("plan"), std::tuple(opens), 0, [this, opens](QVBoxLayout* into) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(S::label(S::tr("Your plan"), TextStyle::footnote, Weight::semibold, C::textPrimary()));
            row->addStretch(1);
            if (opens)
                row->addWidget(button(S::tr("Today's plan"), SorvelTextButtonStyle{}, QStringLiteral("readyNow.plan"), [this] {
                    if (in_.actions.openPlan)
                        in_.actions.openPlan();
                }));
            else
                row->addWidget(S::label(S::tr("Ready. Continue setup to see it."), TextStyle::footnote, Weight::regular, C::textSecondary()));
            into->addLayout(row);
        }));
    }
    // Used for the next milestone and for the later ones, so both look alike. It captures nothing,
    // which lets the parts below copy it and run it after this method has returned.
    const auto milestoneRow = [](const BookMapMilestone& milestone) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("readyNow.milestone.%1").arg(int(milestone.kind)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        const QString title = BookMapMilestone::title(milestone.kind);
        const QString detail = milestone.timing.text();
        line->addWidget(S::label(title, TextStyle::footnote, Weight::semibold, C::textPrimary()));
        line->addWidget(S::label(detail, TextStyle::footnote, Weight::regular,
                                 milestone.isOpenEnded() ? C::warningText() : C::textSecondary()),
                        1);
        // Title and timing are two labels on screen; the row carries both in one accessible name.
        row->setAccessibleName(title + QLatin1Char(' ') + detail);
        return row;
    };
    // Three milestones give one row under "Next" and two under "After that"; a single one leaves
    // the second part out. The two are compared apart, so a change in a later milestone does not
    // remake the first.
    if (!milestones.isEmpty())
        parts.append(shown(QStringLiteral("next"), milestones.first(), 4, [milestoneRow, first = milestones.first()](QVBoxLayout* next) {
            next->addWidget(S::label(QCoreApplication::translate("FilePreparation", "Next", "bookMap.next"), TextStyle::caption, Weight::bold,
                                     C::textSecondary()));
            next->addWidget(milestoneRow(first));
        }));
    if (milestones.size() >= 2)
        parts.append(shown(QStringLiteral("after"), milestones.mid(1), 4, [milestoneRow, rest = milestones.mid(1)](QVBoxLayout* after) {
            after->addWidget(S::label(S::tr("After that"), TextStyle::caption, Weight::bold, C::textSecondary()));
            for (const BookMapMilestone& milestone : rest)
                after->addWidget(milestoneRow(milestone));
        }));
    return parts;
}

// The status block of the single file panel; in the list, FileToggle shows the status instead.
// Progress and fraction are read once here, so the comparison and the drawing use the same values.
BookMapPart BookMapView::statusPart(const SorvelFilePreparationFile& file)
{
    const BookMapProgress progress = file.bookMapProgress();
    const double fraction = file.status.bookMapFraction(progress);
    // The motion setting is included because statusIcon reads it while drawing. Without it, a
    // spinner would stay on screen after the user asks for less motion.
    const auto shows = std::tuple(file.id, file.fileName, progress, fraction, file.error, ThemeEnvironment::shared().reduceMotion());
    return shown(QStringLiteral("status"), shows, 6, [this, file, progress, fraction](QVBoxLayout* into) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(statusIcon(progress));
        row->addWidget(S::label(progress.statusLine(), TextStyle::footnote, Weight::semibold, lineColor(progress, false),
                                QStringLiteral("bookMap.status")),
                       1);
        into->addLayout(row);
        // Errata and halted files have no stages to go through, so they get the line of text
        // without a bar.
        if (progress.kind != Progress::errata && !progress.isHalted()) {
            auto* bar = new StageBar({.fraction = fraction, .finalizing = progress.kind == Progress::ready});
            bar->setAccessibleName(S::tr("Preparing %1").arg(shownInSentence(file.fileName)));
            bar->setAccessibleDescription(progress.statusLine());
            into->addWidget(bar);
        }
        // The error text is shown here just for a stalled file. For a halted one, addFileTail
        // shows the failure note and its own retry button.
        if (progress.isStalled()) {
            into->addWidget(button(S::tr("Retry"), SorvelSecondaryButtonStyle{}, QStringLiteral("bookMap.retry"),
                                   [this, id = file.id] { retryIndexing(id); }),
                            0, Qt::AlignLeft);
            if (file.error)
                into->addWidget(S::label(*file.error, TextStyle::footnote, Weight::regular, C::dangerText()));
        }
    });
}

// Adds one part, or none when there are neither contents nor quiz pages to tell about. A waiting
// text stands in for the chapters until they are known.
void BookMapView::addChaptersPart(QList<BookMapPart>& into, const SorvelFilePreparationFile& file, int spacing)
{
    const BookMapProgress progress = file.bookMapProgress();
    const BookMapContents contents = BookMapContents::make(file.firstLook, progress);
    const std::optional<qint64> contentsPage = file.firstLook ? file.firstLook->firstContentsPage() : std::nullopt;
    // The book map is asked for only when there are rows to show. In the other cases it stays
    // empty, and so does not cause the part to be remade.
    const std::optional<BookMap> map = contents.kind == BookMapContents::Case::rows ? file.bookMap() : std::nullopt;
    // A halted file does not advertise its quiz pages, even if a quiz was made before it stopped.
    const std::optional<std::pair<qint64, qint64>> quizPages =
        file.firstQuiz && !progress.isHalted() ? file.firstQuiz->pages : std::nullopt;
    if (contents.kind == BookMapContents::Case::nothing && !quizPages)
        return;
    const auto shows = std::tuple(file.id, contents, contentsPage, map, quizPages);
    into.append(shown(QStringLiteral("chapters"), shows, spacing, [this, id = file.id, contents, contentsPage, map, quizPages](QVBoxLayout* into) {
        // Makes the click action for a page. The page is bound when the part is built, which is
        // why both page values are among the compared ones.
        const auto open = [this, id](qint64 page) { return [this, id, page] { openReader(id, page); }; };
        switch (contents.kind) {
        case BookMapContents::Case::afterSending:
            into->addWidget(S::label(S::tr("Chapters show once it is sent and we open it."), TextStyle::footnote, Weight::regular,
                                     C::textSecondary(), QStringLiteral("bookMap.chapters")));
            break;
        case BookMapContents::Case::afterContentsPage:
            into->addWidget(S::label(S::tr("Chapters show once we read its contents page."), TextStyle::footnote, Weight::regular,
                                     C::textSecondary(), QStringLiteral("bookMap.chapters")));
            break;
        case BookMapContents::Case::nothing: break;
        case BookMapContents::Case::rows: {
            auto* header = new QHBoxLayout;
            header->addWidget(S::label(S::tr("Chapters from your contents"), TextStyle::caption, Weight::bold, C::textSecondary()));
            header->addStretch(1);
            if (contentsPage)
                header->addWidget(button(S::tr("Open contents"), SorvelTextButtonStyle{}, QStringLiteral("bookMap.openContents"), open(*contentsPage)));
            into->addLayout(header);
            if (map) {
                // Browse: the least-form browser opens rows only in that mode (its wait mode is still).
                auto* browser = new SorvelBookMapBrowser(
                    *map, SorvelBookMapMode::browse, QStringLiteral("bookMap.open.") + idText(id), QTimeZone::systemTimeZone(), std::nullopt,
                    [this, id](const BookMapFile&, const BookMapRow& row) {
                        // A row without a start page has nowhere to go, so choosing it does
                        // nothing.
                        if (row.pageStart)
                            openReader(id, *row.pageStart);
                    });
                into->addWidget(browser);
            }
            break;
        }
        }
        if (quizPages) {
            // The pages count from zero and are shown from one: the pair (3, 3) reads "p. 4" and
            // (0, 4) reads "pp. 1–5". The button passes `first` on without the added one, because
            // openReader takes the zero-based page.
            const auto [first, last] = *quizPages;
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            const QString pages = first == last ? S::tr("Your first quiz covers PDF p. %1").arg(first + 1)
                                                : S::tr("Your first quiz covers PDF pp. %1–%2").arg(first + 1).arg(last + 1);
            row->addWidget(S::label(pages, TextStyle::footnote, Weight::regular, C::textPrimary(), QStringLiteral("bookMap.quizPages")), 1);
            row->addWidget(button(QCoreApplication::translate("FilePreparation", "Open", "bookMap.openQuizPages"), SorvelTextButtonStyle{},
                                  QStringLiteral("bookMap.openQuizPages"), open(first)));
            into->addLayout(row);
        }
    }));
}

void BookMapView::addObjectivesPart(QList<BookMapPart>& into, const SorvelFilePreparationFile& file)
{
    QWidget* view = objectivesOf(file);
    if (!view)
        return;
    // The part is identified by the view it holds, not by values, so the caller's widget stays
    // where it is through renders. The map is passed as the home that gets the view back.
    into.append({QStringLiteral("objectives"), [this, view]() -> QWidget* { return new ObjectivesHolder(view, this); },
                 [view](QWidget& part) {
                     const auto* holder = dynamic_cast<const ObjectivesHolder*>(&part);
                     return holder && holder->view() == view;
                 }});
}

// Adds what follows a file in both forms of the map. In the list this goes into the file's entry
// and not into its body, so the failure note and the accessory show for closed files as well.
void BookMapView::addFileTail(QList<BookMapPart>& into, const SorvelFilePreparationFile& file, int indent, int spacing)
{
    if (file.bookMapProgress().isHalted()) {
        const std::optional<SorvelFilePreparationFile::FailureNote> note = file.failureNote();
        // A halted file with neither a note nor a possible retry adds no part, which avoids an
        // empty gap in the column.
        if (note || file.canRetryIndexing)
            into.append(shown(QStringLiteral("failure"), std::tuple(file.id, note, file.canRetryIndexing), spacing,
                              [this, note, retries = file.canRetryIndexing, id = file.id](QVBoxLayout* into) {
                                  if (note)
                                      into->addWidget(S::label(note->text, TextStyle::footnote, Weight::regular,
                                                               note->isError ? C::dangerText() : C::textSecondary(),
                                                               QStringLiteral("bookMap.failureNote")));
                                  if (retries)
                                      into->addWidget(button(S::tr("Retry processing"), SorvelSecondaryButtonStyle{},
                                                             QStringLiteral("bookMap.retryProcessing"), [this, id] { retryIndexing(id); }),
                                                      0, Qt::AlignLeft);
                              },
                              QMargins(indent, 0, 0, 0)));
    }
    // The caller's function runs inside make, so it is called when the holder is first built or no
    // longer matches the file, not at each render.
    if (in_.accessory)
        into.append({QStringLiteral("accessory"), [this, file]() -> QWidget* { return new AccessoryHolder(in_.accessory(file), file); },
                     [file](QWidget& part) {
                         const auto* holder = dynamic_cast<const AccessoryHolder*>(&part);
                         return holder && holder->shows(file);
                     }});
}

// Puts the parts of a lone file in reading order: name, open button, status, chapters, objectives,
// tail. The fixed keys need no numbering, because the panel's own key already carries the file id.
QList<BookMapPart> BookMapView::singleFileParts(const SorvelFilePreparationFile& file)
{
    QList<BookMapPart> parts;
    const std::optional<QString> summary = file.firstLook ? file.firstLook->summaryLine() : std::nullopt;
    parts.append(shown(QStringLiteral("header"), std::tuple(file.fileName, summary), 0, [file, summary](QVBoxLayout* into) {
        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("upload.preparation.file"));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(10);
        headerRow->addWidget(S::symbol(QStringLiteral("book.closed"), TextStyle::subheadline, Weight::semibold, C::accentText()), 0, Qt::AlignTop);
        auto* names = new QVBoxLayout;
        names->setSpacing(4);
        names->addWidget(S::label(file.fileName, TextStyle::subheadline, Weight::semibold, C::textPrimary(), QStringLiteral("bookMap.fileName")));
        if (summary)
            names->addWidget(S::label(*summary, TextStyle::caption, Weight::regular, C::textSecondary(), QStringLiteral("bookMap.summary")));
        headerRow->addLayout(names, 1);
        into->addWidget(header);
    }));
    if (file.canOpenInReader() && file.firstLook) {
        // The primary style belongs to opening the book until the file has a first quiz, whose
        // card brings a primary button of its own.
        const bool secondary = file.firstQuiz.has_value();
        const qint64 page = file.firstLook->contentStartPageIndex();
        // The page is compared because the click binds it; a button kept with an old value would
        // open the book at the former start page.
        parts.append(shown(QStringLiteral("openBook"), std::tuple(file.id, secondary, page), 0, [this, id = file.id, secondary, page](QVBoxLayout* into) {
            // The first branch is wrapped so that both branches of the conditional have a common
            // type.
            const SorvelButtonStyle style = secondary ? SorvelButtonStyle(SorvelSecondaryButtonStyle{}) : SorvelPrimaryButtonStyle{};
            auto* book = button(S::tr("Open book"), style, QStringLiteral("bookMap.openBook"), [this, id, page] { openReader(id, page); });
            book->setSymbol(QStringLiteral("book"));
            into->addWidget(book);
        }));
    }
    parts.append(statusPart(file));
    addChaptersPart(parts, file, 16);
    addObjectivesPart(parts, file);
    addFileTail(parts, file, 0, 16);
    return parts;
}

// Builds one entry per listed file, each a column of its own with a divider, a toggle, perhaps a
// body, and the tail. With no files, the summary and the caption still show.
QList<BookMapPart> BookMapView::fileListParts()
{
    QList<BookMapPart> parts;
    parts.append(shown(QStringLiteral("summary"), std::tuple(in_.summary), 0, [summary = in_.summary](QVBoxLayout* into) {
        into->addWidget(S::label(summary, TextStyle::footnote, Weight::semibold, C::textSecondary(), QStringLiteral("bookMap.summary")));
    }));
    parts.append(shown(QStringLiteral("caption"), std::tuple<>(), 0, [](QVBoxLayout* into) {
        into->addWidget(S::label(S::tr("Your files · open one to see its chapters"), TextStyle::caption, Weight::bold, C::textSecondary()));
    }));
    const std::optional<QUuid> open = openFileId();
    KeyCount keys;
    for (const SorvelFilePreparationFile& file : in_.files) {
        // With no open file the optional is empty and equals no id. A file listed twice opens at
        // both places, since both entries have the same id.
        const bool isOpen = open == file.id;
        QList<BookMapPart> entry;
        entry.append(shown(QStringLiteral("divider"), std::tuple<>(), 0, [](QVBoxLayout* into) { into->addWidget(S::divider()); }));
        // Records the choice and renders; openFileId then gives that file the body and the one
        // open before loses it. The button calls this through a queued connection, so the render
        // does not run inside the button's own click handling.
        const auto toggled = [this, id = file.id] {
            chosen_ = id;
            render();
        };
        // Update changes the texts but keeps the first `toggled`. That holds because the entry's
        // key contains the file id, so a kept toggle belongs to the same file.
        entry.append({QStringLiteral("toggle"),
                      [file, isOpen, toggled]() -> QWidget* {
                          auto* toggle = new FileToggle(toggled);
                          toggle->set(file, isOpen);
                          return toggle;
                      },
                      [file, isOpen](QWidget& part) {
                          auto* toggle = dynamic_cast<FileToggle*>(&part);
                          if (toggle)
                              toggle->set(file, isOpen);
                          return toggle != nullptr;
                      }});
        // A closed file has no "body" part at all, so closing removes those widgets. The
        // objectives view survives, as its holder hands it back to the map.
        if (isOpen) {
            QList<BookMapPart> body;
            addChaptersPart(body, file, 10);
            addObjectivesPart(body, file);
            if (file.canOpenInReader() && file.firstLook) {
                const qint64 page = file.firstLook->contentStartPageIndex();
                body.append(shown(QStringLiteral("openFile"), std::tuple(file.id, page), 0, [this, id = file.id, page](QVBoxLayout* into) {
                    into->addWidget(button(S::tr("Open this file"), SorvelSecondaryButtonStyle{}, QStringLiteral("bookMap.openFile"),
                                           [this, id, page] { openReader(id, page); }),
                                    0, Qt::AlignLeft);
                }));
            }
            // A body without parts is left out, so that it does not take up spacing in the entry.
            // Its left margin of 30 equals the indent given to addFileTail below, which lines the
            // failure note up with the body.
            if (!body.isEmpty())
                entry.append(column(QStringLiteral("body"), 10, body, QMargins(30, 0, 0, 0)));
        }
        addFileTail(entry, file, 30, 10);
        // Numbered keys keep two entries of the same file apart, and let a file keep its widgets
        // when others are added or removed around it.
        parts.append(column(keys(QStringLiteral("file.") + idText(file.id)), 10, entry));
    }
    return parts;
}

} // namespace sorvel

#include "moc_BookMapView.cpp"
