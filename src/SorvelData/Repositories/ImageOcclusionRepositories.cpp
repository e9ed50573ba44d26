/*
 * Turns labelled figures into cards and quizzes that hide their labels, once over the live API and
 * once from a fixed table of demo figures. The usual path is the figure index, then a proposal
 * with masks for one figure, then a request that brings back the chosen masks and groups to be
 * made into cards or a quiz. The live half mostly forwards and translates errors, while the demo
 * half builds its items here and stores them in the session's deck and quizzes when it has them.
 * Both halves share the count of quizzes by page and the in-memory notes of figures without
 * labels. In the demo a mutex guards the two counters that number new cards and quizzes.
 */
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// Any exception leaving the call is caught, handed to mapOcclusionError and rethrown as what that
// returns, so callers see the mapped error. The mapper has to return a non-null pointer, since
// rethrowing a null one is undefined behaviour. The result type is taken from the call itself, so
// one wrapper serves all the return types here.
template <class Call>
auto mappingOcclusionRefusal(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (...) {
        std::rethrow_exception(ImageOcclusionAPI::mapOcclusionError(std::current_exception()));
    }
}

using Label = DemoImageOcclusionRepository::Label;

// The box is given in fractions of the figure, from its top left corner. On the 1400 x 1000
// drawing, "Frontal" at 0.30, 0.06 with size 0.12 x 0.06 covers 168 x 60 pixels from (420, 60).
// `printed` is for a label whose text on the figure differs from the transcription in `text`.
Label label(const char* text, double x, double y, double w, double h, const char* reason, const char* printed = "")
{
    return {QString::fromUtf8(text), {x, y, w, h}, QString::fromUtf8(reason), QString::fromUtf8(printed)};
}

// Page indices count from zero. Each figure needs a page of its own, because proposeFigure takes
// the first match for a page, and a hash of its own, because fetchFigureImageURL takes the first
// match for a hash. A figure on a page at or beyond pageCount would not show up in the index.
QList<DemoImageOcclusionRepository::DemoFigure> makeFigures()
{
    const char* diagram = "Diagram label";
    const char* incomplete = "Incomplete annotation";
    const char* heading = "Heading; keep visible as context";

    // Covers the mixed case: nine labels to keep, four to check and three dropped. "Lacrimai" is a
    // misreading of the printed "Lacrimal", and "External acoustic" and "meatus" are one name
    // split over two boxes, which a group can join again.
    DemoImageOcclusionRepository::DemoFigure skull{
        .pageIndex = 2,
        .caption = QStringLiteral("Figure 3.1 Bones of the skull, lateral view"),
        .heading = QStringLiteral("Bones of the skull"),
        .hash = QString(64, u'a'),
        .keep = {label("Frontal", 0.30, 0.06, 0.12, 0.06, diagram), label("Parietal", 0.58, 0.05, 0.13, 0.06, diagram),
                 label("Occipital", 0.80, 0.36, 0.15, 0.06, diagram), label("Temporal", 0.72, 0.62, 0.14, 0.06, diagram),
                 label("Sphenoid", 0.04, 0.30, 0.14, 0.06, diagram), label("Nasal", 0.04, 0.44, 0.10, 0.06, diagram),
                 label("Zygomatic", 0.04, 0.58, 0.16, 0.06, diagram), label("Maxilla", 0.06, 0.72, 0.12, 0.06, diagram),
                 label("Mandible", 0.36, 0.88, 0.14, 0.06, diagram)},
        .review = {label("Lacrimai", 0.20, 0.18, 0.13, 0.06, "Uncertain transcription", "Lacrimal"),
                   label("Ethmoid", 0.44, 0.20, 0.12, 0.06, "Check the label before you include it"),
                   label("External acoustic", 0.62, 0.78, 0.24, 0.06, incomplete),
                   label("meatus", 0.87, 0.78, 0.10, 0.06, incomplete)},
        .dropped = {label("Lateral view", 0.78, 0.90, 0.18, 0.05, "Context; keep visible"),
                    label("Figure 3.1 Bones of the skull", 0.02, 0.94, 0.40, 0.05, heading),
                    label("3", 0.93, 0.02, 0.03, 0.04, "Not a diagram label")},
    };

    // A figure with nothing to keep or check. Its proposal has no masks at all, and both drawing
    // methods take the empty `keep` as the sign to leave out the ellipses and leader lines and
    // show only text.
    DemoImageOcclusionRepository::DemoFigure nerves{.pageIndex = 4,
                                                    .caption = std::nullopt,
                                                    .heading = QStringLiteral("Cranial nerves"),
                                                    .hash = QString(64, u'b'),
                                                    .keep = {},
                                                    .review = {},
                                                    .dropped = {}};
    // Six lines of text, 0.14 apart: their tops run from 0.08 to 0.78, so the last one ends at
    // 0.85, inside the figure. The heading added afterwards fills 0.0 to 0.07, just above the
    // first.
    for (int line = 0; line < 6; ++line)
        nerves.dropped.append(
            label("The cranial nerves leave the brain", 0.04, 0.08 + 0.14 * line, 0.9, 0.07, "Explanatory text"));
    nerves.dropped.append(label("Cranial nerves", 0.04, 0.0, 0.4, 0.07, heading));

    DemoImageOcclusionRepository::DemoFigure vertebra{
        .pageIndex = 7,
        .caption = QStringLiteral("Figure 3.4 A thoracic vertebra, superior view"),
        .heading = QStringLiteral("Vertebral column"),
        .hash = QString(64, u'c'),
        .keep = {label("Spinous process", 0.38, 0.04, 0.24, 0.06, diagram), label("Lamina", 0.10, 0.22, 0.12, 0.06, diagram),
                 label("Transverse process", 0.72, 0.24, 0.26, 0.06, diagram),
                 label("Pedicle", 0.08, 0.50, 0.12, 0.06, diagram),
                 label("Vertebral foramen", 0.68, 0.46, 0.26, 0.06, diagram),
                 label("Vertebral body", 0.38, 0.88, 0.22, 0.06, diagram)},
        .review = {label("Superior articular", 0.06, 0.36, 0.26, 0.06, incomplete)},
        .dropped = {},
    };
    return {skull, nerves, vertebra};
}

