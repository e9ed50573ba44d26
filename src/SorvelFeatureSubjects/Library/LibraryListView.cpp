/*
 * Shows the library as a keyed tree of rows with a search field, inline editors, context menus and
 * a notice bar. The learner's actions go to the view model, whose `changed` signal runs refresh();
 * that hands the items to the keyed tree, which makes rows through makeShown and changes kept ones
 * through updateShown. Which rows are open and which folder is being edited is the model's state,
 * while a subject being renamed is this view's own. Loading starts with the first show, and change
 * events before it are ignored. Callbacks carry copies of ids and names, because the tree may have
 * changed by the time they run.
 */
#include "SorvelFeatureSubjects/Library/LibraryListView.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedTree.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"
#include "SorvelFeatureSubjects/Library/LibraryViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Library", text); }

constexpr int indentStep = 14;
// The open and close chevron's width; a file row, which has none, keeps its room.
constexpr int toggleWidth = 28;

ThemedText* label(const QString& text, ThemeColor colour, bool small, QWidget* parent)
{
    auto* shown = new ThemedText(text, [small] { return small ? T::caption().font() : T::body().font(); }, colour, parent);
    shown->setWrap(false);
    shown->setMaximumLines(1);
    return shown;
}

// Only a due badge is capped: with its overflow flag set it shows the cap and a plus sign,
// whatever the count. A task badge shows its count in full.
QString badgeText(const LibraryBadge& badge)
{
    if (badge.kind == LibraryBadge::Kind::due && badge.overflow)
        return QStringLiteral("%1+").arg(LibraryTreeModel::badgeCap);
    return LocaleText::count(badge.count);
}

QString statusText(const LibraryFileStatus& status)
{
    switch (status.kind) {
    case LibraryFileStatus::Kind::gettingReady:
        // Texts with a key of their own call translate directly, because localized() passes none
        // and the key takes part in finding the translation.
        return QCoreApplication::translate("Library", "Getting your file ready \u00B7 %1%", "library.rail.gettingReady")
            .arg(status.percent);
    case LibraryFileStatus::Kind::needsAttention:
        return localized("Needs attention");
    case LibraryFileStatus::Kind::suspended:
        return localized("Suspended");
    case LibraryFileStatus::Kind::notInPlan:
        // Leaves the switch for the return below, so there is a result on every path. Without a
        // default branch, the compiler can still warn when a kind is added and not handled.
        break;
    }
    return QCoreApplication::translate("Library", "Not in your plan", "library.rail.notInPlan");
}

QAction* menuAction(QMenu* menu, const QString& title, const QString& name, std::function<void()> run)
{
    QAction* action = menu->addAction(title);
    action->setObjectName(QStringLiteral("library.menu.") + name);
    // The menu is the connection's context, so the callback goes when the menu does. Actions of a
    // submenu are tied to that submenu in the same way.
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

// The sentence under an inline editor that did not save.
ThemedText* editorError(const QString& sentence, const QString& name, QWidget* parent)
{
    auto* error = new ThemedText(sentence, [] { return T::footnote().font(); }, C::dangerText(), parent);
    error->setObjectName(name);
    error->setWrap(true);
    return error;
}

// Searches the subject's files one by one and gives null for an unknown subject or hash. The
// result points into the tree, so callers look it up again each time instead of keeping it.
const LibraryFileEntry* fileEntry(const LibraryTree& tree, const QString& setId, const QString& hash)
{
    const auto subject = tree.subjects.constFind(setId);
    if (subject == tree.subjects.cend())
        return nullptr;
    for (const LibraryFileNode& file : subject->files) {
        if (file.entry.hash == hash)
            return &file.entry;
    }
    return nullptr;
}

// An editor opened to type in takes the keyboard once it shows (after the menu that asked for it
// has closed and handed the keyboard back), with the name it holds selected: what the learner types
// replaces it, as in every rename sheet.
void putKeyboardIn(QLineEdit* field)
{
    // As the learner's own move: the window does not take it back to its content. The list may
    // have handed it the keyboard already, as the row it replaced held it.
    QMetaObject::invokeMethod(field, [field] {
        // The field is the receiver of the queued call. If the editor is destroyed before the
        // event loop gets here, Qt drops the call and the pointer is not used.
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    }, Qt::QueuedConnection);
}

} // namespace

// A row of the list, and its parts that change with it.
class LibraryListView::Row final : public QWidget {
public:
    using QWidget::QWidget;
    // Which parts are set depends on the row. The unfiled group, folders and subjects have a
    // toggle, only subjects a badge, only files a status; an editor has a field and, after its
    // first failure, an error line. updateRow tests the optional parts for null but expects `name`
    // on every row that is not an editor.
    SorvelButton* toggle = nullptr;
    SorvelButton* name = nullptr;
    ThemedText* badge = nullptr;
    ThemedText* status = nullptr;
    // An editor's field and the line under it that says why it did not save.
    QLineEdit* field = nullptr;
    ThemedText* error = nullptr;
};

// One entry handed to the keyed tree. An editor carries another key than the row it stands in for,
// so the tree makes a new widget for it and never passes an editor's widget to updateRow.
struct LibraryListView::Shown {
    enum class Kind { row, folderEditor, subjectEditor } kind = Kind::row;
    QString key;
    LibraryListItem item;
};

