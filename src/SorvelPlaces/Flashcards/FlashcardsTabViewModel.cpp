/*
 * Loads a subject's card metas, files, daily target and learned count in one task and builds the
 * shelf from them. Each load takes the next number from `lastLoad_`, and `apply`, `fail` and `end`
 * ignore a number that is no longer the latest, so an older load can't overwrite a newer one.
 * `apply` or `fail` runs before `end`, so the shelf or the error is announced while `loading_` is
 * still set, and `changed` comes again once it clears.
 */
#include "SorvelPlaces/Flashcards/FlashcardsTabViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"

namespace sorvel {

struct FlashcardsTabViewModel::Loaded {
    QList<CardMeta> metas;
    std::optional<QList<SetFile>> files;
    std::exception_ptr filesError;
    qint64 target = defaultNewCardsPerDay;
    qint64 learnedToday = 0;
};

FlashcardsTabViewModel::FlashcardsTabViewModel(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs))
{
}

FlashcardsTabViewModel::~FlashcardsTabViewModel() { tasks_.cancelAll(); }

void FlashcardsTabViewModel::load(std::function<void()> done)
{
    const quint64 sequence = ++lastLoad_;
    loading_ = true;
    errorMessage_.reset();
    emit changed();
    // `done` runs for a superseded load too: if load 2 starts during load 1, load 1's result is
    // dropped but its caller still hears back.
    const auto finish = [this, sequence, done] {
        end(sequence);
        if (done)
            done();
    };
    tasks_.add(runTask(
        this,
        [cards = inputs_.dependencies.flashcardsRepository, files = inputs_.setFilesRepository, setId = inputs_.setId] {
            ChildTask<QList<SetFile>> fileList([files, setId] { return files->fetchSetFilesWithPlanConfig(setId); });
            ChildTask<std::optional<qint64>> target([cards, setId] { return cards->fetchTargetNewCardsPerDay(setId); });
            ChildTask<qint64> learned([cards, setId] { return cards->loadLearnedToday(setId); });
            Loaded loaded;
            loaded.metas = cards->listCardMetas(setId);
            try {
                loaded.files = fileList.get();
            } catch (...) {
                // Cancellation has to end the task; kept in `filesError` it would be shown as a
                // failed fetch.
                if (isError<CancellationError>(std::current_exception()))
                    throw;
                loaded.filesError = std::current_exception();
            }
            try {
                loaded.target = target.get().value_or(defaultNewCardsPerDay);
            } catch (...) {
                // Other failures are swallowed, leaving `target` at the default it also gets when
                // the fetch returns no value.
                if (isError<CancellationError>(std::current_exception()))
                    throw;
            }
            // Uncaught, like the card metas: a failure in either fails the whole load.
            loaded.learnedToday = learned.get();
            return loaded;
        },
        [this, finish, sequence](const Loaded& loaded) {
            apply(sequence, loaded);
            finish();
        },
        [this, finish, sequence](const std::exception_ptr& error) {
            fail(sequence, error);
            finish();
        }));
}

void FlashcardsTabViewModel::apply(quint64 sequence, const Loaded& loaded)
{
    if (sequence != lastLoad_)
        return;
    errorMessage_ = loaded.filesError ? std::optional(FeatureLog::userMessage(loaded.filesError)) : std::nullopt;
    // After a failed file fetch `files_` keeps the earlier list, while the shelf is built without
    // one.
    if (loaded.files)
        files_ = *loaded.files;
    shelf_ = FlashcardShelf::build(loaded.files, loaded.metas, loaded.target, loaded.learnedToday, inputs_.clock->now(),
                                   inputs_.timeZone.value_or(QTimeZone::systemTimeZone()));
    emit changed();
}

void FlashcardsTabViewModel::fail(quint64 sequence, const std::exception_ptr& error)
{
    if (sequence != lastLoad_)
        return;
    // `shelf_` is untouched, so an earlier shelf stays available beside the error.
    errorMessage_ = FeatureLog::userMessage(error);
    emit changed();
}

void FlashcardsTabViewModel::end(quint64 sequence)
{
    if (sequence != lastLoad_ || !loading_)
        return;
    loading_ = false;
    emit changed();
}

} // namespace sorvel

#include "moc_FlashcardsTabViewModel.cpp"
