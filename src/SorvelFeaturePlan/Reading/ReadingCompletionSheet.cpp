/*
 * Shows three time cards and two buttons and turns the picked card into one completion choice.
 * Clicks, typing and focus changes lead to the choose methods or setCustomText(), which update the
 * selection and then call refresh() to bring the hint, the confirm button and the cards in line.
 * customActive_ outranks selected_: while it is set, the field's text decides what is sent and
 * whether sending is possible. reset() belongs before each new showing, since cancelling keeps the
 * old selection and text.
 */
#include "SorvelFeaturePlan/Reading/ReadingCompletionSheet.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/Reading/ReadingCompletionRules.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace sorvel {

using namespace ReadingLooks;

namespace {

QString planText(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Plan", text, comment);
}

} // namespace

ReadingCompletionSheet::ReadingCompletionSheet(SubjectPlanTask task, Actions actions, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("reader.completionSheet"));
    UnsavedWork::ofTypingIn(this);
    const qint64 planned = ReadingCompletionRules::plannedMinutes(task_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // The question itself is the sheet's title.
    auto* header = new QVBoxLayout();
    header->setSpacing(4);
    header->addWidget(new ThemedText(planText("We use this to calibrate future task time estimates for you."),
                                     [] { return Theme::Typography::footnote().font(); }, Theme::Colors::textSecondary()));
    column->addLayout(header);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    trackedValue_ = text(QStringLiteral("1"), TextStyle::title2, Weight::semibold, Theme::Colors::textPrimary());
    // The first title is looked up by a key. Getting the key back unchanged means that no
    // translation was found for it, and the plain "Auto" is used so that the learner does not see
    // the key.
    row->addWidget(card(QStringLiteral("waveform.path.ecg"),
                        planText("readingSession.completion.auto", "Completion time card: the time the timer tracked") ==
                                QStringLiteral("readingSession.completion.auto")
                            ? planText("Auto")
                            : planText("readingSession.completion.auto"),
                        trackedValue_, planText("What we tracked"), nullptr, 0));
    row->addWidget(card(QStringLiteral("target"), planText("Estimated", "Completion time card: the task's planned time"),
                        text(QString::number(planned), TextStyle::title2, Weight::semibold, Theme::Colors::textPrimary()),
                        planText("Planned for task"), nullptr, 1));
    customField_ = new QLineEdit();
    customField_->setObjectName(QStringLiteral("reader.completion.customMinutes"));
    customField_->setPlaceholderText(QString::number(planned));
    customField_->setFrame(false);
    customField_->setMinimumWidth(36);
    customField_->setFont(Theme::Typography::font(TextStyle::title2, Theme::Typography::Design::default_, Weight::semibold));
    customField_->installEventFilter(this);
    // textEdited fires for the learner's edits and not for setText(), so the figures that
    // chooseCustom() and setCustomText() write do not come back through here.
    connect(customField_, &QLineEdit::textEdited, this, [this](const QString& value) { setCustomText(value); });
    row->addWidget(card(QStringLiteral("pencil"), planText("CUSTOM"), customField_, QString(), &customHint_, 2));
    column->addLayout(row);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    cancel_ = new SorvelButton(planText("Cancel"), filled(Theme::Colors::surfaceMuted(), Theme::Colors::textSecondary(),
                                                          QMarginsF(0, 10, 0, 10), TextStyle::subheadline, true));
    cancel_->setObjectName(QStringLiteral("reader.markDone.cancel"));
    // Only the custom card is switched off here; selected_ and the typed text stay until reset().
    // The callback runs last, when the sheet is already up to date.
    connect(cancel_, &SorvelButton::clicked, this, [this] {
        customActive_ = false;
        customField_->clearFocus();
        refresh();
        if (actions_.onCancel)
            actions_.onCancel();
    });
    confirm_ = new SorvelButton(planText("Mark done"), filled(Theme::Colors::accent(), Theme::Colors::onAccent(),
                                                              QMarginsF(0, 10, 0, 10), TextStyle::subheadline, true));
    confirm_->setObjectName(QStringLiteral("reader.markDone.confirm"));
    connect(confirm_, &SorvelButton::clicked, this, [this] {
        if (!canConfirm())
            return;
        // With the custom card active, "12.5" is sent as 13 timed minutes.
        const auto choice = ReadingCompletionRules::resolveConfirmedChoice(selected_, customActive_, customText(), task_);
        customField_->clearFocus();
        if (actions_.onConfirm)
            actions_.onConfirm(choice);
    });
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(confirm_, 1);
    column->addLayout(buttons);
    refresh();
}