// Turns one list of labels into masks. `decision` goes into both the id and the selection, so
// masks from the keep and review lists of one page cannot share an id.
QList<OcclusionMask> masks(const QList<Label>& labels, qint64 pageIndex, const char* decision)
{
    QList<OcclusionMask> out;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const Label& entry = labels.at(i);
        // The first kept label on page index 2 becomes "2-keep-0" and the first to check
        // "2-review-0". Groups refer to masks by these ids, and several ids are later joined with
        // spaces into one target, so an id must not contain a space.
        out.append({.id = QStringLiteral("%1-%2-%3").arg(pageIndex).arg(QLatin1String(decision)).arg(i),
                    .box = entry.box,
                    .label = entry.text,
                    .source = QStringLiteral("ocr"),
                    .confidence = 96,
                    .selection = OcclusionSelection{QString::fromLatin1(decision), entry.reason, std::nullopt}});
    }
    return out;
}

} // namespace

// ---- live ----

void OcclusionFiguresWithoutLabels::note(const QString& setId, const QString& fileHash, const QString& figureKey)
{
    const std::lock_guard lock(mutex_);
    // Indexing creates the set on the first note for this pair of set and file. Noting the same
    // key again changes nothing.
    keys_[{setId, fileHash}].insert(figureKey);
}

QSet<QString> OcclusionFiguresWithoutLabels::of(const QString& setId, const QString& fileHash) const
{
    const std::lock_guard lock(mutex_);
    // Hands back a copy taken under the lock, so the caller can go through it while others add
    // notes. A pair with no notes gives an empty set and is not added to the hash.
    return keys_.value({setId, fileHash});
}

// Counts a quiz at most once, under the first source page of its first occlusion question that
// names a page. If its occlusion questions name no page, then pages 4 and 5, then page 2, the quiz
// adds one to page 4. Pages without a quiz have no entry, and an error from listing or reading
// goes to the caller.
QHash<qint64, qint64> occlusionQuizzesByPage(QuizzesRepository& quizzes, const QString& setId, const QString& fileHash)
{
    QHash<qint64, qint64> counts;
    // Taken by value because the listed quiz may be replaced below by the one read whole.
    for (Quiz quiz : quizzes.listQuizzes(setId)) {
        if (quiz.fileHash != fileHash)
            continue;
        // A listing leaves the questions out: only the file's own quizzes are read whole.
        if (!quiz.questions)
            quiz = quizzes.readQuiz(setId, quiz.id);
        for (const QuizQuestion& question : quiz.questions.value_or(QList<QuizQuestion>{})) {
            const std::optional<QList<qint64>> pages = question.sourcePageIndices();
            if (question.occlusion() && pages && !pages->isEmpty()) {
                ++counts[pages->first()];
                // Leaves the question loop only, so a quiz with many questions still counts as one
                // and the next quiz follows.
                break;
            }
        }
    }
    return counts;
}

