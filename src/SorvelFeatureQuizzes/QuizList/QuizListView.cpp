/*
 * Draws one subject's quiz list from the view model and the pending-generation store, and keeps
 * the polling of running imports going while the list is on screen. Changes in the model or the
 * store lead to render(), which puts pending records and quizzes into one keyed list and lets the
 * lazy column make, update or remove rows. Clicks go back out through the callbacks in inputs_ or
 * into the model. A polling round asks for import status, reloads the quizzes if a generation is
 * pending, sleeps and starts again; pollGeneration_ tells a current round from a stale one. The
 * scroll position is kept outside the view as the id of a quiz.
 */
#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureContracts/Stores/TabScrollAnchorStore.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListRows.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

// Part of the key under which the scroll anchor is stored. afterLoad() reads with it and
// storeAnchor() writes with it, so both have to use the same value.
const QString anchorTab = QStringLiteral("quizzes");

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A missing value and an empty one count the same, so the log in open() says "false" for both.
bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// The zero margins matter because these columns are nested in cards and rows that bring their own
// padding.
QWidget* column(int spacing, QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// The action is moved into the connection, which ends with the button. Callers pass the remove
// closure from pendingRow(), so closing a notice takes its record out of the store.
SorvelButton* closeButton(const PendingGenerationRecord& record, std::function<void()> action)
{
    auto* button = new SorvelButton(QString(), SorvelGhostButtonStyle{});
    button->setSymbol(QStringLiteral("xmark"));
    button->setFixedSize(44, 44);
    button->setObjectName(QStringLiteral("quiz.import.close.") + record.id);
    button->setAccessibleName(text("Hide the notice for %1").arg(record.label));
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

} // namespace

// A row of the list, kept by its key while its record lasts and updated in place.
class QuizListView::Row : public QWidget {
public:
    using QWidget::QWidget;
};

// A quiz: its title and what it holds (or why it failed), and Start while it can be taken.
class QuizListView::QuizRow : public QuizListView::Row {
public:
    // Builds the widgets without quiz data; makeRow() calls set() straight afterwards to fill
    // them. The object names and the property take the id here once, which holds because the row's
    // key contains the same id.
    QuizRow(QuizListView* list, const QString& id)
    {
        auto* body = column(10);
        auto* labelColumn = column(6);
        title_ = label(QString(), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold);
        title_->setObjectName(QStringLiteral("quiz.list.title.") + id);
        labelColumn->layout()->addWidget(title_);
        subtitle_ = label(QString(), TextStyle::caption, Colors::textSecondary());
        subtitle_->setObjectName(QStringLiteral("quiz.list.subtitle.") + id);
        labelColumn->layout()->addWidget(subtitle_);
        failedHint_ = label(text("Open the source document to try another import."), TextStyle::caption, Colors::textSecondary());
        labelColumn->layout()->addWidget(failedHint_);
        row_ = QuizViews::pressedRow(labelColumn);
        row_->setObjectName(QStringLiteral("quiz.list.") + id);
        // The handler reads quiz_ at the time of the click instead of capturing a quiz, so after
        // an update in place it opens the newest one.
        connect(row_, &QAbstractButton::clicked, list, [list, this] { list->open(quiz_); });
        body->layout()->addWidget(row_);
        start_ = new SorvelButton(text("Start quiz"), SorvelPrimaryButtonStyle{});
        start_->setSymbol(QStringLiteral("play.fill"));
        start_->setObjectName(QStringLiteral("quiz.list.start.") + id);
        connect(start_, &QAbstractButton::clicked, list, [list, this] { list->open(quiz_); });
        static_cast<QVBoxLayout*>(body->layout())->addWidget(start_, 0, Qt::AlignRight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sorvelSurface(body, 16));
        // storeAnchor() reads this property to learn which quiz a row stands for. Pending rows
        // don't set it and are passed over there.
        setProperty("sorvel.quizId", id);
    }
    // Brings the row to the state of this quiz, on creation and at each later update. Every
    // property that depends on subtitle.startable is set in both directions, so a row can turn
    // from failed to startable and back without being rebuilt.
    void set(const Quiz& quiz, const QuizRowSubtitle& subtitle)
    {
        quiz_ = quiz;
        const QString title = quizDisplayTitle(quiz);
        title_->setText(title);
        row_->setAccessibleName(title);
        subtitle_->setText(subtitle.text);
        subtitle_->setColor(subtitle.startable ? Colors::textSecondary() : Colors::destructive());
        failedHint_->setVisible(!subtitle.startable);
        start_->setAccessibleName(text("Start: %1").arg(title));
        start_->setVisible(subtitle.startable);
        // A quiz that can't be started keeps its texts, but clicking the row does nothing: Start
        // is hidden, the row is disabled and the hint shows.
        row_->setEnabled(subtitle.startable);
    }
    QWidget* control() const
    {
        // isHidden() tells whether the button itself was hidden by set(). isVisible() would also
        // be false while a parent is not on screen, and the keyboard target would then be lost.
        if (!start_->isHidden() && start_->isEnabled())
            return start_;
        return row_->isEnabled() ? row_ : nullptr;
    }

private:
    Quiz quiz_;
    ThemedText* title_;
    ThemedText* subtitle_;
    ThemedText* failedHint_;
    SorvelButton* row_;
    SorvelButton* start_;
};

// A running, failed or unchecked import or generation: its card and its texts.
class QuizListView::PendingRow : public QuizListView::Row {
public:
    // Wraps the finished card and returns the row itself, so each branch of pendingRow() can end
    // with one return statement.
    PendingRow* hold(QWidget* card)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(card);
        return this;
    }
    // These point at the labels that updatePendingRow() may rewrite. They stay null where a card
    // has no such label: error is set only on failed cards.
    ThemedText* name = nullptr;
    ThemedText* error = nullptr;
};