LibraryListView::LibraryListView(LibraryViewModel& viewModel, Actions actions, std::shared_ptr<SorvelDomainEventCenter> road,
                                 QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("library.list"));
    // A click on the list's bare area gives it the keyboard, so the refresh shortcut in
    // keyPressEvent works from there too.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("library.search"));
    search_->setPlaceholderText(localized("Search"));
    search_->setClearButtonEnabled(true);
    // textEdited comes from the learner's edits, not from setText, so refresh() can write the
    // model's query into the field without sending it back to the model.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (viewModel_)
            viewModel_->setQuery(text);
    });
    KeyboardConventions::clearsOnEscape(search_);
    header->addWidget(sorvelFieldStyle(search_), 1);
    auto* newFolder = new SorvelButton(QString(), SorvelTextButtonStyle{}, this);
    newFolder->setObjectName(QStringLiteral("library.newFolder"));
    newFolder->setSymbol(QStringLiteral("plus"));
    newFolder->setAccessibleName(LibraryViewModel::newFolderText());
    newFolder->setToolTip(LibraryViewModel::newFolderText());
    connect(newFolder, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->startNewFolder(std::nullopt);
    });
    header->addWidget(newFolder);
    layout->addLayout(header);

    // Two nested widgets: the bar carries the notice, the room around it holds the space. That
    // lets letTheRoomGo keep the height after the bar is hidden.
    noticeRoom_ = new QWidget(this);
    noticeRoom_->setObjectName(QStringLiteral("library.noticeRoom"));
    auto* roomLayout = new QVBoxLayout(noticeRoom_);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    noticeBar_ = new QWidget(noticeRoom_);
    noticeBar_->setObjectName(QStringLiteral("library.notice"));
    auto* noticeRow = new QHBoxLayout(noticeBar_);
    noticeRow->setContentsMargins(4, 2, 0, 2);
    noticeText_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textPrimary(), noticeBar_);
    noticeText_->setWrap(true);
    noticeRow->addWidget(noticeText_, 1);
    auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{}, noticeBar_);
    dismiss->setObjectName(QStringLiteral("library.notice.dismiss"));
    dismiss->setSymbol(QStringLiteral("xmark.circle"));
    dismiss->setAccessibleName(localized("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] {
        // Goes by the id that showNotice recorded, so the click ends the notice the learner saw.
        // With none recorded it does nothing.
        if (viewModel_ && shownNotice_)
            viewModel_->dismissNotice(*shownNotice_);
    });
    noticeRow->addWidget(dismiss, 0, Qt::AlignTop);
    roomLayout->addWidget(noticeBar_);
    // Room only while a notice shows. Each host lays it where its coming and going moves nothing:
    // after the rows, or at the foot of a sidebar, whose entries under it keep their places.
    noticeRoom_->hide();
    // A learner reaching for the notice gets to act on it: it waits for them.
    KeyboardConventions::holdWhileReached(noticeBar_, [model = viewModel_](bool held) {
        if (model)
            model->holdNotice(held);
    });
    // showNotice tells the model at once when the bar is already visible. This covers the other
    // case, a notice set while the list was off screen and seen when it comes back.
    KeyboardConventions::whenOnScreen(noticeBar_, [this] {
        if (viewModel_ && shownNotice_)
            viewModel_->noticeShown(*shownNotice_);
    });

    error_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::dangerText(), this);
    error_->setObjectName(QStringLiteral("library.error"));
    error_->setWrap(true);
    error_->hide();
    layout->addWidget(error_);

    // With no row left, the keyboard goes to the search.
    rows_ = new SorvelKeyedTree(this);
    rows_->setObjectName(QStringLiteral("library.rows"));
    // A request to open or fold changes the model, and the state comes back through the nodes
    // built in refresh(). The model stays the one place that knows which rows are open.
    rows_->setOpening([this](const QString& key, bool open) { openOrFold(key, open); });
    rows_->setSpacing(0);
    // Only the rows near the sidebar's view are made, however large the library: the keyboard's
    // walk (Home, End, the arrows) and a fold by Left or Right make the rows they reach.
    rows_->setEmptyStop(search_);
    KeyboardConventions::makeTreeRowsOneTabStop(rows_);
    layout->addWidget(rows_);
    // Under the rows, where it moves none of them as it comes and goes.
    layout->addWidget(noticeRoom_);
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);

    connect(&viewModel, &LibraryViewModel::changed, this, &LibraryListView::refresh);
    // The badges count today's tasks and due cards; the rows name the subjects, folders and files.
    using Area = SorvelDomainEvent::Area;
    // A plan change touches the badges alone: today's plan is read again, not the subjects.
    new ChangeFollower(this, road, ChangeFollower::areas(SorvelDomainEvent::Areas(Area::planProgress) | Area::planSettings),
                       [this] {
                           // Before the first show nothing has been loaded, so there is nothing to
                           // bring up to date.
                           if (loaded_ && viewModel_)
                               viewModel_->loadToday();
                       });
    new ChangeFollower(this, road,
                       ChangeFollower::areas(SorvelDomainEvent::Areas(Area::cards) | Area::documents | Area::subjects | Area::library),
                       [this] {
                           if (loaded_)
                               reload();
                       });
    // Fills the view from what the model already holds, without asking for a load; that waits for
    // showEvent.
    refresh();
}

void LibraryListView::reload()
{
    if (viewModel_)
        viewModel_->load(true);
}

void LibraryListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // std::exchange sets the flag and returns its old value, so only the first show loads. Later
    // shows rely on the two change followers, which act from then on even while the list is
    // hidden.
    if (std::exchange(loaded_, true))
        return;
    reload();
}

void LibraryListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Refresh)) {
        reload();
        return;
    }
    // The base class ignores keys it has no use for, so they travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