// `quizzes` may be null, in which case the quiz counts are empty. `flashcards` is used without a
// check by the card deletion and the card counts, so it must be given.
LiveImageOcclusionRepository::LiveImageOcclusionRepository(ImageOcclusionAPI api, AssetsAPI assets,
                                                           std::shared_ptr<FlashcardsRepository> flashcards,
                                                           std::shared_ptr<QuizzesRepository> quizzes)
    : api_(std::move(api)), assets_(std::move(assets)), flashcards_(std::move(flashcards)), quizzes_(std::move(quizzes))
{
}

OcclusionFigureIndex LiveImageOcclusionRepository::fetchFigureIndex(const QString& setId, const QString& fileHash)
{
    return mappingOcclusionRefusal([&] { return api_.fetchFigures(setId, fileHash); });
}

OcclusionDetection LiveImageOcclusionRepository::proposeFigure(const QString& setId, const QString& fileHash,
                                                               qint64 pageIndex, const OcclusionRegionPt& region)
{
    return mappingOcclusionRefusal([&] { return api_.proposeFigure(setId, fileHash, pageIndex, region); });
}

OcclusionCardsResult LiveImageOcclusionRepository::createOcclusionCards(const QString& setId,
                                                                        const OcclusionCreateRequest& request)
{
    return mappingOcclusionRefusal([&] { return api_.createCards(setId, request); });
}

OcclusionQuizResult LiveImageOcclusionRepository::createOcclusionQuiz(const QString& setId,
                                                                      const OcclusionCreateRequest& request)
{
    return mappingOcclusionRefusal([&] { return api_.createQuiz(setId, request); });
}

// Cards are deleted one at a time, and a failure does not stop the ones after it. The ids returned
// keep the order they were asked in; an empty list means that no deletion failed.
QList<QString> LiveImageOcclusionRepository::deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds)
{
    QList<QString> failed;
    for (const QString& cardId : cardIds) {
        try {
            flashcards_->deleteCard(setId, cardId);
        } catch (const std::exception&) {
            // Reported as an id, so the caller can say which cards are still there.
            failed.append(cardId);
        }
    }
    return failed;
}

// Goes straight to the API without mappingOcclusionRefusal, so an error arrives as the API threw
// it.
void LiveImageOcclusionRepository::deleteOcclusionQuiz(const QString& setId, const QString& quizId)
{
    api_.deleteQuiz(setId, quizId);
}

std::optional<QUrl> LiveImageOcclusionRepository::fetchFigureImageURL(const QString& setId, const QString& figureHash)
{
    return assets_.fetchImageURL(setId, figureHash, figureUrlLifetimeSeconds);
}

// No tally is kept here: each call asks for the set's cards and counts those that belong to the
// file.
QHash<qint64, qint64> LiveImageOcclusionRepository::fetchMadeCardCounts(const QString& setId, const QString& fileHash)
{
    return OcclusionCardHTML::countByPage(flashcards_->fetchFlashcards(setId), fileHash);
}

QHash<qint64, qint64> LiveImageOcclusionRepository::fetchMadeQuizCounts(const QString& setId, const QString& fileHash)
{
    return quizzes_ ? occlusionQuizzesByPage(*quizzes_, setId, fileHash) : QHash<qint64, qint64>{};
}

// Sends nothing to the API. The note lives in memory and is read back by fetchFiguresWithoutLabels
// with the same set and file.
void LiveImageOcclusionRepository::noteFigureWithoutLabels(const QString& setId, const QString& fileHash,
                                                           const QString& figureKey)
{
    withoutLabels_.note(setId, fileHash, figureKey);
}

QSet<QString> LiveImageOcclusionRepository::fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash)
{
    return withoutLabels_.of(setId, fileHash);
}

// ---- demo ----

DemoImageOcclusionRepository::DemoImageOcclusionRepository(std::shared_ptr<Clock> clock, std::shared_ptr<DemoFlashcardsRepository> cards,
                                                           std::shared_ptr<DemoQuizzesRepository> quizzes)
    : clock_(std::move(clock)), cards_(std::move(cards)), quizzes_(std::move(quizzes))
{
}

const QList<DemoImageOcclusionRepository::DemoFigure>& DemoImageOcclusionRepository::figures()
{
    // Built on the first call, which is thread-safe for a local static, and never changed after
    // that. References and iterators into the table therefore stay valid for later callers.
    static const QList<DemoFigure> table = makeFigures();
    return table;
}