QuizListView::QuizListView(QuizListViewInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.viewModel)
{
    setObjectName(QStringLiteral("quiz.list"));
    // The parent makes the view own the model, so the model lives until the view's children are
    // destroyed.
    model_->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(24);
    scroll_->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // build() has to come before the connections and the first render(), because both use the
    // widgets it creates.
    build();

    connect(model_, &QuizListViewModel::changed, this, &QuizListView::render);
    connect(&model_->pendingStore(), &PendingGenerationsStore::recordsChanged, this, &QuizListView::recordsChanged);
    // Scrolling by code raises this signal too, which is why afterLoad() sets restoringAnchor_
    // while it moves the bar.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &QuizListView::storeAnchor);
    // Read when first shown, then again only when this subject's quizzes change (while hidden: once
    // it shows).
    new ChangeFollower(this, model_->dependencies().events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Area::quizzes, model_->setId()), [this] { refresh(); });

    QuizViews::addRefreshAction(this, QStringLiteral("quiz.list.refresh"), [this] { refresh(); });
    // Shows what the model and the store already hold. This view's first load waits for
    // showEvent().
    render();
}

// Ends a waiting poll sleep. The other asynchronous callbacks of the view hold a QPointer and
// check it before they touch the view.
QuizListView::~QuizListView() { pollSleep_.cancel(); }