// Sees the events of the name buttons and of both editors' fields, and tells them apart by object
// name. The names set in makeRow, makeFolderEditor and makeSubjectEditor are therefore part of the
// behaviour and must match the ones tested here.
bool LibraryListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("library.title")) {
        // Arrow keys on the number pad carry the keypad modifier, so it is masked out below.
        // Together with Shift, Ctrl or Alt the key takes its normal course.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Left and Right fold the tree or walk it; where they cannot, they do nothing.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            rows_->walk(qobject_cast<QWidget*>(watched), key->key() == Qt::Key_Right);
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    // The two editors close in different ways: folder editing belongs to the model, which is asked
    // to cancel it, while a subject's renaming is held in members here, so they are cleared and
    // refresh() is called directly.
    if (watched->objectName() == QLatin1String("library.folderEditor")) {
        if (viewModel_)
            viewModel_->cancelEditing();
        // Taken here, so Escape closes just the editor and does not also act on a sheet or window
        // around the list.
        return true;
    }
    if (watched->objectName() == QLatin1String("library.subjectEditor")) {
        renamingSubject_.reset();
        subjectEditorError_.reset();
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryListView::openOrFold(const QString& key, bool open)
{
    // The model can only toggle, so this test turns the flip into a set: asking for the state a
    // row already has must not reverse it.
    if (!viewModel_ || viewModel_->isOpen(key) == open)
        return;
    const auto& rows = viewModel_->rows();
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const LibraryRow& each) { return each.key == key; });
    if (it == rows.cend())
        return;
    // A copy, so the kind and id below stay valid even if toggle() replaces the model's rows.
    const LibraryRow current = *it;
    viewModel_->toggle(current);
    // Schedules are asked for as a subject opens, not for folders and not on folding.
    if (open && current.kind == LibraryRow::Kind::subject)
        viewModel_->loadSchedules(current.itemId);
}

// A list scrolled to its end would move down as the room goes and its view grows: the room
// stays, empty, until the list stands where its going moves nothing (the learner scrolled it up).
void LibraryListView::letTheRoomGo()
{
    // Asks whether the room itself is shown, even if the whole list is hidden at the moment.
    // isVisible() would say no in that case and the room would be left standing.
    if (!noticeRoom_->isVisibleTo(noticeRoom_->parentWidget()))
        return;
    QScrollArea* page = pageAround(this);
    QScrollBar* bar = page ? page->verticalScrollBar() : nullptr;
    const int freed = noticeRoom_->height() + 8;
    // With a maximum of 500 and 48 to be freed, a list at 470 lies past 452 and would be pulled
    // along, so the room waits; at 452 or less it can go at once. A bar without any range has
    // nothing to move.
    if (bar && bar->maximum() > bar->minimum() && bar->value() > bar->maximum() - freed) {
        // The notice's own height, which its hidden bar no longer gives the room.
        noticeRoom_->setMinimumHeight(std::max(noticeRoom_->minimumHeight(), noticeRoom_->height()));
        // One watch is enough, so later calls while waiting keep the first. Its handler comes back
        // into this method, which waits on or lets go, and does nothing if a notice has arrived
        // meanwhile, since the room is then in use.
        if (!roomWatch_)
            roomWatch_ = connect(bar, &QScrollBar::valueChanged, this, [this] {
                if (!viewModel_ || !viewModel_->notice())
                    letTheRoomGo();
            });
        return;
    }
    // Disconnecting an empty connection does nothing, so this also serves the case where no watch
    // was set. Emptying the handle lets the next wait connect again.
    QObject::disconnect(roomWatch_);
    roomWatch_ = {};
    noticeRoom_->setMinimumHeight(0);
    noticeRoom_->hide();
}

void LibraryListView::showNotice()
{
    // A reference into the model, not a copy. Dismissing can end what it refers to, so for a
    // spoken-only notice the id is taken out first and the method returns straight after.
    const std::optional<LibraryNotice>& notice = viewModel_->notice();
    if (notice && !notice->shown) {
        // Spoken once, never shown.
        const quint64 id = notice->id;
        Announcer::shared().announce(notice->text);
        viewModel_->dismissNotice(id);
        return;
    }
    noticeBar_->setVisible(notice.has_value());
    if (notice) {
        // Drops a height that letTheRoomGo may have held for an earlier notice, so the room fits
        // the new text.
        noticeRoom_->setMinimumHeight(0);
        noticeRoom_->show();
    } else {
        letTheRoomGo();
    }
    // refresh() runs for every change of the model, so the id is compared to speak each notice
    // once. An empty `shownNotice_` differs from any id, which lets the first notice through. The
    // comparison has to come before the new id is recorded.
    if (notice && shownNotice_ != notice->id)
        Announcer::shared().announce(notice->text);
    // Recorded before noticeShown below, so a refresh set off by that call finds the id in place
    // and does not announce the notice again.
    shownNotice_ = notice ? std::optional<quint64>(notice->id) : std::nullopt;
    if (notice)
        noticeText_->setText(notice->text);
    // A new notice in a bar already on screen is seen now.
    if (notice && noticeBar_->isVisible())
        viewModel_->noticeShown(notice->id);
}