// The set and the file play no part: every file gets the same pages. A page lists its figures
// first and then itself as a whole, so a page without a figure still has one candidate.
OcclusionFigureIndex DemoImageOcclusionRepository::fetchFigureIndex(const QString&, const QString&)
{
    const OcclusionPageSize letter{612, 792};
    OcclusionFigureIndex index{.pageCount = pageCount, .pages = {}};
    for (qint64 page = 0; page < pageCount; ++page) {
        OcclusionFiguresPage entry{.pageIndex = page, .pagePt = letter, .candidates = {}};
        for (const DemoFigure& figure : figures()) {
            if (figure.pageIndex == page)
                entry.candidates.append({.pageIndex = page,
                                         .regionPt = figureRegion,
                                         .pagePt = letter,
                                         .kind = QStringLiteral("image"),
                                         .caption = figure.caption,
                                         .heading = figure.heading});
        }
        // The whole page as a region, in points: its far corner equals the page size given in
        // `letter`.
        entry.candidates.append({.pageIndex = page,
                                 .regionPt = {0, 0, 612, 792},
                                 .pagePt = letter,
                                 .kind = QStringLiteral("page"),
                                 .caption = std::nullopt,
                                 .heading = std::nullopt});
        index.pages.append(entry);
    }
    return index;
}

OcclusionDetection DemoImageOcclusionRepository::proposeFigure(const QString&, const QString& fileHash, qint64 pageIndex,
                                                               const OcclusionRegionPt& region)
{
    // The wait goes through the injected clock and comes before the lookup, so a refused page
    // takes as long as a successful one.
    clock_->sleep(proposalDelay);
    const auto& table = figures();
    // Only the page picks the figure. The region is not compared with anything; it is just
    // recorded in the proposal's source.
    const auto figure = std::find_if(table.cbegin(), table.cend(),
                                     [&](const DemoFigure& entry) { return entry.pageIndex == pageIndex; });
    if (figure == table.cend())
        throw ServerRejectionError(400, QStringLiteral("Page is out of range."));

    // The width and height must equal the size renderFigure draws at, because they describe the
    // image that fetchFigureImageURL returns for this hash. The masks' boxes are fractions and do
    // not depend on it.
    OcclusionProposal proposal{
        .figure = {.hash = figure->hash,
                   .width = 1400,
                   .height = 1000,
                   .source = {.fileHash = fileHash, .pageIndex = pageIndex, .regionPt = region, .dpi = 200},
                   .caption = figure->caption},
        .masks = masks(figure->keep, pageIndex, "keep"),
        .reviewMasks = masks(figure->review, pageIndex, "review"),
        .dropped = {},
        .engine = QStringLiteral("demo"),
        // The demo's labels are known, not read: no figure's check can have stopped short.
        .warnings = std::nullopt,
    };
    // Dropped labels become no masks, but they travel along with their reason and box.
    for (const Label& entry : figure->dropped)
        proposal.dropped.append({entry.text, entry.reason, entry.box});
    return {.proposals = {proposal}, .layout = {.panels = {}, .resolved = true}};
}

// One item for each mask outside every group, plus one for each group. Five masks with two of them
// in one group give 3 + 1 = 4. A group counts even when its ids match no mask. askedItems has to
// follow the same rule, or the number announced here would differ from the number made.
qint64 DemoImageOcclusionRepository::itemCount(const OcclusionCreateRequest& request)
{
    QSet<QString> grouped;
    const QList<OcclusionGroup> groups = request.groups.value_or(QList<OcclusionGroup>());
    for (const OcclusionGroup& group : groups)
        for (const QString& maskId : group.maskIds)
            grouped.insert(maskId);
    const auto ungrouped = std::count_if(request.masks.cbegin(), request.masks.cend(),
                                         [&](const OcclusionSavedMask& mask) { return !grouped.contains(mask.id); });
    return qint64(ungrouped) + groups.size();
}