// Creates the parts that stay for the view's whole life, from top to bottom: buttons, loading
// line, error holder, then the section with the rows and the empty state. render() later only
// shows, hides or fills them.
void QuizListView::build()
{
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    make_ = new SorvelButton(text("Make Quizzes"), SorvelPrimaryButtonStyle{});
    make_->setObjectName(QStringLiteral("quiz.list.make"));
    // The callback is looked up at the click and may be unset, in which case the button does
    // nothing. An empty request asks for a new quiz, not one tied to a failed import.
    connect(make_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onGenerateQuiz)
            inputs_.onGenerateQuiz(std::nullopt);
    });
    auto* upload = new SorvelButton(text("Upload PDF"), SorvelSecondaryButtonStyle{});
    upload->setSymbol(QStringLiteral("arrow.up.doc"));
    upload->setObjectName(QStringLiteral("quiz.list.upload"));
    connect(upload, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onUploadPDF)
            inputs_.onUploadPDF();
    });
    headerRow->addWidget(make_, 1);
    headerRow->addWidget(upload, 1);
    column_->addWidget(header);

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("quiz.list.loading"));
    auto* row = new QHBoxLayout(loading_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    row->addWidget(label(text("Loading..."), TextStyle::footnote, Colors::textSecondary()), 1);
    column_->addWidget(loading_);
    // Starts empty. render() puts at most one failure panel in here and finds it again as the
    // direct child widget.
    errorHolder_ = QuizViews::stack(0);
    column_->addWidget(errorHolder_);

    auto* section = column(10);
    auto* sectionLayout = static_cast<QVBoxLayout*>(section->layout());
    sectionLayout->addWidget(label(text("Quizzes"), TextStyle::callout, Colors::textPrimary(), Weight::semibold));
    // The rows and the empty state share this section; render() shows the empty state when there
    // is nothing to list.
    rows_ = new SorvelLazyColumn;
    rows_->setSpacing(10);
    // With no row left, the keyboard goes to "Make Quizzes".
    rows_->setEmptyStop(make_);
    sectionLayout->addWidget(rows_);
    auto* first = new SorvelButton(text("Make your first quiz"), SorvelPrimaryButtonStyle{});
    first->setObjectName(QStringLiteral("quiz.list.makeFirst"));
    connect(first, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onGenerateQuiz)
            inputs_.onGenerateQuiz(std::nullopt);
    });
    empty_ = new SorvelEmptyState(text("No quizzes yet"), text("Generate a quiz from your uploaded PDFs or study notes."),
                                  QStringLiteral("list.clipboard"), {first});
    empty_->setObjectName(QStringLiteral("quiz.list.empty"));
    sectionLayout->addWidget(empty_);
    column_->addWidget(section);
    // Takes up the spare height, so a short list stays at the top of the scroll area.
    column_->addStretch(1);
}

bool QuizListView::showsLoading() const
{
    // A reload of a list on screen is silent: a line above the rows would move them at every poll.
    return model_->isLoading() && model_->quizzes().isEmpty()
        && model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz).isEmpty();
}

// Brings the whole view in line with the model and the store. It can be called at any time after
// build() and as often as needed: the error panel is touched only when the message differs, and
// rows are matched by key.
void QuizListView::render()
{
    loading_->setVisible(showsLoading());
    const std::optional<QString>& error = model_->errorMessage();
    // Most renders come with the same message and must leave the panel alone. A load clears the
    // message before it starts, so Try again first removes the panel here; if the panel held the
    // keyboard, it goes to "Make Quizzes".
    if (error != shownError_) {
        // The failure's panel says its message when made: another message is another panel, whose
        // Try again takes the keyboard from the one it replaces.
        QWidget* old = errorHolder_->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Read before anything is added or hidden, since hiding a widget that has the focus moves
        // the focus away and the answer would be lost.
        const bool hadKeyboard = old && old->isAncestorOf(QApplication::focusWidget());
        if (error) {
            // The retry closure holds the model through a QPointer, so a panel that outlives the
            // model does nothing on a click.
            auto* failed = new SorvelLoadState(SorvelLoadState::Phase::failed(*error), QStringLiteral("exclamationmark.triangle"),
                                               [model = QPointer(model_)] {
                                                   if (model)
                                                       model->load();
                                               });
            failed->setObjectName(QStringLiteral("quiz.list.error"));
            QuizViews::stackOf(errorHolder_)->addWidget(failed);
            if (hadKeyboard && failed->retryButton())
                failed->retryButton()->setFocus(Qt::OtherFocusReason);
        } else if (hadKeyboard) {
            make_->setFocus(Qt::OtherFocusReason);
        }
        if (old) {
            QuizViews::stackOf(errorHolder_)->removeWidget(old);
            old->hide();
            // Deleted later because this render may be running inside the panel's own click: Try
            // again calls load(), which emits changed() at once. Deleting here would destroy the
            // button while its signal is still being delivered.
            old->deleteLater();
        }
        shownError_ = error;
    }

    // The rows by key: the pending records, then the quizzes. A row whose record is still there is
    // updated where it stands; only rows that came are made and only rows that went are removed.
    const QList<PendingGenerationRecord> pending = model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz);
    // One time for the whole pass, so the ages of all rows agree. It has to be set before
    // setRows(), whose callbacks read it in updateQuizRow(). Without a clock it is a null
    // QDateTime.
    shownAt_ = inputs_.clock ? inputs_.clock->now() : QDateTime();
    // The records being made first, then the quizzes; a record's key names its shape, so a row
    // stays the kind it was made.
    QList<Listed> shown;
    // The shape is part of the key. A record with id 42 is listed as "record:42:importing"; once
    // it has an error the key becomes "record:42:failed", so the old card goes and a new one is
    // made instead of being relabelled.
    for (const PendingGenerationRecord& record : pending)
        shown.append({QStringLiteral("record:") + record.id + QLatin1Char(':') + pendingShape(record), record});
    // False only when there are no quizzes, no load is running and nothing is pending. Counting a
    // running load keeps "No quizzes yet" from showing before the first answer is in.
    const bool listsQuizzes = !model_->quizzes().isEmpty() || model_->isLoading() || !pending.isEmpty();
    if (listsQuizzes)
        for (const Quiz& quiz : model_->quizzes())
            shown.append({QStringLiteral("quiz:") + quiz.id, quiz});
    // The column gets four things: the rows, how to read a key, how to make a missing row and how
    // to update one that exists. updateByType picks the update function by the row's class.
    rows_->setRows(
        shown, [](const Listed& listed) { return listed.key; }, [this](const Listed& listed) { return makeRow(listed); },
        SorvelKeyedPiece::updateByType([this](PendingRow& row, const Listed& listed) { updatePendingRow(row, listed); },
                                       [this](QuizRow& row, const Listed& listed) { updateQuizRow(row, listed); }));
    empty_->setVisible(!listsQuizzes);
}