// Besides the model's signal, the editors' callbacks and the Escape key call this, because the
// rename state and the editors' errors live in this view and have no signal of their own.
void LibraryListView::refresh()
{
    if (!viewModel_)
        return;
    const LibraryViewModel& model = *viewModel_;
    // Written only when it differs: setText moves the cursor to the end and drops the undo
    // history, which would disturb a learner typing in the middle of the query.
    if (search_->text() != model.query())
        search_->setText(model.query());
    error_->setText(model.errorMessage().value_or(QString()));
    error_->setVisible(model.errorMessage().has_value());
    showNotice();
    // showNotice calls into the model, which may have effects beyond this view, so the pointer is
    // tested again before `model` is used further.
    if (!viewModel_)
        return;
    // Editing has ended, so its error must not turn up under the next folder editor.
    if (!model.editing())
        folderEditorError_.reset();

    // Each row is kept by its key and changed in place; only rows that came are made.
    QList<Shown> shown;
    // The editor kind is tested first, because such an item brings its own depth and initial name
    // instead of a row's. The fixed key "editor" allows for one folder editor at a time. The
    // "rename:" prefix makes a subject's editor a different entry from its row, so starting or
    // ending a rename swaps the widget.
    for (const LibraryListItem& item : model.listItems()) {
        const LibraryRow& row = item.row;
        if (item.kind == LibraryListItem::Kind::editor)
            shown.append({Shown::Kind::folderEditor, QStringLiteral("editor"), item});
        else if (row.kind == LibraryRow::Kind::subject && renamingSubject_ == row.itemId)
            shown.append({Shown::Kind::subjectEditor, QStringLiteral("rename:") + row.key, item});
        else
            shown.append({Shown::Kind::row, row.key, item});
    }
    // The folder the editor made or renamed takes its place for the keyboard as it goes, wherever
    // the folder sorts.
    if (!model.editing())
        if (const std::optional<QString> edited = viewModel_->takeEditedFolder())
            rows_->handOnTo(QStringLiteral("editor"), LibraryKey::folder(*edited));
    // Has to come after handOnTo: the tree must know which key follows the editor before this call
    // takes the editor's row away.
    rows_->setTree(
        shown, [](const Shown& each) { return each.key; },
        [this](const Shown& each) {
            if (each.kind == Shown::Kind::folderEditor)
                return SorvelKeyedTree::Node{.depth = int(each.item.depth)};
            // A row with a chevron opens; a file, or a subject being renamed, does not.
            const bool opens = each.kind == Shown::Kind::row && each.item.row.kind != LibraryRow::Kind::file;
            return SorvelKeyedTree::Node{
                .depth = int(each.item.row.depth), .opens = opens, .open = opens && viewModel_->isOpen(each.item.row.key)};
        },
        [this](const Shown& each) { return makeShown(each); }, [this](Row& row, const Shown& each) { updateShown(row, each); });
}

LibraryListView::Row* LibraryListView::makeShown(const Shown& shown)
{
    Row* row = nullptr;
    switch (shown.kind) {
    case Shown::Kind::folderEditor:
        row = makeFolderEditor(shown.item);
        break;
    case Shown::Kind::subjectEditor:
        row = makeSubjectEditor(shown.item.row);
        break;
    case Shown::Kind::row:
        row = makeRow(shown.item.row);
        break;
    }
    // The makers build the fixed parts and leave out what changes. Filling a new row through the
    // same method as a kept one means both show the same thing.
    updateShown(*row, shown);
    return row;
}

// For editors only the error line is brought up to date. The field's text is left alone, since a
// refresh can come while the learner is typing and must not overwrite it.
void LibraryListView::updateShown(Row& row, const Shown& shown)
{
    switch (shown.kind) {
    case Shown::Kind::folderEditor:
        showEditorError(row, folderEditorError_, QStringLiteral("library.folderEditor.error"));
        break;
    case Shown::Kind::subjectEditor:
        showEditorError(row, subjectEditorError_, QStringLiteral("library.subjectEditor.error"));
        break;
    case Shown::Kind::row:
        updateRow(row, shown.item.row);
        break;
    }
}