namespace {

// One question of a figure's quiz: the masks it covers and the label that answers it.
struct AskedItem {
    // Joined with spaces, these become the target that a card or question marks in the figure.
    QStringList maskIds;
    QString answer;
};

// The items as itemCount counts them: each mask outside every group, then each group (answered by
// its own label, else its masks' labels in order).
QList<AskedItem> askedItems(const OcclusionCreateRequest& request)
{
    // Maps ids to labels for joining a group's answer below. If two masks share an id, the later
    // label wins.
    QHash<QString, QString> labels;
    for (const OcclusionSavedMask& mask : request.masks)
        labels.insert(mask.id, mask.label);
    QSet<QString> grouped;
    const QList<OcclusionGroup> groups = request.groups.value_or(QList<OcclusionGroup>());
    for (const OcclusionGroup& group : groups)
        for (const QString& maskId : group.maskIds)
            grouped.insert(maskId);
    QList<AskedItem> items;
    for (const OcclusionSavedMask& mask : request.masks)
        if (!grouped.contains(mask.id))
            items.append({{mask.id}, mask.label});
    for (const OcclusionGroup& group : groups) {
        QStringList parts;
        for (const QString& maskId : group.maskIds)
            parts << labels.value(maskId);
        // A group's own label is used even if it is empty; only a missing one falls back to the
        // joined parts. "External acoustic" and "meatus" give "External acoustic meatus". The
        // parts follow the order of the group's ids, not the figure's, and an id without a mask
        // adds an empty part.
        items.append({group.maskIds, group.label.value_or(parts.join(QLatin1Char(' ')))});
    }
    // The cards come in the figure's order of their labels, a joined answer where its first part
    // stands, so a list of them reads down the figure.
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < request.masks.size(); ++i)
        place.insert(request.masks[i].id, i);
    // The place of an item's earliest mask. An unknown id falls back to the best place so far and
    // so changes nothing; an item with no known mask keeps the maximum and sorts to the end.
    const auto first = [&place](const AskedItem& item) {
        qsizetype at = std::numeric_limits<qsizetype>::max();
        for (const QString& maskId : item.maskIds)
            at = std::min(at, place.value(maskId, at));
        return at;
    };
    // With masks a, b, c, d and a group of b and c, the items start as a, d, b+c with places 0, 3,
    // 1 and end as a, b+c, d. Being stable, the sort keeps two groups that share their first mask
    // in the order requested.
    std::stable_sort(items.begin(), items.end(), [&](const AskedItem& a, const AskedItem& b) { return first(a) < first(b); });
    return items;
}

} // namespace

OcclusionCardsResult DemoImageOcclusionRepository::createOcclusionCards(const QString& setId,
                                                                        const OcclusionCreateRequest& request)
{
    const QList<AskedItem> asked = askedItems(request);
    OcclusionCardsResult result{.created = qint64(asked.size()), .cardIds = {}};
    qint64 first = 0;
    {
        const std::lock_guard lock(mutex_);
        // Takes the old count and moves it on by the whole batch in one step. With the count at 5
        // and three cards, this call gets 5, 6 and 7 and the next starts at 8. Calls running at
        // once therefore get ranges that do not overlap, and the lock is not held while the cards
        // are drawn.
        first = std::exchange(made_, made_ + asked.size());
    }
    for (qsizetype item = 0; item < asked.size(); ++item)
        result.cardIds.append(QStringLiteral("demo-occlusion-%1").arg(first + item));
    // Without a deck the ids and the count are still returned, but no card is stored.
    if (!cards_)
        return result;
    // The figure is drawn once for all its cards; cards without it still ask their labels.
    std::optional<QString> source;
    // `source` stays unset when the hash belongs to no demo figure. Drawing throws when there is
    // no GUI application, which is why it runs inside bestEffort.
    bestEffort("occlusion.demo.figure", [&] {
        if (const std::optional<QUrl> image = fetchFigureImageURL(setId, request.figure.hash))
            source = image->toString();
    });
    // Shared by the whole batch: one file, one page and a single clock reading, so all its cards
    // carry the same creation time. Only the id is filled in for each card.
    CardMeta meta;
    meta.fileHash = request.figure.source.fileHash;
    meta.pageIndex = request.figure.source.pageIndex;
    meta.createdAt = clock_->now();
    QList<Flashcard> made;
    for (qsizetype item = 0; item < asked.size(); ++item) {
        Flashcard card{.id = result.cardIds[item], .setId = setId};
        const QString targets = asked[item].maskIds.join(QLatin1Char(' '));
        // Both sides are rendered from the same figure, full list of masks, targets and mode. Just
        // the last argument differs: false for the question, true for the answer.
        card.questionHTML = OcclusionCardHTML::render(request.figure, source, request.masks, targets, request.mode, false);
        // The answer in words under the figure: what the learner fixed or drew is not on the picture.
        card.answerHTML = OcclusionCardHTML::render(request.figure, source, request.masks, targets, request.mode, true)
            + QStringLiteral("<p>") + OcclusionCardHTML::escape(asked[item].answer) + QStringLiteral("</p>");
        card.meta = meta;
        // Must follow the copy of the shared meta, which has no id of its own.
        card.meta->id = card.id;
        made.append(std::move(card));
    }
    // The batch is handed over in one call once every card is complete, so an error while
    // rendering leaves the deck without any of them.
    cards_->addCards(setId, made);
    return result;
}