// Rows are made lazily, so a listed quiz may not have a widget yet. The key is checked first, then
// the row is made, then asked for its control. The result is null for an unlisted quiz and for one
// whose row is disabled.
QWidget* QuizListView::controlOf(const QString& quizId)
{
    const QString key = QStringLiteral("quiz:") + quizId;
    if (!rows_->keys().contains(key))
        return nullptr;
    rows_->ensureRow(key);
    auto* row = rows_->row<QuizRow>(key);
    return row ? row->control() : nullptr;
}

QWidget* QuizListView::makeRow(const Listed& listed)
{
    if (const auto* record = std::get_if<PendingGenerationRecord>(&listed.item))
        return pendingRow(*record);
    auto* row = new QuizRow(this, std::get<Quiz>(listed.item).id);
    // The new row has no texts yet, so it goes through the same update as an existing one. Pending
    // rows need no such step, as pendingRow() fills in their labels.
    updateQuizRow(*row, listed);
    return row;
}

void QuizListView::updateQuizRow(QuizRow& row, const Listed& listed)
{
    if (const auto* quiz = std::get_if<Quiz>(&listed.item))
        row.set(*quiz, quizRowSubtitle(*quiz, shownAt_, inputs_.timeZone));
}

void QuizListView::updatePendingRow(PendingRow& row, const Listed& listed)
{
    if (const auto* record = std::get_if<PendingGenerationRecord>(&listed.item))
        updatePendingRow(row, *record);
}

// Names the card that pendingRow() will build, and must make the same choices in the same order:
// an error first, then an unknown status, then running. If the two disagreed, a record could
// change its kind while its old card stayed.
QString QuizListView::pendingShape(const PendingGenerationRecord& record) const
{
    if (record.error) {
        // The failed card differs here in its first button. An import that found no existing
        // questions can be turned into a generation if its request names a file hash and no
        // source-set document; other failures get "Try again".
        const bool regenerates = record.failureReason == QuizImportFailureReason::noExistingQuestions && record.request
            && record.request->scope.fileHash && !record.request->scope.sourceSetDocumentId;
        return regenerates ? QStringLiteral("failed.regenerate") : QStringLiteral("failed");
    }
    if (model_->importStatusUnavailable().contains(record.id))
        return QStringLiteral("unchecked");
    return record.hasRequest() ? QStringLiteral("importing") : QStringLiteral("generating");
}

