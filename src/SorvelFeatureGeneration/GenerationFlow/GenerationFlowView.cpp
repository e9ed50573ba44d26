#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationRecipe.h"
#include "SorvelFeatureGeneration/GenerationFlow/RecipeChoiceMenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using VM = GenerationFlowViewModel;
using Row = GenerationRecipe::Row;

QString text(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Generation", source, comment);
}

ThemedText::FontSource typeface(T::TextStyle style, T::Weight weight = T::Weight::regular)
{
    return [style, weight] { return T::font(style, T::Design::default_, weight); };
}

ThemedText::FontSource footnote()
{
    return [] { return T::footnote().font(); };
}

double scale() { return textScale(ThemeEnvironment::shared().textSize()); }

int scaled(int base) { return qRound(base * scale()); }

// The value of a menu row: its text on one line and the up-down chevron, in the secondary colour.
QWidget* chip(const QString& value)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new ThemedText(value, typeface(T::TextStyle::body, T::Weight::semibold), C::textSecondary());
    label->setWrap(false);
    label->setObjectName(QStringLiteral("value"));
    row->addWidget(label);
    row->addWidget(new SymbolView(QStringLiteral("chevron.up.chevron.down"), typeface(T::TextStyle::footnote, T::Weight::semibold),
                                  C::textSecondary()));
    return box;
}

// A row's label (with an optional second line) and its value: side by side, or stacked at the
// accessibility text sizes.
QWidget* rowLabel(const QString& label, const std::optional<QString>& detail, QWidget* value)
{
    auto* row = new QWidget;
    const bool stacked = ThemeEnvironment::shared().isAccessibilitySize();
    QBoxLayout* layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    layout->setSpacing(stacked ? 4 : 12);
    // At the row's middle, as the value beside it is.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch(1);
    texts->addWidget(new ThemedText(label, typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary()));
    if (detail)
        texts->addWidget(new ThemedText(*detail, footnote(), C::textSecondary()));
    texts->addStretch(1);
    layout->addLayout(texts, stacked ? 0 : 1);
    layout->addWidget(value, 0, stacked ? Qt::AlignLeft : Qt::AlignRight | Qt::AlignVCenter);
    applyRecipeRowStyle(row);
    return row;
}

QLineEdit* field(const QString& value, const QString& placeholder, const QString& name, const QString& accessible)
{
    auto* edit = new QLineEdit(value);
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
    return edit;
}

QWidget* fieldBox(QLineEdit* edit, int width)
{
    QWidget* chrome = sorvelFieldStyle(edit);
    chrome->setMaximumWidth(scaled(width));
    chrome->setMinimumHeight(44);
    return chrome;
}

template <class Option>
RecipeChoiceMenu* menuRow(const QString& name, const QString& label, const std::optional<QString>& detail,
                          const QString& value, QList<Option> options, Binding<Option> selection,
                          std::function<QString(const Option&)> title,
                          std::function<std::optional<QString>(const Option&)> note = {})
{
    auto* menu = RecipeChoiceMenu::make<Option>(std::move(options), std::move(selection), std::move(title), std::move(note),
                                                rowLabel(label, detail, chip(value)));
    menu->setObjectName(name);
    menu->setAccessibleName(label);
    menu->setAccessibleDescription(detail ? value + QStringLiteral(", ") + *detail : value);
    return menu;
}

QCheckBox* toggle(const QString& title, bool on, const QString& name, std::function<void(bool)> set)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(name);
    box->setChecked(on);
    box->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(box, &QCheckBox::toggled, box, [set = std::move(set)](bool value) { set(value); });
    return box;
}

QWidget* padded(QWidget* content)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(content, 1);
    applyRecipeRowStyle(row);
    return row;
}

} // namespace

GenerationFlowView::GenerationFlowView(GenerationFlowViewModel* viewModel, Options options, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), options_(std::move(options))
{
    viewModel_->setParent(this);
    setObjectName(QStringLiteral("generation.flow"));
    sorvelScreenStyle(this);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setMinimumSize(480, 420);
    connect(viewModel_, &GenerationFlowViewModel::changed, this, &GenerationFlowView::modelChanged);
    onThemeChange(this, [this] {
        signature_.clear();
        render();
    });
    render();
}

