/*
 * Drives AuthViewModel against a recording session and password resetter, and checks the calls
 * that reach them, the sentence the learner gets and the mode the form ends in. An operation that
 * reaches a port finishes later, so a test starts it, runs the event loop until isWorking() turns
 * false and reads the results after that. Refusals that need no port, such as a blank address, are
 * checked straight after the call. The submit table builds its own model and session for each row,
 * while the other view model tests use the ones of the fixture.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureAuth/AuthViewModel.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"
#include "support/TestSupport.h"
#include "SorvelFeatureAuth/FakeAuthSession.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// One row of the submit table: what is typed, what the lookup answers, and the calls, error and
// mode that must follow. An expectedError of nothing means that the model must hold no error, not
// that the check is skipped.
struct SubmitCase {
    const char* name;
    AuthViewModel::Mode mode;
    QString email;
    QString password;
    // An empty list is a different case from nothing: the lookup worked and the address has no
    // sign-in method yet.
    std::optional<QStringList> methods; // nothing: the lookup fails
    QStringList expectedCalls;
    std::optional<QString> expectedError;
    AuthViewModel::Mode expectedMode;
};

class AuthViewModelTest : public ::testing::Test {
protected:
    // The two fakes stand before the model because members are built in the order of their
    // declaration, and the model takes both.
    std::shared_ptr<FakeAuthSession> session = std::make_shared<FakeAuthSession>();
    std::shared_ptr<FakePasswordResetter> resetter = std::make_shared<FakePasswordResetter>();
    AuthViewModel model{session, resetter};

    // ASSERT_TRUE returns from settle() only. If the wait times out, the failure is recorded and
    // the calling test goes on with its next line.
    void settle() { ASSERT_TRUE(processEventsUntil([&] { return !model.isWorking(); })); }
};

// The line the fake session writes for a lookup of the trimmed address. It comes first in the
// expected calls of the rows that get past the check for blank fields.
const QString lookup = QStringLiteral("fetchSignInMethods a@b.c");

} // namespace

TEST_F(AuthViewModelTest, SubmitFollowsTheSignInMethodsOfTheAddress)
{
    using Mode = AuthViewModel::Mode;
    const QString google = QStringLiteral("google.com");
    const QString apple = QStringLiteral("apple.com");
    // A row traced: signing up with an address whose methods are {"google.com"} records the lookup
    // and no signUp, sets the Google sentence and switches the form to login. A list containing
    // "password" lets a sign-in through even beside another provider, and a failed lookup blocks
    // neither mode.
    const QList<SubmitCase> cases{
        {"blank email", Mode::login, "  \n", "pw", QStringList(), {}, "Email and password are required.", Mode::login},
        {"empty password", Mode::login, "a@b.c", "", QStringList(), {}, "Email and password are required.", Mode::login},
        {"new address signs up", Mode::signup, "a@b.c", "pw", QStringList(), {lookup, "signUp a@b.c pw"}, {}, Mode::signup},
        {"unknown address signs in", Mode::login, "a@b.c", "pw", QStringList(), {lookup, "signIn a@b.c pw"}, {}, Mode::login},
        {"password account on sign-up", Mode::signup, "a@b.c", "pw", QStringList{"password"}, {lookup},
         "An account already exists for this email. Please sign in.", Mode::login},
        {"Google account on sign-up", Mode::signup, "a@b.c", "pw", QStringList{google}, {lookup},
         "This email is linked to Google sign-in. Continue with Google.", Mode::login},
        {"other provider on sign-up", Mode::signup, "a@b.c", "pw", QStringList{"phone"}, {lookup},
         "This email is linked to a provider sign-in. Continue with your original sign-in method.", Mode::login},
        {"Google and Apple on sign-in", Mode::login, "a@b.c", "pw", QStringList{google, apple}, {lookup},
         "This email can\u2019t sign in with a password. Continue with Google or Apple.", Mode::login},
        {"other provider on sign-in", Mode::login, "a@b.c", "pw", QStringList{"phone"}, {lookup},
         "This email can\u2019t sign in with a password. Continue with your original sign-in provider.", Mode::login},
        {"password among providers", Mode::login, "a@b.c", "pw", QStringList{apple, "password"}, {lookup, "signIn a@b.c pw"}, {},
         Mode::login},
        {"failed lookup still signs up", Mode::signup, "a@b.c", "pw", std::nullopt, {lookup, "signUp a@b.c pw"}, {}, Mode::signup},
        {"failed lookup still signs in", Mode::login, "a@b.c", "pw", std::nullopt, {lookup, "signIn a@b.c pw"}, {}, Mode::login},
        {"email trimmed, password kept", Mode::login, " a@b.c\n", "  ", QStringList(), {lookup, "signIn a@b.c   "}, {}, Mode::login},
    };
    for (const SubmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row keeps calls() down to the calls of that row, so the exact
        // comparison below also proves that nothing else was sent.
        auto fake = std::make_shared<FakeAuthSession>();
        // Set before submit(), because the fake reads it without a lock once the lookup runs.
        fake->methods = c.methods;
        AuthViewModel viewModel(fake, resetter);
        viewModel.setMode(c.mode);
        viewModel.setEmail(c.email);
        viewModel.setPassword(c.password);
        viewModel.submit();
        // Here the assertion sits in the test body, so a row that never finishes ends the whole
        // test and the later rows don't run.
        ASSERT_TRUE(processEventsUntil([&] { return !viewModel.isWorking(); }));
        EXPECT_EQ(fake->calls(), c.expectedCalls);
        EXPECT_EQ(viewModel.errorMessage(), c.expectedError);
        EXPECT_EQ(viewModel.mode(), c.expectedMode);
        EXPECT_EQ(viewModel.email(), c.email); // the fields keep what was typed
    }
}

TEST_F(AuthViewModelTest, PortFailuresBecomeTheLearnersSentence)
{
    // The failure leaves the lookup alone: it still answers with an empty list, and signIn then
    // throws. The model must turn the code into its own sentence instead of showing the error's
    // text, "auth error 17009".
    session->failure = std::make_exception_ptr(ServiceAuthError(17009));
    model.setEmail("a@b.c");
    model.setPassword("wrong");
    model.submit();
    settle();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Incorrect email or password."));

    // Replaced after settle(), when no call is reading it. A validation error carries a sentence
    // meant for the learner, and that one is shown as it is.
    session->failure = std::make_exception_ptr(SorvelError::validation("Missing Google client ID."));
    model.signInWithGoogle();
    settle();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Missing Google client ID."));
}

TEST_F(AuthViewModelTest, PasswordResetNeedsAnAddressAndNamesItInTheNotice)
{
    // Spaces alone count as no address. The refusal is immediate, so it is checked without
    // settle(), and the resetter must not have been called.
    model.setEmail("   ");
    model.sendPasswordReset();
    EXPECT_FALSE(model.isWorking());
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter your email above to get a reset link."));
    EXPECT_TRUE(resetter->emails().isEmpty());

    model.setEmail(" a@b.c\n");
    model.sendPasswordReset();
    // The model must be working as soon as the call returns, before the event loop has run;
    // settle() would otherwise return at once and the checks below would come too early.
    EXPECT_TRUE(model.isWorking());
    settle();
    EXPECT_EQ(resetter->emails(), QStringList{"a@b.c"});
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.noticeMessage(), QStringLiteral("If an account exists for a@b.c, a password reset link is on its way."));

    // A later Google failure shows its error; the notice stays until an operation clears it.
    session->failure = std::make_exception_ptr(ServiceAuthError(17020));
    model.signInWithGoogle();
    settle();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("No connection. Check your network and try again."));
    EXPECT_TRUE(model.noticeMessage().has_value());
}

TEST_F(AuthViewModelTest, AppleSignInSendsTheHashAndKeepsTheRawNonce)
{
    // The caller gets the hash while the model keeps the raw nonce, which the session needs later
    // together with the token. The model counts as working from here on, before any token has
    // arrived.
    const QString hash = model.prepareAppleSignIn();
    ASSERT_TRUE(model.currentAppleNonce().has_value());
    // Copied now, because handling the token clears the nonce in the model and the recorded call
    // is compared with it afterwards.
    const QString nonce = *model.currentAppleNonce();
    EXPECT_EQ(nonce.size(), 32);
    EXPECT_EQ(hash, AuthViewModel::sha256(nonce));
    EXPECT_TRUE(model.isWorking());

    model.handleAppleSignIn(QStringLiteral("token"));
    settle();
    EXPECT_EQ(session->calls(), QStringList{"signInWithApple token " + nonce});
    EXPECT_FALSE(model.currentAppleNonce().has_value());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST_F(AuthViewModelTest, AppleSignInEndingsLeaveNoNonceBehind)
{
    // The learner closed the sign-in page: nothing to report.
    model.prepareAppleSignIn();
    // The ending of an attempt is either a token or an exception. A cancelled one is settled
    // within the call, with no event loop needed and no call to the session.
    model.handleAppleSignIn(std::make_exception_ptr(
        WebAuthenticationSessionError(WebAuthenticationSessionError::canceledLogin, QStringLiteral("cancelled"))));
    EXPECT_FALSE(model.isWorking());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_FALSE(model.currentAppleNonce().has_value());

    // A token without an attempt in flight.
    model.handleAppleSignIn(QStringLiteral("token"));
    // The cancelled attempt above has already cleared the nonce, so this token has none to go with
    // it and is refused before it reaches the session.
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Apple sign-in missing nonce."));
    EXPECT_TRUE(session->calls().isEmpty());

    // A failed sign-in with the token.
    session->failure = std::make_exception_ptr(ServiceAuthError(17005));
    // Each attempt needs its own prepareAppleSignIn(); without it this token would end in the
    // missing nonce error and never meet the failure set above.
    model.prepareAppleSignIn();
    model.handleAppleSignIn(QStringLiteral("token"));
    settle();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("This account is disabled. Contact support."));
    EXPECT_FALSE(model.currentAppleNonce().has_value());
}

TEST(AuthNonceTest, NonceAndHashFollowTheirAlphabetAndDigest)
{
    EXPECT_EQ(AuthViewModel::randomNonce(0), QString());
    // These are 64 characters: 10 digits, 25 capitals, 26 small letters and 3 signs. The capital W
    // is the letter left out.
    const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._");
    QString all;
    for (int i = 0; i < 200; ++i)
        all += AuthViewModel::randomNonce(32);
    // 200 nonces of 32 characters make 6400, enough draws for a character outside the alphabet to
    // be very likely to turn up.
    EXPECT_EQ(all.size(), 6400);
    for (const QChar c : all)
        ASSERT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
    EXPECT_FALSE(all.contains(u'W'));
    // The digest is written as 64 lowercase hex digits, and the comparison is exact, so capitals
    // would fail it.
    EXPECT_EQ(AuthViewModel::sha256(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(AuthProviderNameTest, NamesGoogleThenAppleAsAnOrList)
{
    EXPECT_EQ(AuthViewModel::providerDisplayName({"apple.com"}), QStringLiteral("Apple"));
    // Apple is given first and Google is still named first: the order is fixed and doesn't follow
    // the list. Methods without a display name are dropped, and when none is left the result is
    // nothing, not an empty string.
    EXPECT_EQ(AuthViewModel::providerDisplayName({"apple.com", "google.com"}), QStringLiteral("Google or Apple"));
    EXPECT_EQ(AuthViewModel::providerDisplayName({"password", "phone"}), std::nullopt);
}
