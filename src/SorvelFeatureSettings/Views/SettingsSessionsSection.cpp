/*
 * Shows the account's sessions as rows that follow the view model's screen state. The constructor
 * builds the widgets once, connects the model's changed signal to render() and calls render()
 * itself for the first fill. render() copies the state into the button, the loading line and the
 * empty note, then hands the list to the keyed box, which matches rows to sessions by id. Clicks
 * go the other way: they call the model, and the section changes when the model next signals.
 */
#include "SorvelFeatureSettings/Views/SettingsSessionsSection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/Keyboard/Parking.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Views/FilledPanel.h"
#include "SorvelFeatureSettings/Views/SettingsView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

ThemedText* caption(const QString& text)
{
    return new ThemedText(text, [] { return T::caption().font(); }, C::textSecondary());
}

// A device's row, kept while the account lists the session and set again in place: a revoke under
// way keeps its button and the keyboard on it. This device's row has its badge where another's has
// Revoke.
class SessionRow final : public FilledPanel {
public:
    // A missing isCurrent counts as false, and the answer is fixed here because it decides between
    // badge and button. The texts start empty, so set() has to run before the row is worth
    // showing.
    SessionRow(SettingsViewModel* viewModel, const AccountSession& session)
        : FilledPanel({.fill = C::surfaceMuted(), .radius = 14, .padding = 10}), current_(session.isCurrent.value_or(false))
    {
        setObjectName(QStringLiteral("settings.session.") + session.sessionId);
        column()->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        name_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textPrimary());
        name_->setObjectName(QStringLiteral("settings.session.name"));
        top->addWidget(name_, 1);
        if (current_) {
            top->addWidget(new SorvelBadge(localized("Current"), SorvelBadge::Style::accent));
        } else {
            revoke_ = new SorvelButton(localized("Revoke"), SorvelGhostButtonStyle{});
            revoke_->setObjectName(QStringLiteral("settings.session.revoke"));
            // Off while its revoke runs, it keeps the keyboard, and takes it back if the revoke fails.
            KeyboardConventions::keepKeyboardWhileOff(revoke_);
            // The click carries a copy of the id and a guarded pointer to the model, so it doesn't
            // depend on the session record the row was built from, and with the model gone it does
            // nothing.
            QObject::connect(revoke_, &QAbstractButton::clicked, this,
                             [viewModel = QPointer(viewModel), id = session.sessionId] {
                                 if (viewModel)
                                     viewModel->revokeSession(id);
                             });
            top->addWidget(revoke_);
        }
        column()->addLayout(top);
        userAgent_ = caption(QString());
        column()->addWidget(userAgent_);
        lastActive_ = caption(QString());
        lastActive_->setObjectName(QStringLiteral("settings.session.lastActive"));
        column()->addWidget(lastActive_);
        timezone_ = caption(QString());
        column()->addWidget(timezone_);
    }

    // False for a session that became or stopped being this device's: its row is made again.
    bool set(const AccountSession& session, bool revoking)
    {
        // Checked before anything is written, so a refused row is left as it was. A row built with
        // the badge for a session whose isCurrent is now false gives false here, since the badge
        // can't turn into a button.
        if (session.isCurrent.value_or(false) != current_)
            return false;
        name_->setText(SettingsView::sessionDisplayName(session));
        if (revoke_) {
            revoke_->setText(revoking ? localized("Revoking...") : localized("Revoke"));
            revoke_->setEnabled(!revoking);
        }
        userAgent_->setText(session.userAgent.value_or(QString()));
        // Hidden when missing or empty, so the row keeps no blank line for it; the timezone below
        // does the same. The last active line stays, as its text is "unknown" when no time is
        // known.
        userAgent_->setVisible(session.userAgent && !session.userAgent->isEmpty());
        lastActive_->setText(localized("Last active %1").arg(SettingsView::lastActiveText(session.lastSeenAt)));
        timezone_->setText(localized("Timezone: %1").arg(session.timezone.value_or(QString())));
        timezone_->setVisible(session.timezone && !session.timezone->isEmpty());
        return true;
    }

private:
    const bool current_;
    ThemedText* name_ = nullptr;
    SorvelButton* revoke_ = nullptr;
    ThemedText* userAgent_ = nullptr;
    ThemedText* lastActive_ = nullptr;
    ThemedText* timezone_ = nullptr;
};

} // namespace

SettingsSessionsSection::SettingsSessionsSection(SettingsViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel)
{
    setObjectName(QStringLiteral("settings.sessions.content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    signOutOthers_ = new SorvelButton(localized("Sign out others"), SorvelSecondaryButtonStyle{});
    signOutOthers_->setObjectName(QStringLiteral("settings.signOutOthers"));
    connect(signOutOthers_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->signOutOtherSessions();
    });
    column->addWidget(signOutOthers_, 0, Qt::AlignLeft);

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("settings.sessions.loading"));
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(8);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
    loadingRow->addWidget(new ThemedText(localized("Loading sessions..."), [] { return T::footnote().font(); }, C::textSecondary()), 1);
    column->addWidget(loading_);
    none_ = new ThemedText(localized("No sessions recorded yet."), [] { return T::footnote().font(); }, C::textSecondary());
    none_->setObjectName(QStringLiteral("settings.sessions.none"));
    column->addWidget(none_);
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(10);
    // The last row revoked, the keyboard goes to the list's own control.
    rows_->setEmptyStop(signOutOthers_);
    column->addWidget(rows_);
    connect(&viewModel, &SettingsViewModel::changed, this, &SettingsSessionsSection::render);
    // Comes last, as render() writes to the widgets made above.
    render();
}

void SettingsSessionsSection::render()
{
    if (!viewModel_)
        return;
    const SettingsScreenState& s = viewModel_->screenState();
    signOutOthers_->setText(s.isRevokingOtherSessions ? localized("Signing out...") : localized("Sign out others"));
    // With 0 or 1 sessions there is no other to sign out, so the button needs at least 2 and no
    // such sign-out under way.
    signOutOthers_->setEnabled(!s.isRevokingOtherSessions && s.sessions.size() >= 2);
    // One of the three shows at a time: while loading the line alone, even if 3 sessions are
    // already held; after that the note for 0 sessions or the rows for 1 and more.
    loading_->setVisible(s.isLoadingSessions);
    none_->setVisible(!s.isLoadingSessions && s.sessions.isEmpty());
    rows_->setVisible(!s.isLoadingSessions && !s.sessions.isEmpty());
    // Shared by new and kept rows. The id being revoked is copied in, and the row whose id equals
    // it shows "Revoking..." with its button off.
    const auto update = [terminating = s.terminatingSessionId](SessionRow& row, const AccountSession& session) {
        return row.set(session, terminating == session.sessionId);
    };
    rows_->setRows(
        s.sessions, [](const AccountSession& session) { return session.sessionId; },
        [this, update](const AccountSession& session) {
            // The constructor leaves the texts empty, so the new row is set at once. The result
            // can be ignored: current_ was just read from this same session, so set() can't refuse
            // it.
            auto* row = new SessionRow(viewModel_, session);
            update(*row, session);
            return row;
        },
        update);
}

} // namespace sorvel