GenerationFlowView::~GenerationFlowView() { viewModel_->cancelChapterLoad(); }

GenerationFlowView::State GenerationFlowView::state() const
{
    if (viewModel_->isLoadingFiles() && viewModel_->files().isEmpty())
        return State::loading;
    if (viewModel_->files().isEmpty() && viewModel_->errorMessage())
        return State::loadFailure;
    if (viewModel_->eligibleFiles().isEmpty())
        return State::noSource;
    return State::form;
}

QString GenerationFlowView::actionTitle() const
{
    return generationActionTitle(options_.tool, viewModel_->importQuestions());
}

int GenerationFlowView::openingHeight() const { return scaled(options_.tool == Tool::quiz ? 620 : 456); }

bool GenerationFlowView::wantsLarge() const
{
    return chosenLarge_.value_or(ThemeEnvironment::shared().isAccessibilitySize());
}

QSize GenerationFlowView::sizeHint() const { return QSize(560, openingHeight()); }

void GenerationFlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (QWidget* top = window(); top != this) {
        sizingWindow_ = top;
        top->installEventFilter(this);
    }
    applySize();
    viewModel_->loadFiles();
    modelChanged();
}

bool GenerationFlowView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize the learner makes is the size choice.
    if (watched == sizingWindow_ && event->type() == QEvent::Resize && event->spontaneous()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().isValid())
            chosenLarge_ = resize->size().height() > openingHeight();
    }
    return QWidget::eventFilter(watched, event);
}

void GenerationFlowView::applySize()
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* peek = qobject_cast<SorvelPeekSheet*>(ancestor)) {
            // A peek sheet's resting height is the presenter's; the sheet only ever asks it to grow.
            if (wantsLarge())
                peek->requestDetent(SorvelPeekSheet::Detent::large);
            return;
        }
    QWidget* top = window();
    if (top == this || !top->isWindow())
        return;
    int height = openingHeight();
    if (wantsLarge()) {
        const QScreen* screen = top->screen();
        height = std::max(height, screen ? int(screen->availableGeometry().height() * 0.9) : height + 200);
    }
    top->resize(std::max(top->width(), 560), height);
}

void GenerationFlowView::modelChanged()
{
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    // Section loads follow their key: a new key starts one and cancels the old.
    if (started_ && state() == State::form) {
        const std::optional<QString> key = viewModel_->chapterLoadKey();
        if (!chapterKey_ || *chapterKey_ != key) {
            chapterKey_ = key;
            viewModel_->loadChapters();
        }
    }
    if (started_ && options_.tool == Tool::quiz && importKey_ != viewModel_->importQuestions()) {
        importKey_ = viewModel_->importQuestions();
        if (*importKey_)
            viewModel_->loadImportedQuestionCounts();
    }
    if (awaitingOutcome_ && !viewModel_->isSubmitting()) {
        awaitingOutcome_ = false;
        if (!viewModel_->errorMessage() && viewModel_->successMessage()) {
            dismiss();
            return;
        }
    }
    render();
}

QStringList GenerationFlowView::signature() const
{
    const State shown = state();
    QStringList parts{toRaw(shown), QString::number(expanded_)};
    if (shown == State::loadFailure || shown == State::noSource) {
        parts << viewModel_->errorMessage().value_or(QString()) << QString::number(viewModel_->hasProcessingUpload());
        return parts;
    }
    if (shown != State::form)
        return parts;
    const GenerationRecipe recipe{*viewModel_, options_.tool};
    parts << QString::number(viewModel_->importQuestions()) << recipe.sourceTitle()
          << QString::number(recipe.showsSourcePicker()) << toRaw(viewModel_->reasoningTier());
    for (const SetFile& file : viewModel_->eligibleFiles())
        parts << file.id << file.fileName << viewModel_->fileNote(file).value_or(QString());
    for (const Row row : recipe.rows())
        if (row != Row::pages && row != Row::concept_)
            parts << toRaw(row) << recipe.value(row);
    for (const PdfChapter& chapter : viewModel_->chapters())
        parts << chapter.id;
    parts << QString::number(viewModel_->isLoadingChapters()) << recipe.difficultyNote()
          << toRaw(viewModel_->quizCognitivePreset()) << QString::number(viewModel_->quizGrouped())
          << QString::number(viewModel_->quizTargetGroupSize()) << QString::number(viewModel_->flashcardsCopyVerbatim())
          << QString::number(viewModel_->flashcardsUseKeywordGen()) << QString::number(viewModel_->flashcardsBiteSize())
          << QString::number(viewModel_->studyGuideCopyVerbatim());
    return parts;
}

