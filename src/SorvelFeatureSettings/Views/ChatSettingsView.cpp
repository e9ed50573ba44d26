/*
 * Lays out the sheet on which a learner sets the tutor's tone, the standing instructions and the
 * ask-before-searching choice, over a settings model the view owns. A control writes into the
 * model, and when the model reports a change render() copies its state back into the widgets, with
 * signals blocked where that write would count as typing. The allowed tones and the length limit
 * are read from the current profile whenever they are needed, so they may change while the sheet
 * is open. Showing the sheet resets the draft and starts loading the file choice; hiding it
 * cancels that load.
 */
#include "SorvelFeatureSettings/Views/ChatSettingsView.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Views/FilledPanel.h"
#include "SorvelFeatureSettings/Views/SettingsMessages.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// The key goes to Qt as the disambiguation, so one English text can have different translations in
// different places; without it the text alone is looked up.
QString localized(const char* text, const char* key = nullptr) { return QCoreApplication::translate("Settings", text, key); }

} // namespace

// The dependencies are moved into the model, so later reads of them go through
// viewModel_->dependencies(). The tone control is not made here but in renderTones(), which the
// render() at the end reaches once the widgets it writes to exist.
ChatSettingsView::ChatSettingsView(SettingsFeatureDependencies dependencies, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), viewModel_(std::make_unique<SettingsViewModel>(std::move(dependencies))), onDone_(std::move(onDone))
{
    setObjectName(QStringLiteral("chatSettings"));
    setWindowTitle(localized("Chat Settings"));
    sorvelScreenStyle(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new SorvelSheetBar({.title = localized("Chat Settings"),
                                    .doneText = localized("Done"),
                                    .doneName = QStringLiteral("chatSettings.done"),
                                    .onDone = [this] { leave(); }});
    bar->row()->setContentsMargins(24, 12, 16, 4);
    done_ = bar->done();
    outer->addWidget(bar);

    scroll_ = new QScrollArea;
    QScrollArea* scroll = scroll_;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    // The saved and failed notices head the column, each only while its sentence is there, and
    // come into view as they show: under the column, the sheet's foot (past a short window's
    // bottom edge) and the launcher over it would hide them.
    messages_ = new SettingsMessages(QStringLiteral("chatSettings"));
    // An explicit hide keeps the strip from appearing with its parent. render() also reads
    // isHidden() to tell a notice that has just come from one already showing.
    messages_->hide();
    column->addWidget(messages_);

    auto* toneBox = new QWidget;
    toneHolder_ = new QVBoxLayout(toneBox);
    toneHolder_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SorvelSettingsSection(
        localized("Personality"),
        localized("How your tutor talks in every chat. To be taught step by step, highlight text in a PDF and choose “Teach”.",
                  "chatSettings.personality.hint"),
        new SorvelLabeledField(localized("Tone"), toneBox)));

    auto* instructionsBox = new QWidget;
    auto* instructionsColumn = new QVBoxLayout(instructionsBox);
    instructionsColumn->setContentsMargins(0, 0, 0, 0);
    instructionsColumn->setSpacing(8);
    auto* frame = new FilledPanel({.fill = C::surface(), .radius = 12, .padding = 0, .outline = C::border()});
    frame->column()->setContentsMargins(12, 8, 12, 8);
    instructions_ = new QPlainTextEdit;
    instructions_->setObjectName(QStringLiteral("chatSettings.instructions"));
    instructions_->setAccessibleName(localized("Custom instructions"));
    instructions_->setPlaceholderText(localized("e.g. Keep answers short and always show the formula."));
    instructions_->setFrameShape(QFrame::NoFrame);
    instructions_->setTabChangesFocus(true);
    instructions_->viewport()->setAutoFillBackground(false);
    frame->column()->addWidget(instructions_);
    instructionsColumn->addWidget(frame);
    counter_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary());
    counter_->setObjectName(QStringLiteral("chatSettings.counter"));
    counter_->setAlignment(Qt::AlignRight);
    instructionsColumn->addWidget(counter_);
    column->addWidget(new SorvelSettingsSection(localized("Custom instructions"),
                                                localized("Anything you want your assistant to remember about how to answer you."),
                                                instructionsBox));

    // The save row follows the instructions it saves, in the scrolling column.
    auto* saveRow = new QWidget;
    saveRow->setObjectName(QStringLiteral("chatSettings.saveRow"));
    auto* buttons = new QHBoxLayout(saveRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    save_ = new SorvelButton(localized("Save changes"), SorvelPrimaryButtonStyle{});
    save_->setObjectName(QStringLiteral("chatSettings.save"));
    connect(save_, &QAbstractButton::clicked, this, [this] { viewModel_->saveTutor(); });
    discard_ = new SorvelButton(localized("Discard"), SorvelSecondaryButtonStyle{});
    discard_->setObjectName(QStringLiteral("chatSettings.discard"));
    connect(discard_, &QAbstractButton::clicked, this, [this] { viewModel_->applyTutorProfile(); });
    buttons->addWidget(save_);
    buttons->addWidget(discard_);
    buttons->addStretch(1);
    column->addWidget(saveRow);
    // Save and Discard go off once the changes are kept or dropped: the keyboard on them stays by
    // the row, in the instructions they kept, not up on Done.
    KeyboardConventions::setSuccessor(saveRow, [this] { return instructions_; });

    askRow_ = new QWidget;
    askRow_->setMinimumHeight(44);
    auto* askLine = new QHBoxLayout(askRow_);
    askLine->setContentsMargins(0, 0, 0, 0);
    const QString askTitle = localized("Ask before searching files", "chatHome.files.askSetting");
    askLine->addWidget(new ThemedText(askTitle, [] { return T::subheadline().font(); }, C::textPrimary()), 1);
    ask_ = new QCheckBox;
    ask_->setObjectName(QStringLiteral("chatSettings.askBeforeSearchingFiles"));
    ask_->setAccessibleName(askTitle);
    // clicked comes from the learner's action and not from setChecked(), so showing the model's
    // value is not taken for a new choice.
    connect(ask_, &QCheckBox::clicked, this, [this](bool ask) { viewModel_->setAskBeforeSearchingFiles(ask); });
    askLine->addWidget(ask_, 0, Qt::AlignVCenter);
    column->addWidget(askRow_);
    column->addStretch(1);
    scroll->setWidget(content);

    // textChanged also fires for setPlainText(), which is why both places that set the text from
    // code block the editor's signals.
    connect(instructions_, &QPlainTextEdit::textChanged, this, &ChatSettingsView::instructionsEdited);
    // A link asks before it closes the sheet over changes not saved, as Done does.
    new UnsavedWork(this, [this] { return holdsUnsavedChanges(); });
    // The height follows the body font, from three lines to six plus the document's margin at top
    // and bottom: with a line spacing of 20 and a margin of 4 it runs from 68 to 128 pixels.
    onThemeChange(this, [this] {
        instructions_->setFont(T::body().font());
        const int line = instructions_->fontMetrics().lineSpacing();
        const int chrome = int(instructions_->document()->documentMargin() * 2);
        instructions_->setMinimumHeight(3 * line + chrome);
        instructions_->setMaximumHeight(6 * line + chrome);
    });
    connect(viewModel_.get(), &SettingsViewModel::changed, this, &ChatSettingsView::render);
    render();
}