LibraryListView::Row* LibraryListView::makeRow(const LibraryRow& row)
{
    auto* widget = new Row;
    Row& parts = *widget;
    widget->setObjectName(QStringLiteral("library.row.") + row.key);
    // The unfiled group has no menu, as openMenu knows only folder, subject and file keys. With
    // this policy Qt passes the request on to the parent widget.
    widget->setContextMenuPolicy(row.kind == LibraryRow::Kind::unfiled ? Qt::NoContextMenu : Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, key = row.key] { openMenu(key); });
    auto* line = new QHBoxLayout(widget);
    // Depth 1 stands flush left and depth 3 is indented by (3 - 1) * 14 = 28. The lower bound
    // keeps a depth of 0 from giving a negative margin.
    line->setContentsMargins(int(std::max<qint64>(0, row.depth - 1)) * indentStep, 0, 4, 0);
    line->setSpacing(4);

    const bool opens = row.kind != LibraryRow::Kind::file;
    if (opens) {
        auto* toggle = new SorvelButton(QString(), [](const SorvelButton& button) {
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
            look.minimumSize = QSizeF(toggleWidth, 32);
            look.padding = QMarginsF(4, 0, 4, 0);
            return look;
        }, widget);
        toggle->setObjectName(QStringLiteral("library.toggle"));
        // A click's, as a tree's branch mark: the keyboard folds by Left and Right on the row.
        toggle->setFocusPolicy(Qt::NoFocus);
        connect(toggle, &QAbstractButton::clicked, this, [this, key = row.key] {
            // The present state is asked of the tree at each click rather than remembered, so it
            // cannot fall behind a fold made by keyboard. A row the tree no longer has gives no
            // node, and the click does nothing.
            if (const std::optional<SorvelKeyedTree::Node> node = rows_->nodeOf(key))
                rows_->setOpen(key, !node->open);
        });
        line->addWidget(toggle);
        parts.toggle = toggle;
    } else {
        line->addSpacing(toggleWidth);
    }

    // One line, cut at its end however narrow the sidebar (the whole name in its tooltip), in
    // the look of the sidebar's subject rows above it: their font, weight and height.
    auto* name = new SorvelButton(QString(), [](const SorvelButton& button) {
        // The minimum width of 0 set below is what lets the layout make the button narrower than
        // its text.
        ButtonLook look = buttonLook(SorvelActionRowButtonStyle{}, button);
        look.weight = T::Weight::regular;
        look.maximumLines = 1;
        look.minimumSize = QSizeF(0, 32);
        look.padding = QMarginsF(4, 8, 4, 8);
        look.iconSlot = 0;
        look.iconSpacing = 10;
        return look;
    }, widget);
    name->setObjectName(QStringLiteral("library.title"));
    switch (row.kind) {
    case LibraryRow::Kind::folder:
        name->setSymbol(QStringLiteral("folder"));
        break;
    case LibraryRow::Kind::unfiled:
        name->setSymbol(QStringLiteral("rectangle.stack"));
        break;
    case LibraryRow::Kind::subject:
        name->setSymbol(QStringLiteral("book"));
        break;
    case LibraryRow::Kind::file:
        name->setSymbol(QStringLiteral("doc"));
        break;
    }
    // The row is copied as it was when the widget was made. Only its kind, key, item id and file
    // hash are read here, which say what the row stands for; its depth may be out of date by the
    // time of a click.
    connect(name, &QAbstractButton::clicked, this, [this, row] {
        if (!viewModel_)
            return;
        switch (row.kind) {
        case LibraryRow::Kind::folder:
        case LibraryRow::Kind::unfiled:
            if (const std::optional<SorvelKeyedTree::Node> node = rows_->nodeOf(row.key))
                rows_->setOpen(row.key, !node->open);
            break;
        case LibraryRow::Kind::subject:
            if (actions_.onOpenSubject)
                actions_.onOpenSubject(row.itemId);
            break;
        case LibraryRow::Kind::file:
            // Looked up at the click, so a file that has left the tree or has nothing to open is
            // passed over quietly.
            if (const LibraryFileEntry* entry = fileEntry(viewModel_->tree(), row.itemId, row.fileHash.value_or(QString())))
                if (const auto payload = LibraryViewModel::openPayload(*entry); payload && actions_.onOpenFile)
                    actions_.onOpenFile(row.itemId, *payload);
            break;
        }
    });
    line->addWidget(name, 1);
    parts.name = name;
    // The chevron takes no keyboard focus, so the name button is the one that receives Left and
    // Right and needs the filter.
    name->installEventFilter(this);
    // The name, not the chevron before it, takes the keyboard from a row that went.
    KeyboardConventions::markLanding(name);

    // Badge and status are made only for the kind that can have one, and hidden until updateRow
    // has something to show. On other rows the pointer stays null, which updateRow reads as no
    // such part.
    if (row.kind == LibraryRow::Kind::subject) {
        parts.badge = label(QString(), C::textSecondary(), true, widget);
        parts.badge->setObjectName(QStringLiteral("library.badge"));
        parts.badge->hide();
        line->addWidget(parts.badge);
    } else if (row.kind == LibraryRow::Kind::file) {
        parts.status = label(QString(), C::textSecondary(), true, widget);
        parts.status->setObjectName(QStringLiteral("library.status"));
        parts.status->hide();
        line->addWidget(parts.status);
    }
    return widget;
}

void LibraryListView::updateRow(Row& parts, const LibraryRow& row)
{
    const LibraryViewModel& model = *viewModel_;
    // Set again for kept rows: a subject moved into a folder keeps its key and widget, but its
    // depth changes.
    parts.layout()->setContentsMargins(int(std::max<qint64>(0, row.depth - 1)) * indentStep, 0, 4, 0);
    if (parts.toggle) {
        const bool open = model.isOpen(row.key);
        parts.toggle->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        parts.toggle->setAccessibleName(open ? localized("Collapse") : localized("Expand"));
    }
    QString title;
    switch (row.kind) {
    case LibraryRow::Kind::folder:
        // value() gives a default-made node for an id the tree does not hold, so the title is then
        // empty and no lookup can fail.
        title = model.tree().folders.value(row.itemId).name;
        break;
    case LibraryRow::Kind::unfiled:
        title = LibraryViewModel::unfiledText();
        break;
    case LibraryRow::Kind::subject:
        title = model.tree().subjects.value(row.itemId).name;
        break;
    case LibraryRow::Kind::file:
        if (const LibraryFileEntry* entry = fileEntry(model.tree(), row.itemId, row.fileHash.value_or(QString())))
            title = entry->fileName;
        break;
    }
    if (parts.name->text() != title)
        parts.name->setText(title);
    parts.name->setAccessibleName(title);
    parts.name->setToolTip(title);

    if (parts.badge) {
        const std::optional<LibraryBadge> badge = model.badge(row.itemId);
        if (badge) {
            parts.badge->setText(badgeText(*badge));
            parts.badge->setColor(badge->kind == LibraryBadge::Kind::due ? C::accentText() : C::textSecondary());
            // The bare number says what it counts when the pointer or a screen reader asks.
            const QString counts = badge->kind == LibraryBadge::Kind::due
                ? countedText("Library", "%Ln card due for review", "%Ln cards due for review", badge->count)
                : countedText("Library", "%Ln task left in today's plan", "%Ln tasks left in today's plan", badge->count);
            parts.badge->setToolTip(counts);
            parts.badge->setAccessibleName(counts);
        }
        // Without a badge the label keeps its last text and tooltip. They are written anew before
        // it is shown again, so hiding it is enough.
        parts.badge->setVisible(badge.has_value());
    }
    if (parts.status) {
        // Stays empty when the file has left the tree or the model reports nothing for it, and the
        // label is then hidden.
        std::optional<LibraryFileStatus> status;
        if (const LibraryFileEntry* entry = fileEntry(model.tree(), row.itemId, row.fileHash.value_or(QString())))
            status = model.fileStatus(row.itemId, *entry);
        if (status)
            parts.status->setText(statusText(*status));
        parts.status->setVisible(status.has_value());
    }
}

