/*
 * Holds the state behind the daily-time sheet: the account's minutes, the learner's pick, and how
 * the read and the save stand. `load` and `save` run as tasks and report back through `changed`,
 * while the getters combine pick and account value on demand. The owner gives the form up with
 * `releaseWhenIdle`, after which it deletes itself, at once or when the running save ends.
 */
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossForm.h"

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {
constexpr qint64 fewestMinutes = 30;
constexpr qint64 mostMinutes = 480;
} // namespace

DailyTimeAcrossForm::DailyTimeAcrossForm(std::shared_ptr<OnboardingRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository))
{
}

DailyTimeAcrossForm::~DailyTimeAcrossForm() { tasks_.cancelAll(); }

void DailyTimeAcrossForm::setCustomOpen(bool open)
{
    if (customOpen_ == open)
        return;
    customOpen_ = open;
    emit changed();
}

std::optional<qint64> DailyTimeAcrossForm::effectiveMinutes() const
{
    if (picked_)
        return picked_;
    // While a new read runs or after it failed, an earlier answer in `saved_` isn't offered.
    return read_ == Read::loaded ? saved_ : std::nullopt;
}

std::optional<double> DailyTimeAcrossForm::hours() const
{
    const std::optional<qint64> minutes = effectiveMinutes();
    return minutes ? std::optional(double(*minutes) / 60.0) : std::nullopt;
}

void DailyTimeAcrossForm::setHours(std::optional<double> hours)
{
    // An empty, infinite or NaN value drops the pick, so the account's value counts again; 1.5
    // hours becomes 90 minutes.
    picked_ = hours && std::isfinite(*hours) ? std::optional(qint64(std::llround(*hours * 60.0))) : std::nullopt;
    saveFailed_ = false;
    emit changed();
}

bool DailyTimeAcrossForm::canSave() const
{
    const std::optional<qint64> minutes = effectiveMinutes();
    // A failed read doesn't bar saving, but then only a pick can supply the minutes.
    return read_ != Read::loading && !saving_ && minutes && *minutes >= fewestMinutes && *minutes <= mostMinutes;
}

qint64 DailyTimeAcrossForm::sentMinutes(qint64 minutes)
{
    // 50 minutes are 3.33 quarters and go out as 45; 53 are 3.53 and go out as 60. Both limits are
    // whole quarters, so clamping keeps the result on one.
    const qint64 quarters = qint64(std::llround(double(minutes) / 15.0));
    return std::clamp<qint64>(quarters * 15, fewestMinutes, mostMinutes);
}

void DailyTimeAcrossForm::load()
{
    const qint64 generation = ++readGeneration_;
    read_ = Read::loading;
    emit changed();
    if (!repository_) {
        read_ = Read::failed;
        emit changed();
        return;
    }
    tasks_.add(runTask(
        this, [repository = repository_] { return repository->fetchStudyBudget(); },
        [this, generation](const std::optional<qint64>& minutes) {
            if (generation != readGeneration_)
                return;
            saved_ = minutes;
            read_ = Read::loaded;
            emit changed();
        },
        [this, generation](const std::exception_ptr&) {
            if (generation != readGeneration_)
                return;
            read_ = Read::failed;
            emit changed();
        }));
}

void DailyTimeAcrossForm::save(std::function<void(bool)> done)
{
    const std::optional<qint64> minutes = effectiveMinutes();
    if (!canSave() || !minutes || !repository_) {
        if (done)
            done(false);
        return;
    }
    // Makes `canSave` false, so a second save is refused until this one ends.
    saving_ = true;
    saveFailed_ = false;
    emit changed();
    const auto finish = [this, done](bool stored) {
        if (!stored)
            saveFailed_ = true;
        // Cleared before `changed`, so listeners that ask `canSave` can offer Save again after a
        // failure.
        saving_ = false;
        emit changed();
        if (done)
            done(stored);
        // The release came during the save and left the deletion to this point.
        if (released_)
            deleteLater();
    };
    tasks_.add(runTask(
        this, [repository = repository_, sent = sentMinutes(*minutes)] { repository->saveStudyBudget(sent); },
        [finish] { finish(true); }, [finish](const std::exception_ptr&) { finish(false); }));
}

void DailyTimeAcrossForm::releaseWhenIdle()
{
    released_ = true;
    // Takes the form out of its parent's children, which would otherwise be deleted with the
    // parent and cancel the save.
    setParent(nullptr);
    if (!saving_)
        deleteLater();
}

} // namespace sorvel

#include "moc_DailyTimeAcrossForm.cpp"