void GenerationFlowView::render()
{
    rendering_ = true;
    do {
        renderAgain_ = false;
        const QStringList now = signature();
        if (now != signature_ || !content_) {
            signature_ = now;
            const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
            QWidget* focused = focusWidget();
            const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
            // The old content may hold the control being used: it leaves the view now and goes once
            // the event is done.
            if (content_) {
                content_->hide();
                content_->setParent(nullptr);
                content_->deleteLater();
            }
            content_ = buildState();
            layout_->addWidget(content_);
            content_->show();
            if (scroll_) {
                scroll_->widget()->adjustSize();
                scroll_->verticalScrollBar()->setValue(scrolled);
            }
            if (!focusName.isEmpty())
                if (auto* again = content_->findChild<QWidget*>(focusName))
                    again->setFocus();
        }
        refreshLive();
    } while (renderAgain_);
    rendering_ = false;
}

void GenerationFlowView::refreshLive()
{
    const auto notices = GenerationNotices::of(*viewModel_, options_.tool);
    auto show = [](ThemedText* line, const std::optional<QString>& value) {
        if (!line)
            return;
        line->setVisible(value.has_value());
        line->setText(value.value_or(QString()));
    };
    show(scopeNotice_, notices.scope);
    // While pages are typed the page hint comes and goes with each key: its line stays, so the rows
    // under it do not move under the pointer.
    if (scopeNotice_) {
        const bool typingPages = viewModel_->scopeChoice() == GenerationFlowChoices::ScopeChoice::pages;
        scopeNotice_->setMinimumHeight(typingPages ? QFontMetrics(T::footnote().font()).height() : 0);
        if (typingPages)
            scopeNotice_->setVisible(true);
    }
    show(priorImport_, notices.priorImport);
    show(errorLine_, notices.error);
    if (submit_) {
        const bool submitting = viewModel_->isSubmitting();
        submit_->setText(submitting ? text("Starting…") : actionTitle());
        submit_->setEnabled(!submitting && viewModel_->canSubmit());
        submit_->setAccessibleDescription(GenerationRecipe{*viewModel_, options_.tool}.accessibilitySummary());
    }
}

