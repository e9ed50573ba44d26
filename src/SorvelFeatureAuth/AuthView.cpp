#include "SorvelFeatureAuth/AuthView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QVBoxLayout>

static void initAuthResources() { Q_INIT_RESOURCE(auth); }

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// The product's logo, drawn from its bundled image at every paint.
class LogoView : public QWidget {
public:
    explicit LogoView(QWidget* parent = nullptr) : QWidget(parent)
    {
        static const bool loaded = (initAuthResources(), true);
        Q_UNUSED(loaded)
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(QStringLiteral(":/sorvel/images/SorvelLogo.svg"));
        const QSizeF fitted = renderer.defaultSize().scaled(size(), Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    }
};

// The 48-high full-width buttons of the form: the secondary look for Google, the primary for submit.
SorvelButton* formButton(const QString& title, SorvelButtonStyle style, bool outlined, QWidget* parent)
{
    return new SorvelButton(
        title,
        [style, outlined](const SorvelButton& button) {
            ButtonLook look = buttonLook(style, button);
            look.minimumSize = QSizeF(0, 48);
            look.expands = true;
            look.shape = SorvelShape::roundedRect(12);
            if (outlined) {
                look.outline = C::border();
                look.shadow.reset();
            }
            return look;
        },
        parent);
}

QFrame* hairline()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    onThemeChange(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, C::border().current());
        line->setPalette(palette);
    });
    return line;
}

QLineEdit* formField(const QString& placeholder, const char* objectName, QWidget** chrome)
{
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(objectName));
    field->setPlaceholderText(placeholder);
    SorvelFieldStyle* style = sorvelFieldStyle(field);
    style->setFixedHeight(48);
    onThemeChange(field, [field] { field->setFont(T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold)); });
    *chrome = style;
    return field;
}

} // namespace

