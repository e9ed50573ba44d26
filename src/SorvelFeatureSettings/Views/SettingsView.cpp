/*
 * Builds the account settings screen as a column of cards in a scroll area and keeps it in step
 * with a view model it owns. The constructor builds the cards, connects the changed signals to
 * render() and renders once; the sessions and security sections work on the same model. Input goes
 * into the model through edit() or a save call and comes back to the widgets through render(). The
 * first show starts the load, and a hide before it ends cancels it so that the next show reads
 * again. Static helpers turn session records and a QR code's data URL into texts and an image.
 */
#include "SorvelFeatureSettings/Views/SettingsView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"
#include "SorvelFeatureSettings/Support/SupportView.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelFeatureSettings/Views/NotificationPermissionControl.h"
#include "SorvelFeatureSettings/Views/SettingsMessages.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelFeatureSettings/Views/SettingsSecuritySection.h"
#include "SorvelFeatureSettings/Views/SettingsSessionsSection.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

ThemedText* footnote(const QString& text)
{
    return new ThemedText(text, [] { return T::footnote().font(); }, C::textSecondary());
}

// The frame of every card: its title over its content, on the surface.
QWidget* sectionCard(const QString& title, const QString& name, QWidget* content)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedText(title, [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                     C::textPrimary()));
    column->addWidget(content);
    QWidget* card = sorvelSurface(body, 16);
    card->setObjectName(name);
    return card;
}

// Stacks the widgets from top to bottom in list order, without outer margins. The layout makes
// them children of the new box, so they are deleted with it.
QWidget* columnOf(const QList<QWidget*>& items, int spacing)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* item : items)
        column->addWidget(item);
    return box;
}

} // namespace