namespace {

// The question asking `item`: its label among up to three of the figure's other answers, the
// options in alphabetical order so the answer's place varies.
QuizQuestion occlusionQuestion(const OcclusionCreateRequest& request, const QList<AskedItem>& items, qsizetype index)
{
    const AskedItem& item = items.at(index);
    QStringList options{item.answer};
    // Starts at the item after this one and wraps round, stopping before it gets back. With six
    // items and index 4 it looks at 5, 0 and 1, so neighbouring questions draw on different
    // answers. Repeated answers are skipped, since options are told apart by their text. A figure
    // with few distinct answers gets fewer than four options, and a single item gets just its own.
    for (qsizetype step = 1; step < items.size() && options.size() < 4; ++step) {
        const QString& other = items.at((index + step) % items.size()).answer;
        if (!options.contains(other))
            options << other;
    }
    // Sorting cannot lose the right option, because the correct answer is stored as text and not
    // as a position.
    options.sort(Qt::CaseInsensitive);
    QuizOcclusion occlusion;
    // The hash is lower-cased here and again where createOcclusionQuiz keys the image; the two
    // must match for the question to find its picture.
    occlusion.figure = {.hash = request.figure.hash.toLower(), .width = request.figure.width, .height = request.figure.height,
                        .alt = request.figure.caption};
    // Every mask of the figure goes into each question, not just the ones asked. The target below
    // names those that this question is about.
    for (const OcclusionSavedMask& mask : request.masks)
        occlusion.masks.append({mask.id, mask.box.x, mask.box.y, mask.box.w, mask.box.h, mask.label});
    occlusion.target = item.maskIds.join(QLatin1Char(' '));
    // Any mode other than hideOneGuessOne becomes hideAllGuessOne.
    occlusion.mode = request.mode == OcclusionMode::hideOneGuessOne ? QuizOcclusion::Mode::hideOneGuessOne
                                                                    : QuizOcclusion::Mode::hideAllGuessOne;
    QuizQuestion::MCQSingle question;
    question.id = QStringLiteral("q%1").arg(index + 1);
    question.question = QCoreApplication::translate("Occlusion", "Which label goes in the marked box?");
    question.questionNum = index + 1;
    question.options = options;
    question.correctAnswer = item.answer;
    // occlusionQuizzesByPage reads this to file the quiz under its page; without it the quiz would
    // be missing from the counts.
    question.sourcePageIndices = QList<qint64>{request.figure.source.pageIndex};
    question.occlusion = std::move(occlusion);
    return QuizQuestion{std::move(question)};
}

} // namespace

OcclusionQuizResult DemoImageOcclusionRepository::createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request)
{
    qint64 number = 0;
    {
        const std::lock_guard lock(mutex_);
        // Quizzes have a counter of their own, so making cards does not move their numbers. The
        // new value is copied out under the lock, and the rest of the work uses that copy.
        number = ++quizzesMade_;
    }
    const QString quizId = QStringLiteral("demo-occlusion-quiz-%1").arg(number);
    const QList<AskedItem> items = askedItems(request);
    if (!quizzes_)
        return {quizId, qint64(items.size())};
    Quiz quiz;
    quiz.id = quizId;
    // Page indices count from zero but the name counts from one: without a caption, page index 4
    // gives "Figure on page 5".
    quiz.name = request.figure.caption.value_or(
        QCoreApplication::translate("Occlusion", "Figure on page %1").arg(request.figure.source.pageIndex + 1));
    quiz.fileHash = request.figure.source.fileHash;
    quiz.settings.answerMode = QuizSettings::AnswerMode::mixed;
    QList<QuizQuestion> questions;
    for (qsizetype index = 0; index < items.size(); ++index)
        questions.append(occlusionQuestion(request, items, index));
    quiz.questions = std::move(questions);
    // Stays empty if the image could not be had; the quiz is added all the same.
    QHash<QString, QString> figures;
    bestEffort("occlusion.demo.figure", [&] {
        if (const std::optional<QUrl> image = fetchFigureImageURL(setId, request.figure.hash))
            figures.insert(request.figure.hash.toLower(), image->toString());
    });
    quizzes_->addQuiz(setId, std::move(quiz), figures);
    return {quizId, qint64(items.size())};
}

// The list of failed ids is always empty: without a deck there is nothing to delete, and with one
// each card is deleted directly, with no error caught here.
QList<QString> DemoImageOcclusionRepository::deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds)
{
    if (cards_)
        for (const QString& cardId : cardIds)
            cards_->deleteCard(setId, cardId);
    return {};
}

void DemoImageOcclusionRepository::deleteOcclusionQuiz(const QString& setId, const QString& quizId)
{
    if (quizzes_)
        quizzes_->removeQuiz(setId, quizId);
}