QWidget* GenerationFlowView::buildState()
{
    scopeNotice_ = nullptr;
    priorImport_ = nullptr;
    errorLine_ = nullptr;
    submit_ = nullptr;
    scroll_ = nullptr;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The sheet's own bar: Cancel and the title, unless a peek sheet already gives both.
    const bool inPeek = [this] {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (qobject_cast<SorvelPeekSheet*>(ancestor))
                return true;
        return false;
    }();
    if (!inPeek) {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 10, 12, 6);
        auto* cancel = new SorvelButton(text("Cancel"), SorvelTextButtonStyle{});
        cancel->setObjectName(QStringLiteral("generation.cancel"));
        cancel->setRole(SorvelButton::Role::cancel);
        connect(cancel, &QAbstractButton::clicked, this, [this] { dismiss(); });
        row->addWidget(cancel, 0);
        auto* title = new ThemedText(actionTitle(), typeface(T::TextStyle::headline, T::Weight::semibold), C::textPrimary());
        title->setObjectName(QStringLiteral("generation.title"));
        title->setAlignment(Qt::AlignCenter);
        row->addWidget(title, 1);
        row->addSpacing(cancel->sizeHint().width());
        column->addWidget(bar);
    }

    auto card = [&](QList<QWidget*> items) {
        auto* holder = new QWidget;
        auto* outer = new QVBoxLayout(holder);
        outer->setContentsMargins(16, 16, 16, 16);
        auto* surface = new QWidget;
        surface->setObjectName(QStringLiteral("generation.card"));
        auto* inner = new QVBoxLayout(surface);
        inner->setSpacing(10);
        inner->setContentsMargins(16, 16, 16, 16);
        for (QWidget* item : items)
            inner->addWidget(item, 0, Qt::AlignHCenter);
        outer->addStretch(1);
        outer->addWidget(surface);
        outer->addStretch(1);
        return holder;
    };

    switch (state()) {
    case State::loading: {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("generation.loading"));
        auto* box = new QVBoxLayout(holder);
        box->addStretch(1);
        box->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()), 0, Qt::AlignHCenter);
        auto* label = new ThemedText(text("Loading…"), footnote(), C::textSecondary());
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        box->addStretch(1);
        column->addWidget(holder, 1);
        break;
    }
    case State::loadFailure: {
        auto* message = new ThemedText(viewModel_->errorMessage().value_or(QString()), footnote(), C::destructive());
        message->setObjectName(QStringLiteral("generation.loadError"));
        message->setAlignment(Qt::AlignCenter);
        auto* retry = new SorvelButton(text("Retry"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(QStringLiteral("generation.retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { viewModel_->loadFiles(); });
        column->addWidget(card({message, retry}), 1);
        break;
    }
    case State::noSource: {
        const bool processing = viewModel_->hasProcessingUpload();
        auto* heading = new ThemedText(processing ? text("Your upload is still processing")
                                                  : text("Take me to documents to upload a PDF or doc"),
                                       typeface(T::TextStyle::subheadline, T::Weight::semibold), C::textPrimary());
        heading->setObjectName(QStringLiteral("generation.noSource"));
        heading->setAlignment(Qt::AlignCenter);
        auto* body = new ThemedText(processing ? text("It will appear in Documents shortly — generation is already running.")
                                               : text("Upload a PDF or document in Documents to get started."),
                                    footnote(), C::textSecondary());
        body->setAlignment(Qt::AlignCenter);
        QList<QWidget*> items{static_cast<QWidget*>(heading), body};
        if (options_.onOpenDocuments) {
            auto* open = new SorvelButton(text("Open Documents"), SorvelPrimaryButtonStyle{});
            open->setObjectName(QStringLiteral("generation.openDocuments"));
            connect(open, &QAbstractButton::clicked, this, [this] {
                const auto onOpen = options_.onOpenDocuments;
                dismiss();
                onOpen();
            });
            items << open;
        }
        column->addWidget(card(items), 1);
        break;
    }
    case State::form:
        column->addWidget(buildForm(), 1);
        break;
    }
    return page;
}

QWidget* GenerationFlowView::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (options_.tool == Tool::quiz) {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 16, 0);
        const QPointer<GenerationFlowViewModel> model(viewModel_);
        auto* action = SorvelSegmentedControl::make<bool>(
            {false, true}, [](const bool& importing) { return importing ? text("Import existing") : text("Generate new"); },
            Binding<bool>{[model] { return model && model->importQuestions(); },
                          [model](const bool& on) {
                              if (model)
                                  model->setImportQuestions(on);
                          }},
            SorvelSegmentedControl::Appearance::inset);
        action->setObjectName(QStringLiteral("generation.action"));
        action->setAccessibleName(text("Quiz action"));
        row->addWidget(action);
        column->addWidget(bar);
    }

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 12, 16, 20);
    stack->setSpacing(20);
    if (options_.headerNote) {
        auto* note = new ThemedText(*options_.headerNote, footnote(), C::textSecondary());
        note->setObjectName(QStringLiteral("generation.headerNote"));
        stack->addWidget(note);
    }
    auto* recipeAndNotices = new QVBoxLayout;
    recipeAndNotices->setSpacing(10);
    recipeAndNotices->addWidget(buildRecipe());
    auto* notices = new QVBoxLayout;
    notices->setSpacing(4);
    scopeNotice_ = new ThemedText(QString(), footnote(), C::textSecondary());
    scopeNotice_->setObjectName(QStringLiteral("generation.scopeNotice"));
    priorImport_ = new ThemedText(QString(), footnote(), C::textSecondary());
    priorImport_->setObjectName(QStringLiteral("generation.priorImport"));
    errorLine_ = new ThemedText(QString(), footnote(), C::destructive());
    errorLine_->setObjectName(QStringLiteral("generation.error"));
    for (ThemedText* line : {scopeNotice_.data(), priorImport_.data(), errorLine_.data()}) {
        line->hide();
        notices->addWidget(line);
    }
    recipeAndNotices->addLayout(notices);
    stack->addLayout(recipeAndNotices);
    if (!(options_.tool == Tool::quiz && viewModel_->importQuestions()))
        stack->addWidget(buildCustomize());
    stack->addStretch(1);
    scroll->setWidget(body);
    scroll_ = scroll;
    column->addWidget(scroll, 1);
    column->addWidget(buildActionBar());
    return form;
}