// The parameters dependencies and onSignOut are moved away in the initializer list, so the code
// below reads viewModel_->dependencies() and onSignOut_ instead. The support model is borrowed,
// not owned. The settings model is a member and so is destroyed before QWidget deletes the child
// widgets; the sections hold it through a QPointer, which is null by then.
SettingsView::SettingsView(SettingsFeatureDependencies dependencies, SupportViewModel& support, bool showsSupport,
                           std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), viewModel_(std::make_unique<SettingsViewModel>(std::move(dependencies))), support_(&support),
      showsSupport_(showsSupport), onSignOut_(std::move(onSignOut))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(localized("Account Settings"));
    sorvelScreenStyle(this);
    // A display name typed and not saved goes with the screen: every way out asks first. A save
    // under way ends whether or not the screen stays.
    new UnsavedWork(this, [this] { return viewModel_->canSaveProfile(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    column->addWidget(footnote(localized("Account basics and security.")));

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("settings.loading"));
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(8);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
    loadingRow->addWidget(footnote(localized("Loading settings...")), 1);
    column->addWidget(loading_);

    // The cards also fill permission_, displayName_ and saveProfile_, which render() and
    // applicationBecameActive() use without a null check, so they have to be built before the
    // first render.
    column->addWidget(accountCard());
    column->addWidget(emailCard());
    column->addWidget(pushCard());
    column->addWidget(sectionCard(localized("Active sessions"), QStringLiteral("settings.sessions"),
                                  new SettingsSessionsSection(*viewModel_)));
    column->addWidget(sectionCard(localized("Security & account controls"), QStringLiteral("settings.security"),
                                  new SettingsSecuritySection(*viewModel_, onSignOut_)));
    if (showsSupport_)
        column->addWidget(supportCard());
    column->addWidget(profileCard());
    column->addStretch(1);
    scroll->setWidget(content);
    messages_ = new SettingsMessages(QStringLiteral("settings"));
    messages_->setMargins(QMargins(24, 8, 24, 8));
    sorvelFloatingOverlayAnchor(messages_);
    outer->addWidget(messages_);

    if (showsSupport_) {
        new SupportHostRegistration(support, this);
        connect(&support, &SupportViewModel::changed, this, &SettingsView::render);
    }
    connect(viewModel_.get(), &SettingsViewModel::changed, this, &SettingsView::render);
    render();
}

// The support registration among the children unregisters when they go, and the model then tells
// its observers: this screen must not hear it half destroyed.
SettingsView::~SettingsView()
{
    // Cuts the connections from the support model to this screen; the nulls stand for any signal
    // and any slot. It has to happen here, as the children are deleted later, in QWidget's
    // destructor.
    if (support_)
        disconnect(support_, nullptr, this, nullptr);
}

QWidget* SettingsView::accountCard()
{
    const SettingsSessionIdentity& user = viewModel_->dependencies().user;
    const auto valueLines = [](const QString& label, const QString& value, const QString& name) {
        auto* valueText = new ThemedText(value, [] { return T::footnote().font(); }, C::textSecondary());
        valueText->setObjectName(name);
        return columnOf({new ThemedText(label, [] { return T::caption().font(); }, C::textSecondary()), valueText}, 2);
    };
    // A missing and an empty address both show as "-", so the label doesn't stand over a blank
    // line.
    const QString email = user.email && !user.email->isEmpty() ? *user.email : QStringLiteral("-");
    return sectionCard(localized("Account"), QStringLiteral("settings.account"),
                       columnOf({valueLines(localized("Email"), email, QStringLiteral("settings.account.email")),
                                 valueLines(localized("User ID"), user.uid, QStringLiteral("settings.account.uid"))},
                                10));
}

// The member pointer ties a switch to one flag of the state, so a single function serves the email
// and the push switches. With &SettingsScreenState::pushPaceAlertsEnabled, a click to on sets that
// flag to true and saves, and render() reads the same flag back through switches_.
void SettingsView::addSwitch(QVBoxLayout* column, const QString& title, const std::optional<QString>& detail, const QString& name,
                             bool SettingsScreenState::*field)
{
    auto* row = new QWidget;
    row->setMinimumHeight(44);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> labels{new ThemedText(title, [] { return T::subheadline().font(); }, C::textPrimary())};
    if (detail)
        labels << new ThemedText(*detail, [] { return T::caption().font(); }, C::textSecondary());
    // At the row's middle beside the switch, as a title without its detail is shorter than the row.
    line->addWidget(columnOf(labels, 4), 1, Qt::AlignVCenter);
    auto* toggle = new QCheckBox;
    toggle->setObjectName(name);
    toggle->setAccessibleName(title);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    // Every change saves at once; the switches stay off while that save runs.
    connect(toggle, &QCheckBox::clicked, this, [this, field](bool on) {
        // The edit comes first so that the save finds the new value in the state. clicked reports
        // the user's action and not setChecked(), so render() can't start a save from here.
        viewModel_->edit([field, on](SettingsScreenState& s) { s.*field = on; });
        viewModel_->saveNotificationPreferences();
    });
    switches_.append({toggle, field});
    column->addWidget(row);
}

QWidget* SettingsView::emailCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    addSwitch(column, localized("Generation complete"), localized("Email when flashcards, quizzes, or study guides are ready."),
              QStringLiteral("settings.generationCompleteEmail"), &SettingsScreenState::generationCompleteEmailEnabled);
    column->addWidget(new ThemedText(localized("These settings only affect optional study emails, not billing, security, or account emails."),
                                     [] { return T::caption().font(); }, C::textSecondary()));
    return sectionCard(localized("Email notifications"), QStringLiteral("settings.email"), body);
}

QWidget* SettingsView::pushCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    permission_ = new NotificationPermissionControl(viewModel_->dependencies().pushPermissionService,
                                                    viewModel_->dependencies().isDemoMode);
    column->addWidget(permission_);
    addSwitch(column, localized("Study reminders"), std::nullopt, QStringLiteral("settings.studyReminders"),
              &SettingsScreenState::pushStudyRemindersEnabled);
    addSwitch(column, localized("Deadline nudges"), std::nullopt, QStringLiteral("settings.deadlineNudges"),
              &SettingsScreenState::pushDeadlineNudgesEnabled);
    addSwitch(column, localized("Pace alerts"), std::nullopt, QStringLiteral("settings.paceAlerts"),
              &SettingsScreenState::pushPaceAlertsEnabled);
    return sectionCard(localized("Push notifications"), QStringLiteral("settings.push"), body);
}

