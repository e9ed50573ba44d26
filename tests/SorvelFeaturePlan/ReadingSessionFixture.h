/*
 * Gives reading session tests a model built on fakes, mocks and a clock that moves when told to.
 * The fixture holds the clock, the preferences and the repositories, and make() hands them to a
 * fresh model, so a test can store state or set expectations first and call make() afterwards.
 * From then on tick() moves time and settle() runs the event loop until a result is in. writePdf()
 * stands apart and writes a PDF with numbered pages.
 */
#pragma once

#include "ReadingFakes.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"

#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace sorvel::testing {

using ::testing::NiceMock;

// A real PDF of `pages` pages.
inline QString writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts on its first page, so a new one is asked for between pages: 3 pages
        // take 2 calls.
        if (page > 0)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
    }
    // The painter and then the writer are destroyed on return, which finishes the file before the
    // caller opens it.
    return path;
}

struct ReadingSessionTest : ::testing::Test {
    ReadingSessionTest() { ensureCoreApplication(); }

    static SubjectPlanTask readingTask()
    {
        SubjectPlanTask task;
        task.id = QStringLiteral("t1");
        task.title = QStringLiteral("Chapter 2");
        task.planDate = QStringLiteral("2026-01-05");
        task.kind = PlanTaskKind::of(PlanTaskKindCase::read_section);
        task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
        task.recommendedMinutes = 20;
        task.observedProgressResetGeneration = 4;
        // Pages are zero-based here: 9 to 11 are the pages a reader knows as 10 to 12.
        task.sourceRefs = {{.kind = QStringLiteral("document_section"), .fileHash = QStringLiteral("H"),
                            .sourceTitle = QStringLiteral("Biology"), .pageStart = 9, .pageEnd = 11}};
        return task;
    }

    static OcrBundle bundleOf(const QJsonObject& document)
    {
        OcrBundle bundle;
        bundle.document = OcrDocument::fromJson(QJsonValue(document));
        return bundle;
    }

    void make(SubjectPlanTask task = readingTask(), std::optional<MapSectionRead> map = std::nullopt)
    {
        // The old model must go before the new one is built; plain assignment would destroy it
        // afterwards, with two sessions briefly sharing one clock and store.
        model.reset();
        ReadingSessionServices services{.clock = clock,
                                        .random = std::make_shared<SeededRandom>(7),
                                        .narrationCache = narrationCache,
                                        .makePlayer = [this]() -> std::unique_ptr<NarrationAudioPlayer> {
                                            // The model's side owns the player. The fixture keeps
                                            // a plain pointer to steer it, good for as long as
                                            // that owner keeps it.
                                            auto made = std::make_unique<FakeNarrationPlayer>();
                                            player = made.get();
                                            return made;
                                        },
                                        .mediaControls = controls,
                                        .pdfCacheDirectory = dir.filePath(QStringLiteral("pdf-cache"))};
        PlanFeatureDependencies planDependencies{.userId = QStringLiteral("u1"),
                                                 .subjectPlanRepository = plan,
                                                 .readingActivity = readingActivity,
                                                 .preferences = preferences};
        DocumentsFeatureDependencies documents{.uploadsRepository = uploads,
                                               .savedExhibitsRepository = exhibits,
                                               .studyActivityRepository = activity,
                                               .answerCard = answerCard,
                                               .askChat = askChat};
        model = std::make_unique<PdfStudySessionViewModel>(QStringLiteral("s1"), std::move(task), planDependencies,
                                                           documents, map, services);
    }

    // Moves the clock and waits until the session's one-second ticker has run its pass at the new
    // time.
    void tick(std::chrono::milliseconds step)
    {
        // The ticker must already be asleep when the clock moves, or it would start its sleep at
        // the new time and miss the step. Once it has asked for another sleep, its pass is over.
        ASSERT_TRUE(clock->waitForSleepers(1));
        const auto before = clock->requestedSleeps().size();
        clock->advance(step);
        ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() > before; }));
    }

    void settle(const std::function<bool()>& condition) { ASSERT_TRUE(processEventsUntil(condition)); }

    // Declared before the preferences, whose file path is taken from it.
    QTemporaryDir dir;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<NiceMock<ReadingPlanRepositoryMock>> plan = std::make_shared<NiceMock<ReadingPlanRepositoryMock>>();
    std::shared_ptr<NiceMock<UploadsRepositoryMock>> uploads = std::make_shared<NiceMock<UploadsRepositoryMock>>();
    std::shared_ptr<NiceMock<SavedExhibitsRepositoryMock>> exhibits =
        std::make_shared<NiceMock<SavedExhibitsRepositoryMock>>();
    std::shared_ptr<NiceMock<StudyActivityRepositoryMock>> activity =
        std::make_shared<NiceMock<StudyActivityRepositoryMock>>();
    // Null unless a test sets it, which has to happen before make() passes it on.
    std::shared_ptr<ReadingNarrationCache> narrationCache;
    std::shared_ptr<FakeMediaControls> controls = std::make_shared<FakeMediaControls>();
    ReadingActivityClient readingActivity = ReadingActivityClient::noop();
    FakeNarrationPlayer* player = nullptr;
    // The bundle's views over the reader; none by default.
    std::function<QWidget*(const std::shared_ptr<ReaderAnswerSession>&, const QString&)> answerCard;
    std::function<QWidget*(const ReaderAskRequest&)> askChat;
    // Declared last so that it is destroyed first, while the objects it was given are still there.
    std::unique_ptr<PdfStudySessionViewModel> model;
};

} // namespace sorvel::testing
