#include "SorvelFeatureSettings/Views/SettingsSessionsSection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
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
    rows_ = new QWidget;
    rowsColumn_ = new QVBoxLayout(rows_);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(10);
    column->addWidget(rows_);
    connect(&viewModel, &SettingsViewModel::changed, this, &SettingsSessionsSection::render);
    render();
}

QWidget* SettingsSessionsSection::sessionRow(const AccountSession& session)
{
    auto* row = new FilledPanel({.fill = C::surfaceMuted(), .radius = 14, .padding = 10});
    row->setObjectName(QStringLiteral("settings.session.") + session.sessionId);
    row->column()->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* name = new ThemedText(SettingsView::sessionDisplayName(session), [] { return T::footnote().font(); }, C::textPrimary());
    name->setObjectName(QStringLiteral("settings.session.name"));
    top->addWidget(name, 1);
    if (session.isCurrent.value_or(false)) {
        top->addWidget(new SorvelBadge(localized("Current"), SorvelBadge::Style::accent));
    } else {
        auto* revoke = new SorvelButton(localized("Revoke"), SorvelGhostButtonStyle{});
        revoke->setObjectName(QStringLiteral("settings.session.revoke"));
        connect(revoke, &QAbstractButton::clicked, this, [this, id = session.sessionId] {
            if (viewModel_)
                viewModel_->revokeSession(id);
        });
        revokeButtons_.append({session.sessionId, revoke});
        top->addWidget(revoke);
    }
    row->column()->addLayout(top);
    if (session.userAgent && !session.userAgent->isEmpty())
        row->column()->addWidget(caption(*session.userAgent));
    auto* lastActive = caption(localized("Last active %1").arg(SettingsView::lastActiveText(session.lastSeenAt)));
    lastActive->setObjectName(QStringLiteral("settings.session.lastActive"));
    row->column()->addWidget(lastActive);
    if (session.timezone && !session.timezone->isEmpty())
        row->column()->addWidget(caption(localized("Timezone: %1").arg(*session.timezone)));
    return row;
}

void SettingsSessionsSection::render()
{
    if (!viewModel_)
        return;
    const SettingsScreenState& s = viewModel_->screenState();
    signOutOthers_->setText(s.isRevokingOtherSessions ? localized("Signing out...") : localized("Sign out others"));
    signOutOthers_->setEnabled(!s.isRevokingOtherSessions && s.sessions.size() >= 2);
    loading_->setVisible(s.isLoadingSessions);
    none_->setVisible(!s.isLoadingSessions && s.sessions.isEmpty());
    rows_->setVisible(!s.isLoadingSessions && !s.sessions.isEmpty());
    if (shownSessions_ != s.sessions) {
        shownSessions_ = s.sessions;
        revokeButtons_.clear();
        while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const AccountSession& session : s.sessions)
            rowsColumn_->addWidget(sessionRow(session));
    }
    for (const auto& [id, button] : std::as_const(revokeButtons_)) {
        const bool revoking = s.terminatingSessionId == id;
        button->setText(revoking ? localized("Revoking...") : localized("Revoke"));
        button->setEnabled(!revoking);
    }
}

} // namespace sorvel
