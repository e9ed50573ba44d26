#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptSetupView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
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

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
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

constexpr int timerMinutes[] = {5, 10, 15, 30, 45, 60};

// A tinted card or cell while selected, the surface (or muted) fill and plain border otherwise.
ButtonLook choiceLook(bool selected, const ThemeColor& idle)
{
    ButtonLook look;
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
        painter.setBrush(Colors::accentTint().current());
        painter.drawEllipse(QRectF(rect()));
        QFont font = Theme::Typography::caption().font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Colors::accentText().current());
        painter.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

} // namespace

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
    refresh();
}

QuizAttemptSetupView::~QuizAttemptSetupView()
{
    // A bar the screen laid out goes with this view all the same.
    delete startBar_.data();
}

QuizAttemptSetupView::Key QuizAttemptSetupView::keyNow() const
{
    Key key;
    if (!model_)
        return key;
    key.title = QuizAttemptLooks::setupTitle(*model_);
    for (const auto& question : model_->orderedQuestions())
        key.questionIds.append(question.id());
    key.imported = model_->isImportedQuiz();
    key.testAllowed = model_->session().allowsTestMode();
    key.locked = model_->session().keepsAnswerOrder();
    const auto& state = model_->state();
    if (state.quiz && state.quiz->importSummary) {
        const QuizImportSummary& summary = *state.quiz->importSummary;
        key.hasImportSummary = true;
        key.importSummary = model_->imports().importSummaryText();
        key.unavailableFigures = summary.unavailableFigureIds ? summary.unavailableFigureIds->size() : 0;
        key.hasFailedPages = !summary.failedPageIndices.isEmpty();
        key.retryPosting = model_->imports().importRetryPosting();
        key.retryRequest = model_->imports().importRequestId();
        key.retryError = model_->imports().importRetryError();
    }
    for (const auto& question : model_->questionsWithoutSourceAnswer()) {
        key.ungradedIds.append(question.id());
        if (state.quiz && state.quiz->suggestedAnswers && state.quiz->suggestedAnswers->contains(question.id()))
            key.suggestedIds.append(question.id());
    }
    if (!key.ungradedIds.isEmpty()) {
        key.generating = model_->imports().isGeneratingSuggestedAnswer();
        key.error = state.errorMessage;
        key.ungradedOpen = ungradedOpen_;
    }
    return key;
}

void QuizAttemptSetupView::refresh()
{
    if (!model_)
        return;
    const Key key = keyNow();
    if (built_ != key)
        rebuild(key);
    updateInPlace();
}

