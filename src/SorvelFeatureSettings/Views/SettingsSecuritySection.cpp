/*
 * Builds the security part of the settings: password reset, two-factor authentication and account
 * deletion, over a model the caller owns. Typed text goes straight into the model's state, buttons
 * call the model, and each change it reports runs render(), which sets the texts, visibility and
 * enabled state again. The setup and recovery-code blocks are not fixed: renderSetup() puts one of
 * them, or neither, into the slot under two-factor. The members that point into these blocks are
 * valid only while their block is there, so renderSetup() clears them when it goes and render()
 * calls it before using them.
 */
#include "SorvelFeatureSettings/Views/SettingsSecuritySection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Views/FilledPanel.h"
#include "SorvelFeatureSettings/Views/SettingsView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

ThemedText* blockTitle(const QString& text, ThemeColor color = C::textPrimary())
{
    return new ThemedText(text, [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
                          std::move(color));
}

ThemedText* explanation(const QString& text)
{
    return new ThemedText(text, [] { return T::caption().font(); }, C::textSecondary());
}

QVBoxLayout* blockColumn(QWidget* block)
{
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

QLineEdit* field(const QString& name, const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Writes what the learner typed into the model (the model's own changes come back through render).
void bindText(QLineEdit* edit, SettingsViewModel* model, QString SettingsScreenState::*member)
{
    // textEdited fires for typing but not for setText(), so a value written by showText() does not
    // go back into the model. The member pointer picks the field to fill, as
    // &SettingsScreenState::twoFactorCode does for the setup's code.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [model = QPointer(model), member](const QString& text) {
        if (model)
            model->edit([&](SettingsScreenState& s) { s.*member = text; });
    });
}

void showText(QLineEdit* edit, const QString& text)
{
    // setText() moves the cursor to the end, so while the learner types in the middle of a word
    // the equal text coming back from the model must not be set again.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The model is taken by reference and not owned, so it may go first: the handlers test viewModel_
// before they use it. render() runs last, since it writes to widgets that the block methods
// create.
SettingsSecuritySection::SettingsSecuritySection(SettingsViewModel& viewModel, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel), onSignOut_(std::move(onSignOut))
{
    setObjectName(QStringLiteral("settings.security.content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(passwordResetBlock());
    QWidget* twoFactor = twoFactorBlock();
    column->addWidget(twoFactor);
    // Under two-factor, the enrolment while it is set up, then the recovery codes it gave in its
    // place: keyed by what they show, the keyboard in one that goes goes to the one in its place,
    // else to two-factor's own control (Enable, or the way to turn it off).
    twoFactorNext_ = new SorvelKeyedSlot;
    twoFactorNext_->setEmptyStop(twoFactor);
    column->addWidget(twoFactorNext_);
    column->addWidget(deleteAccountBlock());
    connect(&viewModel, &SettingsViewModel::changed, this, &SettingsSecuritySection::render);
    render();
}

QWidget* SettingsSecuritySection::passwordResetBlock()
{
    auto* block = new QWidget;
    QVBoxLayout* column = blockColumn(block);
    column->addWidget(blockTitle(localized("Password reset")));
    column->addWidget(explanation(localized("We'll email you a link to set a new password.")));
    passwordReset_ = new SorvelButton(localized("Email reset link"), SorvelSecondaryButtonStyle{});
    passwordReset_->setObjectName(QStringLiteral("settings.passwordReset"));
    connect(passwordReset_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->sendPasswordReset();
    });
    column->addWidget(passwordReset_, 0, Qt::AlignLeft);
    return block;
}

// Makes the controls for both states at once, the ones that turn two-factor off and the one that
// turns it on; render() then shows one set and hides the other.
QWidget* SettingsSecuritySection::twoFactorBlock()
{
    auto* block = new QWidget;
    QVBoxLayout* column = blockColumn(block);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(blockTitle(localized("Two-factor authentication")), 1);
    twoFactorBadge_ = new SorvelBadge(QString(), SorvelBadge::Style::muted);
    twoFactorBadge_->setObjectName(QStringLiteral("settings.twoFactor.badge"));
    top->addWidget(twoFactorBadge_);
    column->addLayout(top);
    pending_ = new ThemedText(localized("Setup pending: confirm a code from your authenticator app."),
                              [] { return T::caption().font(); }, C::warning());
    pending_->setObjectName(QStringLiteral("settings.twoFactor.pending"));
    column->addWidget(pending_);

    enabledControls_ = new QWidget;
    QVBoxLayout* enabled = blockColumn(enabledControls_);
    remaining_ = explanation(QString());
    remaining_->setObjectName(QStringLiteral("settings.twoFactor.remaining"));
    enabled->addWidget(remaining_);
    // Copied into the binding's functions so that they test the model themselves and do not need
    // this section. If it has gone, the getter answers with the authenticator code, the first of
    // the two methods.
    const QPointer<SettingsViewModel> model = viewModel_;
    disableMethod_ = SorvelSegmentedControl::make<TwoFactorDisableMethod>(
        {TwoFactorDisableMethod::authenticatorCode, TwoFactorDisableMethod::recoveryCode},
        [](const TwoFactorDisableMethod& method) { return SettingsViewModel::title(method); },
        Binding<TwoFactorDisableMethod>{
            [model] { return model ? model->screenState().twoFactorDisableMethod : TwoFactorDisableMethod::authenticatorCode; },
            [model](const TwoFactorDisableMethod& method) {
                if (model)
                    model->edit([method](SettingsScreenState& s) { s.twoFactorDisableMethod = method; });
            }},
        SorvelSegmentedControl::Appearance::bordered);
    disableMethod_->setObjectName(QStringLiteral("settings.twoFactor.disableMethod"));
    disableMethod_->setAccessibleName(localized("Disable Method"));
    enabled->addWidget(disableMethod_);
    disableInput_ = field(QStringLiteral("settings.twoFactor.disableInput"), QString());
    bindText(disableInput_, viewModel_, &SettingsScreenState::twoFactorDisableInput);
    enabled->addWidget(sorvelFieldStyle(disableInput_));
    disable_ = new SorvelButton(localized("Disable 2FA"), SorvelSecondaryButtonStyle{});
    disable_->setObjectName(QStringLiteral("settings.twoFactor.disable"));
    // Nothing is passed along: the method and the typed code are already in the model's state, put
    // there by the binding and bindText().
    connect(disable_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->disableTwoFactor();
    });
    enabled->addWidget(disable_, 0, Qt::AlignLeft);
    column->addWidget(enabledControls_);

    enable_ = new SorvelButton(localized("Enable 2FA"), SorvelSecondaryButtonStyle{});
    enable_->setObjectName(QStringLiteral("settings.twoFactor.enable"));
    connect(enable_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->startTwoFactorSetup();
    });
    column->addWidget(enable_, 0, Qt::AlignLeft);
    return block;
}

QWidget* SettingsSecuritySection::recoveryCodesBlock()
{
    auto* recovery = new QWidget;
    recovery->setObjectName(QStringLiteral("settings.recoveryCodes"));
    QVBoxLayout* column = blockColumn(recovery);
    column->addWidget(blockTitle(localized("Recovery codes")));
    column->addWidget(explanation(localized("Store these in a safe place. Each code can be used once.")));
    auto* codes = new FilledPanel({.fill = C::surfaceMuted(), .radius = 14, .padding = 10});
    codes->setObjectName(QStringLiteral("settings.recoveryCodes.list"));
    // Points into this block, so it is good only as long as the block is; renderSetup() resets it
    // when the codes are no longer shown.
    codesColumn_ = codes->column();
    codesColumn_->setSpacing(4);
    // Forgetting the last list makes showCodes() fill the new, empty column. Otherwise a block
    // built again for the same codes would match the remembered list and stay blank.
    shownCodes_.clear();
    column->addWidget(codes);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* copy = new SorvelButton(localized("Copy Codes"), SorvelSecondaryButtonStyle{});
    copy->setObjectName(QStringLiteral("settings.recoveryCodes.copy"));
    connect(copy, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->copyRecoveryCodes();
    });
    auto* done = new SorvelButton(localized("Done"), SorvelSecondaryButtonStyle{});
    done->setObjectName(QStringLiteral("settings.recoveryCodes.done"));
    // Emptying the list takes the codes out of the model, and with no setup under way the next
    // render() finds nothing to show and hides the slot.
    connect(done, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->edit([](SettingsScreenState& s) { s.recoveryCodes.clear(); });
    });
    buttons->addWidget(copy);
    buttons->addWidget(done);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return recovery;
}

