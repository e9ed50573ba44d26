/*
 * Builds every section of the setup screen once, then copies the view model's state into those
 * widgets each time refresh() runs. Data goes round in one direction: a control writes its choice
 * to the model, its session or its imports, and a later refresh() reads the result back. The
 * handlers do not repaint after writing to the model, so whoever owns this view has to call
 * refresh() when the model changes. Checkboxes and the practice box are written back with their
 * signals blocked, so a refresh is not taken for a learner's choice. The model is held by a
 * QPointer, and each handler checks it before use.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptSetupView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "moc_QuizAttemptSetupView.cpp"

#include <algorithm>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::stackOf;
using QuizViews::text;

// The position in this array is also the position in timerCells_ and in the grid, and the
// one-Tab-stop callback of the timer relies on that to turn a cell back into its minutes.
constexpr int timerMinutes[] = {5, 10, 15, 30, 45, 60};

// A tinted card or cell while selected, the surface (or muted) fill and plain border otherwise.
ButtonLook choiceLook(bool selected, const ThemeColor& idle)
{
    ButtonLook look;
    // These values suit the timer cells as they are. The mode cards start from the same look and
    // then replace the font, padding and width settings, so a change here can reach one group and
    // not the other.
    look.setsFont = true;
    look.textStyle = TextStyle::body;
    look.weight = Weight::regular;
    look.labelColor = Colors::textPrimary();
    look.shape = SorvelShape::roundedRect(12);
    look.fill = selected ? Colors::accentTint() : idle;
    look.outline = selected ? Colors::accentSoft() : Colors::border();
    look.expands = true;
    return look;
}

// The number of a preview row on a tinted circle.
class NumberDot : public QWidget {
public:
    // The number is turned into text once and never changes; a preview row keeps its number and
    // only its question is replaced.
    explicit NumberDot(qint64 number, QWidget* parent = nullptr) : QWidget(parent), number_(QString::number(number))
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colours are asked for during each paint instead of being stored, so the dot needs no
        // update of its own state when the theme's current colours differ.
        painter.setBrush(Colors::accentTint().current());
        painter.drawEllipse(QRectF(rect()));
        QFont font = Theme::Typography::caption().font();
        font.setBold(true);
        painter.setFont(font);
        // The pen was switched off so the circle has no outline. Text is drawn with the pen, so it
        // must be set again before drawText or the number would not appear.
        painter.setPen(Colors::accentText().current());
        painter.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

} // namespace

// A question of the ungraded review: its text and options, then its suggested answer or the button
// that asks for one.
class QuizAttemptSetupView::UngradedRow : public QWidget {
public:
    // Everything that depends only on the question is written here, once. What can change later,
    // the suggested answer and the button, is left empty until set() is called, so a new row needs
    // one set() before it is shown.
    UngradedRow(QuizAttemptSetupView* setup, const QuizQuestion& question)
    {
        setObjectName(QStringLiteral("quiz.ungraded.") + question.id());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(new MarkdownText(question.question(), TextStyle::body, Weight::regular, Colors::textPrimary(),
                                           MarkdownTheme::fromTokens()));
        // A question without options counts as having an empty list, so the row goes straight from
        // the question to the answer part.
        for (const QString& option : question.options().value_or(QList<QString>{}))
            column->addWidget(new MarkdownText(option, TextStyle::footnote, Weight::regular, Colors::textSecondary(),
                                               MarkdownTheme::fromTokens()));
        suggestedNote_ = label(text("AI-generated suggested answer · Not a source answer"), TextStyle::footnote,
                               Colors::textPrimary());
        column->addWidget(suggestedNote_);
        answer_ = new MarkdownText(QString(), TextStyle::footnote, Weight::regular, Colors::textPrimary(),
                                   MarkdownTheme::fromTokens());
        answer_->setObjectName(QStringLiteral("quiz.ungraded.answer.") + question.id());
        column->addWidget(answer_);
        generate_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{});
        generate_->setObjectName(QStringLiteral("quiz.ungraded.generate.") + question.id());
        // The handler holds its own copies of the guarded model pointer and the question id, and
        // nothing of the row. The setup view is the context object, so the connection also ends
        // with that view.
        connect(generate_, &QAbstractButton::clicked, setup, [model = setup->model_, id = question.id()] {
            if (model)
                model->imports().generateSuggestedAnswer(id);
        });
        column->addWidget(generate_, 0, Qt::AlignLeft);
    }
    // Puts the row in one of three states: with a suggestion, the note and answer show and the
    // button is hidden; without one, the button shows, either ready or, while generating, turned
    // off with its progress text. The generating flag is one for the whole quiz, so the buttons of
    // all rows without a suggestion turn off together while one answer is being made.
    void set(const std::optional<QString>& suggested, bool generating)
    {
        suggestedNote_->setVisible(suggested.has_value());
        answer_->setVisible(suggested.has_value());
        // The property remembers the text last handed to the Markdown widget, so a refresh with
        // the same answer does not set it again. Before the first answer it reads as an empty
        // string, which matches the empty text the widget was made with.
        if (suggested && answer_->property("sorvel.text").toString() != *suggested) {
            answer_->setText(*suggested);
            answer_->setProperty("sorvel.text", *suggested);
        }
        generate_->setVisible(!suggested);
        generate_->setText(generating ? text("Generating suggested answer…") : text("Generate suggested answer"));
        generate_->setEnabled(!generating);
    }

private:
    ThemedText* suggestedNote_;
    MarkdownText* answer_;
    SorvelButton* generate_;
};

// Creates the start bar first, then the sections, then fills them. With a null model the widgets
// are still built, but refresh() returns at once and leaves them with their initial texts.
QuizAttemptSetupView::QuizAttemptSetupView(QuizAttemptViewModel* model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("quiz.setup"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(24);
    // Made here, so it is never a window of its own; the screen lays it out under the column.
    startBar_ = new QWidget(this);
    startBar_->setObjectName(QStringLiteral("quiz.setup.startBar"));
    auto* bar = new QVBoxLayout(startBar_);
    bar->setContentsMargins(24, 12, 24, 24);
    start_ = new SorvelButton(QString(), SorvelPrimaryButtonStyle{}, startBar_);
    start_->setObjectName(QStringLiteral("quiz.setup.start"));
    connect(start_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->session().start();
    });
    bar->addWidget(start_);
    // The order matters: refresh() writes to widgets that build() creates, and most of those
    // pointers have no value until build() has run.
    build();
    refresh();
}

// The guarded pointer covers both ways the bar can end. If another parent has already destroyed
// it, the pointer is null and delete does nothing. If it is still alive, deleting it here takes it
// out of its parent's children, so it is not destroyed a second time.
QuizAttemptSetupView::~QuizAttemptSetupView()
{
    // A bar the screen laid out goes with this view all the same.
    delete startBar_.data();
}

// Creates the sections from top to bottom, including those the current quiz does not need, because
// refresh() only shows and hides them. Labels made with an empty text here get their wording
// there.
void QuizAttemptSetupView::build()
{
    QWidget* header = QuizViews::stack(10);
    title_ = label(QString(), TextStyle::largeTitle, Colors::textPrimary(), Weight::bold);
    title_->setObjectName(QStringLiteral("quiz.setup.title"));
    stackOf(header)->addWidget(title_);
    count_ = label(QString(), TextStyle::subheadline, Colors::textSecondary());
    stackOf(header)->addWidget(count_);
    column_->addWidget(header);

    // The imported question bank's status.
    importSummary_ = label(QString(), TextStyle::footnote, Colors::textSecondary());
    importSummary_->setObjectName(QStringLiteral("quiz.import.summary"));
    column_->addWidget(importSummary_);
    importFigures_ = label(QString(), TextStyle::footnote, Colors::textSecondary());
    importFigures_->setObjectName(QStringLiteral("quiz.import.figures"));
    column_->addWidget(importFigures_);
    failedPages_ = label(text("Retry failed pages before starting practice. Your imported questions stay in this quiz."),
                         TextStyle::footnote, Colors::textPrimary());
    column_->addWidget(failedPages_);
    // The label stays empty because refresh() switches between the idle and the busy wording.
    importRetry_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{});
    importRetry_->setObjectName(QStringLiteral("quiz.import.retry"));
    connect(importRetry_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->imports().retryImport();
    });
    // Turned off while the retry is sent, it keeps the keyboard for when it is on again.
    KeyboardConventions::keepKeyboardWhileOff(importRetry_);
    column_->addWidget(importRetry_, 0, Qt::AlignLeft);
    importError_ = label(QString(), TextStyle::footnote, Colors::destructive());
    importError_->setObjectName(QStringLiteral("quiz.import.error"));
    column_->addWidget(importError_);
    importCheck_ = new SorvelButton(text("Check status"), SorvelTextButtonStyle{});
    importCheck_->setObjectName(QStringLiteral("quiz.import.checkStatus"));
    connect(importCheck_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->imports().checkImportRetryStatus();
    });
    column_->addWidget(importCheck_, 0, Qt::AlignLeft);

    // The questions without a source answer.
    QWidget* group = QuizViews::stack(0);
    ungradedToggle_ = new SorvelButton(QString(), SorvelTextButtonStyle{});
    ungradedToggle_->setObjectName(QStringLiteral("quiz.ungraded.toggle"));
    ungradedToggle_->setCheckable(true);
    connect(ungradedToggle_, &QAbstractButton::clicked, this, [this] {
        // The open state belongs to this view and not to the model, so no model change will follow
        // the click and the handler has to refresh by itself. The button's own check mark flips
        // with the click too; refresh() then sets it from ungradedOpen_, which is the value that
        // counts.
        ungradedOpen_ = !ungradedOpen_;
        refresh();
    });
    stackOf(group)->addWidget(ungradedToggle_, 0, Qt::AlignLeft);
    ungradedList_ = QuizViews::stack(16);
    ungradedList_->setObjectName(QStringLiteral("quiz.ungraded.list"));
    stackOf(ungradedList_)->setContentsMargins(0, 10, 0, 0);
    ungradedError_ = label(QString(), TextStyle::footnote, Colors::destructive());
    ungradedError_->setObjectName(QStringLiteral("quiz.ungraded.error"));
    // The error label sits inside the list, above the rows, so closing the group hides the message
    // along with them.
    stackOf(ungradedList_)->addWidget(ungradedError_);
    ungradedRows_ = new SorvelKeyedBox;
    ungradedRows_->setSpacing(16);
    stackOf(ungradedList_)->addWidget(ungradedRows_);
    stackOf(group)->addWidget(ungradedList_);
    ungraded_ = sorvelPanel(group, 16);
    ungraded_->setObjectName(QStringLiteral("quiz.ungraded"));
    column_->addWidget(ungraded_);

    // Mode.
    QWidget* modes = QuizViews::stack(16);
    stackOf(modes)->addWidget(label(text("Mode"), TextStyle::body, Colors::textPrimary(), Weight::semibold));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    struct Card {
        QuizReviewMode mode;
        const char* title;
        const char* subtitle;
        const char* name;
    };
    // The last field ends up in the object name, giving "quiz.setup.mode.quiz" and
    // "quiz.setup.mode.test". The test card has to stay last, since testCard_ is taken from the
    // end of modeCards_.
    const Card shownCards[] = {{QuizReviewMode::quiz, "Quiz Mode", "Instant feedback after each multiple-choice question.", "quiz"},
                               {QuizReviewMode::test, "Test Mode", "Hide correctness until the end.", "test"}};
    for (const Card& card : shownCards) {
        const QuizReviewMode mode = card.mode;
        const QPointer<QuizAttemptViewModel> model = model_;
        // The look is a function that reads the selected mode from the model when it is asked, so
        // the card stores no selected state. It captures a guarded pointer, and a model that is
        // gone simply gives the unselected look.
        auto* button = new SorvelButton(QString(), [model, mode](const SorvelButton&) {
            ButtonLook look = choiceLook(model && model->state().selectedMode == mode, Colors::surface());
            look.setsFont = false;
            look.padding = QMarginsF(16, 16, 16, 16);
            look.fullWidth = true;
            look.expands = false;
            return look;
        });
        QWidget* content = QuizViews::stack(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(label(text(card.title), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold), 1);
        auto* mark = new SymbolView(QStringLiteral("circle"), [] { return Theme::Typography::subheadline().font(); },
                                    Colors::textSecondary());
        mark->setFixedSize(18, 18);
        top->addWidget(mark);
        stackOf(content)->addLayout(top);
        stackOf(content)->addWidget(label(text(card.subtitle), TextStyle::caption, Colors::textSecondary()));
        button->setContent(content);
        // The button's own text is empty, as the title is a label inside its content, so assistive
        // tools need the name set here.
        button->setAccessibleName(text(card.title));
        button->setObjectName(QStringLiteral("quiz.setup.mode.") + QString::fromLatin1(card.name));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            if (model_)
                model_->setSelectedMode(mode);
        });
        // modeMarks_ and modeCards_ are filled in the same pass and must stay the same length and
        // order: a card's index is used below to find its mode in modeMarks_.
        modeMarks_.append({mark, int(mode)});
        modeCards_.append(button);
        cards->addWidget(button, 1);
    }
    testCard_ = modeCards_.last();
    stackOf(modes)->addLayout(cards);
    // One choice of several: one Tab stop, the arrows moving the choice.
    KeyboardConventions::makeChoicesOneTabStop(modes, [this](const QWidget* member) {
        // A widget that is not one of the cards makes std::find return the end, so the index
        // equals the list's size. With two cards that is 2, the check 2 < 2 fails, and the widget
        // is reported as not chosen without reading past the list.
        const qsizetype at = std::find(modeCards_.cbegin(), modeCards_.cend(), member) - modeCards_.cbegin();
        return model_ && at < modeMarks_.size() && int(model_->state().selectedMode) == modeMarks_[at].second;
    });
    modesPanel_ = sorvelPanel(modes, 16);
    column_->addWidget(modesPanel_);

    // Attempt setup.
    QWidget* setup = QuizViews::stack(16);
    stackOf(setup)->addWidget(label(text("Attempt setup"), TextStyle::body, Colors::textPrimary(), Weight::semibold));
    practiceRow_ = QuizViews::stack(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(label(text("Questions to practice now"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold), 1);
    practice_ = new QComboBox;
    practice_->setObjectName(QStringLiteral("quiz.setup.practiceCount"));
    practice_->setAccessibleName(text("Questions to practice now"));
    // QComboBox emits activated only when the user picks an item, not when the index is set from
    // code, so filling the box in refresh() does not write a count. The count comes from the
    // item's data, never from its translated label.
    connect(practice_, &QComboBox::activated, this, [this](int index) {
        if (model_)
            model_->setImportPracticeCount(practice_->itemData(index).toLongLong());
    });
    row->addWidget(practice_);
    stackOf(practiceRow_)->addLayout(row);
    stackOf(practiceRow_)->addWidget(
        label(text("All imported questions remain saved."), TextStyle::footnote, Colors::textSecondary()));
    stackOf(setup)->addWidget(practiceRow_);
    shuffleQuestions_ = new QCheckBox(text("Shuffle questions"));
    shuffleQuestions_->setObjectName(QStringLiteral("quiz.setup.shuffleQuestions"));
    // Unlike activated, toggled also fires when code changes the box. The comparison drops a
    // change that the model already holds, in addition to the signal blocking in refresh().
    connect(shuffleQuestions_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_ && model_->state().shuffleQuestions != on)
            model_->setShuffleQuestions(on);
    });
    stackOf(setup)->addWidget(shuffleQuestions_);
    shuffleAnswers_ = new QCheckBox(text("Shuffle answers"));
    shuffleAnswers_->setObjectName(QStringLiteral("quiz.setup.shuffleAnswers"));
    // While the answer order is locked, the box shows off whatever the stored choice is. Taking a
    // toggle in that state would overwrite the stored choice with the displayed one, so it is
    // ignored.
    connect(shuffleAnswers_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_ && !model_->session().keepsAnswerOrder() && model_->state().shuffleAnswers != on)
            model_->setShuffleAnswers(on);
    });
    stackOf(setup)->addWidget(shuffleAnswers_);
    timer_ = QuizViews::stack(8);
    stackOf(timer_)->addWidget(label(text("Timer"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Counts cells across the loop to place them three to a row. The 45-minute choice is the
    // fifth, so its cell is 4, giving row 4 / 3 = 1 and column 4 % 3 = 1, the middle of the second
    // row.
    int cell = 0;
    for (const int minutes : timerMinutes) {
        const QPointer<QuizAttemptViewModel> model = model_;
        auto* button = new SorvelButton(text("%1m").arg(minutes), [model, minutes](const SorvelButton&) {
            ButtonLook look = choiceLook(model && model->state().selectedTimerDurationMinutes == minutes,
                                         Colors::surfaceMuted());
            look.padding = QMarginsF(0, 10, 0, 10);
            return look;
        });
        button->setObjectName(QStringLiteral("quiz.setup.timer.%1").arg(minutes));
        connect(button, &QAbstractButton::clicked, this, [this, minutes] {
            if (model_)
                model_->setSelectedTimerDurationMinutes(minutes);
        });
        timerCells_.append(button);
        grid->addWidget(button, cell / 3, cell % 3);
        ++cell;
    }
    stackOf(timer_)->addLayout(grid);
    KeyboardConventions::makeChoicesOneTabStop(timer_, [this](const QWidget* member) {
        // The same lookup as for the mode cards, but the index goes straight into timerMinutes.
        // The bound is the number of cells, which equals the array's length because the loop above
        // makes one cell per entry.
        const qsizetype at = std::find(timerCells_.cbegin(), timerCells_.cend(), member) - timerCells_.cbegin();
        return model_ && at < timerCells_.size() && model_->state().selectedTimerDurationMinutes == timerMinutes[at];
    });
    stackOf(setup)->addWidget(timer_);
    setupPanel_ = sorvelPanel(setup, 16);
    column_->addWidget(setupPanel_);

    // Preview: the first three questions.
    QWidget* preview = QuizViews::stack(10);
    stackOf(preview)->addWidget(label(text("Preview"), TextStyle::body, Colors::textPrimary(), Weight::semibold));
    // The three rows always exist, even for a shorter quiz; refresh() hides those without a
    // question. Each is kept with its Markdown widget so that the text can be replaced without
    // searching the layout.
    for (int i = 0; i < 3; ++i) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new NumberDot(i + 1), 0, Qt::AlignTop);
        auto* question = new MarkdownText(QString(), TextStyle::footnote, Weight::regular, Colors::textSecondary(),
                                          MarkdownTheme::fromTokens());
        layout->addWidget(question, 1);
        stackOf(preview)->addWidget(line);
        previewRows_.append({line, question});
    }
    previewPanel_ = sorvelPanel(preview, 16);
    column_->addWidget(previewPanel_);
    // The stretch takes the spare height, so the panels stay at the top when few of them are
    // visible.
    column_->addStretch(1);
}

// Brings every widget in line with the model and can be called any number of times. It changes no
// option in the model. Costly or disruptive updates, such as Markdown texts, the practice list and
// the check marks, are made only when the value differs from what is shown.
void QuizAttemptSetupView::refresh()
{
    if (!model_)
        return;
    const auto& state = model_->state();
    // This one list gives the question count, the practice counts, the preview and the decision
    // whether there is anything to start, so those parts cannot disagree within a refresh.
    const QList<QuizQuestion> questions = model_->orderedQuestions();
    title_->setText(QuizAttemptLooks::setupTitle(*model_));
    count_->setText(QCoreApplication::translate("Quizzes", "%Ln questions", nullptr,
                                                pluralCount(questions.size())));

    // The imported question bank's status.
    const QuizImportSummary* summary = state.quiz && state.quiz->importSummary ? &*state.quiz->importSummary : nullptr;
    importSummary_->setVisible(summary);
    // A quiz without an import summary, or a summary without a list of figures, counts as 0
    // unavailable figures, which hides the line.
    const qint64 unavailable = summary && summary->unavailableFigureIds ? summary->unavailableFigureIds->size() : 0;
    importFigures_->setVisible(unavailable > 0);
    const bool failedPages = summary && !summary->failedPageIndices.isEmpty();
    failedPages_->setVisible(failedPages);
    importRetry_->setVisible(failedPages);
    // A retry is under way from either sign: the request is being posted, or a request id is held.
    // The second also brings up the status check, so while posting without an id the retry button
    // reads as busy but there is nothing yet to check.
    const bool busy = model_->imports().importRetryPosting() || model_->imports().importRequestId().has_value();
    importError_->setVisible(failedPages && model_->imports().importRetryError().has_value());
    importCheck_->setVisible(failedPages && model_->imports().importRequestId().has_value());
    // Without a summary the texts are left as they were, which does not show because each of these
    // widgets has just been hidden.
    if (summary) {
        importSummary_->setText(model_->imports().importSummaryText());
        importFigures_->setText(QCoreApplication::translate(
            "Quizzes", "%Ln source images could not be recovered. Check the source PDF.", nullptr,
            pluralCount(unavailable)));
        importRetry_->setText(busy ? text("Retrying failed pages…") : text("Retry failed pages"));
        importRetry_->setEnabled(!busy);
        importError_->setText(model_->imports().importRetryError().value_or(QString()));
    }

    // The questions without a source answer, a row each, kept by question.
    const QList<QuizQuestion> ungraded = model_->questionsWithoutSourceAnswer();
    ungraded_->setVisible(!ungraded.isEmpty());
    // When the list becomes empty the whole panel is hidden and its rows are left untouched; they
    // are matched against the questions again the next time there are some.
    if (!ungraded.isEmpty()) {
        ungradedToggle_->setText(QCoreApplication::translate("Quizzes", "Ungraded review · %Ln without a source answer",
                                                             nullptr, pluralCount(ungraded.size())));
        ungradedToggle_->setSymbol(ungradedOpen_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        ungradedToggle_->setChecked(ungradedOpen_);
        ungradedList_->setVisible(ungradedOpen_);
        ungradedError_->setVisible(state.errorMessage.has_value());
        ungradedError_->setText(state.errorMessage.value_or(QString()));
        const bool generating = model_->imports().isGeneratingSuggestedAnswer();
        // The two branches have different types, so the result is a temporary optional holding a
        // copy, not a reference into the quiz. Binding it to a const reference keeps it alive to
        // the end of this block, which covers its use in the lambdas below.
        const auto& suggested = state.quiz ? state.quiz->suggestedAnswers : std::nullopt;
        // Used for both new and existing rows, so the two cannot be filled differently. A question
        // whose id is not in the map gets no suggestion and therefore shows its generate button.
        const auto update = [&](UngradedRow& row, const QuizQuestion& question) {
            const QString id = question.id();
            row.set(suggested && suggested->contains(id) ? std::optional(suggested->value(id)) : std::nullopt, generating);
        };
        ungradedRows_->setRows(
            ungraded, [](const QuizQuestion& question) { return question.id(); },
            [&](const QuizQuestion& question) {
                // The first argument is not the row's parent. It lends the row its model pointer
                // and serves as the context of the button's connection.
                auto* row = new UngradedRow(this, question);
                update(*row, question);
                return row;
            },
            update);
    }

    // Without questions only the title, the count and whichever import and ungraded parts apply
    // remain visible.
    const bool hasQuestions = !questions.isEmpty();
    modesPanel_->setVisible(hasQuestions);
    setupPanel_->setVisible(hasQuestions);
    previewPanel_->setVisible(hasQuestions);
    // This only shows or hides the card. The selected mode is not changed here, so keeping it to a
    // mode that is allowed is up to the model.
    testCard_->setVisible(model_->session().allowsTestMode());
    for (const auto& [mark, mode] : std::as_const(modeMarks_)) {
        const bool selected = int(state.selectedMode) == mode;
        mark->setSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        mark->setColor(selected ? Colors::accentText() : Colors::textSecondary());
    }
    // The cards and timer cells work out their look from the model and get no new value here, so
    // they have to be told to repaint or the old selection would stay on screen.
    for (auto* card : std::as_const(modeCards_))
        card->update();
    for (auto* cell : std::as_const(timerCells_))
        cell->update();

    practiceRow_->setVisible(model_->isImportedQuiz());
    QList<qint64> counts;
    const auto options = QuizAttemptLooks::practiceCountOptions(questions.size());
    for (const auto& option : options)
        counts.append(option.value);
    // The list is rebuilt only when the offered counts differ from the last ones, because clearing
    // the box loses its current item.
    if (counts != practiceCounts_) {
        const QSignalBlocker quiet(practice_);
        practice_->clear();
        // The value is stored as a qint64 variant, the same type the lookup below searches with
        // and the handler reads.
        for (const auto& option : options)
            practice_->addItem(option.label, QVariant::fromValue<qint64>(option.value));
        practiceCounts_ = counts;
    }
    // After a rebuild the box stands on its first item, so the stored count has to be found again.
    // A count that is not among the options gives -1 and leaves the box where it is.
    const int index = practice_->findData(QVariant::fromValue<qint64>(state.importPracticeCount));
    if (index >= 0 && index != practice_->currentIndex()) {
        const QSignalBlocker quiet(practice_);
        practice_->setCurrentIndex(index);
    }
    if (shuffleQuestions_->isChecked() != state.shuffleQuestions) {
        // Without the blocker, setting the check mark would emit toggled and run the handler that
        // writes to the model.
        const QSignalBlocker quiet(shuffleQuestions_);
        shuffleQuestions_->setChecked(state.shuffleQuestions);
    }
    // A locked answer order shows off and takes no change; the stored choice is kept.
    shuffleAnswers_->setEnabled(!model_->session().keepsAnswerOrder());
    // With a stored choice of true and a locked order this is false, so the box goes off; once the
    // lock ends the next refresh turns it on again from the stored choice.
    const bool shuffled = !model_->session().keepsAnswerOrder() && state.shuffleAnswers;
    if (shuffleAnswers_->isChecked() != shuffled) {
        const QSignalBlocker quiet(shuffleAnswers_);
        shuffleAnswers_->setChecked(shuffled);
    }
    timer_->setVisible(state.selectedMode == QuizReviewMode::test);
    for (qsizetype i = 0; i < previewRows_.size(); ++i) {
        const auto& [line, question] = previewRows_[i];
        // For a quiz of two questions the indexes 0 and 1 are shown, and at 2 the test 2 < 2 hides
        // the third row. The same test guards the list access below.
        line->setVisible(i < questions.size());
        if (i < questions.size()) {
            line->setObjectName(QStringLiteral("quiz.setup.preview.") + questions[i].id());
            // The text last shown is remembered on the line widget, so the Markdown is set again
            // only when another question moves into this place, for example after a change of
            // order.
            if (line->property("sorvel.text").toString() != questions[i].question()) {
                question->setText(questions[i].question());
                line->setProperty("sorvel.text", questions[i].question());
            }
        }
    }

    startBar_->setVisible(hasQuestions);
    start_->setText(QuizAttemptLooks::startButtonLabel(state.selectedMode));
    // These are the same two conditions that make the retry button busy, so Start stays off for as
    // long as a retry is being posted or has a request id.
    start_->setEnabled(!model_->imports().importRetryPosting() && !model_->imports().importRequestId());
}

} // namespace sorvel
