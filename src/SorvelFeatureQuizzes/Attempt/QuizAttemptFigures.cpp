/*
 * Resolves figure hashes to image addresses in background flows and keeps each result on the
 * model's side. loadFigure() marks the hash as loading and asks the repository; finishFigureLoad()
 * files the answer as an address or a failure and notifies. The very first load also triggers
 * prefetchQuizFigures(), which warms the attempt's other figures without recording anything in the
 * maps here.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptFigures.h"

#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

QuizAttemptFigures::QuizAttemptFigures(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptFigures::~QuizAttemptFigures() = default;

void QuizAttemptFigures::loadFigure(const QString& hash, std::function<void()> done)
{
    // A failed hash is not held back, so asking for it again starts a new load.
    if (figureURLByHash_.contains(hash) || loadingFigureHashes_.contains(hash)) {
        if (done)
            done();
        return;
    }
    // Taken before the hash is inserted below, otherwise it would always be false. A second load
    // started while the first is running sees a loading hash and gets false.
    const bool firstLoad = figureURLByHash_.isEmpty() && failedFigureHashes_.isEmpty() &&
                           loadingFigureHashes_.isEmpty();
    loadingFigureHashes_.insert(hash);
    spawnFlow(&model_, tasks_, [model = QPointer(&model_), repository = inputs_.dependencies.quizzesRepository,
                             setId = inputs_.setId, hash, firstLoad, done = std::move(done)] {
        std::optional<QString> url;
        try {
            url = repository->figureImageURL(setId, hash);
        } catch (const CancellationError&) {
            // Cancellation is passed on to the flow, so it does not count as a figure that failed.
            throw;
        } catch (...) {
            // A figure that does not resolve shows the screen's placeholder; nothing to report.
        }
        onModel(model, [&](QuizAttemptViewModel& m) {
            m.figures().finishFigureLoad(hash, url, firstLoad);
            if (done)
                done();
        });
    });
}

void QuizAttemptFigures::finishFigureLoad(const QString& hash, const std::optional<QString>& url, bool firstLoad)
{
    // Needs an absolute address: "img/a.png" parses but has no scheme, so its hash goes to the
    // failed set, as does a missing or malformed one.
    const QUrl parsed = url ? QUrl(*url, QUrl::StrictMode) : QUrl();
    if (parsed.isValid() && !parsed.isRelative())
        figureURLByHash_.insert(hash, parsed);
    else
        failedFigureHashes_.insert(hash);
    // Runs after the hash was filed above, which keeps the figure just resolved out of the
    // prefetch.
    if (firstLoad)
        prefetchQuizFigures();
    loadingFigureHashes_.remove(hash);
    notify();
}

void QuizAttemptFigures::prefetchQuizFigures()
{
    // Starts with the hashes already settled and then also collects those picked below, so a
    // figure shared by several questions is asked for once.
    QSet<QString> known(failedFigureHashes_);
    for (auto it = figureURLByHash_.cbegin(); it != figureURLByHash_.cend(); ++it)
        known.insert(it.key());
    QList<QString> wanted;
    const auto want = [&](const QString& hash) {
        if (!known.contains(hash)) {
            known.insert(hash);
            wanted.append(hash);
        }
    };
    for (const auto& question : model_.orderedQuestions()) {
        // displayableFigures() has to return figures that carry a hash, since it is dereferenced
        // unchecked here and below.
        if (const auto stimulus = model_.answers().stimulusForQuestion(question))
            for (const auto& figure : QuizFigure::displayableFigures(stimulus->figures))
                want(*figure.hash);
        for (const auto& figure : QuizFigure::displayableFigures(question.figures()))
            want(*figure.hash);
        // Lower-cased before the comparison, so "AB12" is the same figure as "ab12".
        if (const auto occlusion = question.occlusion(); occlusion && !occlusion->figure.hash.isEmpty())
            want(occlusion->figure.hash.toLower());
    }
    if (wanted.isEmpty())
        return;
    spawnFlow(&model_, tasks_, [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, wanted] {
        repository->prewarmFigureImages(setId, wanted);
    });
}

} // namespace sorvel

#include "moc_QuizAttemptFigures.cpp"