void SettingsSecuritySection::showCodes(const QList<QString>& codes)
{
    // render() runs on every change the model reports, so an equal list returns early and keeps
    // its lines.
    if (shownCodes_ == codes)
        return;
    shownCodes_ = codes;
    // Taking an item out leaves its widget a child of the panel, so the widget is deleted along
    // with the item or the old code would stay on screen.
    while (QLayoutItem* item = codesColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& code : codes) {
        auto* line = new ThemedText(code, [] { return T::font(T::TextStyle::footnote, T::Design::monospaced, T::Weight::medium); },
                                    C::textPrimary());
        line->setObjectName(QStringLiteral("settings.recoveryCode"));
        codesColumn_->addWidget(line);
    }
}

QWidget* SettingsSecuritySection::deleteAccountBlock()
{
    auto* block = new QWidget;
    QVBoxLayout* column = blockColumn(block);
    column->addWidget(blockTitle(localized("Delete account"), C::dangerText()));
    column->addWidget(explanation(localized("Type DELETE to permanently remove your account and billing data.")));
    // The typed word is only stored here; canDeleteAccount() on the model decides in render()
    // whether the button below can be pressed.
    deleteWord_ = field(QStringLiteral("settings.deleteConfirmation"), localized("Type DELETE"));
    bindText(deleteWord_, viewModel_, &SettingsScreenState::deleteAccountConfirmation);
    column->addWidget(sorvelFieldStyle(deleteWord_));
    delete_ = new SorvelButton(localized("Delete Account and Data"), SorvelDestructiveButtonStyle{});
    delete_->setObjectName(QStringLiteral("settings.deleteAccount"));
    // The click opens a question and deletes nothing yet; the model's deleteAccount() runs from
    // its confirm action.
    connect(delete_, &QAbstractButton::clicked, this, &SettingsSecuritySection::confirmDeletion);
    column->addWidget(delete_, 0, Qt::AlignLeft);
    return block;
}

