/*
 * Shows the sharing state of a deck as a sheet whose body is one of three parts: progress, the
 * link with its actions, or a failure. The view model holds the state; each of its `changed`
 * signals makes the sheet throw the body away and build it again, so the buttons only send
 * requests and never edit the widgets themselves. Deleting the link goes through a confirmation
 * first and closes the sheet once it has succeeded. Opening the link in a browser passes through a
 * check that accepts https addresses only.
 */
#include "SorvelFeatureFlashcards/Browse/FlashcardDeckShareSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// Hands an address to the system only when it is valid, uses https and names a host; an http or
// file address is refused. `event` is the name under which a refusal is logged, and the address
// itself is not written there. False means either a refusal or that the system could not open it.
bool openServerUrl(const QUrl& url, const char* event)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        FeatureLog::warn(QString::fromLatin1(event), {{QStringLiteral("reason"), QStringLiteral("not an https address")}});
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// The order matters at the end: `body_` has to exist before the first refresh(), which fills it
// from the state the view model already has. The body sits in a holder of its own so that emptying
// it leaves the title bar alone.
FlashcardDeckShareSheet::FlashcardDeckShareSheet(FlashcardListViewModel* viewModel, std::function<void()> close, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), close_(std::move(close))
{
    setObjectName(QStringLiteral("flashcards.share"));
    setMinimumSize(420, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 24);
    outer->setSpacing(24);
    auto* bar = new SorvelSheetBar({.title = flashcardsText("Share deck"),
                                    .doneText = flashcardsText("Done"),
                                    .doneName = QStringLiteral("flashcards.share.done"),
                                    .onDone =
                                        [this] {
                                            // The callback may be unset, in which case the button
                                            // does nothing.
                                            if (close_)
                                                close_();
                                        },
                                    .titleFont = flashcardsFont(TextStyle::headline, Weight::semibold)},
                                   this);
    bar->row()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bar);
    auto* holder = new QWidget(this);
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(24);
    outer->addWidget(holder);
    outer->addStretch();
    connect(viewModel_, &FlashcardListViewModel::changed, this, &FlashcardDeckShareSheet::refresh);
    refresh();
}