// Builds one card and adds it to cards_, so the constructor's call order fixes the order of that
// list. index picks the look, the object name and the click action: 0 is measured, 1 planned, 2
// custom. captionLabel, when not null, receives the caption label, which lets refresh() rewrite
// the custom card's hint.
SorvelButton* ReadingCompletionSheet::card(const QString& symbol, const QString& title, QWidget* value,
                                           const QString& caption, ThemedText** captionLabel, int index)
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(4);
    heading->addWidget(new SymbolView(symbol, ReadingLooks::font(TextStyle::caption2, Weight::semibold), Theme::Colors::textSecondary()));
    auto* titleLabel = text(QLocale().toUpper(title), TextStyle::caption2, Weight::semibold, Theme::Colors::textSecondary());
    titleLabel->setTracking(0.8);
    titleLabel->setObjectName(QStringLiteral("title"));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    auto* figure = new QHBoxLayout();
    figure->setSpacing(4);
    figure->addWidget(value);
    figure->addWidget(text(planText("min"), TextStyle::caption, Weight::medium, Theme::Colors::textSecondary()), 0,
                      Qt::AlignBottom);
    figure->addStretch(1);
    column->addLayout(figure);
    auto* captionText = new ThemedText(caption, [] { return Theme::Typography::caption2().font(); },
                                       Theme::Colors::textSecondary());
    column->addWidget(captionText);
    if (captionLabel)
        *captionLabel = captionText;
    auto* button = new SorvelButton(QString(), [this, index](const SorvelButton&) {
        // The planned card compares with the same floor that plannedMinutes() applies: for a task
        // planning 0 minutes, choosePlanned() stores 1 and the card still matches. The first two
        // cards also need customActive_ off, because chooseCustom() stores a timed choice that may
        // equal the planned minutes.
        const bool selected = index == 0   ? selected_.kind == ReadingCompletionChoice::Kind::automatic && !customActive_
                              : index == 1 ? selected_.kind == ReadingCompletionChoice::Kind::timed && !customActive_ &&
                                                 selected_.minutes == std::max<qint64>(1, task_.recommendedMinutes)
                                           : customActive_;
        ButtonLook look;
        look.setsFont = false;
        look.expands = true;
        look.shape = SorvelShape::roundedRect(12);
        look.fill = selected ? Theme::Colors::accentTint() : Theme::Colors::surface();
        // An invalid custom card counts as selected too, so the destructive outline is tested
        // first.
        look.outline = index == 2 && isCustomEntryInvalid() ? Theme::Colors::destructive()
                       : selected                            ? Theme::Colors::accent()
                                                             : Theme::Colors::border();
        return look;
    });
    button->setContent(content);
    button->setObjectName(index == 0   ? QStringLiteral("reader.completion.measured")
                          : index == 1 ? QStringLiteral("reader.completion.planned")
                                       : QStringLiteral("reader.completion.custom"));
    connect(button, &SorvelButton::clicked, this, [this, index] {
        if (index == 0)
            chooseMeasured();
        else if (index == 1)
            choosePlanned();
        else
            chooseCustom();
    });
    // The sheet opens on the time it offers first, the one the reading measured.
    if (index == 0)
        KeyboardConventions::markLanding(button);
    cards_.append(button);
    return button;
}

// clear() emits no textEdited, so refresh() has to be called here. completing_ is left as it is;
// setCompleting() is what changes it.
void ReadingCompletionSheet::reset(qint64 trackedMinutes)
{
    selected_ = ReadingCompletionChoice::automatic();
    customActive_ = false;
    customField_->clear();
    trackedValue_->setText(LocaleText::count(trackedMinutes));
    refresh();
}

// While completing is set, canConfirm() is false whichever card is picked, which also stops Return
// in the field from sending a second time.
void ReadingCompletionSheet::setCompleting(bool completing)
{
    completing_ = completing;
    refresh();
}

