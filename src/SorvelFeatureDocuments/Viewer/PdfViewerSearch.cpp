/*
 * Searches the viewed file, either in the pages of My copy on the worker or through the server, as
 * the content mode says. runSearch drops hits of another query at once and starts searchFlow,
 * which copies its inputs in one onModel step, searches off the GUI thread and publishes in a
 * second step. searchGeneration_ decides which of several overlapping searches may publish, and
 * hitsQuery_ remembers which query the shown hits answer.
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerSearch.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/UploadProcessingRefusal.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString viewerText(const char* text) { return QCoreApplication::translate("Documents", text); }

// Shared by the two ways the server says the file is not searchable yet: a "building" status and a
// processing refusal.
QString searchOpensLater() { return viewerText("Search opens when your file is ready."); }

} // namespace

PdfViewerSearch::PdfViewerSearch(const PdfViewerContext& context) : PdfViewerPart(context) {}

PdfViewerSearch::~PdfViewerSearch() = default;

// Only stores the text; the search itself starts with runSearch.
void PdfViewerSearch::setSearchQuery(const QString& query)
{
    if (query == searchQuery_)
        return;
    searchQuery_ = query;
    notify();
}

// Sends no changed(), so the caller has to. Forgetting hitsQuery_ makes the next search count as a
// new query.
void PdfViewerSearch::clearResults()
{
    searchHits_.clear();
    ocrSearchHits_.clear();
    searchMessage_.reset();
    hitsQuery_.clear();
}

void PdfViewerSearch::runSearch(std::function<void()> done)
{
    // The hits of the last query go as a new one is asked, not once its search has started: no
    // hit of another query stays under the learner's keys meanwhile. The same query asked again
    // keeps them (and the hit the keyboard is on) until its answer comes.
    const QString query = text::trimmed(searchQuery_);
    // Both sides are trimmed: after hits for "nerve", asking " nerve " keeps them, while "nerves"
    // clears them. A blank query leaves them alone, and searchFlow then does nothing.
    if (!query.isEmpty() && query != hitsQuery_ && (!searchHits_.isEmpty() || !ocrSearchHits_.isEmpty())) {
        searchHits_.clear();
        ocrSearchHits_.clear();
        notify();
    }
    spawn([self = Self(this), done] {
        searchFlow(self);
        runThen(self, done);
    });
}

void PdfViewerSearch::searchFlow(const Self& self)
{
    struct Setup {
        bool run = false;
        bool myCopy = false;
        quint64 generation = 0;
        QString query;
        QString setId;
        QString fileHash;
        std::optional<OcrBundle> bundle;
        QList<qint64> pageNumbers;
        std::shared_ptr<UploadsRepository> uploads;
    };
    const Setup setup = onModel(self, [](PdfViewerSearch& m) {
        Setup made;
        made.query = text::trimmed(m.searchQuery_);
        const PdfViewerPort& owner = m.owner_;
        made.myCopy = owner.contentMode() == PdfViewerContentMode::ocr;
        // My copy can be searched only once its bundle is there; the server search needs the
        // file's hash.
        made.run = !made.query.isEmpty() && (made.myCopy ? owner.ocrBundle().has_value() : owner.fileHash().has_value());
        if (!made.run)
            return made;
        // Counted up on the GUI thread and only for searches that really run, so the highest
        // number is the newest search.
        made.generation = ++m.searchGeneration_;
        made.setId = owner.setId();
        made.fileHash = owner.fileHash().value_or(QString());
        // The worker searches its own copy of the pages, so a bundle renewed meanwhile does not
        // change them under it.
        made.bundle = owner.ocrBundle();
        made.pageNumbers = owner.ocrNumbering().pageNumbers;
        made.uploads = owner.dependencies().uploadsRepository;
        m.isSearching_ = true;
        m.searchMessage_.reset();
        // The same query searched again (the copy come late, the learner's Return once more) keeps
        // its hits on screen until the new answer replaces them.
        if (made.query != m.hitsQuery_) {
            m.searchHits_.clear();
            m.ocrSearchHits_.clear();
        }
        m.notify();
        return made;
    });
    if (!setup.run)
        return;
    // Searches may overlap; only the newest one publishes what it found.
    const auto publishNewest = [&](const std::function<void(PdfViewerSearch&)>& apply) {
        onModel(self, [&](PdfViewerSearch& m) {
            // If search 5 starts while 4 is running, 4 finds the counter at 5 and leaves
            // everything as it is, isSearching_ too, which 5 will clear.
            if (m.searchGeneration_ != setup.generation)
                return;
            m.searchHits_.clear();
            m.ocrSearchHits_.clear();
            apply(m);
            // Set after an empty or failed search as well, since that too is the answer to this
            // query.
            m.hitsQuery_ = setup.query;
            m.isSearching_ = false;
            m.notify();
        });
    };
    if (setup.myCopy) {
        const QList<OcrSearchHit> hits =
            searchOcrPages(setup.bundle->document.pages, setup.pageNumbers, setup.query, myCopySearchLimit);
        publishNewest([&](PdfViewerSearch& m) {
            m.ocrSearchHits_ = hits;
            if (hits.isEmpty())
                m.searchMessage_ = viewerText("No matches in My copy.");
        });
        return;
    }
    try {
        // Thrown into the handler below, so a missing repository also ends the search with a
        // message and clears isSearching_.
        if (!setup.uploads)
            throw Error(QStringLiteral("No uploads repository."));
        const UploadSemanticSearchResult result =
            setup.uploads->searchFile(setup.setId, setup.fileHash, setup.query, documentSearchLimit);
        publishNewest([&](PdfViewerSearch& m) {
            // The case of the status does not matter, and a missing status counts as a finished
            // index, so its hits are shown.
            if (result.status.value_or(QString()).toLower() == u"building")
                m.searchMessage_ = searchOpensLater();
            else
                m.searchHits_ = result.hits;
        });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        publishNewest([&](PdfViewerSearch& m) {
            m.searchMessage_ = isUploadProcessingRefusal(error) ? searchOpensLater() : FeatureLog::userMessage(error);
        });
    }
}

} // namespace sorvel

#include "moc_PdfViewerSearch.cpp"
