/*
 * Shows a subject's saved exhibits as a stack: a list page and, in its place when a row is opened,
 * one detail. The data belongs to a view model that this view owns; its changed signal, tag clicks
 * and opening or closing a detail all end in refresh. That method sums up what should be seen in
 * one string, stops if it equals the last one, and otherwise hands keyed parts to a slot for the
 * page and a box for the rows. Loading starts with the first show, not in the constructor.
 */
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryView.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitDetailView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitRow.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// The same context as the row's texts, so one translation serves both.
QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

using namespace Theme::Typography;

// A tag chip: the text on a filled rounded rectangle while it filters, an outlined one otherwise.
SorvelButton* tagChip(const QString& tag, bool selected)
{
    // The look is fixed by the captured flag for the chip's whole life. A tag turned on or off
    // therefore needs a new chip, which comes about because the tag bar's key in refresh contains
    // the active tags.
    auto* chip = new SorvelButton(tag, [selected](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption;
        look.weight = Weight::semibold;
        look.labelColor = selected ? Theme::Colors::background() : Theme::Colors::textSecondary();
        look.fill = selected ? Theme::Colors::textPrimary() : Theme::Colors::surface();
        look.outline = Theme::Colors::border();
        look.outlineWidth = selected ? 0 : 1;
        look.padding = QMarginsF(12, 8, 12, 8);
        look.shape = SorvelShape::roundedRect(12);
        return look;
    });
    chip->setObjectName(QStringLiteral("exhibits.tag.") + tag);
    chip->setCheckable(true);
    chip->setChecked(selected);
    return chip;
}

} // namespace

// The parameter is moved into input_ and the view model is then built from input_, so input_ must
// stay declared before viewModel_ in the class. Reading the parameter after the move would find
// its pointers empty.
SavedExhibitsLibraryView::SavedExhibitsLibraryView(Input input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)),
      viewModel_(std::make_unique<SavedExhibitsLibraryViewModel>(
          input_.repository, input_.uploadsRepository, input_.setId,
          SavedExhibitsLibraryViewModel::Services{.clock = input_.clock,
                                                  .allowsLoopbackHttp = input_.images.allowsLoopbackHttp}))
{
    setObjectName(QStringLiteral("exhibits"));
    // Lets the view itself hold the keyboard focus, so the reload keys work even when no row or
    // button has it.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new SorvelSheetBar({.title = docText("Saved Exhibits"),
                                    .doneText = docText("Done"),
                                    .doneName = QStringLiteral("exhibits.done"),
                                    .onDone =
                                        [this] {
                                            if (input_.onDone)
                                                input_.onDone();
                                        },
                                    .doneStyle = SorvelGhostButtonStyle{},
                                    .centresTitle = true,
                                    .doneLeads = true},
                                   this);
    bar->row()->setContentsMargins(16, 12, 16, 12);
    done_ = bar->done();
    bar->title()->setObjectName(QStringLiteral("exhibits.title"));
    // An exhibit opened stands in Done's place: its Back leads to the list.
    back_ = new SorvelButton(docText("Saved Exhibits"), SorvelGhostButtonStyle{}, bar);
    back_->setObjectName(QStringLiteral("exhibits.back"));
    back_->setSymbol(QStringLiteral("chevron.left"));
    connect(back_, &QAbstractButton::clicked, this, &SavedExhibitsLibraryView::closeDetail);
    bar->addLeadingWayOut(back_);
    column->addWidget(bar);

    pages_ = new QStackedWidget(this);
    listPage_ = new QWidget;
    listLayout_ = new QVBoxLayout(listPage_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    content_ = new SorvelKeyedSlot(listPage_);
    listLayout_->addWidget(content_);
    pages_->addWidget(listPage_);
    column->addWidget(pages_, 1);
    connect(viewModel_.get(), &SavedExhibitsLibraryViewModel::changed, this, &SavedExhibitsLibraryView::refresh);
    // Comes last because refresh uses done_, back_, pages' content slot and the view model.
    // shownKey_ is still empty here and no state string is, so this first call always builds a
    // page.
    refresh();
}

// Members are destroyed after this body, shownKey_ and selectedTags_ before the view model. A
// changed signal sent during the view model's own destruction would otherwise run refresh on
// members that are already gone.
SavedExhibitsLibraryView::~SavedExhibitsLibraryView() { disconnect(viewModel_.get(), nullptr, this, nullptr); }

void SavedExhibitsLibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the view again, for instance after it was hidden, does not load again; later loads
    // come from the reload keys or Retry.
    if (loaded_)
        return;
    loaded_ = true;
    viewModel_->load(false);
}

