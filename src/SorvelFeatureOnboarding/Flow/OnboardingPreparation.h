#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

class OnboardingFlowPort;
struct OnboardingFlows;
struct OnboardingMaterialFile;

// The server-side picture of the first subject while the materials step shows: file records and
// ingest progress, whether the plan is served, and the warm-up quizzes made from the files (one at
// a time before any first look, one per file after). Overlapping refreshes are allowed; the later
// publication wins. Runs on the worker pool.
//
// Owned by the onboarding model; it reaches the draft and the other parts through the model's port.
// It owns the picture and its error. Lives on the GUI thread; changed() follows every change of it.
class OnboardingPreparation : public QObject {
    Q_OBJECT
public:
    OnboardingPreparation(OnboardingFlowPort& home, QObject* parent);

    const QList<SetFile>& preparationFiles() const { return preparationFiles_; }
    const QMap<QString, UploadIngestProgress>& preparationIngest() const { return preparationIngest_; }
    const std::optional<QString>& preparationError() const { return preparationError_; }
    // Whether a refresh has read the server's file list yet.
    bool filesLoaded() const { return filesLoaded_; }
    const std::optional<Quiz>& warmupQuiz() const { return warmupQuiz_; }
    const QMap<QString, Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    const QSet<QString>& finishedWarmupIds() const { return finishedWarmupIds_; }
    bool planServed() const { return planServed_; }
    std::optional<Quiz> warmupQuizForFile(const OnboardingMaterialFile& file) const;
    QSet<QString> hashesWithoutWarmup(const QSet<QString>& hashes) const;

    void setPreparationError(std::optional<QString> message);
    // The files a check of the batch read from the server, shown until the next refresh.
    void setPreparationFiles(QList<SetFile> files);

    TaskHandle refresh();
    // Retires warm-up quizzes whose attempt is completed, then refreshes once when one was.
    TaskHandle sweepFinishedWarmups();
    // Refreshes every 2 s until the step is left, the task is cancelled, or the ready batch has a
    // warm-up quiz (or had one finished), or has been ready for more than 120 s.
    TaskHandle watch();

    // The refresh's body, on the worker pool.
    static void refreshFlow(const QPointer<OnboardingPreparation>& part);

signals:
    void changed();

private:
    static void sweepFlow(const QPointer<OnboardingPreparation>& part);
    static void watchFlow(const QPointer<OnboardingPreparation>& part, const OnboardingFlows& flows);

    OnboardingFlowPort& home_;
    QList<SetFile> preparationFiles_{};
    QMap<QString, UploadIngestProgress> preparationIngest_{};
    std::optional<QString> preparationError_{};
    bool filesLoaded_ = false;
    std::optional<Quiz> warmupQuiz_{};
    QMap<QString, Quiz> warmupQuizzes_{};
    QSet<QString> finishedWarmupIds_{};
    bool planServed_ = false;
};

} // namespace sorvel
