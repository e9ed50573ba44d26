#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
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

const QString anchorTab = QStringLiteral("quizzes");

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

QWidget* column(int spacing, QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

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

QuizListView::QuizListView(QuizListViewInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.viewModel)
{
    setObjectName(QStringLiteral("quiz.list"));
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

    connect(model_, &QuizListViewModel::changed, this, &QuizListView::render);
    connect(&model_->pendingStore(), &PendingGenerationsStore::recordsChanged, this, &QuizListView::recordsChanged);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &QuizListView::storeAnchor);

    QuizViews::addRefreshAction(this, QStringLiteral("quiz.list.refresh"), [this] { refresh(); });
    render();
}

QuizListView::~QuizListView() { pollSleep_.cancel(); }

bool QuizListView::showsLoading() const
{
    // A reload of a list on screen is silent: a line above the rows would move them at every poll.
    return model_->isLoading() && model_->quizzes().isEmpty()
        && model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz).isEmpty();
}

QStringList QuizListView::shownNow() const
{
    QStringList shown{showsLoading() ? QStringLiteral("loading") : QString(), model_->errorMessage().value_or(QString())};
    for (const PendingGenerationRecord& record : model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz))
        shown << QStringLiteral("record") << record.id << record.label << record.error.value_or(QString())
              << (record.failureReason ? QStringLiteral("reason") : QString())
              << (record.hasRequest() ? QStringLiteral("import") : QStringLiteral("generation"))
              << (model_->importStatusUnavailable().contains(record.id) ? QStringLiteral("unchecked") : QString());
    const QDateTime now = inputs_.clock ? inputs_.clock->now() : QDateTime();
    for (const Quiz& quiz : model_->quizzes()) {
        const QuizRowSubtitle subtitle = quizRowSubtitle(quiz, now, inputs_.timeZone);
        shown << QStringLiteral("quiz") << quiz.id << quizDisplayTitle(quiz) << subtitle.text
              << (subtitle.startable ? QStringLiteral("startable") : QString());
    }
    return shown;
}

void QuizListView::render()
{
    const QStringList shown = shownNow();
    if (shown_ == shown)
        return;
    shown_ = shown;
    // The learner's place in the list survives a rebuild.
    const QuizViews::KeepFocus keep(this);
    QuizViews::clear(column_);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* make = new SorvelButton(text("Make Quizzes"), SorvelPrimaryButtonStyle{});
    make->setObjectName(QStringLiteral("quiz.list.make"));
    connect(make, &QAbstractButton::clicked, this, [this] {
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
    headerRow->addWidget(make, 1);
    headerRow->addWidget(upload, 1);
    column_->addWidget(header);

    if (showsLoading()) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("quiz.list.loading"));
        auto* row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        row->addWidget(label(text("Loading..."), TextStyle::footnote, Colors::textSecondary()), 1);
        column_->addWidget(loading);
    }
    if (const auto& error = model_->errorMessage()) {
        auto* failed = new SorvelLoadState(SorvelLoadState::Phase::failed(*error), QStringLiteral("exclamationmark.triangle"),
                                           [model = QPointer(model_)] {
                                               if (model)
                                                   model->load();
                                           });
        failed->setObjectName(QStringLiteral("quiz.list.error"));
        column_->addWidget(failed);
    }

    auto* section = column(10);
    auto* sectionLayout = static_cast<QVBoxLayout*>(section->layout());
    sectionLayout->addWidget(label(text("Quizzes"), TextStyle::callout, Colors::textPrimary(), Weight::semibold));
    const QList<PendingGenerationRecord> pending =
        model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz);
    for (const PendingGenerationRecord& record : pending)
        sectionLayout->addWidget(pendingRow(record));
    if (!model_->quizzes().isEmpty() || model_->isLoading() || !pending.isEmpty()) {
        for (const Quiz& quiz : model_->quizzes())
            sectionLayout->addWidget(quizRow(quiz));
    } else {
        auto* first = new SorvelButton(text("Make your first quiz"), SorvelPrimaryButtonStyle{});
        first->setObjectName(QStringLiteral("quiz.list.makeFirst"));
        connect(first, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onGenerateQuiz)
                inputs_.onGenerateQuiz(std::nullopt);
        });
        auto* empty = new SorvelEmptyState(text("No quizzes yet"), text("Generate a quiz from your uploaded PDFs or study notes."),
                                           QStringLiteral("list.clipboard"), {first});
        empty->setObjectName(QStringLiteral("quiz.list.empty"));
        sectionLayout->addWidget(empty);
    }
    column_->addWidget(section);
    column_->addStretch(1);
}

