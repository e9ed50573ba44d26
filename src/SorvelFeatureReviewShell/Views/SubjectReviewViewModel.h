#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeatureReviewShell/Places/SubjectPlaces.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace sorvel {

// An opening of the chat or the settings that the workspace screen performs once.
struct SubjectOpeningOverlay {
    SubjectLanding landing;
    std::optional<SubjectTabPayload> payload{};
    bool operator==(const SubjectOpeningOverlay&) const = default;
};

// Due flashcards and quizzes of a subject; an absent figure is unavailable, never zero.
struct SubjectNavCounts {
    std::optional<qint64> flashcardsDue{};
    std::optional<qint64> quizzes{};
    bool operator==(const SubjectNavCounts&) const = default;
};

// The subject workspace's state: where it is (and the saved last place), the payload for the place
// on show, the subject's title, whether the subject still exists, and its counts, read again when
// the screen reappears after 30 seconds or more. Reads run on the worker pool; results arrive on the
// GUI thread. changed() follows every change of what the views read.
class SubjectReviewViewModel : public QObject {
    Q_OBJECT
public:
    // Chooses the opening place: a workspace opened on the documents without a payload lands on the
    // subject's saved place; a chat or settings opening lands on the plan and keeps the opening (with
    // its payload) for the screen.
    SubjectReviewViewModel(ReviewFeatureDependencies dependencies, QString setId, SubjectTab initialTab,
                           std::optional<SubjectTabPayload> payload, QObject* parent = nullptr);
    ~SubjectReviewViewModel() override;

    const ReviewFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }

    const std::optional<SubjectTabPayload>& payload() const { return payload_; }
    void setPayload(std::optional<SubjectTabPayload> payload);
    const SubjectPlaceState& places() const { return places_; }
    // Saves the place word when it changed.
    void setPlaces(const SubjectPlaceState& places);
    const QString& subjectTitle() const { return subjectTitle_; }
    const SubjectNavCounts& navCounts() const { return navCounts_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool subjectMissing() const { return subjectMissing_; }
    const std::optional<QDateTime>& countsReadAt() const { return countsReadAt_; }

    // Hands the opening over once (nothing afterwards).
    std::optional<SubjectOpeningOverlay> takeOpeningOverlay() { return std::exchange(openingOverlay_, std::nullopt); }
    bool loaded() const { return loaded_; }
    void setLoaded(bool loaded) { loaded_ = loaded; }
    // A first load still under way.
    bool isLoading() const { return summaryTask_.isValid() || countsTask_.isValid(); }

    // The first load: title, missing flag, error message, then the counts stamped with `now`.
    void load(const QDateTime& now);
    // Reads the counts again when those in hand are 30 seconds old or more.
    void refreshCountsIfStale(const QDateTime& now);
    // Stops the reads under way. A first load stopped before it finished is run again by the next
    // appearance, so the title and the missing flag are not lost with it.
    void cancelLoads();
    void show(const SubjectLanding& landing);
    // Renames the subject on the worker pool; on success the title becomes the name as normalised.
    // `done` gets the failure (or null) on the GUI thread.
    void rename(const QString& name, ActionCompletion done);
    // Reads the subject's title again (renamed elsewhere: the library, another window's settings).
    void readTitleAgain();

signals:
    void changed();

private:
    struct PendingLoad;

    TaskHandle startCounts(std::function<void(const SubjectNavCounts&)> deliver);
    void finishLoadIfReady();

    ReviewFeatureDependencies dependencies_;
    QString setId_;
    std::optional<SubjectTabPayload> payload_;
    SubjectPlaceState places_;
    QString subjectTitle_;
    SubjectNavCounts navCounts_;
    std::optional<QString> errorMessage_;
    bool subjectMissing_ = false;
    std::optional<SubjectOpeningOverlay> openingOverlay_;
    std::optional<QDateTime> countsReadAt_;
    bool loaded_ = false;
    std::unique_ptr<PendingLoad> pending_;
    TaskHandle summaryTask_;
    TaskHandle countsTask_;
    TaskHandle refreshTask_;
    TaskHandle titleTask_;
};

} // namespace sorvel