// Null while no question is open, or if what is held is not a sheet host, as qobject_cast gives
// null for both.
SorvelSheetHost* SettingsSecuritySection::deleteConfirmation() const { return qobject_cast<SorvelSheetHost*>(deleteConfirmation_.data()); }

void SettingsSecuritySection::confirmDeletion()
{
    if (deleteConfirmation_)
        return;
    deleteConfirmation_ = askToConfirm(
        this,
        SorvelConfirmation{.objectName = QStringLiteral("settings.deleteDialog"),
                           .title = localized("Delete account?"),
                           .message = localized("This permanently deletes your account, all subjects, plans, flashcards, and billing data. This cannot be undone."),
                           .action = localized("Delete forever"),
                           .cancel = localized("Cancel"),
                           .confirmName = QStringLiteral("settings.deleteForever"),
                           .cancelName = QStringLiteral("settings.deleteCancel")},
        [this] {
            if (!viewModel_)
                return;
            // Held by value: the answer may come after this screen has gone.
            viewModel_->deleteAccount([onSignOut = onSignOut_](bool deleted) {
                // The learner is signed out only after a deletion that succeeded; a failed one
                // does not call the function, which may also be unset.
                if (deleted && onSignOut)
                    onSignOut();
            });
        });
    // Answered is gone, though the sheet is deleted a moment later.
    connect(deleteConfirmation(), &SorvelSheetHost::dismissed, this, [this] { deleteConfirmation_ = nullptr; });
}