QWidget* GenerationFlowView::buildRecipe()
{
    const GenerationRecipe recipe{*viewModel_, options_.tool};
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    if (!recipe.showsSourcePicker()) {
        auto* source = new ThemedText(recipe.sourceTitle(), typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary());
        source->setWrap(false);
        source->setObjectName(QStringLiteral("generation.row.source"));
        source->setAccessibleName(text("File"));
        column->addWidget(source);
    }
    auto* group = new SorvelRowGroup(SorvelRowGroupFill::muted);
    if (recipe.showsSourcePicker()) {
        QList<QString> ids;
        const QList<SetFile> eligible = viewModel_->eligibleFiles();
        for (const SetFile& file : eligible)
            ids << file.id;
        auto fileOf = [eligible](const QString& id) -> std::optional<SetFile> {
            for (const SetFile& file : eligible)
                if (file.id == id)
                    return file;
            return std::nullopt;
        };
        auto* menu = menuRow<QString>(
            QStringLiteral("generation.row.source"), text("File"), std::nullopt, recipe.sourceTitle(), ids,
            Binding<QString>{[model] { return model ? model->selectedFileHash().value_or(QString()) : QString(); },
                             [model](const QString& id) {
                                 if (model)
                                     model->setSelectedFileHash(id);
                             }},
            [fileOf](const QString& id) {
                const auto file = fileOf(id);
                return file ? file->fileName : QString();
            },
            [fileOf, model](const QString& id) -> std::optional<QString> {
                const auto file = fileOf(id);
                return file && model ? model->fileNote(*file) : std::nullopt;
            });
        group->addRow(menu);
    }

    auto textRow = [&](const QString& label, QLineEdit* edit, int width) {
        return rowLabel(label, std::nullopt, fieldBox(edit, width));
    };
    for (const Row row : recipe.rows()) {
        const QString label = GenerationRecipe::label(row);
        const QString value = recipe.value(row);
        const QString name = GenerationRecipe::identifier(row);
        switch (row) {
        case Row::count: {
            auto countMenu = [&](QWidget* label) {
                auto* menu = RecipeChoiceMenu::make<VM::QuestionCountChoice>(
                    VM::allQuestionCounts(),
                    {[model] { return model ? model->quizQuestionCountChoice() : VM::QuestionCountChoice::of(20); },
                     [model](const VM::QuestionCountChoice& choice) {
                         if (model)
                             model->setQuizQuestionCountChoice(choice);
                     }},
                    [](const VM::QuestionCountChoice& choice) { return VM::title(choice); }, {}, label);
                menu->setObjectName(name);
                menu->setAccessibleName(GenerationRecipe::label(Row::count));
                menu->setAccessibleDescription(value);
                return menu;
            };
            if (!viewModel_->quizQuestionCountChoice().isCustom()) {
                group->addRow(countMenu(rowLabel(label, std::nullopt, chip(value))));
                break;
            }
            auto* edit = field(viewModel_->quizCustomQuestionCountText(), QStringLiteral("30"),
                               QStringLiteral("generation.field.count"), text("Custom question count"));
            connect(edit, &QLineEdit::textEdited, this, [model](const QString& typed) {
                if (model)
                    model->setQuizCustomQuestionCountText(typed);
            });
            auto* values = new QWidget;
            auto* pair = new QHBoxLayout(values);
            pair->setContentsMargins(0, 0, 0, 0);
            pair->setSpacing(12);
            pair->addWidget(fieldBox(edit, 80));
            QWidget* compact = chip(value);
            compact->setMinimumHeight(44);
            pair->addWidget(countMenu(compact));
            group->addRow(rowLabel(label, std::nullopt, values));
            break;
        }
        case Row::format:
            group->addRow(menuRow<VM::QuizQuestionFormat>(
                name, label, std::nullopt, value, {VM::QuizQuestionFormat::shortAnswer, VM::QuizQuestionFormat::mcq},
                {[model] { return model ? model->quizQuestionFormat() : VM::QuizQuestionFormat::shortAnswer; },
                 [model](const VM::QuizQuestionFormat& v) {
                     if (model)
                         model->setQuizQuestionFormat(v);
                 }},
                [](const VM::QuizQuestionFormat& v) { return VM::title(v); }));
            break;
        case Row::correct:
            group->addRow(menuRow<VM::QuizAnswerMode>(
                name, label, std::nullopt, value,
                {VM::QuizAnswerMode::single, VM::QuizAnswerMode::multiple, VM::QuizAnswerMode::mixed},
                {[model] { return model ? model->quizAnswerMode() : VM::QuizAnswerMode::single; },
                 [model](const VM::QuizAnswerMode& v) {
                     if (model)
                         model->setQuizAnswerMode(v);
                 }},
                [](const VM::QuizAnswerMode& v) { return VM::title(v); }));
            break;
        case Row::scope:
            group->addRow(menuRow<VM::ScopeChoice>(
                name, label, std::nullopt, value, viewModel_->availableScopeChoices(),
                {[model] { return model ? model->scopeChoice() : VM::ScopeChoice::whole; },
                 [model](const VM::ScopeChoice& v) {
                     if (model)
                         model->setScopeChoice(v);
                 }},
                [](const VM::ScopeChoice& v) { return VM::title(v); }));
            break;
        case Row::pages: {
            auto* edit = field(viewModel_->pageSelectionText(), text("e.g. 1–5, 9"), name, label);
            connect(edit, &QLineEdit::textEdited, this, [model](const QString& typed) {
                if (model)
                    model->setPageSelectionText(typed);
            });
            group->addRow(textRow(label, edit, 128));
            break;
        }
        case Row::concept_: {
            auto* edit = field(viewModel_->semanticQuery(), text("e.g. membrane transport"), name, label);
            connect(edit, &QLineEdit::textEdited, this, [model](const QString& typed) {
                if (model)
                    model->setSemanticQuery(typed);
            });
            group->addRow(textRow(label, edit, 224));
            break;
        }
        case Row::section: {
            if (viewModel_->isLoadingChapters()) {
                auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary());
                spinner->setAccessibleName(text("Loading sections"));
                QWidget* loading = rowLabel(label, std::nullopt, spinner);
                loading->setObjectName(name);
                group->addRow(loading);
                break;
            }
            QList<QString> ids;
            for (const PdfChapter& chapter : viewModel_->chapters())
                ids << chapter.id;
            const QList<PdfChapter> chapters = viewModel_->chapters();
            group->addRow(menuRow<QString>(
                name, label, std::nullopt, value, ids,
                {[model] { return model ? model->selectedChapterId().value_or(QString()) : QString(); },
                 [model](const QString& id) {
                     if (model)
                         model->setSelectedChapterId(id);
                 }},
                [chapters](const QString& id) {
                    for (const PdfChapter& chapter : chapters)
                        if (chapter.id == id)
                            return VM::rangeLabel(chapter);
                    return QString();
                }));
            break;
        }
        case Row::difficulty:
            group->addRow(menuRow<VM::QuizDifficulty>(
                name, label, recipe.difficultyNote(), value,
                {VM::QuizDifficulty::supportive, VM::QuizDifficulty::calibrated, VM::QuizDifficulty::stretch},
                {[model] { return model ? model->quizDifficulty() : VM::QuizDifficulty::calibrated; },
                 [model](const VM::QuizDifficulty& v) {
                     if (model)
                         model->setQuizDifficulty(v);
                 }},
                [](const VM::QuizDifficulty& v) { return VM::title(v); },
                [](const VM::QuizDifficulty& v) -> std::optional<QString> { return VM::note(v); }));
            break;
        case Row::reveal:
            group->addRow(menuRow<VM::QuizRevealMode>(
                name, label, std::nullopt, value, {VM::QuizRevealMode::afterSubmit, VM::QuizRevealMode::onSelect},
                {[model] { return model ? model->quizRevealMode() : VM::QuizRevealMode::afterSubmit; },
                 [model](const VM::QuizRevealMode& v) {
                     if (model)
                         model->setQuizRevealMode(v);
                 }},
                [](const VM::QuizRevealMode& v) { return VM::title(v); },
                [](const VM::QuizRevealMode& v) -> std::optional<QString> { return VM::note(v); }));
            break;
        }
    }
    column->addWidget(group);
    if (options_.tool == Tool::quiz && viewModel_->importQuestions()) {
        auto* note = new ThemedText(text("Questions keep their original wording and format."), footnote(), C::textSecondary());
        note->setObjectName(QStringLiteral("generation.importNote"));
        column->addWidget(note);
    }
    return box;
}

