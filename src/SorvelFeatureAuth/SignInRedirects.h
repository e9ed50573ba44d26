#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvel {

// Where a sign-in attempt that waits for its browser leg (Google's redirect, Apple's callback in the
// "sorvel-mac" scheme) claims the URL the system opens the app with. Opened URLs are offered here
// first; only one not claimed goes on to the router. The sign-in screen's Cancel ends every waiting
// attempt through cancelWaiting(). Safe from any thread.
class SignInRedirects {
public:
    // True when the handler consumed the URL.
    using Handler = std::function<bool(const QUrl& url)>;
    // Ends the attempt as cancelled by the learner.
    using CancelHandler = std::function<void()>;

    // Keeps its handler installed while it lives.
    class Expectation {
    public:
        ~Expectation();
        Expectation(const Expectation&) = delete;
        Expectation& operator=(const Expectation&) = delete;

    private:
        friend class SignInRedirects;
        Expectation(SignInRedirects* owner, quint64 id) : owner_(owner), id_(id) {}
        SignInRedirects* owner_;
        quint64 id_;
    };

    static SignInRedirects& shared();

    // The attempt's handler; the newest attempt is asked first.
    [[nodiscard]] std::unique_ptr<Expectation> expect(Handler handler, CancelHandler onCancel = {});
    // Offers the URL to the waiting attempts; true when one consumed it.
    bool offer(const QUrl& url);
    // Cancels every waiting attempt.
    void cancelWaiting();
    bool isWaiting() const;

private:
    struct Waiting {
        quint64 id;
        Handler handler;
        CancelHandler onCancel;
    };
    mutable std::mutex mutex_;
    quint64 nextId_ = 1;
    std::vector<Waiting> handlers_;
};

} // namespace sorvel
