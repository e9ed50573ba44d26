/*
 * Builds a form for starting a new quiz with a chosen number of questions and redraws it from the
 * view model on each change signal. Typing goes into the model as raw text, the model parses it,
 * and refresh() turns the result into the field's border, message and button states. The first
 * show asks the model to load the emphasis, and a creation that finishes while the sheet exists
 * fires onCreated and then close, once. The model is held weakly and checked before use, because
 * it may go away before the sheet does.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizNewQuizSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QScrollArea>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
QString say(const char* source) { return QuizViews::text(source); }

// Both bounds are inclusive and feed the placeholder, the range label, the messages and the check
// in refresh(). Whether Create can be pressed is the model's own answer, so a change here must
// agree with its canSubmit().
constexpr qint64 lowest = 1;
constexpr qint64 highest = 50;

QString rangeText() { return say("%1–%2").arg(lowest).arg(highest); }

} // namespace

// With no model the sheet is still built, but its source line is empty and refresh() leaves the
// widgets as they were made.
QuizNewQuizSheet::QuizNewQuizSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.model)
{
    setObjectName(QStringLiteral("quiz.forkPractice.sheet"));
    UnsavedWork::ofTypingIn(this);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(say("New quiz on these topics"), TextStyle::title2, Colors::textPrimary(), Weight::bold));
    auto* source = label(model_ ? model_->sourceSummary() : QString(), TextStyle::footnote, Colors::textSecondary());
    source->setObjectName(QStringLiteral("quiz.forkPractice.source"));
    column->addWidget(source);

    auto* countBlock = new QVBoxLayout;
    countBlock->setSpacing(6);
    countBlock->addWidget(label(say("Number of questions"), TextStyle::footnote, Colors::textPrimary(), Weight::semibold));
    count_ = new QLineEdit;
    count_->setObjectName(QStringLiteral("quiz.forkPractice.count"));
    count_->setPlaceholderText(rangeText());
    count_->setAccessibleName(say("Number of questions"));
    count_->setAccessibleDescription(say("Enter a number between %1 and %2.").arg(lowest).arg(highest));
    count_->setTextMargins(0, 0, 40, 0);
    // Taken from the model once, so a count typed earlier returns when a new sheet opens on the
    // same model. refresh() never writes the field again, which keeps the cursor and half-typed
    // text undisturbed.
    if (model_)
        count_->setText(model_->countText());
    // textEdited fires for the user's typing only, so the setText() above does not echo back into
    // the model. The text is passed on even when it is no valid number, so the model can report it
    // as such.
    connect(count_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_)
            model_->setCountText(text);
    });
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    fieldRow->addWidget(count_, 1);
    auto* range = label(rangeText(), TextStyle::caption, Colors::textSecondary());
    range->setWrap(false);
    fieldRow->addWidget(range);
    countBlock->addLayout(fieldRow);
    invalid_ = label(say("Enter a number between %1 and %2.").arg(lowest).arg(highest), TextStyle::caption, Colors::dangerText());
    invalid_->setObjectName(QStringLiteral("quiz.forkPractice.invalid"));
    countBlock->addWidget(invalid_);
    column->addLayout(countBlock);

    auto* emphasis = new QWidget;
    emphasis->setObjectName(QStringLiteral("quiz.forkPractice.emphasis"));
    auto* emphasisRow = new QHBoxLayout(emphasis);
    emphasisRow->setContentsMargins(0, 0, 0, 0);
    emphasisRow->setSpacing(6);
    loading_ = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
    emphasisRow->addWidget(loading_);
    emphasis_ = label(QString(), TextStyle::footnote, Colors::textPrimary());
    emphasis_->setObjectName(QStringLiteral("quiz.forkPractice.emphasisText"));
    emphasisRow->addWidget(emphasis_, 1);
    column->addWidget(emphasis);

    errorSlot_ = new QWidget;
    auto* errorLayout = new QVBoxLayout(errorSlot_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    error_ = new SorvelCallout(QString(), std::nullopt, std::nullopt, SorvelCalloutTone::critical);
    error_->setObjectName(QStringLiteral("quiz.forkPractice.error"));
    error_->hide();
    errorLayout->addWidget(error_);
    column->addWidget(errorSlot_);

    create_ = new SorvelButton(say("Create quiz"), SorvelPrimaryButtonStyle{});
    create_->setObjectName(QStringLiteral("quiz.forkPractice.create"));
    // Only starts the creation. Its outcome comes back through the model's changed signal and is
    // handled in refresh().
    connect(create_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->submit();
    });
    cancel_ = new SorvelButton(say("Cancel"), SorvelSecondaryButtonStyle{});
    cancel_->setObjectName(QStringLiteral("quiz.forkPractice.cancel"));
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.close)
            inputs_.close();
    });
    column->addWidget(create_);
    column->addWidget(cancel_);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(QuizViews::scrolling(page));

    // A creation reported before this sheet showed is not this sheet's to act on.
    created_ = model_ && model_->didCreate();
    // Connected after created_ has its starting value, so refresh() can tell an old creation from
    // a new one.
    if (model_)
        connect(model_, &NewQuizOnTopicsViewModel::changed, this, &QuizNewQuizSheet::refresh);
    // Must come last, as it touches widgets made throughout the constructor.
    refresh();
}

// A widget can be shown many times, for instance after being hidden, so loaded_ limits the loading
// to the first show. Loading here and not in the constructor means a sheet that is built but never
// shown asks for nothing.
void QuizNewQuizSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_ || !model_)
        return;
    loaded_ = true;
    model_->loadEmphasis();
}

// Uses isHidden() and not isVisible(), because a child of a sheet not yet on screen is never
// visible, while isHidden() still tells what refresh() chose.
bool QuizNewQuizSheet::showsInvalidCount() const { return !invalid_->isHidden(); }

void QuizNewQuizSheet::refresh()
{
    if (!model_)
        return;
    const std::optional<qint64> count = model_->parsedCount();
    // An unparsable count is empty and fails before it is dereferenced. So 1 and 50 pass, while 0,
    // 51 and text that is no number do not.
    const bool valid = count && *count >= lowest && *count <= highest;
    const bool submitting = model_->isSubmitting();
    invalid_->setVisible(!valid);
    count_->setStyleSheet(valid ? QString()
                                : QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 10px 12px; }")
                                      .arg(Colors::danger().opacity(0.45).current().name(QColor::HexArgb)));
    // Count and Cancel are locked while the creation runs, so neither can change or leave the form
    // midway. They open again on the refresh after it ends.
    count_->setEnabled(!submitting);
    loading_->setVisible(model_->emphasis().kind == NewQuizOnTopicsViewModel::Emphasis::Kind::loading);
    emphasis_->setText(model_->emphasisText());
    // The message is replaced only when there is one. Without one the callout is just hidden and
    // keeps its old text unseen.
    const auto& message = model_->errorMessage();
    if (message)
        error_->setMessage(*message);
    error_->setVisible(message.has_value());
    create_->setText(submitting ? say("Creating…") : say("Create quiz"));
    create_->setEnabled(model_->canSubmit());
    cancel_->setEnabled(!submitting);
    if (model_->didCreate() && !created_) {
        // Set before the callbacks run, so a further change signal raised from inside them cannot
        // report the creation twice.
        created_ = true;
        if (inputs_.onCreated)
            inputs_.onCreated();
        // Comes last because closing may destroy the sheet, and nothing of it is touched
        // afterwards.
        if (inputs_.close)
            inputs_.close();
    }
}

} // namespace sorvel

#include "moc_QuizNewQuizSheet.cpp"