QWidget* GenerationFlowView::buildCustomize()
{
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new SorvelRowGroup(SorvelRowGroupFill::muted);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(QStringLiteral("gearshape"), typeface(T::TextStyle::body), C::textPrimary()));
    row->addWidget(new ThemedText(text("Customize"), typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary()), 1);
    row->addWidget(new SymbolView(expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                  typeface(T::TextStyle::footnote, T::Weight::semibold), C::textSecondary()));
    auto* toggleButton = new SorvelButton(QString(), SorvelActionRowButtonStyle{});
    toggleButton->setContent(content);
    toggleButton->setObjectName(QStringLiteral("generation.customize"));
    toggleButton->setAccessibleName(text("Customize"));
    toggleButton->setAccessibleDescription(expanded_ ? text("Expanded") : text("Collapsed"));
    connect(toggleButton, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    header->addRow(toggleButton);
    column->addWidget(header);
    if (!expanded_)
        return box;

    auto* instructions = new QVBoxLayout;
    instructions->setSpacing(6);
    instructions->addWidget(
        new ThemedText(text("Formatting instructions (optional)"), typeface(T::TextStyle::subheadline, T::Weight::bold), C::textSecondary()));
    auto* edit = new QPlainTextEdit(viewModel_->promptInjection());
    edit->setObjectName(QStringLiteral("generation.field.instructions"));
    edit->setAccessibleName(text("Formatting instructions (optional)"));
    edit->setPlaceholderText(text("What to focus on or avoid"));
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * 3 + 20);
    edit->setMaximumHeight(line * 8 + 20);
    connect(edit, &QPlainTextEdit::textChanged, this, [model, edit] {
        if (model)
            model->setPromptInjection(edit->toPlainText());
    });
    instructions->addWidget(edit);
    column->addLayout(instructions);

    auto* group = new SorvelRowGroup(SorvelRowGroupFill::muted);
    switch (options_.tool) {
    case Tool::quiz: {
        const auto preset = viewModel_->quizCognitivePreset();
        group->addRow(menuRow<VM::CognitivePreset>(
            QStringLiteral("generation.cognitiveFocus"), text("Cognitive focus"), std::nullopt, VM::title(preset),
            VM::allCognitivePresets(),
            {[model] { return model ? model->quizCognitivePreset() : VM::CognitivePreset::automatic; },
             [model](const VM::CognitivePreset& v) {
                 if (model)
                     model->setQuizCognitivePreset(v);
             }},
            [](const VM::CognitivePreset& v) { return VM::title(v); },
            [](const VM::CognitivePreset& v) -> std::optional<QString> { return VM::note(v); }));
        group->addRow(padded(toggle(text("Group related questions"), viewModel_->quizGrouped(),
                                    QStringLiteral("generation.grouped"), [model](bool on) {
                                        if (model)
                                            model->setQuizGrouped(on);
                                    })));
        if (viewModel_->quizGrouped()) {
            auto* stepper = new QSpinBox;
            stepper->setObjectName(QStringLiteral("generation.groupSize"));
            stepper->setAccessibleName(text("Group size"));
            stepper->setRange(2, 5);
            stepper->setValue(viewModel_->quizTargetGroupSize());
            connect(stepper, &QSpinBox::valueChanged, this, [model](int size) {
                if (model)
                    model->setQuizTargetGroupSize(size);
            });
            group->addRow(rowLabel(text("Group size"), std::nullopt, stepper));
        }
        break;
    }
    case Tool::flashcards: {
        group->addRow(padded(toggle(text("Copy exam verbatim"), viewModel_->flashcardsCopyVerbatim(),
                                    QStringLiteral("generation.copyVerbatim"), [model](bool on) {
                                        if (model)
                                            model->setFlashcardsCopyVerbatim(on);
                                    })));
        group->addRow(padded(toggle(text("Keyword generation"), viewModel_->flashcardsUseKeywordGen(),
                                    QStringLiteral("generation.keywords"), [model](bool on) {
                                        if (model)
                                            model->setFlashcardsUseKeywordGen(on);
                                    })));
        auto* biteSize = toggle(text("Bite-size cards"), viewModel_->flashcardsBiteSize(), QStringLiteral("generation.biteSize"),
                                [model](bool on) {
                                    if (model)
                                        model->setFlashcardsBiteSize(on);
                                });
        biteSize->setEnabled(!viewModel_->flashcardsCopyVerbatim());
        group->addRow(padded(biteSize));
        break;
    }
    case Tool::studyGuide:
        group->addRow(padded(toggle(text("Copy verbatim"), viewModel_->studyGuideCopyVerbatim(),
                                    QStringLiteral("generation.studyGuideCopyVerbatim"), [model](bool on) {
                                        if (model)
                                            model->setStudyGuideCopyVerbatim(on);
                                    })));
        break;
    }
    column->addWidget(group);
    return box;
}