void SettingsSecuritySection::renderSetup()
{
    const SettingsScreenState& s = viewModel_->screenState();
    const std::optional<AccountTwoFactorEnrollment>& enrollment = s.twoFactorSetup;
    // The enrolment by what it shows (its secret and its QR code), else the codes it gave.
    std::optional<QString> shown;
    // The key says what the slot holds. A new secret or QR code gives a new key, so an old setup
    // is not kept for a new enrolment. An enrolment comes before the codes if the state holds
    // both.
    if (enrollment)
        shown = QStringLiteral("setup:") + enrollment->secret + u'\n' + enrollment->qrCodeDataUrl;
    else if (!s.recoveryCodes.isEmpty())
        shown = QStringLiteral("codes");
    // Cleared before setPart() takes the setup block away, because render() uses code_ to tell
    // whether there are setup fields to update.
    if (!enrollment) {
        code_ = nullptr;
        verify_ = nullptr;
    }
    const bool codes = shown && *shown == u"codes";
    if (!codes)
        codesColumn_ = nullptr;
    if (shown)
        twoFactorNext_->show();
    // The enrolment is copied into the maker and read without a test: a key other than codes
    // exists only when there is an enrolment, so the optional has a value.
    twoFactorNext_->setPart(shown, [](const QString& key) { return key; }, [this, enrollment](const QString& key) {
        return key == u"codes" ? recoveryCodesBlock() : setupBlock(*enrollment);
    });
    // The key is the same word for every list of codes, so a changed list keeps its block and has
    // its lines replaced here. This must follow setPart(), whose maker sets codesColumn_.
    if (codes)
        showCodes(s.recoveryCodes);
    // Hidden last, after the old block has been taken out, so an empty slot takes no room in the
    // column.
    twoFactorNext_->setVisible(shown.has_value());
}

QWidget* SettingsSecuritySection::setupBlock(const AccountTwoFactorEnrollment& enrollment)
{
    auto* setup = new QWidget;
    setup->setObjectName(QStringLiteral("settings.twoFactor.setup"));
    QVBoxLayout* column = blockColumn(setup);
    column->addWidget(explanation(localized("Scan this QR in your authenticator app, then confirm with a 6-digit code.")));
    const QImage image = SettingsView::qrImage(enrollment.qrCodeDataUrl);
    // An image that cannot be read leaves out the QR label, and the secret below can still be
    // typed into the app by hand.
    if (!image.isNull()) {
        // Scaled without smoothing, so the code's modules stay sharp.
        auto* qr = new QLabel;
        qr->setObjectName(QStringLiteral("settings.twoFactor.qr"));
        qr->setFixedSize(180, 180);
        qr->setAlignment(Qt::AlignCenter);
        // A 60 by 60 image becomes 180 by 180, with each pixel a 3 by 3 square. One that is not
        // square keeps its proportions and is centred in the label.
        qr->setPixmap(QPixmap::fromImage(image.scaled(180, 180, Qt::KeepAspectRatio, Qt::FastTransformation)));
        column->addWidget(qr, 0, Qt::AlignHCenter);
    }
    auto* secret = new ThemedText(enrollment.secret,
                                  [] { return T::font(T::TextStyle::subheadline, T::Design::monospaced, T::Weight::medium); },
                                  C::textPrimary());
    secret->setObjectName(QStringLiteral("settings.twoFactor.secret"));
    column->addWidget(secret);
    // code_ and verify_ are set together, so render() needs to test only code_ before it uses
    // both.
    code_ = field(QStringLiteral("settings.twoFactor.code"), QStringLiteral("000000"));
    bindText(code_, viewModel_, &SettingsScreenState::twoFactorCode);
    column->addWidget(sorvelFieldStyle(code_));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    verify_ = new SorvelButton(localized("Verify and Enable"), SorvelPrimaryButtonStyle{});
    verify_->setObjectName(QStringLiteral("settings.twoFactor.verify"));
    // Off while the code is checked: the setup holds the keyboard for it meanwhile.
    KeyboardConventions::keepKeyboardWhileOff(verify_);
    connect(verify_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->confirmTwoFactorSetup();
    });
    auto* cancel = new SorvelButton(localized("Cancel Setup"), SorvelSecondaryButtonStyle{});
    cancel->setObjectName(QStringLiteral("settings.twoFactor.cancelSetup"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (!viewModel_)
            return;
        viewModel_->edit([](SettingsScreenState& s) { s.twoFactorSetup.reset(); });
        // The typed code is a field of its own, not part of the setup; left in place, showText()
        // would put it into the next setup's empty field.
        viewModel_->edit([](SettingsScreenState& s) { s.twoFactorCode.clear(); });
    });
    buttons->addWidget(verify_);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return setup;
}