// Defined here because the header only declares SettingsViewModel, and unique_ptr needs the
// complete type to delete it.
ChatSettingsView::~ChatSettingsView() = default;

QString ChatSettingsView::toneTitle(const QString& tone)
{
    if (tone == QLatin1String("brutally_honest"))
        return localized("Tough love", "chatSettings.tone.toughLove");
    if (tone == QLatin1String("friendly"))
        return localized("Friendly");
    if (tone == QLatin1String("pragmatic"))
        return localized("Pragmatic");
    // A tone with no title above is still shown, under its own word with the first character
    // raised: "formal" becomes "Formal". The C locale keeps that casing the same whatever the
    // interface language.
    return text::withFirstCharacterUpper(tone, QLocale::c());
}

std::optional<TovoProfile> ChatSettingsView::currentProfile() const
{
    // The callback itself may be unset. That and a callback with no profile to give both come out
    // as no value, which the callers pass on as missing options.
    const auto& current = viewModel_->dependencies().currentTovoProfile;
    return current ? current() : std::nullopt;
}

qsizetype ChatSettingsView::instructionsLimit() const
{
    const std::optional<TovoProfile> profile = currentProfile();
    return TovoProfileOptions::customInstructionsLimit(profile ? profile->options : std::nullopt);
}

// Longer text (a paste) is cut to the limit at once, in the counter's unit.
void ChatSettingsView::instructionsEdited()
{
    QString text = instructions_->toPlainText();
    const qsizetype limit = instructionsLimit();
    // Counts the whole text, not the part just added: with a limit of 4000, a 200-character paste
    // into the middle of 3900 characters makes 4100, and the last 100 of the text go, not the end
    // of the paste.
    if (text::graphemeCount(text) > limit) {
        text = text::prefixGraphemes(text, limit);
        const QSignalBlocker quiet(instructions_);
        instructions_->setPlainText(text);
        // setPlainText() puts the cursor at the start, where the learner's next key would land
        // ahead of the text.
        instructions_->moveCursor(QTextCursor::End);
    }
    viewModel_->edit([text](SettingsScreenState& s) { s.tutorStandingInstructions = text; });
}