void QuizAttemptSetupView::rebuild(const Key& key)
{
    const QuizViews::KeepFocus keep(this);
    built_ = key;
    modeMarks_.clear();
    modeCards_.clear();
    timerCells_.clear();
    shuffleQuestions_ = shuffleAnswers_ = nullptr;
    practice_ = nullptr;
    timer_ = nullptr;
    QuizViews::clear(column_);

    QWidget* header = QuizViews::stack(10);
    auto* title = label(key.title, TextStyle::largeTitle, Colors::textPrimary(), Weight::bold);
    title->setObjectName(QStringLiteral("quiz.setup.title"));
    stackOf(header)->addWidget(title);
    stackOf(header)->addWidget(
        label(QCoreApplication::translate("Quizzes", "%Ln questions", nullptr,
                                          int(std::min<qsizetype>(key.questionIds.size(), INT_MAX))),
              TextStyle::subheadline, Colors::textSecondary()));
    column_->addWidget(header);
    if (key.hasImportSummary)
        addImportStatus(key);
    if (!key.ungradedIds.isEmpty())
        addUngradedReview(key);

    const QList<QuizQuestion> questions = model_->orderedQuestions();
    if (questions.isEmpty()) {
        column_->addStretch(1);
        return;
    }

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
    QList<Card> shownCards{{QuizReviewMode::quiz, "Quiz Mode", "Instant feedback after each MCQ.", "quiz"}};
    if (key.testAllowed)
        shownCards.append({QuizReviewMode::test, "Test Mode", "Hide correctness until the end.", "test"});
    for (const Card& card : shownCards) {
        const QuizReviewMode mode = card.mode;
        const QPointer<QuizAttemptViewModel> model = model_;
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
        button->setAccessibleName(text(card.title));
        button->setObjectName(QStringLiteral("quiz.setup.mode.") + QString::fromLatin1(card.name));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            if (model_)
                model_->setSelectedMode(mode);
        });
        modeMarks_.append({mark, int(mode)});
        modeCards_.append(button);
        cards->addWidget(button, 1);
    }
    stackOf(modes)->addLayout(cards);
    column_->addWidget(sorvelPanel(modes, 16));

    // Attempt setup.
    QWidget* setup = QuizViews::stack(16);
    stackOf(setup)->addWidget(label(text("Attempt setup"), TextStyle::body, Colors::textPrimary(), Weight::semibold));
    if (key.imported) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(
            label(text("Questions to practice now"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold),
            1);
        practice_ = new QComboBox;
        practice_->setObjectName(QStringLiteral("quiz.setup.practiceCount"));
        practice_->setAccessibleName(text("Questions to practice now"));
        for (const auto& option : QuizAttemptLooks::practiceCountOptions(questions.size()))
            practice_->addItem(option.label, QVariant::fromValue<qint64>(option.value));
        connect(practice_, &QComboBox::activated, this, [this](int index) {
            if (model_ && practice_)
                model_->setImportPracticeCount(practice_->itemData(index).toLongLong());
        });
        row->addWidget(practice_);
        stackOf(setup)->addLayout(row);
        stackOf(setup)->addWidget(
            label(text("All imported questions remain saved."), TextStyle::footnote, Colors::textSecondary()));
    }
    shuffleQuestions_ = new QCheckBox(text("Shuffle questions"));
    shuffleQuestions_->setObjectName(QStringLiteral("quiz.setup.shuffleQuestions"));
    connect(shuffleQuestions_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_ && model_->state().shuffleQuestions != on)
            model_->setShuffleQuestions(on);
    });
    stackOf(setup)->addWidget(shuffleQuestions_);
    shuffleAnswers_ = new QCheckBox(text("Shuffle answers"));
    shuffleAnswers_->setObjectName(QStringLiteral("quiz.setup.shuffleAnswers"));
    // A locked answer order shows off and takes no change; the stored choice is kept.
    shuffleAnswers_->setEnabled(!key.locked);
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
    stackOf(setup)->addWidget(timer_);
    column_->addWidget(sorvelPanel(setup, 16));

    // Preview.
    QWidget* preview = QuizViews::stack(10);
    stackOf(preview)->addWidget(label(text("Preview"), TextStyle::body, Colors::textPrimary(), Weight::semibold));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, questions.size()); ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("quiz.setup.preview.") + questions[i].id());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new NumberDot(i + 1), 0, Qt::AlignTop);
        line->addWidget(new MarkdownText(questions[i].question(), TextStyle::footnote, Weight::regular,
                                         Colors::textSecondary(), MarkdownTheme::fromTokens()),
                        1);
        stackOf(preview)->addWidget(row);
    }
    column_->addWidget(sorvelPanel(preview, 16));

    column_->addStretch(1);
}

void QuizAttemptSetupView::addImportStatus(const Key& key)
{
    auto* summary = label(key.importSummary, TextStyle::footnote, Colors::textSecondary());
    summary->setObjectName(QStringLiteral("quiz.import.summary"));
    column_->addWidget(summary);
    if (key.unavailableFigures > 0) {
        auto* figures = label(
            QCoreApplication::translate("Quizzes", "%Ln source images could not be recovered. Check the source PDF.",
                                        nullptr, int(std::min<qint64>(key.unavailableFigures, INT_MAX))),
            TextStyle::footnote, Colors::textSecondary());
        figures->setObjectName(QStringLiteral("quiz.import.figures"));
        column_->addWidget(figures);
    }
    if (!key.hasFailedPages)
        return;
    column_->addWidget(
        label(text("Retry failed pages before starting practice. Your imported questions stay in this quiz."),
              TextStyle::footnote, Colors::textPrimary()));
    const bool busy = key.retryPosting || key.retryRequest.has_value();
    auto* retry = new SorvelButton(busy ? text("Retrying failed pages…") : text("Retry failed pages"),
                                   SorvelSecondaryButtonStyle{});
    retry->setObjectName(QStringLiteral("quiz.import.retry"));
    retry->setEnabled(!busy);
    connect(retry, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->imports().retryImport();
    });
    column_->addWidget(retry, 0, Qt::AlignLeft);
    if (key.retryError) {
        auto* error = label(*key.retryError, TextStyle::footnote, Colors::destructive());
        error->setObjectName(QStringLiteral("quiz.import.error"));
        column_->addWidget(error);
    }
    if (key.retryRequest) {
        auto* check = new SorvelButton(text("Check status"), SorvelTextButtonStyle{});
        check->setObjectName(QStringLiteral("quiz.import.checkStatus"));
        connect(check, &QAbstractButton::clicked, this, [this] {
            if (model_)
                model_->imports().checkImportRetryStatus();
        });
        column_->addWidget(check, 0, Qt::AlignLeft);
    }
}