QWidget* SettingsView::supportCard()
{
    // Built without a text of its own, since setContent() below puts the symbol, the title and the
    // badge inside. render() therefore gives the button its accessible name.
    talkToSupport_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{});
    talkToSupport_->setObjectName(QStringLiteral("settings.talkToSupport"));
    talkToSupport_->setAccessibleDescription(localized("Opens your private support conversation"));
    auto* label = new QWidget;
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new SymbolView(QStringLiteral("message"), [] { return T::subheadline().font(); }, C::textPrimary()));
    line->addWidget(new ThemedText(localized("Talk to Support"),
                                   [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
                                   C::textPrimary()));
    line->addStretch(1);
    unreadBadge_ = new SorvelBadge(QString(), SorvelBadge::Style::critical);
    unreadBadge_->setObjectName(QStringLiteral("settings.supportBadge"));
    line->addWidget(unreadBadge_);
    talkToSupport_->setContent(label);
    talkToSupport_->setSizePolicy(QSizePolicy::Expanding, talkToSupport_->sizePolicy().verticalPolicy());
    connect(talkToSupport_, &QAbstractButton::clicked, this, &SettingsView::presentSupport);
    return sectionCard(localized("Support"), QStringLiteral("settings.support"),
                       columnOf({footnote(localized("Send a private message to the Sorvel team.")), talkToSupport_}, 10));
}

QWidget* SettingsView::profileCard()
{
    displayName_ = new QLineEdit;
    displayName_->setObjectName(QStringLiteral("settings.displayName"));
    displayName_->setPlaceholderText(localized("Your name"));
    // textEdited comes from typing and not from setText(), so a name written by render() isn't
    // sent back to the model as an edit.
    connect(displayName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        viewModel_->edit([text](SettingsScreenState& s) { s.displayName = text; });
    });
    saveProfile_ = new SorvelButton(localized("Save Profile"), SorvelPrimaryButtonStyle{});
    saveProfile_->setObjectName(QStringLiteral("settings.saveProfile"));
    connect(saveProfile_, &QAbstractButton::clicked, this, [this] { viewModel_->saveProfile(); });
    auto* field = columnOf({new ThemedText(localized("Display Name"), [] { return T::caption().font(); }, C::textSecondary()),
                            sorvelFieldStyle(displayName_)},
                           10);
    auto* body = columnOf({field, saveProfile_}, 10);
    body->layout()->setAlignment(saveProfile_, Qt::AlignLeft);
    return sectionCard(localized("Profile"), QStringLiteral("settings.profile"), body);
}

QWidget* SettingsView::supportSheet() const { return supportSheet_ ? supportSheet_->sheet() : nullptr; }

void SettingsView::presentSupport()
{
    // A second click while the sheet is up does nothing, and neither does a click without a
    // support model, which the view below dereferences.
    if (supportSheet_ || !support_)
        return;
    // The conversation has its own title bar and Close.
    supportSheet_ = presentTitledSheet(this, QStringLiteral("settings.supportSheet"), QString(),
                                       new SupportView(*support_, [this] { supportSheet_.dismiss(); }), {}, SorvelSheetClose::inContent);
}