// The image comes back inside the URL itself, as base64 PNG data, and is drawn anew on each call.
// The hash must match the table's exactly, upper and lower case included; an unknown one gives no
// URL. An error from drawing passes through.
std::optional<QUrl> DemoImageOcclusionRepository::fetchFigureImageURL(const QString&, const QString& figureHash)
{
    const auto& table = figures();
    const auto figure = std::find_if(table.cbegin(), table.cend(),
                                     [&](const DemoFigure& entry) { return entry.hash == figureHash; });
    if (figure == table.cend())
        return std::nullopt;
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(renderFigure(*figure).toBase64()));
}

// Draws the figure as pixels, while figurePageContent writes the same picture as PDF operators.
// Sizes, colours, ellipses and label positions are repeated in both, so a change to one needs the
// same change in the other.
QByteArray DemoImageOcclusionRepository::renderFigure(const DemoFigure& figure)
{
    // Text needs the font database, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw SorvelError::unknown(QStringLiteral("demo figure context"));

    constexpr int width = 1400;
    constexpr int height = 1000;
    QImage image(width, height, QImage::Format_RGB888);
    // QImage reports a failed allocation as a null image instead of throwing.
    if (image.isNull())
        throw SorvelError::unknown(QStringLiteral("demo figure image"));
    image.fill(QColor::fromRgbF(0.98f, 0.97f, 0.94f));

    const QColor stroke = QColor::fromRgbF(0.35f, 0.33f, 0.30f);
    const bool labelled = !figure.keep.isEmpty();
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(stroke, 4));
        if (labelled) {
            painter.drawEllipse(QRectF(330, 220, 740, 520));
            painter.drawEllipse(QRectF(560, 440, 180, 140));
        }
        // Manrope ships with the application's fonts (Debian's fonts-manrope); it has no italic
        // face, so the italic is slanted from the upright one.
        QFont font(QStringLiteral("Manrope"));
        font.setPixelSize(34);
        font.setItalic(true);
        painter.setFont(font);
        const QColor ink = QColor::fromRgbF(0.2f, 0.18f, 0.16f);
        // Dropped labels are drawn too: they get no mask, but they are part of what the page
        // shows.
        for (const QList<Label>* labels : {&figure.keep, &figure.review, &figure.dropped}) {
            for (const Label& entry : *labels) {
                const QRectF rect(entry.box.x * width, entry.box.y * height, entry.box.w * width, entry.box.h * height);
                // The reason's text is compared word for word, so rewording it in makeFigures
                // would give the page number "3" a leader line.
                if (labelled && entry.reason != QLatin1String("Not a diagram label")) {
                    const QPointF centre = rect.center();
                    // Towards the middle of the drawing, halfway.
                    painter.setPen(QPen(stroke, 2));
                    // (700, 480) is the centre of both ellipses. "Frontal" has its centre at (504,
                    // 90), so its line ends at (602, 285).
                    painter.drawLine(centre, QPointF((centre.x() + 700) / 2, (centre.y() + 480) / 2));
                }
                // The pen has to be set back for each label, because the leader line may have
                // changed its colour.
                painter.setPen(ink);
                // The point is the text's baseline, not its top, hence 0.72 of the way down the
                // box. For "Frontal" that is (426, 103.2).
                painter.drawText(QPointF(rect.left() + 6, rect.top() + 0.72 * rect.height()), entry.onThePage());
            }
        }
    }

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw SorvelError::unknown(QStringLiteral("demo figure encode"));
    return png;
}


