#pragma once

#include "SorvelDomain/Library/BookMap.h"
#include "SorvelDomain/Materials/BookMapProgress.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/SetFiles/FirstLook.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

// The values the file preparation views are written against, so that any feature (the upload flow,
// onboarding) can fill them from its own models, and the rules over them that several views share.
class QWidget;

namespace sorvel {

class SorvelObjectivesReport;
struct Quiz;

// A file's first quiz as the preparation views show it.
struct SorvelFirstQuiz {
    QString title{};
    qint64 questionCount = 0;
    // The 0-based PDF pages it covers, lowest to highest; nothing when no page is known.
    std::optional<std::pair<qint64, qint64>> pages{};

    bool operator==(const SorvelFirstQuiz&) const = default;
    // Negative page indices are ignored; a quiz without questions counts 0.
    static SorvelFirstQuiz fromQuiz(const Quiz& quiz);
};

// The page the reader sheet opens.
struct SorvelBookPage {
    QString fileHash{};
    qint64 pageIndex = 0;
    // The file is not ready yet; the reader shows it as still being processed.
    bool processing = false;

    bool operator==(const SorvelBookPage&) const = default;
    // "<file hash>:<page>"; the processing flag is no part of it.
    QString id() const { return fileHash + QLatin1Char(':') + QString::number(pageIndex); }
    // Processing unless a set file of exactly that id is ready.
    static SorvelBookPage forFile(const QString& fileHash, qint64 pageIndex, const QList<SetFile>& files);
};

// One file being prepared, as the caller builds it for every row.
struct SorvelFilePreparationFile {
    QUuid id{};
    QString fileName{};
    MaterialPreparationStatus status{};
    // A failure message of the caller's own (an upload error).
    std::optional<QString> error{};
    bool canRetryIndexing = false;
    std::optional<SetFileFirstLook> firstLook{};
    std::optional<SorvelFirstQuiz> firstQuiz{};
    // The file gets no quick quiz of its own; its first quiz comes with the plan.
    bool skipsQuickQuiz = false;
    bool excludedFromPlan = false;

    struct FailureNote {
        QString text;
        bool isError = false;
        bool operator==(const FailureNote&) const = default;
    };

    BookMapProgress bookMapProgress() const;
    // Ready, stopped or errata: nothing more will change by itself.
    bool isSettled() const;
    // At least half of the inspected pages need text recognition.
    bool isScan() const;
    bool canOpenInReader() const;
    // The caller's error, else the activity of the first failed or ended step.
    std::optional<FailureNote> failureNote() const;
    // The file's own book map from its contents, without notes once settled; nothing without rows.
    std::optional<BookMap> bookMap() const;
    BookMapMilestone::File milestoneFile() const;
};

// What the book-map form of the card may do, and three facts about the plan.
struct SorvelBookMapActions {
    // The files join a subject that already has a plan (the upload flow); false while a plan is set up.
    bool addsToExistingPlan = false;
    bool quizzesHidden = false;
    bool planServed = false;
    std::function<void(const QUuid& file, qint64 pageIndex)> openReader{};
    std::function<void(const QUuid& file)> startQuiz{};
    // No "Later" button when absent.
    std::function<void()> later{};
    // No "Today's plan" button when absent.
    std::function<void()> openPlan{};

    QList<BookMapMilestone> milestones(const QList<SorvelFilePreparationFile>& files, const QDateTime& now) const;
    bool planSettled(const QList<SorvelFilePreparationFile>& files) const;
    bool showsPlan(const QList<SorvelFilePreparationFile>& files) const;
    bool showsReadyNow(const QList<SorvelFilePreparationFile>& files, const QList<BookMapMilestone>& milestones) const;
    std::optional<QString> firstQuizHint(const QList<SorvelFilePreparationFile>& files,
                                         const QList<BookMapMilestone>& milestones) const;
};

// How far a file's learning objectives are, as its objectives view sees them.
enum class SorvelObjectivesPhase { starting, writing, publishing, published, empty, attention, unavailable };

// The caller's extra content per file (buttons, notices), made anew for each change of the file;
// null shows nothing.
using SorvelFileAccessory = std::function<QWidget*(const SorvelFilePreparationFile& file)>;
// The caller's learning-objectives view of a file, made once per row; it reports through `report`.
using SorvelFileObjectives = std::function<QWidget*(const SorvelFilePreparationFile& file, SorvelObjectivesReport& report)>;

// "12 of 340 pages read": the spoken form of a step's counts.
QString stepCountsLabel(const MaterialPreparationStep& step, double done, double total);
// "p. 12–18", and for a ready section "4 objectives · p. 12–18".
QString sectionPagesText(const UploadObjectivePreview::Section& section);

} // namespace sorvel
