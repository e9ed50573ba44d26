/*
 * Signs in with Apple through a page in the web browser. A click starts the coordinator, which
 * opens the page with a hashed nonce and a random state, then waits for a callback URL that brings
 * the state back with an identity token. The callback, a cancelled expectation, the deadline or a
 * browser that won't open can each end the attempt. Handlers that may run late carry a copy of the
 * state and do nothing once state_ differs, so an old attempt cannot end a newer one. Each ending
 * clears the attempt before it calls onCompletion_.
 */
#include "SorvelFeatureAuth/MacAppleSignInButton.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"
#include "SorvelFeatureAuth/WebBrowser.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace sorvel {

namespace {
// Both are lower case, the form in which QUrl reports scheme and host, so a plain comparison is
// enough.
const QString callbackScheme = QStringLiteral("sorvel-mac");
const QString callbackHost = QStringLiteral("apple-sign-in");

SorvelError invalidResponse()
{
    return SorvelError::validation(QCoreApplication::translate("Auth", "Apple sign-in returned an invalid response. Please try again."));
}

// The one value of the item named `name`; nothing when it is missing, repeated or has no value.
std::optional<QString> singleValue(const QList<std::pair<QString, std::optional<QString>>>& items, const QString& name)
{
    std::optional<QString> value;
    int count = 0;
    for (const auto& [itemName, itemValue] : items) {
        if (itemName != name)
            continue;
        // Repeats are counted, not resolved: "state=a&state=b" counts two and yields nothing, so
        // neither value can pass as the answer.
        ++count;
        value = itemValue;
    }
    return count == 1 ? value : std::nullopt;
}

// Decodes percent sequences only; a "+" stays a plus and does not become a space.
QString percentDecoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

// Returns the token or throws the same invalidResponse for each check that fails. With
// expectedState "S", the fragment "state=S&id_token=T" returns "T"; with "state=X" it throws
// before the token is looked at.
QString parseAppleSignInCallback(const std::optional<QUrl>& url, const QString& expectedState)
{
    if (!url || url->scheme() != callbackScheme || url->host() != callbackHost || !url->hasFragment())
        throw invalidResponse();
    // The fragment is read as a URL query: name, optional "=" and value, joined by "&".
    QList<std::pair<QString, std::optional<QString>>> items;
    // Kept encoded until the pairs are split, so a "%26" or "%3D" inside a value is not taken for
    // a separator.
    const QString fragment = url->fragment(QUrl::FullyEncoded);
    for (const QStringView pair : QStringView(fragment).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first "=" separates: "id_token=a=b" has the value "a=b". "id_token=" has an
        // empty value and "id_token" none, and the token check refuses both.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            items.append({percentDecoded(pair), std::nullopt});
        else
            items.append({percentDecoded(pair.left(equals)), percentDecoded(pair.mid(equals + 1))});
    }
    const std::optional<QString> state = singleValue(items, QStringLiteral("state"));
    if (!state || *state != expectedState)
        throw invalidResponse();
    const std::optional<QString> token = singleValue(items, QStringLiteral("id_token"));
    if (!token || token->isEmpty())
        throw invalidResponse();
    return *token;
}

QUrl appleSignInRequestUrl(const QUrl& page, const QString& hashedNonce, const QString& state)
{
    // Replaces any query and fragment the page address had. Browsers do not send the fragment to
    // the web server. Both values go in unescaped, so they must not contain "&" or "=".
    QUrl url = page;
    url.setQuery(QString());
    url.setFragment(QStringLiteral("nonce=") + hashedNonce + QStringLiteral("&state=") + state);
    return url;
}

QUrl AppleSignInSettings::defaultPage()
{
    // SORVEL_WEBSITE_HOST must be a string literal, since the compiler joins it to its neighbours.
    return QUrl(QStringLiteral("https://" SORVEL_WEBSITE_HOST "/download/mac-sign-in.html"));
}

AppleSignInCoordinator::AppleSignInCoordinator(Start onStart, Completion onCompletion, AppleSignInSettings settings, QObject* parent)
    : QObject(parent), onStart_(std::move(onStart)), onCompletion_(std::move(onCompletion)), settings_(std::move(settings))
{
    // Empty settings are filled in here, so the other methods use redirects, clock and random
    // without checking. openBrowser may stay empty, which makes start() use the desktop's browser.
    if (!settings_.redirects)
        settings_.redirects = &SignInRedirects::shared();
    if (!settings_.clock)
        settings_.clock = Clock::system();
    if (!settings_.random)
        settings_.random = RandomSource::system();
    poll_.setInterval(settings_.pollInterval);
    connect(&poll_, &QTimer::timeout, this, &AppleSignInCoordinator::checkDeadline);
}

AppleSignInCoordinator::~AppleSignInCoordinator() = default;

void AppleSignInCoordinator::start()
{
    if (isRunning())
        return;
    // Called only after the running check, so a second click cannot draw a new nonce under an
    // attempt whose page already has the old hash.
    const QString hashedNonce = onStart_ ? onStart_() : QString();
    state_ = randomUuidText(*settings_.random);
    // The handlers can be called after the coordinator is gone; the QPointer is then null and the
    // posted call returns at once.
    const QPointer<AppleSignInCoordinator> self(this);
    const QString state = state_;
    // The callback arrives through whatever thread hands the app its URLs; the outcome is moved to
    // this object's thread. Every URL of the callback scheme ends the attempt, as the browser
    // session would.
    expectation_ = settings_.redirects->expect(
        [self, state](const QUrl& url) {
            if (url.scheme() != callbackScheme)
                return false;
            // The state is compared when the call runs, not when it is posted: if attempt A ends
            // and B starts in between, A's call finds B's state and does nothing.
            postCall(self.data(), [self, state, url] {
                if (!self || !self->isRunning() || self->state_ != state)
                    return;
                // A parse failure becomes the attempt's result, so the exception does not escape
                // into the event loop.
                try {
                    self->finish(parseAppleSignInCallback(url, state));
                } catch (...) {
                    self->finish(std::current_exception());
                }
            });
            return true;
        },
        [self, state] {
            // Reported with the code canceledLogin, which AuthViewModel::handleAppleSignIn ends
            // without an error message.
            postCall(self.data(), [self, state] {
                if (self && self->isRunning() && self->state_ == state)
                    self->finish(std::make_exception_ptr(WebAuthenticationSessionError(
                        WebAuthenticationSessionError::canceledLogin, QCoreApplication::translate("Auth", "Sign-in was cancelled."))));
            });
        });
    // Measured on the same uptime that checkDeadline reads: a start at 100 with a timeout of 300
    // ends at the first poll at or after 400.
    deadline_ = settings_.clock->uptime() + settings_.timeout;
    const QUrl request = appleSignInRequestUrl(settings_.page, hashedNonce, state_);
    if (settings_.openBrowser) {
        // This launcher answers at once, before the timer has started, so only the expectation and
        // the state are undone before the failure is reported.
        if (!settings_.openBrowser(request)) {
            expectation_.reset();
            state_.clear();
            if (onCompletion_)
                onCompletion_(std::make_exception_ptr(unableToOpen()));
            return;
        }
    } else {
        // Whether the desktop's browser took the page is known a moment later, off this thread;
        // meanwhile the attempt waits as for any page, Cancel ending it.
        opening_ = runTask(
            this, [request] { return openInWebBrowser(request); },
            [this, state](bool opened) {
                // The answer may come after the attempt was cancelled or replaced, so it counts
                // only while its own state is current.
                if (!opened && isRunning() && state_ == state)
                    finish(std::make_exception_ptr(unableToOpen()));
            },
            [this, state](const std::exception_ptr&) {
                if (isRunning() && state_ == state)
                    finish(std::make_exception_ptr(unableToOpen()));
            });
    }
    poll_.start();
}

SorvelError AppleSignInCoordinator::unableToOpen()
{
    return SorvelError::validation(QCoreApplication::translate("Auth", "Unable to open Apple sign-in."));
}

// A timeout is reported as a cancelled login, so it too ends without an error message in
// AuthViewModel.
void AppleSignInCoordinator::checkDeadline()
{
    if (isRunning() && settings_.clock->uptime() >= deadline_)
        finish(std::make_exception_ptr(WebAuthenticationSessionError(WebAuthenticationSessionError::canceledLogin,
                                                                     QCoreApplication::translate("Auth", "Sign-in was cancelled."))));
}

void AppleSignInCoordinator::finish(AuthViewModel::AppleSignInResult result)
{
    // The cleanup comes before onCompletion_, so a completion that calls start() again does not
    // have its new attempt wiped by the old one.
    poll_.stop();
    expectation_.reset();
    state_.clear();
    if (onCompletion_)
        onCompletion_(std::move(result));
}

MacAppleSignInButton::MacAppleSignInButton(double cornerRadius, AppleSignInCoordinator::Start onStart,
                                           AppleSignInCoordinator::Completion onCompletion, AppleSignInSettings settings,
                                           QWidget* parent)
    : SorvelButton(
          QCoreApplication::translate("Auth", "Sign in with Apple"),
          [cornerRadius](const SorvelButton& button) {
              // Starts from the primary style and overrides parts of it; pressedFill and shadow
              // are reset so that the primary style's own do not show on the black button. The
              // lambda holds a copy of cornerRadius, as it can run long after the constructor.
              ButtonLook look = buttonLook(SorvelPrimaryButtonStyle{}, button);
              look.minimumSize = QSizeF(0, 48);
              look.expands = true;
              look.shape = SorvelShape::roundedRect(cornerRadius);
              look.clipsToShape = true;
              look.fill = ThemeColor::black();
              look.pressedFill.reset();
              look.labelColor = ThemeColor::white();
              look.shadow.reset();
              look.dims = true;
              return look;
          },
          parent),
      coordinator_(new AppleSignInCoordinator(std::move(onStart), std::move(onCompletion), std::move(settings), this))
{
    // The coordinator is a child of the button, so deleting the button deletes it and any attempt
    // still waiting.
    connect(this, &QAbstractButton::clicked, coordinator_, &AppleSignInCoordinator::start);
}

} // namespace sorvel