void SettingsSecuritySection::render()
{
    if (!viewModel_)
        return;
    const SettingsScreenState& s = viewModel_->screenState();
    passwordReset_->setText(s.isSendingPasswordReset ? localized("Sending...") : localized("Email reset link"));
    // While it sends, the button keeps the keyboard it had (and has it back after): handed on to
    // the next control, it would scroll the column there under the learner's pointer.
    if (s.isSendingPasswordReset && passwordReset_->hasFocus()) {
        // The focus is given up before the button is disabled, because Qt moves the focus of a
        // disabled widget on to the next one. The flag remembers to give it back.
        passwordReset_->clearFocus();
        resetHadKeyboard_ = true;
    }
    passwordReset_->setEnabled(!s.isSendingPasswordReset);
    // Comes after setEnabled(), as a disabled button cannot take the focus. The flag is cleared
    // once sending ends, whether or not the focus returns: if another control has it by then, it
    // stays there.
    if (!s.isSendingPasswordReset && std::exchange(resetHadKeyboard_, false) && !QApplication::focusWidget())
        passwordReset_->setFocus(Qt::OtherFocusReason);

    const bool enabled = s.twoFactorStatus.enabled;
    twoFactorBadge_->setText(enabled ? localized("Enabled") : localized("Disabled"));
    twoFactorBadge_->setStyle(enabled ? SorvelBadge::Style::accent : SorvelBadge::Style::muted);
    pending_->setVisible(s.twoFactorStatus.pending);
    enabledControls_->setVisible(enabled);
    enable_->setVisible(!enabled);
    remaining_->setText(localized("Recovery codes remaining: %1").arg(s.twoFactorStatus.recoveryCodesRemaining));
    disableMethod_->refresh();
    disableInput_->setPlaceholderText(s.twoFactorDisableMethod == TwoFactorDisableMethod::recoveryCode
                                          ? localized("Enter recovery code")
                                          : localized("Enter authenticator code"));
    showText(disableInput_, s.twoFactorDisableInput);
    disable_->setText(s.isDisablingTwoFactor ? localized("Disabling...") : localized("Disable 2FA"));
    disable_->setEnabled(viewModel_->canDisableTwoFactor());
    enable_->setText(s.isStartingTwoFactor ? localized("Starting...") : localized("Enable 2FA"));
    enable_->setEnabled(!s.isStartingTwoFactor);

    // Must run before the test of code_: it may have just made the setup's fields or cleared the
    // pointers to fields that are gone.
    renderSetup();
    if (code_) {
        showText(code_, s.twoFactorCode);
        verify_->setText(s.isConfirmingTwoFactor ? localized("Verifying...") : localized("Verify and Enable"));
        verify_->setEnabled(viewModel_->canConfirmTwoFactor());
    }

    // Shown from the state, so a confirmation word cleared in the model also empties the field.
    showText(deleteWord_, s.deleteAccountConfirmation);
    delete_->setText(s.isDeletingAccount ? localized("Deleting...") : localized("Delete Account and Data"));
    delete_->setEnabled(viewModel_->canDeleteAccount());
}

} // namespace sorvel