void LibraryListView::showEditorError(Row& parts, const std::optional<QString>& sentence, const QString& name)
{
    if (!sentence) {
        if (parts.error)
            parts.error->hide();
        return;
    }
    // Made at the first failure and then kept, hidden or shown, for the life of the editor. The
    // object name is therefore given once, while the sentence is replaced each time.
    if (!parts.error) {
        parts.error = editorError(*sentence, name, &parts);
        parts.layout()->addWidget(parts.error);
    }
    parts.error->setText(*sentence);
    parts.error->show();
}

LibraryListView::Row* LibraryListView::makeFolderEditor(const LibraryListItem& item)
{
    auto* widget = new Row;
    Row& parts = *widget;
    widget->setObjectName(QStringLiteral("library.row.editor"));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(int(std::max<qint64>(0, item.depth - 1)) * indentStep, 2, 4, 2);
    column->setSpacing(2);
    auto* field = new QLineEdit(item.initial, widget);
    field->setObjectName(QStringLiteral("library.folderEditor"));
    field->setPlaceholderText(LibraryViewModel::newFolderText());
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (!viewModel_)
            return;
        // The answer may arrive after this view is gone, so the callback holds it through a
        // QPointer and tests that first. An absent sentence means the folder was saved, and it
        // also clears the error of an earlier try.
        const QPointer<LibraryListView> self(this);
        viewModel_->commitEditing(field->text(), [self](const std::optional<QString>& sentence) {
            if (!self)
                return;
            self->folderEditorError_ = sentence;
            self->refresh();
        });
    });
    column->addWidget(sorvelFieldStyle(field));
    // Brings Escape to eventFilter, which knows this field by the object name given above.
    field->installEventFilter(this);
    parts.field = field;
    // The tree has not placed the widget yet. This works because the focus is set by a queued
    // call, which runs after the present refresh.
    putKeyboardIn(field);
    return widget;
}

LibraryListView::Row* LibraryListView::makeSubjectEditor(const LibraryRow& row)
{
    auto* widget = new Row;
    Row& parts = *widget;
    widget->setObjectName(QStringLiteral("library.row.rename.") + row.key);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(int(std::max<qint64>(0, row.depth - 1)) * indentStep, 2, 4, 2);
    column->setSpacing(2);
    // The typed text is kept in the view on every edit. If the tree has to make this widget again,
    // it starts from what the learner had typed and not from the old name.
    auto* field = new QLineEdit(subjectEditorText_, widget);
    field->setObjectName(QStringLiteral("library.subjectEditor"));
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { subjectEditorText_ = text; });
    connect(field, &QLineEdit::returnPressed, this, [this, field, setId = row.itemId] {
        if (!viewModel_)
            return;
        const QPointer<LibraryListView> self(this);
        viewModel_->renameSubject(setId, field->text(), [self](const std::optional<QString>& sentence) {
            if (!self)
                return;
            self->subjectEditorError_ = sentence;
            // Success ends the rename, and the refresh below puts the normal row back. After a
            // failure the id stays set, so the editor remains with the sentence under it.
            if (!sentence)
                self->renamingSubject_.reset();
            self->refresh();
        });
    });
    field->installEventFilter(this);
    column->addWidget(sorvelFieldStyle(field));
    parts.field = field;
    putKeyboardIn(field);
    return widget;
}

// qobject_cast passes a null pointer through as null, so having no menu needs no test of its own.
QMenu* LibraryListView::currentMenu() const { return qobject_cast<QMenu*>(menu_.data()); }

QMenu* LibraryListView::openMenu(const QString& key)
{
    if (!viewModel_)
        return nullptr;
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("library.menu"));
    // The menu deletes itself on closing, along with its actions and submenus, so nothing may keep
    // pointers to them past that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The numbers are the lengths of the prefixes: 7 for "folder:", 8 for "subject:", 5 for
    // "file:". They must change together with the keys. A key with another prefix leaves the menu
    // empty.
    if (key.startsWith(QLatin1String("folder:")))
        fillFolderMenu(menu, key.mid(7));
    else if (key.startsWith(QLatin1String("subject:")))
        fillSubjectMenu(menu, key.mid(8));
    else if (key.startsWith(QLatin1String("file:"))) {
        // "file:<set id>:<hash>": hashes hold no colon.
        const QString rest = key.mid(5);
        // Cut at the last colon, so a set id may hold colons itself: "file:a:b:123" gives the set
        // "a:b" and the hash "123".
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        fillFileMenu(menu, rest.left(colon), rest.mid(colon + 1));
    }
    // Nothing is filled in for a folder or file that has left the tree. This menu was never shown
    // and so will never close, which means it has to be deleted by hand.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    menu_ = menu;
    // At its row, made for it when the menu is asked for a row not in view.
    QWidget* row = rows_->ensureRow(key);
    // popup() returns at once, unlike exec(), so the caller gets the menu while it is open.
    // Without a row to stand at, it opens at the list's top left corner.
    menu->popup(row ? row->mapToGlobal(QPoint(24, row->height())) : mapToGlobal(QPoint(0, 0)));
    return menu;
}