void SavedExhibitsLibraryView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 || (event->key() == Qt::Key_R && event->modifiers() & Qt::ControlModifier)) {
        // Returning without the base call leaves the event accepted, so the key does not travel on
        // to a parent widget.
        viewModel_->load(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Taken from the whole library, not from the filtered list, so choosing one tag does not make the
// other chips disappear.
QStringList SavedExhibitsLibraryView::allTags() const { return SavedExhibitRules::allTags(viewModel_->exhibits()); }

// A chosen tag filters only while some exhibit still has it. With a and b chosen and only a and c
// left in the library, the result is a alone. b stays in selectedTags_ and filters again if it
// returns; without this step a tag with no chip could go on narrowing the list.
QSet<QString> SavedExhibitsLibraryView::activeTags() const
{
    QSet<QString> active;
    const QStringList tags = allTags();
    for (const QString& tag : selectedTags_) {
        if (tags.contains(tag))
            active.insert(tag);
    }
    return active;
}

QList<SavedExhibit> SavedExhibitsLibraryView::filteredExhibits() const
{
    return SavedExhibitRules::exhibitsMatchingTags(viewModel_->exhibits(), activeTags());
}

void SavedExhibitsLibraryView::toggleTag(const QString& tag)
{
    if (activeTags().contains(tag))
        selectedTags_.remove(tag);
    else
        selectedTags_.insert(tag);
    // An emptied key equals no state, so refresh cannot take its early return and goes through the
    // parts again.
    shownKey_.clear();
    refresh();
}

void SavedExhibitsLibraryView::clearTags()
{
    selectedTags_.clear();
    shownKey_.clear();
    refresh();
}

// The callback holds copies of the handler and the exhibit and does not capture the view, so it
// uses no member of it when the answer comes. The handler runs only when the removal is reported
// as done.
void SavedExhibitsLibraryView::removeExhibit(const SavedExhibit& exhibit)
{
    viewModel_->remove(exhibit, [onRemoved = input_.onRemoved, exhibit](bool removed) {
        if (removed && onRemoved)
            onRemoved(exhibit);
    });
}

void SavedExhibitsLibraryView::openDetail(const SavedExhibit& exhibit)
{
    // Takes any earlier detail off the stack first, so there is at most one and detail_ always
    // refers to the one on show.
    closeDetail();
    detail_ = new SavedExhibitDetailView({.exhibit = exhibit,
                                          .onOpenSource = input_.onOpenSource,
                                          .onRemoved = input_.onRemoved,
                                          .onClose = [this] { closeDetail(); },
                                          .images = input_.images},
                                         *viewModel_);
    // The detail is made without a parent; the stack becomes its parent here.
    pages_->addWidget(detail_);
    pages_->setCurrentWidget(detail_);
    refresh();
}

// Serves the Back button, the detail's own onClose and openDetail, and does no harm with no detail
// open: it then just selects the list page and refreshes.
void SavedExhibitsLibraryView::closeDetail()
{
    if (detail_) {
        pages_->removeWidget(detail_);
        // removeWidget does not delete the page. Deletion waits for the event loop because the
        // call may come from the detail itself through onClose, whose code is then still running.
        // detail_ is cleared at once so that refresh already brings Done back.
        detail_->deleteLater();
        detail_ = nullptr;
    }
    pages_->setCurrentWidget(listPage_);
    refresh();
}

void SavedExhibitsLibraryView::refresh()
{
    // Set before the early return below, since opening or closing a detail changes these buttons
    // but not the state string.
    done_->setVisible(!detail_);
    back_->setVisible(bool(detail_));
    const auto& exhibits = viewModel_->exhibits();
    QString state;
    // The order matters. Loading counts only while there is nothing to show, so a reload keeps the
    // list in view, and it comes before the failure so that Retry replaces the old message. An
    // error with exhibits present falls through to the list, which shows it as a last line.
    if (viewModel_->isLoading() && exhibits.isEmpty())
        state = QStringLiteral("loading");
    else if (exhibits.isEmpty() && viewModel_->errorMessage())
        state = QStringLiteral("failed:") + *viewModel_->errorMessage();
    else if (exhibits.isEmpty())
        state = QStringLiteral("empty");
    else {
        QStringList ids;
        for (const SavedExhibit& exhibit : filteredExhibits())
            ids << exhibit.id() + u'/' + exhibit.tags.join(u',') + u'/' + exhibit.note.value_or(QString());
        // Holds what the list page depends on: tags, active tags, the filtered exhibits and the
        // error. With tags a and b, a active and one match "e1" tagged a without a note, it reads
        // "list:a,b|a|e1/a/|". A newly displayed field that can change must be added here and to
        // the row's key, or its change will not show.
        state = QStringLiteral("list:") + allTags().join(u',') + u'|' + QStringList(activeTags().values()).join(u',') + u'|' +
                ids.join(u'|') + u'|' + viewModel_->errorMessage().value_or(QString());
    }
    if (state == shownKey_)
        return;
    shownKey_ = state;
    // What the page shows: a state of its own, or the list, whose rows are keyed parts.
    const QString shows = state.startsWith(u"list:") ? QStringLiteral("list") : state;
    // Filtering or editing keeps the key "list", so the scroll area and its position need not be
    // rebuilt. A failure's key includes its message, so a different message gives a different
    // page.
    content_->setPart(std::optional(shows), [](const QString& key) { return key; }, [this](const QString& key) { return makeContent(key); });
    // parts_ is set by makeContent while it builds the list page and, being a QPointer, turns null
    // when that box is destroyed.
    if (shows != u"list" || !parts_)
        return;
    // Pairs a key with a function that builds the widget, so listing the parts creates no widgets.
    // The functions capture copies because the locals here end with this call.
    struct Part {
        QString key;
        std::function<QWidget*()> make;
    };
    QList<Part> parts;
    const QStringList tags = allTags();
    const QSet<QString> active = activeTags();
    if (!tags.isEmpty())
        parts.append({QStringLiteral("tags:") + tags.join(u',') + u'|' + QStringList(active.values()).join(u','), [this, tags, active] {
                          auto* bar = new QWidget;
                          bar->setObjectName(QStringLiteral("exhibits.tags"));
                          auto* chips = new QHBoxLayout(bar);
                          chips->setContentsMargins(0, 0, 0, 0);
                          chips->setSpacing(8);
                          for (const QString& tag : tags) {
                              auto* chip = tagChip(tag, active.contains(tag));
                              connect(chip, &QAbstractButton::clicked, this, [this, tag] { toggleTag(tag); });
                              chips->addWidget(chip);
                          }
                          // Depends on the active tags, not the chosen ones, so Clear is offered
                          // only while something is filtered.
                          if (!active.isEmpty()) {
                              auto* clear = new SorvelButton(docText("Clear"), SorvelTextButtonStyle{});
                              clear->setObjectName(QStringLiteral("exhibits.clear"));
                              connect(clear, &QAbstractButton::clicked, this, &SavedExhibitsLibraryView::clearTags);
                              chips->addWidget(clear);
                          }
                          chips->addStretch(1);
                          return bar;
                      }});
    for (const SavedExhibit& exhibit : filteredExhibits())
        parts.append({QStringLiteral("exhibit:") + exhibit.id() + u'/' + exhibit.tags.join(u',') + u'/' + exhibit.note.value_or(QString()),
                      [this, exhibit] {
                          auto* row = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
                          row->setObjectName(QStringLiteral("exhibits.row.") + exhibit.id());
                          row->setContent(new SavedExhibitRow(exhibit, *viewModel_, input_.images));
                          row->setContextMenuPolicy(Qt::ActionsContextMenu);
                          auto* remove = new QAction(docText("Remove"), row);
                          remove->setObjectName(QStringLiteral("exhibits.remove"));
                          remove->setShortcut(QKeySequence::Delete);
                          // Limits Delete to the row that has the focus. With a wider context the
                          // same key on several rows would be ambiguous, and Qt triggers none of
                          // them then.
                          remove->setShortcutContext(Qt::WidgetShortcut);
                          connect(remove, &QAction::triggered, this, [this, exhibit] { removeExhibit(exhibit); });
                          row->addAction(remove);
                          connect(row, &QAbstractButton::clicked, this, [this, exhibit] { openDetail(exhibit); });
                          return row;
                      }});
    if (const auto& error = viewModel_->errorMessage())
        parts.append({QStringLiteral("error:") + *error, [error = *error] {
                          auto* line = new ThemedText(error, [] { return footnote().font(); }, Theme::Colors::destructive());
                          line->setObjectName(QStringLiteral("exhibits.error"));
                          return line;
                      }});
    parts_->setRows(parts, [](const Part& part) { return part.key; }, [](const Part& part) { return part.make(); });
}

// Builds the page for a key from refresh; anything but the loading, failed and empty keys gives
// the list. The list case also points parts_ at its new, still empty box, which refresh fills
// right after.
QWidget* SavedExhibitsLibraryView::makeContent(const QString& shows)
{
    const QString symbol = QStringLiteral("exclamationmark.triangle");
    if (shows == u"loading") {
        auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(docText("Loading saved exhibits…")), symbol);
        loading->setObjectName(QStringLiteral("exhibits.loading"));
        return loading;
    }
    if (shows.startsWith(u"failed:")) {
        auto* retry = new SorvelButton(docText("Retry"), SorvelPrimaryButtonStyle{});
        retry->setObjectName(QStringLiteral("exhibits.retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { viewModel_->load(true); });
        auto* failed = new SorvelEmptyState(docText("Saved Exhibits unavailable"), viewModel_->errorMessage(), symbol, {retry});
        failed->setObjectName(QStringLiteral("exhibits.failed"));
        return failed;
    }
    if (shows == u"empty") {
        auto* empty = new SorvelEmptyState(docText("No saved exhibits yet"), docText("Open My copy and tap a bookmark beside any figure or table."),
                                           QStringLiteral("bookmark"));
        empty->setObjectName(QStringLiteral("exhibits.empty"));
        return empty;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("exhibits.list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 10, 16, 16);
    rows->setSpacing(8);
    parts_ = new SorvelKeyedBox(Qt::Vertical, body);
    parts_->setSpacing(8);
    rows->addWidget(parts_);
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

} // namespace sorvel
