/*
 * Loads the flashcards of one set, narrows them for display and passes deletes, state changes,
 * sharing and exports to the repository. Lists are derived in a chain: the loaded cards are cut to
 * the file scope, then to the search, then to the file, status and tag filters, and each step is
 * cached until its input changes. Repository work runs in tasks whose callbacks update the state
 * here and emit changed(). A sequence number lets only the newest load write its result. Deletes
 * and state changes end in a reload, whether they succeed or fail.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardTagNode.h"

#include <algorithm>
#include <functional>

namespace sorvel {

namespace {

bool containsCard(const FlashcardFileScope& scope, const FlashcardListItem& item)
{
    // The scope is asked through a stand-alone meta holding just the id and the file hash; every
    // other field keeps its default, so a scope test that needs more must have it filled in here.
    CardMeta meta;
    meta.id = item.card().id;
    meta.fileHash = item.fileHash();
    return scope.contains(meta);
}

// True only for a server rejection with status 403. Any other exception type makes the cast null
// and gives false, as does any other status.
bool isRefusal(const std::exception_ptr& error)
{
    bool refused = false;
    inspectError(error, [&](const std::exception& failure) {
        const auto* rejection = dynamic_cast<const ServerRejectionError*>(&failure);
        refused = rejection && rejection->statusCode() == 403;
    });
    return refused;
}

} // namespace

FlashcardListViewModel::FlashcardListViewModel(FlashcardsFeatureDependencies dependencies, QString setId,
                                               std::optional<FlashcardFileScope> fileScope, Environment environment,
                                               QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)),
      environment_(std::move(environment)), fileScope_(std::move(fileScope))
{
}

// loads_ holds the card loads and the index builds. A delete, state change, share or export
// already started is not in it and is not cancelled here.
FlashcardListViewModel::~FlashcardListViewModel() { loads_.cancelAll(); }

void FlashcardListViewModel::setSearchText(const QString& text)
{
    // An unchanged value returns early, so setting it again neither discards the cached lists nor
    // emits. The other setters do the same.
    if (text == searchText_)
        return;
    searchText_ = text;
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::setFileScope(const std::optional<FlashcardFileScope>& scope)
{
    if (scope == fileScope_)
        return;
    // The search index stays valid here: it covers all loaded cards, and searched() applies the
    // scope to its hits afterwards. The new scope narrows what is already loaded; no load is
    // started.
    fileScope_ = scope;
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::setFileFilter(const std::optional<FlashcardFileScope>& filter)
{
    if (filter == fileFilter_)
        return;
    fileFilter_ = filter;
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::setStatusFilter(const QSet<FlashcardBucketStyle>& filter)
{
    if (filter == statusFilter_)
        return;
    statusFilter_ = filter;
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::setTagFilter(const QSet<QString>& filter)
{
    if (filter == tagFilter_)
        return;
    tagFilter_ = filter;
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::clearDeleteFailure()
{
    if (!deleteFailure_)
        return;
    deleteFailure_.reset();
    emit changed();
}

// Leaves the file scope alone, since that belongs to where the list is shown rather than to what
// was filtered in it.
void FlashcardListViewModel::clearFilters()
{
    searchText_.clear();
    fileFilter_.reset();
    statusFilter_.clear();
    tagFilter_.clear();
    dropDerivedLists();
    emit changed();
}

// Makes one entry per item, in the order of the items. searched() uses an entry's number as a
// position in cards_, so no item may be skipped, even one without text or tags.
LocalizedSearchIndex FlashcardListViewModel::searchIndexOf(const QList<FlashcardListItem>& items)
{
    LocalizedSearchIndex index;
    // From the cards, not the items' previews, which only the GUI thread reads; the texts the index
    // lowers into its own buffer need no string of their own.
    qsizetype characters = 0;
    for (const FlashcardListItem& item : items) {
        const Flashcard& card = item.card();
        // An estimate from the raw HTML, tags not counted: a question of 20 characters and an
        // answer of 30 add 20 + 30 + 8 = 58. A missing side adds nothing.
        characters += card.questionHTML.value_or(QString()).size() + card.answerHTML.value_or(QString()).size() + 8;
    }
    index.reserve(items.size(), characters);
    QString text;
    for (const FlashcardListItem& item : items) {
        const Flashcard& card = item.card();
        index.startEntry();
        // A side is searched as its row reads: a figure's card by its figure and the label it asks
        // for, not by every label of the figure its markup holds.
        for (const std::optional<QString>* side : {&card.questionHTML, &card.answerHTML}) {
            const QString& html = side->has_value() ? **side : QString();
            // The pointer comparison below tells which side is being read, as a figure's preview
            // differs between question and answer.
            if (FlashcardListItem::isOcclusionFigure(html)) {
                index.add(FlashcardListItem::previewText(html, side == &card.answerHTML));
                continue;
            }
            HtmlStripper::strip(html, text);
            index.add(text);
        }
        for (const QString& tag : item.visibleTags)
            index.add(tag);
    }
    return index;
}

// All three go together because each is built from the one before. This must run before changed()
// is emitted, or a listener that reads the lists while handling the signal gets the old ones.
void FlashcardListViewModel::dropDerivedLists()
{
    scoped_.reset();
    searched_.reset();
    visible_.reset();
}

// Each list is derived once per change and shared from then on: a view reads them several times
// per redraw, and copying thousands of items each time was most of a keystroke's cost. A list that
// filters nothing is its input, shared.
QList<FlashcardListItem> FlashcardListViewModel::scopedItems() const
{
    // The caches are optionals, so a list that came out empty still counts as derived and is not
    // computed again.
    if (scoped_)
        return *scoped_;
    if (!fileScope_) {
        scoped_ = cards_;
        return cards_;
    }
    QList<FlashcardListItem> out;
    for (const FlashcardListItem& item : std::as_const(cards_)) {
        if (containsCard(*fileScope_, item))
            out.append(item);
    }
    scoped_ = out;
    return out;
}

// A keystroke reads an index of the loaded cards rather than each card's texts; only a query the
// index cannot answer reads them one by one.
QList<FlashcardListItem> FlashcardListViewModel::searched() const
{
    // Surrounding spaces are ignored, so a search of blanks only gives the whole scoped list.
    const QString query = searchText_.trimmed();
    if (query.isEmpty())
        return scopedItems();
    QList<FlashcardListItem> out;
    if (const std::optional<QList<qsizetype>> found = searchIndex().search(query)) {
        for (const qsizetype index : *found) {
            // Hits are positions in cards_, not in the scoped list, so the index must be discarded
            // whenever cards_ changes. With hits 2 and 7 and a scope that holds only card 7, just
            // that card is returned.
            const FlashcardListItem& item = cards_[index];
            if (!fileScope_ || containsCard(*fileScope_, item))
                out.append(item);
        }
        return out;
    }
    const LocalizedContains contains(query);
    for (const FlashcardListItem& item : scopedItems()) {
        // A card matches when its question, its answer or at least one of its visible tags
        // contains the query.
        if (contains(item.questionPreview()) || contains(item.answerPreview())
            || std::any_of(item.visibleTags.cbegin(), item.visibleTags.cend(), std::cref(contains)))
            out.append(item);
    }
    return out;
}

// The index of what was loaded is made off the GUI thread as soon as the cards are shown; a
// search that comes first waits for it rather than make it twice.
void FlashcardListViewModel::prepareSearch()
{
    searchIndex_.reset();
    auto made = std::make_shared<PreparedIndex>();
    made->task = runTask(
        this,
        [items = cards_, index = made->index] {
            // The task works on its own shared copy of the cards, so later changes to cards_ do
            // not reach it. A failure is caught here and leaves the index without a value, which
            // both readers check for.
            bestEffort("flashcards.list.searchIndex", [&] { *index = searchIndexOf(items); });
        },
        [this, made] {
            // The build is taken only while it is still the current one. A newer load or an upsert
            // has made it stale, and searchIndex() may already have moved its contents out; in
            // each case preparedIndex_ no longer points to it.
            if (preparedIndex_ == made && made->index->has_value())
                searchIndex_ = std::move(**made->index);
            if (preparedIndex_ == made)
                preparedIndex_.reset();
        },
        [this, made](const std::exception_ptr&) {
            // Cancelled with the model, or failed and logged: the next search makes the index itself.
            if (preparedIndex_ == made)
                preparedIndex_.reset();
        });
    loads_.add(made->task);
    preparedIndex_ = std::move(made);
}

const LocalizedSearchIndex& FlashcardListViewModel::searchIndex() const
{
    if (!searchIndex_) {
        // Waits on the calling thread for a running build. The value is looked at only after the
        // wait succeeds, because until then the task may still be writing it.
        if (preparedIndex_ && preparedIndex_->task.waitForFinished() && preparedIndex_->index->has_value())
            searchIndex_ = std::move(**preparedIndex_->index);
        else
            searchIndex_ = searchIndexOf(cards_);
        // Dropping the build here also makes its late callback do nothing.
        preparedIndex_.reset();
    }
    return *searchIndex_;
}

QList<FlashcardListItem> FlashcardListViewModel::searchedItems() const
{
    if (!searched_)
        searched_ = searched();
    return *searched_;
}

QList<FlashcardListItem> FlashcardListViewModel::visibleItems() const
{
    if (visible_)
        return *visible_;
    const QList<FlashcardListItem> searchedList = searchedItems();
    // Without filters the searched list is shared as it is. This tests the three filters only,
    // since the search has been applied by now.
    if (!fileFilter_ && statusFilter_.isEmpty() && tagFilter_.isEmpty()) {
        visible_ = searchedList;
        return searchedList;
    }
    QList<FlashcardListItem> out;
    for (const FlashcardListItem& item : searchedList) {
        // A card must pass every filter that is set, but within the status filter one matching
        // status is enough. The tag test also runs with an empty tag set when another filter is
        // on, so it has to accept all cards then.
        if (fileFilter_ && !containsCard(*fileFilter_, item))
            continue;
        if (!statusFilter_.isEmpty() && !statusFilter_.contains(item.status))
            continue;
        if (!FlashcardTagFilter::matches(item, tagFilter_))
            continue;
        out.append(item);
    }
    visible_ = out;
    return out;
}

bool FlashcardListViewModel::hasActiveFilters() const
{
    // Trimmed as in searched(), so blanks alone do not count as a filter. The file scope is not
    // counted either.
    return fileFilter_ || !statusFilter_.isEmpty() || !tagFilter_.isEmpty() || !searchText_.trimmed().isEmpty();
}

QuickStats FlashcardListViewModel::quickStats(const QDateTime& now) const
{
    QList<QuickStatsCardSnapshot> snapshots;
    // Counts the scoped cards, so searching or filtering does not change the numbers.
    for (const FlashcardListItem& item : scopedItems())
        snapshots.append(QuickStatsCardSnapshot::fromMeta(item.card().meta, now));
    return QuickStatsCalculator::calculate(snapshots, now, timeZone());
}

void FlashcardListViewModel::load(std::function<void()> done)
{
    // With loads 4 and 5 running, lastLoad_ is 5: the cards or the error of load 4 are dropped,
    // yet its done is still called. Callers may therefore rely on done, but not on their own load
    // having been the one shown.
    const quint64 sequence = ++lastLoad_;
    const QDateTime startedAt = environment_.clock->now();
    lastLoadStartedAt_ = startedAt;
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    auto finish = [this, sequence, done] {
        finishLoad(sequence);
        if (done)
            done();
    };
    loads_.add(runTask(
        this,
        [repository = dependencies_.flashcardsRepository, setId = setId_, scope = fileScope_, startedAt] {
            return FlashcardListItem::make(repository->listFlashcards(setId, scope), startedAt);
        },
        [this, sequence, finish](const QList<FlashcardListItem>& items) {
            if (sequence == lastLoad_) {
                // The cards, the index and the derived lists change together before the signal, so
                // a listener never sees new cards with old results.
                cards_ = items;
                prepareSearch();
                dropDerivedLists();
                lastLoadCompletedAt_ = environment_.clock->now();
                emit changed();
            }
            finish();
        },
        [this, sequence, finish](const std::exception_ptr& error) {
            if (sequence == lastLoad_) {
                // The cards of the previous load stay in place beside the message.
                errorMessage_ = FeatureLog::userMessage(error);
                emit changed();
            }
            finish();
        }));
}

void FlashcardListViewModel::finishLoad(quint64 sequence)
{
    // An overtaken load must not end the loading state while the newer one is still running.
    if (sequence != lastLoad_ || !isLoading_)
        return;
    isLoading_ = false;
    emit changed();
}

void FlashcardListViewModel::refresh(std::function<void()> done)
{
    // The load starts only after the repository has dropped its cached metas, and it starts even
    // if that failed, so done is passed on either way.
    runTask(
        this, [repository = dependencies_.flashcardsRepository, setId = setId_] { repository->dropCachedCardMetas(setId); },
        [this, done] { load(done); }, [this, done](const std::exception_ptr&) { load(done); });
}

void FlashcardListViewModel::upsert(const Flashcard& card)
{
    const FlashcardListItem item = FlashcardListItem::make(card, environment_.clock->now());
    const auto found = std::find_if(cards_.begin(), cards_.end(), [&](const FlashcardListItem& each) { return each.id() == card.id; });
    // A known card is replaced where it stands and keeps its position; an unknown one goes to the
    // end.
    if (found != cards_.end())
        *found = item;
    else
        cards_.append(item);
    // Both the finished index and a build still running describe the cards before this change. The
    // next search makes a new index on the spot.
    searchIndex_.reset();
    preparedIndex_.reset();
    dropDerivedLists();
    emit changed();
}

void FlashcardListViewModel::deleteCards(const QList<QString>& ids, std::function<void()> done)
{
    QList<QString> batch;
    for (const QString& id : ids) {
        // Skips repeated ids and cards whose deletion is already under way: for a, a, b with b
        // being deleted, the batch is just a. If nothing is left, done is called at once without a
        // reload.
        if (!deletingIds_.contains(id) && !batch.contains(id))
            batch.append(id);
    }
    if (batch.isEmpty()) {
        if (done)
            done();
        return;
    }
    for (const QString& id : batch)
        deletingIds_.insert(id);
    emit changed();
    const auto settle = [this, batch, done](std::exception_ptr failure) {
        // Reloads after a failure too, since part of the batch may be gone by then. The ids stay
        // marked as deleting until the reload ends, so the same cards cannot be put in a second
        // batch meanwhile.
        load([this, batch, done, failure] {
            if (failure)
                deleteFailure_ = FeatureLog::userMessage(failure);
            for (const QString& id : batch)
                deletingIds_.remove(id);
            emit changed();
            if (done)
                done();
        });
    };
    runTask(
        this,
        [repository = dependencies_.flashcardsRepository, setId = setId_, batch] {
            // Cards are deleted one by one, and the first exception ends the loop: the ones before
            // it are deleted, the ones after it untouched.
            for (const QString& id : batch)
                repository->deleteCard(setId, id);
        },
        [settle] { settle(nullptr); }, [settle](const std::exception_ptr& error) { settle(error); });
}

void FlashcardListViewModel::changeCardState(const FlashcardStateChange& change, const QList<QString>& cardIds,
                                             std::function<void(bool)> done)
{
    const auto settle = [this, done](std::exception_ptr failure) {
        load([this, done, failure] {
            if (failure) {
                // Set after the reload because load() clears errorMessage_ when it starts. done
                // reports on the change itself: if that succeeds and only the reload fails, it
                // still gets true.
                errorMessage_ = FeatureLog::userMessage(failure);
                emit changed();
            }
            if (done)
                done(!failure);
        });
    };
    runTask(
        this,
        [repository = dependencies_.flashcardsRepository, setId = setId_, cardIds, change] {
            repository->changeCardState(setId, cardIds, change);
        },
        [settle] { settle(nullptr); }, [settle](const std::exception_ptr& error) { settle(error); });
}

void FlashcardListViewModel::createShare(bool refresh, std::function<void()> done)
{
    // One flag covers creating and revoking, so the two cannot overlap. A call made meanwhile
    // starts nothing and has its done called right away, before the running request is finished.
    if (isSharing_) {
        if (done)
            done();
        return;
    }
    isSharing_ = true;
    shareErrorMessage_.reset();
    shareRefused_ = false;
    emit changed();
    runTask(
        this,
        [repository = dependencies_.flashcardsRepository, setId = setId_, refresh] {
            return repository->createOrRefreshShare(setId, refresh);
        },
        [this, done](const FlashcardDeckShare& share) {
            share_ = share;
            isSharing_ = false;
            emit changed();
            if (done)
                done();
        },
        [this, done](const std::exception_ptr& error) {
            // Keeps a refusal by the server apart from other failures, which leave only the
            // message.
            shareRefused_ = isRefusal(error);
            shareErrorMessage_ = FeatureLog::userMessage(error);
            isSharing_ = false;
            emit changed();
            if (done)
                done();
        });
}

void FlashcardListViewModel::revokeShare(std::function<void(bool)> done)
{
    if (isSharing_) {
        // False means not revoked by this call, whether it failed or another share request was
        // running.
        if (done)
            done(false);
        return;
    }
    isSharing_ = true;
    shareErrorMessage_.reset();
    emit changed();
    runTask(
        this, [repository = dependencies_.flashcardsRepository, setId = setId_] { repository->revokeShare(setId); },
        [this, done] {
            share_.reset();
            isSharing_ = false;
            emit changed();
            if (done)
                done(true);
        },
        [this, done](const std::exception_ptr& error) {
            // The share is kept on failure, as nothing confirmed that it was revoked.
            shareErrorMessage_ = FeatureLog::userMessage(error);
            isSharing_ = false;
            emit changed();
            if (done)
                done(false);
        });
}

void FlashcardListViewModel::exportApkg(const std::optional<QList<QString>>& cardIds,
                                        std::function<void(const std::optional<FlashcardApkgExport>&)> done)
{
    // An empty result stands both for a failed export and for one already running; only the
    // failure sets errorMessage_.
    if (isExporting_) {
        if (done)
            done(std::nullopt);
        return;
    }
    isExporting_ = true;
    errorMessage_.reset();
    emit changed();
    runTask(
        this,
        [repository = dependencies_.flashcardsRepository, setId = setId_, cardIds] {
            return repository->exportApkg(setId, cardIds);
        },
        [this, done](const FlashcardApkgExport& exported) {
            // The flag is cleared before done is called, so done may start the next export.
            isExporting_ = false;
            emit changed();
            if (done)
                done(exported);
        },
        [this, done](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            isExporting_ = false;
            emit changed();
            if (done)
                done(std::nullopt);
        });
}

} // namespace sorvel

#include "moc_FlashcardListViewModel.cpp"