// Runs on a change of either model and writes the whole state again, so it must be harmless to
// repeat and must not send input back to the model.
void SettingsView::render()
{
    const SettingsScreenState& s = viewModel_->screenState();
    loading_->setVisible(s.isLoading);
    messages_->show(s.statusMessage, s.errorMessage);
    for (const auto& [toggle, field] : std::as_const(switches_)) {
        // Quiet for one turn of the loop: writing the model's value isn't a user's choice. The
        // toggle's signals are back when the blocker goes out of scope.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(s.*field);
        toggle->setEnabled(!s.isSavingPreferences);
    }
    // setText() moves the cursor to the end and drops the undo history, so it is kept for a real
    // difference. While the user types, the edit has already put the field's text in the state, so
    // the two are equal and the cursor stays.
    if (displayName_->text() != s.displayName)
        displayName_->setText(s.displayName);
    saveProfile_->setText(s.isSavingProfile ? localized("Saving...") : localized("Save Profile"));
    saveProfile_->setEnabled(viewModel_->canSaveProfile() && !s.isSavingProfile);
    if (talkToSupport_ && support_) {
        const std::optional<QString> badge = support_->unreadBadge();
        unreadBadge_->setVisible(badge.has_value());
        unreadBadge_->setText(badge.value_or(QString()));
        talkToSupport_->setAccessibleName(support_->supportAccessibilityLabel());
    }
}

void SettingsView::applicationBecameActive() { permission_->refresh(); }

// Spontaneous events come from the window system, such as a window restored after being minimised,
// and start no load. As that test comes first, they don't set read_ either. The first other show
// finds read_ false, sets it and loads; later ones find it true and keep the state.
void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read when first shown; nothing else writes what it shows while it is up.
    if (!event->spontaneous() && !std::exchange(read_, true))
        loadTask_ = viewModel_->load();
}

void SettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The load belongs to this visit of the screen (one cut short is read again); the saves run on.
    if (!event->spontaneous() && !loadTask_.isFinished()) {
        // Clearing read_ lets the next show load again: a show sets it true and loads, a hide in
        // the middle sets it false, the next show starts over. After a finished load this branch
        // isn't taken and read_ stays true.
        loadTask_.cancel();
        read_ = false;
    }
}

// Takes the first of these that applies: this device, the device name, the platform, then a
// fallback. An empty deviceName with platform "Linux" gives "Linux". This device's own name isn't
// shown even if it has one.
QString SettingsView::sessionDisplayName(const AccountSession& session)
{
    if (session.isCurrent.value_or(false))
        return localized("This device");
    if (session.deviceName && !session.deviceName->isEmpty())
        return *session.deviceName;
    if (session.platform && !session.platform->isEmpty())
        return *session.platform;
    return localized("Unknown device");
}

// A missing or empty time gives "unknown", and one that can't be parsed is shown as it came rather
// than lost. A parsed time is written in the system's time zone and the default locale.
QString SettingsView::lastActiveText(const std::optional<QString>& lastSeenAt)
{
    if (!lastSeenAt || lastSeenAt->isEmpty())
        return localized("unknown");
    const std::optional<QDateTime> seen = parseInternetDateTime(*lastSeenAt);
    if (!seen)
        return *lastSeenAt;
    return LocaleText::dateAndTime(*seen, QTimeZone::systemTimeZone(), QLocale());
}

// Gives a null image for each kind of failure: no payload, bad Base64, nothing decoded, or data
// that isn't an image Qt can read. The caller has to test isNull().
QImage SettingsView::qrImage(const QString& qrCodeDataUrl)
{
    // A data URL's payload follows its first comma; bare Base64 has none.
    const qsizetype comma = qrCodeDataUrl.indexOf(QLatin1Char(','));
    // For "a,QUJD" the comma is at 1 and the payload is "QUJD", from position 2 on; for "QUJD"
    // alone indexOf gives -1 and the whole text is used.
    QString payload = comma < 0 ? qrCodeDataUrl : qrCodeDataUrl.mid(comma + 1);
    // With nothing after the comma the part before it is tried: "QUJD," gives "QUJD". For ","
    // alone both parts are empty and the result is a null image.
    if (payload.isEmpty() && comma >= 0)
        payload = qrCodeDataUrl.left(comma);
    if (payload.isEmpty())
        return {};
    // Decoding fails at an invalid character; the default would skip it and could give damaged
    // bytes as if they were good.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return QImage::fromData(decoded.decoded);
}

} // namespace sorvel