void QuizAttemptSetupView::addUngradedReview(const Key& key)
{
    QWidget* group = QuizViews::stack(0);
    auto* toggle = new SorvelButton(
        QCoreApplication::translate("Quizzes", "Ungraded review · %Ln without a source answer", nullptr,
                                    int(std::min<qsizetype>(key.ungradedIds.size(), INT_MAX))),
        SorvelTextButtonStyle{});
    toggle->setSymbol(key.ungradedOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    toggle->setObjectName(QStringLiteral("quiz.ungraded.toggle"));
    toggle->setCheckable(true);
    toggle->setChecked(key.ungradedOpen);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        ungradedOpen_ = !ungradedOpen_;
        QMetaObject::invokeMethod(this, &QuizAttemptSetupView::refresh, Qt::QueuedConnection);
    });
    stackOf(group)->addWidget(toggle, 0, Qt::AlignLeft);
    if (key.ungradedOpen) {
        QWidget* list = QuizViews::stack(16);
        list->setObjectName(QStringLiteral("quiz.ungraded.list"));
        stackOf(list)->setContentsMargins(0, 10, 0, 0);
        if (key.error) {
            auto* error = label(*key.error, TextStyle::footnote, Colors::destructive());
            error->setObjectName(QStringLiteral("quiz.ungraded.error"));
            stackOf(list)->addWidget(error);
        }
        const auto& suggested = model_->state().quiz ? model_->state().quiz->suggestedAnswers : std::nullopt;
        for (const auto& question : model_->questionsWithoutSourceAnswer()) {
            QWidget* row = QuizViews::stack(10);
            row->setObjectName(QStringLiteral("quiz.ungraded.") + question.id());
            stackOf(row)->addWidget(new MarkdownText(question.question(), TextStyle::body, Weight::regular,
                                                     Colors::textPrimary(), MarkdownTheme::fromTokens()));
            for (const QString& option : question.options().value_or(QList<QString>{}))
                stackOf(row)->addWidget(new MarkdownText(option, TextStyle::footnote, Weight::regular,
                                                         Colors::textSecondary(),
                                                         MarkdownTheme::fromTokens()));
            if (suggested && suggested->contains(question.id())) {
                stackOf(row)->addWidget(label(text("AI-generated suggested answer · Not a source answer"),
                                              TextStyle::footnote, Colors::textPrimary()));
                auto* answer = new MarkdownText(suggested->value(question.id()), TextStyle::footnote, Weight::regular,
                                                Colors::textPrimary(), MarkdownTheme::fromTokens());
                answer->setObjectName(QStringLiteral("quiz.ungraded.answer.") + question.id());
                stackOf(row)->addWidget(answer);
            } else {
                auto* generate = new SorvelButton(key.generating ? text("Generating suggested answer…")
                                                                 : text("Generate suggested answer"),
                                                  SorvelSecondaryButtonStyle{});
                generate->setObjectName(QStringLiteral("quiz.ungraded.generate.") + question.id());
                generate->setEnabled(!key.generating);
                const QString id = question.id();
                connect(generate, &QAbstractButton::clicked, this, [this, id] {
                    if (model_)
                        model_->imports().generateSuggestedAnswer(id);
                });
                stackOf(row)->addWidget(generate, 0, Qt::AlignLeft);
            }
            stackOf(list)->addWidget(row);
        }
        stackOf(group)->addWidget(list);
    }
    auto* panel = sorvelPanel(group, 16);
    panel->setObjectName(QStringLiteral("quiz.ungraded"));
    column_->addWidget(panel);
}

void QuizAttemptSetupView::updateInPlace()
{
    const auto& state = model_->state();
    for (const auto& [mark, mode] : std::as_const(modeMarks_)) {
        const bool selected = int(state.selectedMode) == mode;
        mark->setSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        mark->setColor(selected ? Colors::accentText() : Colors::textSecondary());
    }
    for (auto* card : std::as_const(modeCards_))
        card->update();
    for (auto* cell : std::as_const(timerCells_))
        cell->update();
    if (shuffleQuestions_ && shuffleQuestions_->isChecked() != state.shuffleQuestions) {
        const QSignalBlocker quiet(shuffleQuestions_);
        shuffleQuestions_->setChecked(state.shuffleQuestions);
    }
    if (shuffleAnswers_) {
        const bool shown = !model_->session().keepsAnswerOrder() && state.shuffleAnswers;
        if (shuffleAnswers_->isChecked() != shown) {
            const QSignalBlocker quiet(shuffleAnswers_);
            shuffleAnswers_->setChecked(shown);
        }
    }
    if (practice_) {
        const int index = practice_->findData(QVariant::fromValue<qint64>(state.importPracticeCount));
        if (index >= 0 && index != practice_->currentIndex()) {
            const QSignalBlocker quiet(practice_);
            practice_->setCurrentIndex(index);
        }
    }
    if (timer_)
        timer_->setVisible(state.selectedMode == QuizReviewMode::test);
    startBar_->setVisible(!model_->orderedQuestions().isEmpty());
    start_->setText(QuizAttemptLooks::startButtonLabel(state.selectedMode));
    start_->setEnabled(!model_->imports().importRetryPosting() && !model_->imports().importRequestId());
}

} // namespace sorvel