QWidget* GenerationFlowView::buildActionBar()
{
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* bar = new QWidget;
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(12, 10, 12, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (!(options_.tool == Tool::quiz && viewModel_->importQuestions())) {
        auto* caption = new ThemedText(text("AI strength"), typeface(T::TextStyle::caption, T::Weight::bold), C::textSecondary());
        caption->setWrap(false);
        row->addSpacing(6);
        row->addWidget(caption);
        auto* strength = SorvelSegmentedControl::make<VM::ReasoningTier>(
            {VM::ReasoningTier::fast, VM::ReasoningTier::pro}, [](const VM::ReasoningTier& tier) { return VM::title(tier); },
            Binding<VM::ReasoningTier>{[model] { return model ? model->reasoningTier() : VM::ReasoningTier::pro; },
                                       [model](const VM::ReasoningTier& tier) {
                                           if (model)
                                               model->setReasoningTier(tier);
                                       }},
            SorvelSegmentedControl::Appearance::inset);
        strength->setObjectName(QStringLiteral("generation.aiStrength"));
        strength->setAccessibleName(text("AI strength"));
        strength->setFixedWidth(scaled(128));
        row->addWidget(strength);
    }
    submit_ = new SorvelButton(actionTitle(), SorvelPrimaryButtonStyle{});
    submit_->setSymbol(QStringLiteral("sparkles"));
    submit_->setObjectName(QStringLiteral("generation.submit"));
    submit_->setDefault(true);
    submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(submit_, 1);
    outer->addLayout(row);
    return bar;
}

void GenerationFlowView::setExpanded(bool expanded)
{
    expanded_ = expanded;
    if (expanded) {
        chosenLarge_ = true;
        applySize();
    }
    render();
}

void GenerationFlowView::submit()
{
    if (viewModel_->isSubmitting())
        return;
    viewModel_->updateScope();
    awaitingOutcome_ = true;
    switch (options_.tool) {
    case Tool::flashcards:
        viewModel_->submitFlashcards();
        break;
    case Tool::quiz:
        viewModel_->submitQuiz();
        break;
    case Tool::studyGuide:
        viewModel_->submitStudyGuide();
        break;
    }
    // A check that failed before anything was sent leaves the sheet open at once.
    if (!viewModel_->isSubmitting())
        awaitingOutcome_ = false;
}

void GenerationFlowView::dismiss()
{
    viewModel_->cancelChapterLoad();
    emit dismissRequested();
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this)) {
        host->dismiss();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this))
        dialog->close();
}

} // namespace sorvel

#include "moc_GenerationFlowView.cpp"