// Builds the drawing operators for one figure in a PDF page's content stream. The points are
// worked out in the 1400 x 1000 drawing and converted by `x` and `y` as they are written.
QByteArray DemoImageOcclusionRepository::figurePageContent(const DemoFigure& figure, double pageHeight)
{
    // The figure's 1400 x 1000 drawing, scaled into the region (PDF space grows upwards).
    const OcclusionRegionPt& region = figureRegion;
    // One scale, taken from the region's width, serves both directions, so circles and text keep
    // their shape. The drawing's height is then 1000 times the scale, whatever the region's own
    // height is.
    const double scale = (region.x1 - region.x0) / 1400.0;
    const auto x = [&](double fx) { return region.x0 + fx * scale; };
    // The region is measured from the top of the page, PDF from the bottom, so a larger fy gives a
    // smaller result.
    const auto y = [&](double fy) { return pageHeight - (region.y0 + fy * scale); };
    // Fixed notation with two decimals: PDF numbers may not have an exponent, and
    // QByteArray::number ignores the locale, so the decimal sign is always a point.
    const auto number = [](double value) { return QByteArray::number(value, 'f', 2); };
    // The return type is spelled out so that the joined text is a real QByteArray, even where Qt's
    // string builder makes + return an expression that refers to temporaries.
    const auto point = [&](double fx, double fy) -> QByteArray { return number(x(fx)) + ' ' + number(y(fy)); };
    // An ellipse in four Bezier quarters.
    const auto ellipse = [&](double left, double top, double width, double height) -> QByteArray {
        // How far, as a share of the radius, each control point lies from the end of its quarter;
        // this is the usual value for imitating a circle's arc with a Bezier curve.
        constexpr double k = 0.5523;
        const double cx = left + width / 2;
        const double cy = top + height / 2;
        const double rx = width / 2;
        const double ry = height / 2;
        // Starts at the rightmost point and runs over the top, the left and the bottom back to it,
        // then strokes the path. For the large ellipse the centre is (700, 480) and the radii are
        // 370 and 260, so it starts at (1070, 480).
        return point(cx + rx, cy) + " m " + point(cx + rx, cy - k * ry) + ' ' + point(cx + k * rx, cy - ry) + ' ' +
               point(cx, cy - ry) + " c " + point(cx - k * rx, cy - ry) + ' ' + point(cx - rx, cy - k * ry) + ' ' +
               point(cx - rx, cy) + " c " + point(cx - rx, cy + k * ry) + ' ' + point(cx - k * rx, cy + ry) + ' ' +
               point(cx, cy + ry) + " c " + point(cx + k * rx, cy + ry) + ' ' + point(cx + rx, cy + k * ry) + ' ' +
               point(cx + rx, cy) + " c S\n";
    };
    // Brackets delimit a PDF string and a backslash escapes within it, so each of them gets a
    // backslash in front. Labels must keep to Latin-1, as other characters do not survive
    // toLatin1.
    const auto escaped = [](const QString& text) {
        QByteArray out;
        for (const char c : text.toLatin1()) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };

    // "q" saves the graphics state, and the "Q" at the very end restores it, so colours and line
    // widths do not leak into the rest of the page. The background rectangle starts at y(1000),
    // its lower edge, because PDF rectangles grow upwards.
    QByteArray content = "q 0.98 0.97 0.94 rg " + number(x(0)) + ' ' + number(y(1000)) + ' ' + number(1400 * scale) + ' ' +
                         number(1000 * scale) + " re f\n0.35 0.33 0.30 RG 1.1 w\n";
    const bool labelled = !figure.keep.isEmpty();
    if (labelled)
        content += ellipse(330, 220, 740, 520) + ellipse(560, 440, 180, 140);
    // Labels are gathered apart from the lines because path operators are not allowed inside a
    // text object. Added last, they also lie on top of the leader lines.
    QByteArray text;
    for (const QList<Label>* labels : {&figure.keep, &figure.review, &figure.dropped}) {
        for (const Label& entry : *labels) {
            const double left = entry.box.x * 1400;
            const double top = entry.box.y * 1000;
            const double cx = left + entry.box.w * 700;
            const double cy = top + entry.box.h * 500;
            if (labelled && entry.reason != QLatin1String("Not a diagram label"))
                content += "0.55 w " + point(cx, cy) + " m " + point((cx + 700) / 2, (cy + 480) / 2) + " l S\n";
            // Tm sets an absolute position, so each label is placed independently of the one
            // before. The offsets are those renderFigure uses for its baseline.
            text += "1 0 0 1 " + point(left + 6, top + 0.72 * entry.box.h * 1000) + " Tm (" + escaped(entry.onThePage()) + ") Tj\n";
        }
    }
    // The font is named F1 here, so the page that takes this content must have a font of that name
    // in its resources. The colour set by "rg" applies to the text, which is filled and not
    // stroked.
    content += "0.2 0.18 0.16 rg BT /F1 " + number(34 * scale) + " Tf\n" + text + "ET Q\n";
    return content;
}

QHash<qint64, qint64> DemoImageOcclusionRepository::fetchMadeCardCounts(const QString& setId, const QString& fileHash)
{
    // Without a deck the result is empty, which reads the same as a file with no cards made yet.
    return cards_ ? OcclusionCardHTML::countByPage(cards_->fetchFlashcards(setId), fileHash) : QHash<qint64, qint64>{};
}

QHash<qint64, qint64> DemoImageOcclusionRepository::fetchMadeQuizCounts(const QString& setId, const QString& fileHash)
{
    return quizzes_ ? occlusionQuizzesByPage(*quizzes_, setId, fileHash) : QHash<qint64, qint64>{};
}

void DemoImageOcclusionRepository::noteFigureWithoutLabels(const QString& setId, const QString& fileHash,
                                                           const QString& figureKey)
{
    withoutLabels_.note(setId, fileHash, figureKey);
}

QSet<QString> DemoImageOcclusionRepository::fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash)
{
    return withoutLabels_.of(setId, fileHash);
}

} // namespace sorvel