// Changes texts only. The buttons keep the record they were built with, so a difference that
// alters what they do has to show up in pendingShape().
void QuizListView::updatePendingRow(PendingRow& pending, const PendingGenerationRecord& record)
{
    // The record's texts, where the row shows them.
    if (pending.name)
        pending.name->setText(record.label);
    if (pending.error)
        pending.error->setText(record.error.value_or(QString()));
}

// Builds one of three cards: failed, status unknown, or running. The error is tested first, so a
// failed record shows its failure even if its id is also among those that could not be checked.
QuizListView::Row* QuizListView::pendingRow(const PendingGenerationRecord& record)
{
    auto* made = new PendingRow;
    PendingGenerationsStore* store = &model_->pendingStore();
    // Holds the store weakly and the id by copy, because the closure is handed to several buttons
    // and must not depend on the record reference passed in.
    const auto remove = [store = QPointer(store), id = record.id] {
        if (store)
            store->remove(id);
    };
    if (record.error) {
        auto* body = column(6);
        auto* layout = body->layout();
        made->name = label(record.label, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold);
        layout->addWidget(made->name);
        made->error = label(*record.error, TextStyle::caption, Colors::destructive());
        layout->addWidget(made->error);
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The same test as in pendingShape(), which puts the result into the key, so this choice
        // holds for as long as the row does.
        const bool regenerates = record.failureReason == QuizImportFailureReason::noExistingQuestions && record.request
            && record.request->scope.fileHash && !record.request->scope.sourceSetDocumentId;
        SorvelButton* first = nullptr;
        if (regenerates) {
            first = new SorvelButton(text("Generate new questions"), SorvelSecondaryButtonStyle{});
            first->setObjectName(QStringLiteral("quiz.import.generate.") + record.id);
            // The request is captured as a copy, so it is still there for the callback after the
            // record has been removed from the store.
            connect(first, &QAbstractButton::clicked, this, [this, remove, request = record.request] {
                remove();
                if (inputs_.onGenerateQuiz)
                    inputs_.onGenerateQuiz(request);
            });
        } else {
            first = new SorvelButton(text("Try again"), SorvelSecondaryButtonStyle{});
            first->setObjectName(QStringLiteral("quiz.import.retry.") + record.id);
            // A generation with no request to send again is sent again as it was started, else starts
            // over from the generation sheet.
            connect(first, &QAbstractButton::clicked, this,
                    [this, model = QPointer(model_), record, remove,
                     again = PendingGenerationsStore::startAgainAction(store, record.id)] {
                // Three ways to retry, in order of preference. A record with a request goes to
                // retryImport(), which removes the old record itself, so remove() is not called
                // here. Otherwise the stored start-again action runs if there is one. Failing
                // that, the record is dropped and the generation callback is called without a
                // request.
                if (record.hasRequest()) {
                    if (model)
                        model->retryImport(record);
                    return;
                }
                if (again) {
                    again();
                    return;
                }
                remove();
                if (inputs_.onGenerateQuiz)
                    inputs_.onGenerateQuiz(std::nullopt);
            });
        }
        auto* dismiss = new SorvelButton(text("Dismiss"), SorvelSecondaryButtonStyle{});
        dismiss->setObjectName(QStringLiteral("quiz.import.dismiss.") + record.id);
        connect(dismiss, &QAbstractButton::clicked, this, remove);
        row->addWidget(first);
        row->addWidget(dismiss);
        row->addStretch(1);
        layout->addWidget(actions);
        auto* card = sorvelSurface(body, 16);
        card->setObjectName(QStringLiteral("quiz.import.failed.") + record.id);
        return made->hold(card);
    }
    if (model_->importStatusUnavailable().contains(record.id)) {
        auto* body = new QWidget;
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* texts = column(6);
        texts->layout()->addWidget(label(text("Could not check status"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        made->name = label(record.label, TextStyle::caption, Colors::textSecondary());
        texts->layout()->addWidget(made->name);
        auto* check = new SorvelButton(text("Check status"), SorvelSecondaryButtonStyle{});
        check->setObjectName(QStringLiteral("quiz.import.check.") + record.id);
        // This asks about all imports of the subject that have no error, not just the one on this
        // card.
        connect(check, &QAbstractButton::clicked, this, [model = QPointer(model_)] {
            if (model)
                model->refreshImportStatus();
        });
        texts->layout()->addWidget(check);
        row->addWidget(texts, 1, Qt::AlignTop);
        row->addWidget(closeButton(record, remove), 0, Qt::AlignTop);
        auto* card = sorvelSurface(body, 16);
        card->setObjectName(QStringLiteral("quiz.import.status.") + record.id);
        return made->hold(card);
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* texts = column(2);
    texts->layout()->addWidget(label(record.hasRequest() ? text("Importing questions") : text("Generating quiz"),
                                     TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
    made->name = label(record.label, TextStyle::caption, Colors::textSecondary());
    texts->layout()->addWidget(made->name);
    row->addWidget(texts, 1);
    // Only imports can be closed while running; a generation's card shows no button until it
    // fails.
    SorvelButton* close = record.hasRequest() ? closeButton(record, remove) : nullptr;
    if (close)
        row->addWidget(close);
    auto* card = sorvelSurface(body, 16);
    card->setObjectName(QStringLiteral("quiz.pending.") + record.id);
    return made->hold(card);
}

// Both the row and its Start button end up here. The log is written before the callback, so the
// tap is recorded even when no callback is set. The two plan task fields are logged only as
// present or not.
void QuizListView::open(const Quiz& quiz)
{
    FeatureLog::info(QStringLiteral("quiz.list.row.tap"),
                     {{QStringLiteral("setId"), model_->setId()},
                      {QStringLiteral("quizId"), quiz.id},
                      {QStringLiteral("questionCount"), QString::number(quizQuestionTotal(quiz))},
                      {QStringLiteral("hasPlanTaskId"), flag(hasText(quiz.planTaskId))},
                      {QStringLiteral("hasArtifactSpecHash"), flag(hasText(quiz.planTaskArtifactSpecHash))}});
    if (inputs_.onOpenQuiz)
        inputs_.onOpenQuiz(quiz);
}

// The view's full reload: first showing, the refresh action and change events come through here.
// The model calls the closure when the load ends, also after a failure or when a newer load has
// overtaken it, so the view is held weakly.
void QuizListView::refresh()
{
    model_->load([self = QPointer(this)] {
        if (self)
            self->afterLoad();
    });
}

// Scrolls back to the remembered quiz. Only refresh() leads here; loads started by polling or by
// Try again pass no such step and leave the scroll position alone.
void QuizListView::afterLoad()
{
    const auto anchor = TabScrollAnchorStore::shared().anchor(model_->setId(), anchorTab);
    if (!anchor)
        return;
    // Rows are laid out on the next turn of the event loop; one not made yet (far down) is made.
    QMetaObject::invokeMethod(this, [this, id = *anchor] {
        if (QWidget* row = rows_->ensureRow(QStringLiteral("quiz:") + id)) {
            // Scrolling changes the bar's value and calls storeAnchor(). Without the flag, the
            // position being restored could overwrite the anchor it came from. The rollback resets
            // the flag when the block ends.
            const QScopedValueRollback<bool> restoring(restoringAnchor_, true);
            scroll_->ensureWidgetVisible(row, 0, 0);
        }
    }, Qt::QueuedConnection);
}

// Remembers the first quiz row that reaches below the top edge of the viewport. With rows at
// 200–300 and 310–410 and the bar at 320, the first ends above the edge (300) and the second does
// not (410), so the second is stored. If no made quiz row qualifies, an empty anchor is stored.
void QuizListView::storeAnchor()
{
    if (restoringAnchor_)
        return;
    const int top = scroll_->verticalScrollBar()->value();
    std::optional<QString> anchor;
    for (QWidget* row : rows_->madeRows()) {
        const QString id = row->property("sorvel.quizId").toString();
        if (!id.isEmpty() && row->mapTo(scroll_->widget(), QPoint(0, row->height())).y() > top) {
            anchor = id;
            break;
        }
    }
    TabScrollAnchorStore::shared().setAnchor(anchor, model_->setId(), anchorTab);
}

// Every change is drawn, but polling restarts only when the list of ids differs. Marking a record
// failed keeps its id, so the round in progress goes on. The key is also updated while hidden;
// showEvent() starts the polling then.
void QuizListView::recordsChanged()
{
    render();
    QList<QString> key;
    for (const PendingGenerationRecord& record : model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz))
        key << record.id;
    if (key == pollKey_)
        return;
    pollKey_ = key;
    if (onScreen_)
        restartPolling();
}

// Starts a new round at once and retires the old one. If round 3 is waiting for an answer, the
// counter goes to 4, and the callbacks of 3 see the mismatch and return. Cancelling the sleep
// alone would miss a round that is still waiting on a request.
void QuizListView::restartPolling()
{
    pollSleep_.cancel();
    poll(++pollGeneration_);
}

// One round of polling. It ends for good when no pending record is free of errors; a later change
// of the ids starts it again through recordsChanged().
void QuizListView::poll(quint64 generation)
{
    if (generation != pollGeneration_ || !onScreen_)
        return;
    // Captures the bare view pointer, so the asynchronous callback below may call it only after
    // checking self.
    const auto records = [this] { return model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz); };
    const QList<PendingGenerationRecord> pending = records();
    if (std::none_of(pending.cbegin(), pending.cend(), [](const auto& record) { return !record.error; }))
        return;
    const QPointer<QuizListView> self(this);
    const auto sleepThenPoll = [self, generation] {
        if (!self || generation != self->pollGeneration_)
            return;
        // The handle is kept so that hiding, restarting or destroying the view can cancel the
        // wait. The sleeping task holds its own share of the clock and doesn't reach into the
        // view.
        self->pollSleep_ = runTask(
            self.data(), [clock = self->inputs_.clock] { clock->sleep(std::chrono::seconds(2)); },
            [self, generation] {
                if (self)
                    self->poll(generation);
            },
            "quiz.list.import.poll");
    };
    model_->refreshImportStatus([self, generation, records, sleepThenPoll] {
        if (!self || generation != self->pollGeneration_)
            return;
        // Read again, because the status check may have removed or failed records since the round
        // began. A record without a request has no import status to ask for, so the quizzes are
        // reloaded to find out whether its quiz has arrived. The sleep starts after that load, so
        // rounds don't overlap.
        const QList<PendingGenerationRecord> now = records();
        if (std::any_of(now.cbegin(), now.cend(), [](const auto& record) { return !record.hasRequest(); }))
            self->model_->load(sleepThenPoll);
        else
            sleepThenPoll();
    });
}

void QuizListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (onScreen_)
        return;
    // Set before restartPolling(), since poll() returns at once while this is false.
    onScreen_ = true;
    FeatureLog::info(QStringLiteral("quiz.list.view.appear"),
                     {{QStringLiteral("setId"), model_->setId()},
                      {QStringLiteral("initialQuizId"), model_->initialQuizId().value_or(QStringLiteral("nil"))},
                      {QStringLiteral("loadedCount"), QString::number(model_->quizzes().size())}});
    // Read once when first shown; after that the change road says when to read again. Shown again,
    // the rows tell their age from now, in place.
    if (!std::exchange(readOnce_, true))
        refresh();
    else
        render();
    // Taken from the store before polling starts, so a later recordsChanged() with the same ids
    // doesn't start a second round.
    pollKey_.clear();
    for (const PendingGenerationRecord& record : model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz))
        pollKey_ << record.id;
    restartPolling();
}

// Stops polling from both sides: the new generation number makes an outstanding status answer end
// its round, and the cancel ends a sleep already begun.
void QuizListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    onScreen_ = false;
    ++pollGeneration_;
    pollSleep_.cancel();
}

} // namespace sorvel

#include "moc_QuizListView.cpp"