// The typed text stays in the field, so going back to the custom card finds it again.
void ReadingCompletionSheet::chooseMeasured()
{
    selected_ = ReadingCompletionChoice::automatic();
    customActive_ = false;
    customField_->clearFocus();
    refresh();
}

void ReadingCompletionSheet::choosePlanned()
{
    selected_ = ReadingCompletionChoice::timed(ReadingCompletionRules::plannedMinutes(task_));
    customActive_ = false;
    customField_->clearFocus();
    refresh();
}

void ReadingCompletionSheet::chooseCustom()
{
    const qint64 planned = ReadingCompletionRules::plannedMinutes(task_);
    // Blank text is replaced by the planned minutes; anything else, even an invalid entry, is kept
    // for the learner to correct.
    if (customText().trimmed().isEmpty())
        customField_->setText(QString::number(planned));
    // Set before setFocus(): the focus event passes through eventFilter(), which would call this
    // method again while customActive_ is still false.
    customActive_ = true;
    selected_ = ReadingCompletionChoice::timed(ReadingCompletionRules::parseCustomMinutes(customText()).value_or(planned));
    customField_->setFocus();
    // The figure offered is chosen whole: what the learner types takes its place.
    customField_->selectAll();
    refresh();
}

void ReadingCompletionSheet::setCustomText(const QString& value)
{
    // setText() moves the caret to the end and drops the undo history, so it is skipped when the
    // text comes from the field itself.
    if (customField_->text() != value)
        customField_->setText(value);
    // Invalid text leaves the last valid minutes in selected_: after "45" becomes "45x" it still
    // holds 45, but confirming is blocked. With another card active, the text changes no
    // selection.
    if (const auto minutes = ReadingCompletionRules::parseCustomMinutes(value); minutes && customActive_)
        selected_ = ReadingCompletionChoice::timed(*minutes);
    refresh();
}

QString ReadingCompletionSheet::customText() const { return customField_->text(); }

bool ReadingCompletionSheet::canConfirm() const
{
    return ReadingCompletionRules::canConfirm(completing_, customActive_, customText());
}

bool ReadingCompletionSheet::isCustomEntryInvalid() const
{
    // Blank text is not flagged, yet parseCustomMinutes() gives nothing for it: the hint stays
    // "Your call" while "Mark done" is disabled.
    return customActive_ && !customText().trimmed().isEmpty() &&
           !ReadingCompletionRules::parseCustomMinutes(customText());
}

QString ReadingCompletionSheet::customHint() const { return customHint_->text(); }

bool ReadingCompletionSheet::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the field chooses the custom card, as a press on the card does, its figure chosen
    // whole (the press would put the caret after it).
    if (watched == customField_ && event->type() == QEvent::MouseButtonPress && !customActive_) {
        // Swallowing the press keeps the selection that chooseCustom() has just made. Later
        // presses find customActive_ set and reach the field, so the caret can then be placed as
        // usual.
        chooseCustom();
        return true;
    }
    // The keyboard come into the field (Tab, Backtab) chooses the custom card too: what is typed
    // there is what Mark done sends. A press chooses it above, once the focus came with it.
    if (watched == customField_ && event->type() == QEvent::FocusIn && !customActive_
        && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        // The event still goes on to the field, which needs it to start editing.
        chooseCustom();
    }
    // Return in the field is Mark done, as in any one-line answer, and goes no further: the field
    // would pass it on to what is under the sheet once it has gone.
    if (watched == customField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Going through the button's click gives Return the same check and the same resolved
            // choice as a press. With the button disabled the key is still consumed and nothing is
            // sent.
            if (confirm_->isEnabled())
                confirm_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Derives the hint, the confirm button and the card looks from the state fields, so a method that
// changes one of them has to call this afterwards.
void ReadingCompletionSheet::refresh()
{
    const bool invalid = isCustomEntryInvalid();
    customHint_->setText(invalid ? planText("1–%1 min").arg(ReadingCompletionRules::mostCustomMinutes) : planText("Your call"));
    customHint_->setColor(invalid ? Theme::Colors::destructive() : Theme::Colors::textSecondary());
    confirm_->setText(completing_ ? planText("Saving") : planText("Mark done"));
    confirm_->setEnabled(canConfirm());
    for (SorvelButton* card : cards_)
        card->update();
}

} // namespace sorvel

#include "moc_ReadingCompletionSheet.cpp"
