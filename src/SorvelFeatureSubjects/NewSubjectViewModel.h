#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// What the new-subject sheet edits, and the creation of a subject on the server: its name, the
// official exam corpus it may start with, its exam date (suggested from the learner's recent
// subjects) and an optional review start. One per session: the entries outlive a closed sheet, and
// are emptied after a subject was handed over.
//
// Every day computation runs in `calendar`, the gregorian calendar of the zone given at creation
// (the system's when the session made it); `now` is read afresh at every use.
class NewSubjectViewModel : public QObject {
    Q_OBJECT
public:
    // A subject the server created (or handed back: `reused`), built locally, and a sentence about
    // a later step that did not complete.
    struct Outcome {
        FlashcardSet subject;
        bool reused = false;
        std::optional<QString> basisNotice;

        bool operator==(const Outcome&) const = default;
    };

    NewSubjectViewModel(SubjectsFeatureDependencies dependencies, QTimeZone calendar, std::shared_ptr<Clock> now,
                        QObject* parent = nullptr);
    ~NewSubjectViewModel() override;

    const QString& name() const { return name_; }
    void setName(const QString& name);
    bool corpusOptOut() const { return corpusOptOut_; }
    void setCorpusOptOut(bool optOut);
    const std::optional<QDateTime>& examDate() const { return examDate_; }
    // Keeps the review start on or before the new exam date.
    void setExamDate(const std::optional<QDateTime>& date);
    const std::optional<QDateTime>& reviewStartDate() const { return reviewStartDate_; }
    void setReviewStartDate(const std::optional<QDateTime>& date);
    bool isCreating() const { return isCreating_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // An existing subject carrying the typed name, found by the last creation attempt.
    const std::optional<FlashcardSet>& duplicate() const { return duplicate_; }
    void clearDuplicate();
    // The learner's subjects as the last successful load gave them.
    const QList<FlashcardSet>& existingSets() const { return existingSets_; }
    // The exam date the last prefill wrote, which tells a suggestion from the learner's own pick.
    const std::optional<QDateTime>& prefilledExamDate() const { return prefilledExamDate_; }
    const QTimeZone& calendar() const { return calendar_; }
    const std::shared_ptr<Clock>& clock() const { return now_; }

    // Reads the learner's subjects and suggests the exam date of the most recently changed one that
    // has an exam from tomorrow on, unless the learner picked a date. A failed read changes nothing.
    // `done` runs afterwards either way.
    void load(std::function<void()> done = {});
    // The sheet went away: the duplicate and the error go; after a hand-over the entries too.
    void sheetDidDisappear(bool handedOver);

    // The name trimmed of white space and line breaks is not empty.
    bool hasName() const { return !trimmedName().isEmpty(); }
    QString trimmedName() const { return name_.trimmed(); }
    // The key of the official exam the trimmed, lower-cased name names exactly; "ea" or "saa".
    std::optional<QString> officialCorpusKey() const;
    QString officialCorpusTitle() const;
    QDateTime startOfToday() const;
    // The start of tomorrow: the first day the pickers offer.
    QDateTime earliestExamDate() const;
    // An exam date is set and falls on a later day than today.
    bool hasFutureExamDate() const;
    // The warning under the exam date while a name is typed and no future date is set.
    std::optional<QString> examDateHint() const;
    bool canCreate() const { return hasName() && !isCreating_ && hasFutureExamDate(); }

    // Validates, looks for a subject of the same name, then creates the subject, anchors its plan on
    // the exam date and attaches the official corpus. `completion` gets the outcome, or nothing when
    // nothing was created (the reason is in errorMessage or duplicate). While a creation runs, a
    // second call changes nothing and gets nothing at once.
    void create(std::function<void(const std::optional<Outcome>&)> completion);

    // "yyyy-MM-dd" of the day the instant falls on in `calendar`.
    static QString dateKey(const QDateTime& date, const QTimeZone& calendar);
    // The order of exam-date suggestions: the latest change first (none last), then the smaller
    // exam key, then the smaller name.
    static bool prefillOrder(const FlashcardSet& a, const FlashcardSet& b);
    static QString basisFailedNotice();

signals:
    void changed();

private:
    void examDateDidChange();
    std::optional<FlashcardSet> findDuplicate(const QString& trimmedName) const;

    SubjectsFeatureDependencies dependencies_;
    QTimeZone calendar_;
    std::shared_ptr<Clock> now_;
    QString name_;
    bool corpusOptOut_ = false;
    std::optional<QDateTime> examDate_;
    std::optional<QDateTime> reviewStartDate_;
    bool isCreating_ = false;
    std::optional<QString> errorMessage_;
    std::optional<FlashcardSet> duplicate_;
    QList<FlashcardSet> existingSets_;
    std::optional<QDateTime> prefilledExamDate_;
    TaskBag tasks_;
};

} // namespace sorvel