void ChatSettingsView::renderTones()
{
    const std::optional<TovoProfile> profile = currentProfile();
    const QStringList tones = TovoProfileOptions::allowedTones(profile ? profile->options : std::nullopt);
    // Rebuilding the control would take the keyboard from a segment in use, so while the list is
    // unchanged it only rereads the chosen tone.
    if (tones_ && tones == shownTones_) {
        tones_->refresh();
        return;
    }
    shownTones_ = tones;
    delete tones_;
    // The binding holds a guarded pointer because child widgets are destroyed by QWidget's
    // destructor, after viewModel_ has already gone with this class's members.
    const QPointer<SettingsViewModel> model = viewModel_.get();
    tones_ = SorvelSegmentedControl::make<QString>(
        tones, [](const QString& tone) { return toneTitle(tone); },
        Binding<QString>{[model] { return model ? model->screenState().tutorTone : QString(); },
                         [model](const QString& tone) {
                             if (model)
                                 model->edit([tone](SettingsScreenState& s) { s.tutorTone = tone; });
                         }},
        SorvelSegmentedControl::Appearance::bordered);
    tones_->setObjectName(QStringLiteral("chatSettings.tone"));
    tones_->setAccessibleName(localized("Tone"));
    toneHolder_->addWidget(tones_);
    // Made after the rest of the page (the allowed tones came later): Tab still reaches it where it
    // stands, after Done and before the instructions.
    QWidget* before = done_;
    // Each call puts a segment right after the one before it: for segments a, b and c the order
    // becomes Done, a, b, c, then whatever followed Done.
    for (QAbstractButton* segment : tones_->segments()) {
        QWidget::setTabOrder(before, segment);
        before = segment;
    }
}

void ChatSettingsView::render()
{
    const SettingsScreenState& s = viewModel_->screenState();
    messages_->show(s.statusMessage, s.errorMessage);
    const bool notices = s.statusMessage || s.errorMessage;
    // Must be read before setVisible() below, which ends the hidden state it tests. A notice
    // already showing does not scroll the page again.
    const bool came = notices && messages_->isHidden();
    messages_->setVisible(notices);
    if (came)
        // Once the column has made room for it.
        QMetaObject::invokeMethod(this, [self = QPointer<ChatSettingsView>(this)] {
            if (self && self->messages_->isVisible())
                self->scroll_->ensureWidgetVisible(self->messages_, 0, 0);
        }, Qt::QueuedConnection);
    renderTones();
    // Each edit comes back here through the model. Setting equal text again would move the cursor
    // to the start and drop the undo history on every key.
    if (instructions_->toPlainText() != s.tutorStandingInstructions) {
        const QSignalBlocker quiet(instructions_);
        instructions_->setPlainText(s.tutorStandingInstructions);
    }
    counter_->setText(QStringLiteral("%1 / %2").arg(text::graphemeCount(s.tutorStandingInstructions)).arg(instructionsLimit()));
    const bool changes = viewModel_->hasTutorChanges();
    save_->setText(s.isSavingTutor ? localized("Saving...") : localized("Save changes"));
    save_->setEnabled(changes && !s.isSavingTutor);
    discard_->setVisible(changes && !s.isSavingTutor);
    // No value means there is no choice to show. The row is then hidden, so the unchecked box that
    // value_or(false) gives is not read as a no.
    askRow_->setVisible(s.askBeforeSearchingFiles.has_value());
    const QSignalBlocker quiet(ask_);
    ask_->setChecked(s.askBeforeSearchingFiles.value_or(false));
}

bool ChatSettingsView::holdsUnsavedChanges() const
{
    // A tone or instructions on their way to the server are not dropped by leaving.
    return viewModel_->hasTutorChanges() && !viewModel_->screenState().isSavingTutor;
}

void ChatSettingsView::leave()
{
    // A second Done or Escape while the question is up must not put another over it.
    if (discardQuestion_)
        return;
    discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("chatSettings.discardChanges"), holdsUnsavedChanges(), [this] {
        if (onDone_)
            onDone_();
    });
}

void ChatSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, such as a window restored after being
    // minimised. Going on would reset the draft and lose what the learner had typed.
    if (event->spontaneous())
        return;
    // Escape goes through leave() as Done does, so it asks the same question. Outside a sheet
    // there is no host and nothing to set.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->setEscapeAction([self = QPointer(this)] {
            if (self)
                self->leave();
        });
    viewModel_->applyTutorProfile();
    fileChoiceLoad_ = viewModel_->loadChatFileChoice();
}

void ChatSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        fileChoiceLoad_.cancel();
}

} // namespace sorvel