QWidget* QuizListView::pendingRow(const PendingGenerationRecord& record)
{
    PendingGenerationsStore* store = &model_->pendingStore();
    const auto remove = [store = QPointer(store), id = record.id] {
        if (store)
            store->remove(id);
    };
    if (record.error) {
        auto* body = column(6);
        auto* layout = body->layout();
        layout->addWidget(label(record.label, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        layout->addWidget(label(*record.error, TextStyle::caption, Colors::destructive()));
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const bool regenerates = record.failureReason == QuizImportFailureReason::noExistingQuestions && record.request
            && record.request->scope.fileHash && !record.request->scope.sourceSetDocumentId;
        SorvelButton* first = nullptr;
        if (regenerates) {
            first = new SorvelButton(text("Generate new questions"), SorvelSecondaryButtonStyle{});
            first->setObjectName(QStringLiteral("quiz.import.generate.") + record.id);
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
        return card;
    }
    if (model_->importStatusUnavailable().contains(record.id)) {
        auto* body = new QWidget;
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* texts = column(6);
        texts->layout()->addWidget(label(text("Could not check status"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        texts->layout()->addWidget(label(record.label, TextStyle::caption, Colors::textSecondary()));
        auto* check = new SorvelButton(text("Check status"), SorvelSecondaryButtonStyle{});
        check->setObjectName(QStringLiteral("quiz.import.check.") + record.id);
        connect(check, &QAbstractButton::clicked, this, [model = QPointer(model_)] {
            if (model)
                model->refreshImportStatus();
        });
        texts->layout()->addWidget(check);
        row->addWidget(texts, 1, Qt::AlignTop);
        row->addWidget(closeButton(record, remove), 0, Qt::AlignTop);
        auto* card = sorvelSurface(body, 16);
        card->setObjectName(QStringLiteral("quiz.import.status.") + record.id);
        return card;
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* texts = column(2);
    texts->layout()->addWidget(label(record.hasRequest() ? text("Importing questions") : text("Generating quiz"),
                                     TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
    texts->layout()->addWidget(label(record.label, TextStyle::caption, Colors::textSecondary()));
    row->addWidget(texts, 1);
    if (record.hasRequest())
        row->addWidget(closeButton(record, remove));
    auto* card = sorvelSurface(body, 16);
    card->setObjectName(QStringLiteral("quiz.pending.") + record.id);
    return card;
}

QWidget* QuizListView::quizRow(const Quiz& quiz)
{
    const QDateTime now = inputs_.clock ? inputs_.clock->now() : QDateTime();
    const QuizRowSubtitle subtitle = quizRowSubtitle(quiz, now, inputs_.timeZone);
    const QString title = quizDisplayTitle(quiz);
    auto* body = column(10);

    auto* labelColumn = column(6);
    auto* titleLabel = label(title, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold);
    titleLabel->setObjectName(QStringLiteral("quiz.list.title.") + quiz.id);
    labelColumn->layout()->addWidget(titleLabel);
    labelColumn->layout()->addWidget(label(subtitle.text, TextStyle::caption,
                                           subtitle.startable ? Colors::textSecondary() : Colors::destructive()));
    if (!subtitle.startable)
        labelColumn->layout()->addWidget(
            label(text("Open the source document to try another import."), TextStyle::caption, Colors::textSecondary()));
    SorvelButton* rowButton = QuizViews::pressedRow(labelColumn);
    rowButton->setObjectName(QStringLiteral("quiz.list.") + quiz.id);
    rowButton->setAccessibleName(title);
    rowButton->setEnabled(subtitle.startable);
    connect(rowButton, &QAbstractButton::clicked, this, [this, quiz] { open(quiz); });
    body->layout()->addWidget(rowButton);

    if (subtitle.startable) {
        auto* start = new SorvelButton(text("Start quiz"), SorvelPrimaryButtonStyle{});
        start->setSymbol(QStringLiteral("play.fill"));
        start->setObjectName(QStringLiteral("quiz.list.start.") + quiz.id);
        start->setAccessibleName(text("Start: %1").arg(title));
        connect(start, &QAbstractButton::clicked, this, [this, quiz] { open(quiz); });
        static_cast<QVBoxLayout*>(body->layout())->addWidget(start, 0, Qt::AlignRight);
    }
    auto* card = sorvelSurface(body, 16);
    card->setProperty("sorvel.quizId", quiz.id);
    return card;
}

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

void QuizListView::refresh()
{
    model_->load([self = QPointer(this)] {
        if (self)
            self->afterLoad();
    });
}

void QuizListView::afterLoad()
{
    const auto anchor = TabScrollAnchorStore::shared().anchor(model_->setId(), anchorTab);
    if (!anchor)
        return;
    // Rows are laid out on the next turn of the event loop.
    QMetaObject::invokeMethod(this, [this, id = *anchor] {
        for (QWidget* row : scroll_->widget()->findChildren<QWidget*>()) {
            if (row->property("sorvel.quizId").toString() == id) {
                const QScopedValueRollback<bool> restoring(restoringAnchor_, true);
                scroll_->ensureWidgetVisible(row, 0, 0);
                return;
            }
        }
    }, Qt::QueuedConnection);
}

void QuizListView::storeAnchor()
{
    if (restoringAnchor_)
        return;
    const int top = scroll_->verticalScrollBar()->value();
    std::optional<QString> anchor;
    for (QWidget* row : scroll_->widget()->findChildren<QWidget*>()) {
        const QString id = row->property("sorvel.quizId").toString();
        if (!id.isEmpty() && row->mapTo(scroll_->widget(), QPoint(0, row->height())).y() > top) {
            anchor = id;
            break;
        }
    }
    TabScrollAnchorStore::shared().setAnchor(anchor, model_->setId(), anchorTab);
}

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

void QuizListView::restartPolling()
{
    pollSleep_.cancel();
    poll(++pollGeneration_);
}

void QuizListView::poll(quint64 generation)
{
    if (generation != pollGeneration_ || !onScreen_)
        return;
    const auto records = [this] { return model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz); };
    const QList<PendingGenerationRecord> pending = records();
    if (std::none_of(pending.cbegin(), pending.cend(), [](const auto& record) { return !record.error; }))
        return;
    const QPointer<QuizListView> self(this);
    const auto sleepThenPoll = [self, generation] {
        if (!self || generation != self->pollGeneration_)
            return;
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
    onScreen_ = true;
    FeatureLog::info(QStringLiteral("quiz.list.view.appear"),
                     {{QStringLiteral("setId"), model_->setId()},
                      {QStringLiteral("initialQuizId"), model_->initialQuizId().value_or(QStringLiteral("nil"))},
                      {QStringLiteral("loadedCount"), QString::number(model_->quizzes().size())}});
    refresh();
    pollKey_.clear();
    for (const PendingGenerationRecord& record : model_->pendingStore().records(model_->setId(), PendingGenerationKind::quiz))
        pollKey_ << record.id;
    restartPolling();
}

void QuizListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    onScreen_ = false;
    ++pollGeneration_;
    pollSleep_.cancel();
}

} // namespace sorvel

#include "moc_QuizListView.cpp"