void LibraryListView::fillSubjectMenu(QMenu* menu, const QString& setId)
{
    // Copied now, because the actions run later, when the tree may have changed.
    const QString name = viewModel_->tree().subjects.value(setId).name;
    menuAction(menu, localized("Rename"), QStringLiteral("rename"), [this, setId, name] {
        renamingSubject_ = setId;
        // Set before refresh(), which can make the editor, and that reads its first text from
        // here.
        subjectEditorText_ = name;
        subjectEditorError_.reset();
        refresh();
    });
    addMoveTargets(menu, int(LibraryItemKind::subject), setId, name);
    menu->addSeparator();
    menuAction(menu, localized("Delete"), QStringLiteral("delete"), [this, setId, name] {
        // The refusal is asked for when Delete is chosen, not when the menu opens, so it reflects
        // the state at that moment. It comes before the question, so the learner is not asked to
        // confirm something that will then be refused.
        if (const std::optional<QString> refusal = viewModel_ ? viewModel_->deleteRefusal(setId) : std::nullopt) {
            showSorvelAlert(this, QStringLiteral("library.deleteRefusal"), *refusal);
            return;
        }
        confirm(QStringLiteral("library.deleteSubject"), localized("Delete \u201C%1\u201D? Its files, cards and plan go too.").arg(name),
                localized("Delete"), [this, setId] {
                    if (viewModel_)
                        viewModel_->deleteSubject(setId);
                });
    });
}

void LibraryListView::fillFileMenu(QMenu* menu, const QString& setId, const QString& fileHash)
{
    LibraryViewModel& model = *viewModel_;
    // Points into the tree and is used only while the menu is being filled. The callbacks take
    // copies of the payload and the file name instead.
    const LibraryFileEntry* entry = fileEntry(model.tree(), setId, fileHash);
    if (!entry)
        return;
    if (const auto payload = LibraryViewModel::openPayload(*entry))
        menuAction(menu, localized("Open PDF"), QStringLiteral("openPdf"), [this, setId, payload = *payload] {
            if (actions_.onOpenFile)
                actions_.onOpenFile(setId, payload);
        });
    // A file without a plan schedule gets neither Bury nor Suspend, and one with a schedule but no
    // days to choose from gets Suspend or Resume alone.
    if (const std::optional<SetFileSchedule> schedule = model.planSchedule(setId, fileHash)) {
        const QList<qint64> days = model.buryDays(setId, *schedule);
        if (!days.isEmpty()) {
            QMenu* bury = menu->addMenu(localized("Bury"));
            bury->setObjectName(QStringLiteral("library.menu.bury"));
            for (const qint64 count : days)
                menuAction(bury, count == 1 ? localized("1 day") : QCoreApplication::translate("Library", "%Ln days", nullptr, int(count)),
                          QStringLiteral("bury.%1").arg(count), [this, setId, fileHash, count] {
                              if (viewModel_)
                                  viewModel_->bury(setId, fileHash, count);
                          });
            // A disabled entry used as a line of text: it explains the choices above it and cannot
            // be picked.
            QAction* note = bury->addAction(QCoreApplication::translate("Library", "Comes back at 4:00 AM, the study-day start."));
            note->setObjectName(QStringLiteral("library.menu.bury.note"));
            note->setEnabled(false);
        }
        // The state as the menu shows it. The action asks for its opposite, so the effect matches
        // the label the learner chose even if the schedule has changed since.
        const bool suspended = schedule->isSuspended;
        menuAction(menu, suspended ? localized("Resume") : localized("Suspend"),
                  suspended ? QStringLiteral("resume") : QStringLiteral("suspend"), [this, setId, fileHash, suspended] {
                      if (viewModel_)
                          viewModel_->setSuspended(!suspended, setId, fileHash);
                  });
    }
    if (model.canPutBack(setId, fileHash))
        menuAction(menu, localized("Put back in plan"), QStringLiteral("putBack"), [this, setId, fileHash] {
            if (viewModel_)
                viewModel_->putBack(setId, fileHash);
        });
    menu->addSeparator();
    menuAction(menu, localized("Delete"), QStringLiteral("delete"), [this, setId, fileHash, name = entry->fileName] {
        if (const std::optional<QString> refusal = viewModel_ ? viewModel_->fileDeleteRefusal(setId, fileHash) : std::nullopt) {
            showSorvelAlert(this, QStringLiteral("library.deleteRefusal"), *refusal);
            return;
        }
        confirm(QStringLiteral("library.deleteFile"), localized("Delete \u201C%1\u201D from this subject?").arg(name),
                localized("Delete"), [this, setId, fileHash] {
                    if (viewModel_)
                        viewModel_->deleteFile(setId, fileHash);
                });
    });
}