AuthView::AuthView(std::shared_ptr<AuthSessionManaging> authSession, std::shared_ptr<PasswordResetting> passwordResetter,
                   QWidget* parent, AppleSignInSettings appleSignIn)
    : QWidget(parent), authSession_(authSession), viewModel_(new AuthViewModel(authSession, std::move(passwordResetter), this)),
      redirects_(appleSignIn.redirects ? appleSignIn.redirects : &SignInRedirects::shared())
{
    setObjectName(QStringLiteral("auth"));
    sorvelScreenStyle(this);

    // At most 420 wide with its padding; the window is never narrower than that.
    auto* column = new QWidget;
    column->setFixedWidth(420);
    auto* form = new QVBoxLayout(column);
    // Tight enough that the whole form, "Explore the Demo" too, fits a 1080x720 screen's window
    // without a scroll.
    form->setContentsMargins(24, 10, 24, 10);
    form->setSpacing(10);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new LogoView, 0, Qt::AlignHCenter);
    auto* title = new ThemedText(
        QStringLiteral("Sorvel"), [] { return T::font(T::TextStyle::title, T::Design::default_, T::Weight::semibold); },
        C::textPrimary());
    title->setAlignment(Qt::AlignHCenter);
    header->addWidget(title);
    auto* subtitle = new ThemedText(QCoreApplication::translate("Auth", "Sign in to continue"), [] { return T::subheadline().font(); }, C::textSecondary());
    subtitle->setAlignment(Qt::AlignHCenter);
    header->addWidget(subtitle);
    form->addLayout(header);

    mode_ = SorvelSegmentedControl::make<AuthViewModel::Mode>(
        {AuthViewModel::Mode::login, AuthViewModel::Mode::signup},
        [](const AuthViewModel::Mode& mode) { return mode == AuthViewModel::Mode::login ? QCoreApplication::translate("Auth", "Sign In") : QCoreApplication::translate("Auth", "Sign Up"); },
        Binding<AuthViewModel::Mode>{[this] { return viewModel_->mode(); },
                                     [this](const AuthViewModel::Mode& mode) { viewModel_->setMode(mode); }},
        SorvelSegmentedControl::Appearance::bordered);
    mode_->setObjectName(QStringLiteral("auth.mode"));
    form->addWidget(mode_);

    google_ = formButton(QCoreApplication::translate("Auth", "Continue with Google"), SorvelSecondaryButtonStyle{}, true, nullptr);
    google_->setObjectName(QStringLiteral("auth.google"));
    google_->setSymbol(QStringLiteral("g.circle.fill"));
    apple_ = new MacAppleSignInButton(
        12, [this] { return viewModel_->prepareAppleSignIn(); },
        [this](AuthViewModel::AppleSignInResult result) { viewModel_->handleAppleSignIn(std::move(result)); },
        std::move(appleSignIn));
    apple_->setObjectName(QStringLiteral("auth.apple"));
    auto* providers = new QVBoxLayout;
    providers->setSpacing(10);
    providers->addWidget(google_);
    providers->addWidget(apple_);
    form->addLayout(providers);

    auto* divider = new QHBoxLayout;
    divider->setSpacing(10);
    divider->addWidget(hairline(), 1, Qt::AlignVCenter);
    auto* orEmail = new ThemedText(QCoreApplication::translate("Auth", "or use email"), [] { return T::caption().font(); }, C::textSecondary());
    orEmail->setWrap(false);
    divider->addWidget(orEmail, 0, Qt::AlignVCenter);
    divider->addWidget(hairline(), 1, Qt::AlignVCenter);
    form->addLayout(divider);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(10);
    QWidget* chrome = nullptr;
    email_ = formField(QCoreApplication::translate("Auth", "Email"), "auth.email", &chrome);
    fields->addWidget(chrome);
    password_ = formField(QCoreApplication::translate("Auth", "Password"), "auth.password", &chrome);
    password_->setEchoMode(QLineEdit::Password);
    fields->addWidget(chrome);
    form->addLayout(fields);

    forgotRow_ = new QWidget;
    auto* forgotLayout = new QHBoxLayout(forgotRow_);
    forgotLayout->setContentsMargins(0, 0, 0, 0);
    forgotLayout->addStretch();
    forgot_ = new SorvelButton(
        QCoreApplication::translate("Auth", "Forgot password?"),
        [](const SorvelButton& button) {
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
            look.textStyle = T::TextStyle::footnote;
            look.weight = T::Weight::regular;
            return look;
        },
        forgotRow_);
    forgot_->setObjectName(QStringLiteral("auth.forgotPassword"));
    forgotLayout->addWidget(forgot_);
    // The column is centred in the window: what comes and goes in it (the link, the message) has
    // room kept for it, so a tab or a message moves nothing the learner is about to click.
    QSizePolicy kept = forgotRow_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    forgotRow_->setSizePolicy(kept);
    auto* underFields = new QVBoxLayout;
    underFields->setSpacing(0);
    underFields->addWidget(forgotRow_);

    // Two lines kept for the message (a longer one grows the column).
    message_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::destructive());
    message_->setObjectName(QStringLiteral("auth.message"));
    onThemeChange(message_, [this] { message_->setMinimumHeight(2 * QFontMetrics(T::footnote().font()).lineSpacing()); });
    underFields->addWidget(message_);
    form->addLayout(underFields);

    submit_ = formButton(QString(), SorvelPrimaryButtonStyle{}, false, nullptr);
    submit_->setObjectName(QStringLiteral("auth.submit"));
    form->addWidget(submit_);

    // The browser window of a Google or Apple attempt may be closed without a word to the app.
    // Its Cancel takes the place of "Explore the Demo" (which waits for the attempt anyway).
    auto* lastLine = new QWidget;
    lastLine_ = new QStackedLayout(lastLine);
    cancelBrowser_ = new SorvelButton(QCoreApplication::translate("Auth", "Cancel"), SorvelTextButtonStyle{});
    cancelBrowser_->setObjectName(QStringLiteral("auth.cancel"));
    demo_ = new SorvelButton(QCoreApplication::translate("Auth", "Explore the Demo"), SorvelTextButtonStyle{});
    demo_->setObjectName(QStringLiteral("auth.demo"));
    for (SorvelButton* button : {demo_, cancelBrowser_}) {
        auto* centred = new QWidget;
        auto* row = new QHBoxLayout(centred);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(button, 0, Qt::AlignHCenter);
        lastLine_->addWidget(centred);
    }
    form->addWidget(lastLine);

    // The column sits centred in a frame at least as tall as the viewport: centred when it fits,
    // scrolling when it does not.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addStretch(1);
    pageLayout->addWidget(column, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("auth.scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control (the area still scrolls to each); the page itself is no stop.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(page);
    sorvelListBackground(scroll_);
    page->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    connect(email_, &QLineEdit::textEdited, viewModel_, &AuthViewModel::setEmail);
    connect(password_, &QLineEdit::textEdited, viewModel_, &AuthViewModel::setPassword);
    // Return in the e-mail field moves on to the password; Return in the password does not submit.
    connect(email_, &QLineEdit::returnPressed, password_, [this] { password_->setFocus(Qt::TabFocusReason); });
    connect(google_, &QAbstractButton::clicked, this, [this] {
        browserAttempt_ = true;
        viewModel_->signInWithGoogle();
    });
    connect(apple_, &QAbstractButton::pressed, this, [this] { browserAttempt_ = true; });
    connect(cancelBrowser_, &QAbstractButton::clicked, this, [this] { redirects_->cancelWaiting(); });
    connect(forgot_, &QAbstractButton::clicked, viewModel_, &AuthViewModel::sendPasswordReset);
    connect(submit_, &QAbstractButton::clicked, viewModel_, &AuthViewModel::submit);
    connect(demo_, &QAbstractButton::clicked, this, [this] { authSession_->enterDemoMode(); });
    connect(viewModel_, &AuthViewModel::changed, this, &AuthView::refresh);
    connect(viewModel_, &AuthViewModel::emailNeeded, this, [this] { KeyboardConventions::giveKeyboardToRefusedField(email_); });
    // Off only while an attempt runs: the keyboard waits on the one pressed for the next try.
    for (SorvelButton* button : {google_, static_cast<SorvelButton*>(apple_), forgot_, submit_, demo_})
        KeyboardConventions::keepKeyboardWhileOff(button);
    // Nothing has the keyboard when the screen first shows: the screen holds it, on no control,
    // and the learner's first Tab reaches the first.
    KeyboardConventions::markHoldsKeyboard(this);
    refresh();
}

void AuthView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(shownOnce_, true))
        return;
    // A control elsewhere still holding it (a question's button as its sheet closes) would hand it
    // to this screen's first control as it goes.
    const QWidget* focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void AuthView::keyPressEvent(QKeyEvent* event)
{
    // Escape is the way back from a browser sign-in that never answers, as Cancel is.
    if (event->key() == Qt::Key_Escape && lastLine_->currentIndex() == 1) {
        redirects_->cancelWaiting();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AuthView::refresh()
{
    const bool working = viewModel_->isWorking();
    const bool login = viewModel_->mode() == AuthViewModel::Mode::login;
    // The button that started a browser sign-in, while the keyboard is on it: Cancel takes the
    // keyboard while the browser is waited for, and gives it back after.
    SorvelButton* starter = google_->hasFocus() ? google_ : apple_->hasFocus() ? static_cast<SorvelButton*>(apple_) : nullptr;
    const KeyboardConventions::KeyboardBefore onStarter(starter);
    const KeyboardConventions::KeyboardBefore onCancel(cancelBrowser_);
    mode_->refresh();
    if (email_->text() != viewModel_->email())
        email_->setText(viewModel_->email());
    if (password_->text() != viewModel_->password())
        password_->setText(viewModel_->password());
    KeyboardConventions::setEnabledTogether({google_, apple_, forgot_, submit_, demo_}, !working);
    if (!working)
        browserAttempt_ = false;
    // Cancel takes the place of the demo link, in the line kept for both, so nothing below moves.
    const bool waitingForBrowser = working && browserAttempt_;
    lastLine_->setCurrentIndex(waitingForBrowser ? 1 : 0);
    if (starter && waitingForBrowser) {
        starterOfWait_ = starter;
        onStarter.handTo(cancelBrowser_);
    } else if (!waitingForBrowser && starterOfWait_) {
        onCancel.handTo(starterOfWait_);
    }
    forgotRow_->setVisible(login);

    // The error wins over the notice; the notice shows in sign-in mode only.
    if (const auto& error = viewModel_->errorMessage()) {
        message_->setText(*error);
        message_->setColor(C::destructive());
    } else if (const auto& notice = viewModel_->noticeMessage(); notice && login) {
        message_->setText(*notice);
        message_->setColor(C::textSecondary());
    } else {
        message_->setText(QString());
    }

    submit_->setText(working ? QCoreApplication::translate("Auth", "Working...") : login ? QCoreApplication::translate("Auth", "Sign In") : QCoreApplication::translate("Auth", "Create Account"));
}

} // namespace sorvel
