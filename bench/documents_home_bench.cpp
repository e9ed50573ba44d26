// The documents home of a subject with 2,000 PDFs beside a bare QListView of the same file names,
// offscreen: from the screen being shown to its first rows painted (the home reads its files, their
// schedules and its documents on the worker pool; the bare side fills a string model), then a
// refresh to the next paint (the home's four loads; the bare side sets the names again). Both sides
// alternate over the rounds; the ratios ours / bare are printed in wall-clock and processor time.
//
// Usage: documents_home_bench [rounds]   (default 41: at five the median moved by a third between runs)
//        documents_home_bench profile ours|bare [rounds]  (one side's rounds alone, for a profiler: no
//        timing, nothing of the other side in the samples)
#include "BenchSupport.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"
#include "SorvelPlaces/Documents/DocumentsHomeView.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace sorvel;

namespace {

constexpr int fileCount = 2000;

QList<SetFile> library()
{
    QList<SetFile> files;
    const QDateTime uploaded(QDate(2026, 2, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < fileCount; ++i)
        files.append({.id = QStringLiteral("hash-%1").arg(i),
                      .fileName = QStringLiteral("Chapter %1 - Cell biology and the membrane.pdf").arg(i),
                      .uploadDate = uploaded.addDays(i % 30),
                      .pageCount = 20 + i % 300,
                      .ingestState = SetFileIngestState::ready});
    return files;
}

class Files final : public SetFilesRepository {
public:
    explicit Files(QList<SetFile> files) : files_(std::move(files)) {}
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString&) override { return std::nullopt; }
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString&) override { return files_; }

private:
    QList<SetFile> files_;
};

class Documents final : public DocumentsRepository {
public:
    QList<SetDocumentListItem> listDocuments(const QString&) override
    {
        return {{.id = QStringLiteral("n1"), .title = QStringLiteral("Lecture Notes")},
                {.id = QStringLiteral("g1"), .title = QStringLiteral("Guide"),
                 .generation = SetDocumentGeneration{.kind = QStringLiteral("studyGuide")}}};
    }
    SetDocument fetchDocument(const QString&, const QString&) override { return {}; }
    SetDocument createDocument(const QString&, const CreateSetDocumentInput&) override { return {}; }
    SetDocument updateDocument(const QString&, const QString&, const UpdateSetDocumentInput&) override { return {}; }
    void deleteDocument(const QString&, const QString&) override {}
    void deleteUploadedFile(const QString&, const QString&) override {}
    QSet<QString> fetchExcludedFileHashes(const QString&) override { return {}; }
    void applyDetectedFileRole(const QString&, const QString&) override {}
    QMap<QString, SetFileSchedule> fileSchedules(const QString&) override { return {}; }
};

void fail(const char* what)
{
    std::fprintf(stderr, "documents_home_bench: %s\n", what);
    std::exit(1);
}

using Times = bench::TwoPhases;

Times ours(const DocumentsFeatureDependencies& dependencies)
{
    bench::PhaseClock clock;
    auto* model = new DocumentsHomeModel({.documents = dependencies,
                                          .setId = QStringLiteral("bench"),
                                          .clock = Clock::system(),
                                          .random = RandomSource::system(),
                                          .deviceZone = QTimeZone::utc()});
    DocumentsHomeView view(model, {});
    view.resize(700, 900);
    view.show();
    const auto listed = [&] {
        return model->files()->visibleFiles().size() == fileCount && !model->files()->isLoading() &&
               !model->documents()->isLoading();
    };
    bench::waitFor(listed, "documents_home_bench: the files never loaded");
    view.renderNow();
    view.repaint();
    Times times;
    times.first = clock.lap();
    if (view.rows()->keys().size() < fileCount || view.rows()->liveRowCount() == 0)
        fail("the rows are not drawn");
    clock.restart();
    bool done = false;
    model->refreshAll([&] { done = true; });
    bench::waitFor([&] { return done; }, "documents_home_bench: the refresh never ended");
    view.renderNow();
    view.repaint();
    times.second = clock.lap();
    return times;
}

Times bare(const QList<SetFile>& files)
{
    bench::PhaseClock clock;
    QStringList names;
    names.reserve(files.size());
    for (const SetFile& file : files)
        names.append(file.fileName);
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(700, 900);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    Times times;
    times.first = clock.lap();
    QStringList again;
    again.reserve(files.size());
    for (const SetFile& file : files)
        again.append(file.fileName);
    model.setStringList(again);
    QCoreApplication::processEvents();
    view.repaint();
    times.second = clock.lap();
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool profiling = argc > 2 && std::strcmp(argv[1], "profile") == 0;
    const int rounds = profiling ? (argc > 3 ? std::atoi(argv[3]) : 41) : argc > 1 ? std::atoi(argv[1]) : 41;
    const QList<SetFile> files = library();
    const DocumentsFeatureDependencies dependencies{.documentsRepository = std::make_shared<Documents>(),
                                                    .setFilesRepository = std::make_shared<Files>(files)};
    ours(dependencies); // warm-up: fonts, symbols, the pool
    bare(files);
    if (profiling) {
        const bool oursAlone = std::strcmp(argv[2], "ours") == 0;
        for (int round = 0; round < rounds; ++round)
            oursAlone ? (void)ours(dependencies) : (void)bare(files);
        return 0;
    }
    bench::printPhaseHeader(rounds);
    bench::compareTwoPhases(
        rounds, [&] { return ours(dependencies); }, [&] { return bare(files); },
        "show to first painted rows, 2,000 PDFs", "a refresh to the next paint");
    return 0;
}
