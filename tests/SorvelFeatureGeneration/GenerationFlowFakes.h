/*
 * Stands in for the repositories that the generation flow depends on, with builders for the source
 * files and chapters they serve. A test sets the refusals, an error or a hold, hands the flow the
 * bundle from `dependencies()`, and reads back the requests that were kept. A start is counted,
 * waits while it is held, throws if an error is set, and only then leaves its request behind. The
 * hold works across threads, so a test can look at the sheet while a start is still under way.
 */
#pragma once

#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"

#include <QDateTime>
#include <QTimeZone>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// A source file of a subject.
inline SetFile setFile(const QString& id, const QString& name, std::optional<qint64> pages = 10, int day = 1,
                       std::optional<SetFileIngestState> state = SetFileIngestState::ready)
{
    SetFile file;
    file.id = id;
    file.fileName = name;
    file.pageCount = pages;
    // A day of 0 or less leaves the upload date unset. Day 2 gives 2 March 2026 at 09:00 UTC, so
    // files with different days have a definite order.
    if (day > 0)
        file.uploadDate = QDateTime(QDate(2026, 3, day), QTime(9, 0), QTimeZone::utc());
    file.ingestState = state;
    return file;
}

inline PdfChapter chapter(const QString& id, const QString& title, qint64 start, qint64 end)
{
    PdfChapter chapter;
    chapter.id = id;
    chapter.title = title;
    chapter.startPage = start;
    chapter.endPage = end;
    return chapter;
}

// Records every start; each may throw `error`, and a start waits while `hold` is set.
class RecordingGenerationRepository : public GenerationRepository {
public:
    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override
    {
        // Comes before the request is kept, so a start that throws leaves the vector and
        // `recorded` as they were.
        enter();
        flashcards.push_back(request);
        // Raised after the push, so a thread that sees the new count also finds the request in the
        // vector.
        ++recorded;
        return {};
    }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override
    {
        enter();
        quizzes.push_back(request);
        ++recorded;
        return {};
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override
    {
        enter();
        guides.push_back(request);
        ++recorded;
        return {};
    }

    std::optional<QString> instructionsRefusal() const override { return refusal; }
    std::optional<QString> optionRefusal(GenerationOption) const override { return optionsRefusal; }
    std::optional<QString> importRefusal() const override { return importsRefusal; }

    void release()
    {
        // `hold` changes under the mutex that the waiting start checks it with, so the wake-up
        // cannot fall between its check and its sleep.
        std::lock_guard lock(mutex);
        hold = false;
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool hold = false;
    std::atomic<int> calls{0};
    // Starts recorded: a test that reads the requests waits on this, not on `calls`, which counts
    // a start as it begins, before its request is kept.
    std::atomic<int> recorded{0};
    // Left empty, a start succeeds. It is called with `mutex` still locked, so it must not call
    // `release()`, which locks the same mutex.
    std::function<void()> error{};
    std::optional<QString> refusal{};
    std::optional<QString> optionsRefusal{};
    std::optional<QString> importsRefusal{};
    std::vector<FlashcardsGenerationRequest> flashcards;
    std::vector<QuizGenerationRequest> quizzes;
    std::vector<StudyGuideGenerationRequest> guides;

private:
    void enter()
    {
        // Counted before the wait, which lets a test see that a held start has begun.
        ++calls;
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return !hold; });
        if (error)
            error();
    }
};

// Imported quizzes come from a list of the test's.
class ImportedQuizzes : public ::testing::NiceMock<QuizzesRepositoryMock> {
public:
    QList<Quiz> listImportQuizzes(const QString&) override { return imported; }
    QList<Quiz> imported;
};

struct GenerationFakes {
    std::shared_ptr<::testing::NiceMock<SetFilesRepositoryMock>> files =
        std::make_shared<::testing::NiceMock<SetFilesRepositoryMock>>();
    std::shared_ptr<::testing::NiceMock<UploadsRepositoryMock>> uploads =
        std::make_shared<::testing::NiceMock<UploadsRepositoryMock>>();
    std::shared_ptr<ImportedQuizzes> quizzes = std::make_shared<ImportedQuizzes>();
    std::shared_ptr<RecordingGenerationRepository> generation = std::make_shared<RecordingGenerationRepository>();
    QList<ProcessingGeneration> running;

    GenerationFeatureDependencies dependencies(std::shared_ptr<GenerationRepository> repository = nullptr)
    {
        GenerationFeatureDependencies bundle;
        bundle.generationRepository = repository ? repository : generation;
        bundle.scopeSelection.setFilesRepository = files;
        bundle.scopeSelection.uploadsRepository = uploads;
        // Reads `running` at each call, so later changes to the list are seen. It captures `this`,
        // so these fakes must stay in place and outlive the bundle.
        bundle.scopeSelection.processingGenerationsProvider = [this] { return running; };
        bundle.quizzesRepository = quizzes;
        return bundle;
    }
};

} // namespace sorvel::testing