void LibraryListView::fillFolderMenu(QMenu* menu, const QString& folderId)
{
    const LibraryTree& tree = viewModel_->tree();
    const auto folder = tree.folders.constFind(folderId);
    if (folder == tree.folders.cend())
        return;
    const QString name = folder->name;
    // Where no folder may be created inside this one, the entry is left out, while Move up and
    // Move down stay in the menu and are disabled.
    if (LibraryTreeModel::canCreateFolder(folderId, tree))
        menuAction(menu, LibraryViewModel::newFolderText(), QStringLiteral("newFolder"), [this, folderId] {
            if (viewModel_)
                viewModel_->startNewFolder(folderId);
        });
    menuAction(menu, localized("Rename"), QStringLiteral("rename"), [this, folderId] {
        if (viewModel_)
            viewModel_->startRename(folderId);
    });
    addMoveTargets(menu, int(LibraryItemKind::folder), folderId, name);
    const QList<QString> siblings = LibraryFolderRules::siblingIds(tree, LibraryItemKind::folder, folder->parentId);
    // The position among sibling folders alone; subjects beside them do not count. With three
    // siblings, index 2 can go up but not down, as 3 is not below 3. An index of -1, for a folder
    // not listed, turns both off.
    const qsizetype index = siblings.indexOf(folderId);
    menuAction(menu, localized("Move up"), QStringLiteral("moveUp"), [this, folderId, name] {
        step(int(LibraryItemKind::folder), folderId, name, -1);
    })->setEnabled(index > 0);
    menuAction(menu, localized("Move down"), QStringLiteral("moveDown"), [this, folderId, name] {
        step(int(LibraryItemKind::folder), folderId, name, 1);
    })->setEnabled(index >= 0 && index + 1 < siblings.size());
    menu->addSeparator();
    menuAction(menu, localized("Delete"), QStringLiteral("delete"), [this, folderId, name] {
        confirm(QStringLiteral("library.deleteFolder"),
                localized("Delete the folder \u201C%1\u201D? What it holds moves up a level.").arg(name), localized("Delete"),
                [this, folderId] {
                    if (viewModel_)
                        viewModel_->deleteFolder(folderId);
                });
    });
}

void LibraryListView::addMoveTargets(QMenu* menu, int kind, const QString& id, const QString& name)
{
    const LibraryTree& tree = viewModel_->tree();
    // The kind arrives as a plain int and is cast back, so callers must pass the value of a
    // LibraryItemKind.
    const auto itemKind = LibraryItemKind(kind);
    QMenu* targets = menu->addMenu(localized("Move to\u2026"));
    targets->setObjectName(QStringLiteral("library.menu.moveTo"));
    // This is QMenu's own method, which returns the submenu's entry in its parent menu, not the
    // helper of the same name above.
    targets->menuAction()->setObjectName(QStringLiteral("library.menu.moveTo"));
    for (const LibraryMoveTarget& target : LibraryTreeModel::moveTargets(itemKind, id, tree)) {
        // A target without a parent id means the unfiled group for a subject and the top level for
        // a folder.
        QString title = target.parentId ? tree.folders.value(*target.parentId).name
                                        : itemKind == LibraryItemKind::subject ? LibraryViewModel::unfiledText()
                                                                               : LibraryViewModel::topLevelText();
        // A folder's own "&" is shown, not taken for a shortcut mark.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Shows the nesting in a flat menu: depth 1 gets no spaces, depth 3 gets (3 - 1) * 2 = 4.
        // A depth of 0 is held at none.
        title.prepend(QString(int(std::max<qint64>(0, target.depth - 1)) * 2, QLatin1Char(' ')));
        QAction* action = menuAction(targets, title, QStringLiteral("moveTo.") + target.parentId.value_or(QStringLiteral("top")),
                                    [this, kind, itemKind, id, name, parentId = target.parentId] {
                                        if (!viewModel_)
                                            return;
                                        // Has to come before place(): it needs the row's widget
                                        // where it stands now, and placing the item may rearrange
                                        // the rows.
                                        followTheMove(kind, id);
                                        viewModel_->place({.kind = itemKind, .id = id, .name = name, .parentId = parentId});
                                    });
        // A target that is too deep still says so when chosen; the others that cannot take it are off.
        action->setEnabled(!target.block || *target.block == LibraryMoveBlock::tooDeep);
    }
}

void LibraryListView::step(int kind, const QString& id, const QString& name, qint64 offset)
{
    if (!viewModel_)
        return;
    const auto itemKind = LibraryItemKind(kind);
    const LibraryTree& tree = viewModel_->tree();
    // Parent and position are worked out again here instead of taken from the menu, because the
    // tree may have changed while the menu was open.
    const std::optional<QString> parentId = LibraryTreeModel::currentParent(itemKind, id, tree);
    const QList<QString> siblings = LibraryFolderRules::siblingIds(tree, itemKind, parentId);
    // From place 2, a step up gives the offset 1, which settles at 1. A step down gives 2 + 1 + 1
    // = 4, which settles at 3 once the item has been taken out.
    const qint64 from = siblings.indexOf(id);
    // A step is a drop one place further, the insertion offset counted before the item leaves.
    const qint64 to = offset > 0 ? from + offset + 1 : from + offset;
    // Covers an item no longer among its siblings, the first one moved up, and the last one moved
    // down: of three, the last stands at 2 and would need offset 4, past the size of 3.
    if (from < 0 || to < 0 || to > siblings.size())
        return;
    if (const std::optional<qint64> index = LibraryFolderRules::settledIndex(from, to)) {
        followTheMove(kind, id);
        // The parent stays the same and the index gives the new place within it. A move from the
        // "Move to" menu does the reverse, naming a parent and no index.
        viewModel_->place({.kind = itemKind, .id = id, .name = name, .parentId = parentId, .index = *index});
    }
}

void LibraryListView::followTheMove(int kind, const QString& id)
{
    // The keyboard follows the row to its new place in the tree, which may lie below the sidebar's
    // fold.
    KeyboardConventions::keepInViewAsItMoves(
        rows_->rowWidget(LibraryItemKind(kind) == LibraryItemKind::folder ? LibraryKey::folder(id) : LibraryKey::subject(id)));
}

// `confirmed` runs once the learner has agreed, possibly much later. Callers therefore capture ids
// by value and test viewModel_ again inside it.
void LibraryListView::confirm(const QString& name, const QString& question, const QString& action, std::function<void()> confirmed)
{
    askToConfirm(this, SorvelConfirmation{.objectName = name, .title = question, .action = action, .cancel = localized("Cancel")},
                 std::move(confirmed));
}

} // namespace sorvel