// Rebuilds the body from scratch. A share that exists wins over a running request, so the progress
// bar appears only while there is no link yet. With neither a share nor a request, the failure
// part is shown, so a request should be running before the sheet opens.
void FlashcardDeckShareSheet::refresh()
{
    // A button of the old part may be the sender being handled.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() leaves the widget alive until the event loop runs again. Hiding and
            // detaching it first keeps the old part from showing beside the new one or being found
            // under the same object name.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() passes the layout item to the caller, and deleting it does not delete the
        // widget it held, hence the two separate steps.
        delete item;
    }
    const auto& share = viewModel_->share();
    const bool sharing = viewModel_->isSharing();
    const auto& message = viewModel_->shareErrorMessage();
    // The label is created without a parent; adding it to the layout gives it to the holder, which
    // then owns it. The same goes for the other widgets added to `body_` below.
    const auto text = [this](const QString& value, TextStyle style, const ThemeColor& color, const QString& name = {}) {
        auto* label = new ThemedText(value, flashcardsFont(style, Weight::regular), color);
        label->setObjectName(name);
        body_->addWidget(label);
        return label;
    };
    if (sharing && !share) {
        state_ = QStringLiteral("creating");
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("flashcards.share.progress"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage,
        // as the duration is unknown.
        progress->setRange(0, 0);
        progress->setFormat(flashcardsText("Creating share link..."));
        progress->setAccessibleName(flashcardsText("Creating share link..."));
        body_->addWidget(progress);
        return;
    }
    if (share) {
        state_ = QStringLiteral("link");
        text(flashcardsText("Anyone with this private link can view the flashcards."), TextStyle::subheadline, C::textSecondary());
        auto* link = new QLabel(share->url);
        link->setObjectName(QStringLiteral("flashcards.share.url"));
        // The address comes from the share data, so it is shown letter for letter; the default
        // format would interpret text that looks like markup.
        link->setTextFormat(Qt::PlainText);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        link->setWordWrap(true);
        body_->addWidget(link);
        // The count goes in first and consists of digits, so it cannot bring in a marker that the
        // second arg() would replace by mistake.
        text(flashcardsText("%1 cards · updated %2")
                 .arg(share->cardCount)
                 .arg(LocaleText::longDate(share->updatedAt.date())),
             TextStyle::caption, C::textSecondary(), QStringLiteral("flashcards.share.count"));
        const QUrl url(share->url, QUrl::StrictMode);
        // An address that fails strict parsing or has no scheme still appears as text above, but
        // gets no share button.
        if (url.isValid() && !url.scheme().isEmpty()) {
            auto* shareLink = new SorvelButton(flashcardsText("Share link"), SorvelPrimaryButtonStyle{});
            shareLink->setObjectName(QStringLiteral("flashcards.share.shareLink"));
            shareLink->setSymbol(QStringLiteral("square.and.arrow.up"));
            // The address is captured by value because a refresh may replace the share while the
            // menu is open. The menu belongs to the sheet and not to the button, so it also
            // survives the button being rebuilt.
            connect(shareLink, &QAbstractButton::clicked, this, [this, shareLink, url] {
                auto* menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("flashcards.share.shareMenu"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                QAction* copy = menu->addAction(flashcardsText("Copy link"));
                copy->setObjectName(QStringLiteral("flashcards.share.copy"));
                connect(copy, &QAction::triggered, this, [url] { QGuiApplication::clipboard()->setText(url.toString()); });
                QAction* open = menu->addAction(flashcardsText("Open in browser"));
                open->setObjectName(QStringLiteral("flashcards.share.open"));
                // The button accepts any scheme, and copying works for all of them; the https
                // condition applies only here, at opening.
                connect(open, &QAction::triggered, this, [url] { openServerUrl(url, "flashcards.share.openRefused"); });
                popupInsideWindow(menu, shareLink, shareLink->mapToGlobal(QPoint(0, shareLink->height())));
            });
            body_->addWidget(shareLink);
        }
        if (share->existing) {
            auto* update = new SorvelButton(flashcardsText("Update link"), SorvelSecondaryButtonStyle{});
            update->setObjectName(QStringLiteral("flashcards.share.update"));
            update->setSymbol(QStringLiteral("arrow.clockwise"));
            // An update keeps the link on screen while it runs, and disabling the buttons prevents
            // a second request meanwhile. They come back when a later `changed` rebuilds the body
            // with `sharing` false.
            update->setEnabled(!sharing);
            connect(update, &QAbstractButton::clicked, this, [this] { viewModel_->createShare(true); });
            body_->addWidget(update);
        }
        auto* revoke = new SorvelButton(flashcardsText("Delete link"), SorvelDestructiveButtonStyle{});
        revoke->setObjectName(QStringLiteral("flashcards.share.delete"));
        revoke->setSymbol(QStringLiteral("trash"));
        revoke->setRole(SorvelButton::Role::destructive);
        revoke->setEnabled(!sharing);
        connect(revoke, &QAbstractButton::clicked, this, &FlashcardDeckShareSheet::confirmRevoke);
        body_->addWidget(revoke);
        // A request that failed while the link still exists is reported under the buttons, without
        // hiding the link as the failure part would.
        if (message)
            text(*message, TextStyle::caption, C::destructive(), QStringLiteral("flashcards.share.lateError"));
        return;
    }
    state_ = QStringLiteral("failure");
    // The general sentence stands in when the view model has no message of its own.
    text(message.value_or(flashcardsText("The share link could not be created.")), TextStyle::body, C::destructive(),
         QStringLiteral("flashcards.share.error"));
    // No retry is offered after a refusal; the sheet then shows the message alone.
    if (!viewModel_->shareRefused()) {
        auto* retry = new SorvelButton(flashcardsText("Try again"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(QStringLiteral("flashcards.share.retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { viewModel_->createShare(false); });
        body_->addWidget(retry);
    }
}

void FlashcardDeckShareSheet::confirmRevoke()
{
    // One question at a time: a second click while the confirmation is up is ignored.
    if (revokeConfirm_)
        return;
    // The answer to the request may arrive after the sheet has been destroyed. The guarded pointer
    // is null by then, and the inner callback does nothing instead of touching a dead sheet.
    const QPointer<FlashcardDeckShareSheet> self(this);
    revokeConfirm_ = askToConfirm(this,
                                  SorvelConfirmation{.objectName = QStringLiteral("flashcards.share.revokeConfirm"),
                                                     .title = flashcardsText("Delete this share link?"),
                                                     .message = flashcardsText("People with this link will lose access."),
                                                     .action = flashcardsText("Delete link"),
                                                     .cancel = flashcardsText("Cancel"),
                                                     .confirmName = QStringLiteral("flashcards.share.revokeConfirm.delete")},
                                  [this, self] {
                                      viewModel_->revokeShare([self](bool revoked) {
                                          // Closes only after a successful deletion. Otherwise the
                                          // sheet stays open, and the link part remains as long as
                                          // the view model keeps the share.
                                          if (self && revoked && self->close_)
                                              self->close_();
                                      });
                                  });
    // Without this reset the check at the top would keep treating the question as open, and the
    // button would have no effect after a cancel.
    connect(revokeConfirm_.get(), &SorvelSheetHost::dismissed, this, [this] { revokeConfirm_ = nullptr; });
}

} // namespace sorvel

#include "moc_FlashcardDeckShareSheet.cpp"
