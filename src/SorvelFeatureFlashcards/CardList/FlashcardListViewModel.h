#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/LocalizedText.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The state behind one subject's card list: the loaded items, the search and the file, status and
// tag filters, the cards being deleted, the deck's share link and the export. Lives on the GUI
// thread; repository calls run on the worker pool. Loads may overlap: each takes a sequence number
// and only the latest one started publishes cards, its error or the end of loading, so two loads
// begun at one instant never both apply. Writes (deletes, state changes, share, export) are not
// cancelled with the model: once begun they finish, and only their report is dropped. Messages are
// FeatureLog's user sentences. Emits changed() after every change of what it publishes.
class FlashcardListViewModel : public QObject {
    Q_OBJECT
public:
    struct Environment {
        RequiredClock clock;
        // The study day's zone of the statistics; the device's when absent.
        std::optional<QTimeZone> timeZone{};
    };

    FlashcardListViewModel(FlashcardsFeatureDependencies dependencies, QString setId,
                           std::optional<FlashcardFileScope> fileScope, Environment environment,
                           QObject* parent = nullptr);
    ~FlashcardListViewModel() override;

    const FlashcardsFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    const std::shared_ptr<Clock>& clock() const { return environment_.clock; }
    QTimeZone timeZone() const { return environment_.timeZone.value_or(QTimeZone::systemTimeZone()); }

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QSet<QString>& deletingIds() const { return deletingIds_; }
    const std::optional<QString>& deleteFailure() const { return deleteFailure_; }
    const QList<FlashcardListItem>& cards() const { return cards_; }
    const QString& searchText() const { return searchText_; }
    const std::optional<FlashcardDeckShare>& share() const { return share_; }
    const std::optional<QString>& shareErrorMessage() const { return shareErrorMessage_; }
    bool shareRefused() const { return shareRefused_; }
    bool isSharing() const { return isSharing_; }
    bool isExporting() const { return isExporting_; }
    const std::optional<QDateTime>& lastLoadStartedAt() const { return lastLoadStartedAt_; }
    const std::optional<QDateTime>& lastLoadCompletedAt() const { return lastLoadCompletedAt_; }
    const std::optional<FlashcardFileScope>& fileScope() const { return fileScope_; }
    const std::optional<FlashcardFileScope>& fileFilter() const { return fileFilter_; }
    const QSet<FlashcardBucketStyle>& statusFilter() const { return statusFilter_; }
    const QSet<QString>& tagFilter() const { return tagFilter_; }

    void setSearchText(const QString& text);
    // Takes effect with the next load.
    void setFileScope(const std::optional<FlashcardFileScope>& scope);
    void setFileFilter(const std::optional<FlashcardFileScope>& filter);
    void setStatusFilter(const QSet<FlashcardBucketStyle>& filter);
    void setTagFilter(const QSet<QString>& filter);
    void clearDeleteFailure();
    // Search, file, status and tag filters emptied; the scope stays.
    void clearFilters();

    // Each keeps the order of cards().
    QList<FlashcardListItem> scopedItems() const;
    QList<FlashcardListItem> searchedItems() const;
    QList<FlashcardListItem> visibleItems() const;
    // A search of blanks only is no search.
    bool hasActiveFilters() const;
    QuickStats quickStats(const QDateTime& now) const;

    // `done` runs on the GUI thread when the operation has ended, whether it published or not.
    void load(std::function<void()> done = {});
    // Drops the subject's cached statistics and card metadata, then loads.
    void refresh(std::function<void()> done = {});
    // A saved or created card: replaces the item of its id in place, else goes last. No load.
    void upsert(const Flashcard& card);
    // One by one in order, skipping ids already being deleted and stopping at the first failure;
    // then a load. An empty batch does nothing.
    void deleteCards(const QList<QString>& ids, std::function<void()> done = {});
    // One call for all the cards, then a load whatever the outcome; `done` gets whether it worked.
    void changeCardState(const FlashcardStateChange& change, const QList<QString>& cardIds,
                         std::function<void(bool)> done = {});
    // Nothing while a share or revoke runs.
    void createShare(bool refresh, std::function<void()> done = {});
    // false at once while a share or revoke runs.
    void revokeShare(std::function<void(bool)> done = {});
    // Nothing at once while an export runs; no ids sends no card list.
    void exportApkg(const std::optional<QList<QString>>& cardIds,
                    std::function<void(const std::optional<FlashcardApkgExport>&)> done = {});

signals:
    void changed();

private:
    // An index of cards_ being made on the worker pool.
    struct PreparedIndex {
        TaskHandle task;
        // Written by the task, read once it has finished.
        std::shared_ptr<std::optional<LocalizedSearchIndex>> index = std::make_shared<std::optional<LocalizedSearchIndex>>();
    };
    // The question, the answer and the visible tags of each item, in order; safe off the GUI thread.
    static LocalizedSearchIndex searchIndexOf(const QList<FlashcardListItem>& items);
    void prepareSearch();
    const LocalizedSearchIndex& searchIndex() const;
    void finishLoad(quint64 sequence);
    QList<FlashcardListItem> searched() const;
    void dropDerivedLists();

    FlashcardsFeatureDependencies dependencies_;
    QString setId_;
    Environment environment_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QSet<QString> deletingIds_;
    std::optional<QString> deleteFailure_;
    QList<FlashcardListItem> cards_;
    QString searchText_;
    std::optional<FlashcardDeckShare> share_;
    std::optional<QString> shareErrorMessage_;
    bool shareRefused_ = false;
    bool isSharing_ = false;
    bool isExporting_ = false;
    std::optional<QDateTime> lastLoadStartedAt_;
    std::optional<QDateTime> lastLoadCompletedAt_;
    std::optional<FlashcardFileScope> fileScope_;
    std::optional<FlashcardFileScope> fileFilter_;
    QSet<FlashcardBucketStyle> statusFilter_;
    QSet<QString> tagFilter_;
    // Of cards_: prepared after a load, else made by the first search after they change.
    mutable std::optional<LocalizedSearchIndex> searchIndex_;
    mutable std::shared_ptr<PreparedIndex> preparedIndex_;
    mutable std::optional<QList<FlashcardListItem>> scoped_;
    mutable std::optional<QList<FlashcardListItem>> searched_;
    mutable std::optional<QList<FlashcardListItem>> visible_;
    quint64 lastLoad_ = 0;
    TaskBag loads_;
};

} // namespace sorvel
