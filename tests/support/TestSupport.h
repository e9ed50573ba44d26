#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel::testing {

// Creates the process's QCoreApplication on first use (tests that need queued delivery or timers).
void ensureCoreApplication();

// From now on, what a test left to be deleted later is deleted as the test ends. Tests run no event
// loop of their own, so a widget a screen let go of while the test drove it could otherwise keep the
// test's doubles past the end of the run (a mock that is never checked).
void deleteWhatEachTestLeavesForLater();

// Processes events of the current thread until `condition` holds or `timeout` passes. The default
// only guards against a hang: a busy machine may take seconds to run what the condition waits for.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The `id` of each element, in order.
template <class List>
QStringList idsOf(const List& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const auto& item : items)
        ids.append(item.id);
    return ids;
}

// For its lifetime, Qt's default locale (the user's, as the code reads it) is `locale`.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale previous_;
};

// For its lifetime, the process formats and reads numbers as a user with a decimal comma does: the
// C library's numeric locale and Qt's default locale both use ",". Where the system has no such
// locale installed, one is compiled with localedef into a temporary folder on first use.
// `isActive()` tells whether the C library locale could be switched.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool isActive() const { return active_; }

private:
    QByteArray previousNumeric_;
    std::optional<QByteArray> previousLocPath_;
    QLocale previousDefault_;
    bool active_ = false;
};

} // namespace sorvel::testing
