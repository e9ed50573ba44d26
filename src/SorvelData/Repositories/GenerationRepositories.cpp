/*
 * Starts flashcard, quiz and study guide generations: live by mapping the request onto the API and
 * its reply back, in the demo by writing sample content on the spot. The demo resolves a request
 * to pages with askedPages(), chooses or files its fixed notes by them, and hands the result to
 * deck_, quizzes_ or documents_. Where the one it needs is absent, it answers canned ids and
 * creates nothing. Demo content is in place when the call returns, so no progress channel or key
 * is given. The refusal methods hold the sentences for what the demo doesn't do.
 */
#include "SorvelData/Repositories/GenerationRepositories.h"

#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <type_traits>

namespace sorvel {

namespace {

QString quizText(const char* text) { return QCoreApplication::translate("Quiz", text); }

// What a generation was asked about, in the demo's PDF: the pages asked, else the pages of the
// section asked for (a chapter scope names one of the demo's sections), with its title.
struct AskedPages {
    // Page indices count from zero; unset when nothing was asked.
    std::optional<QList<qint64>> pages;
    // Set only when the pages came from a section, so a title here tells that no pages were asked
    // for directly.
    std::optional<QString> section;
};

// The first source that has something wins: the separate page list, then the scope's pages, then
// its section. An empty list counts as not asked and falls through to the next, and a section id
// that the demo's units don't have ends as if nothing was asked.
AskedPages askedPages(const GenerationRequestScope& scope, const std::optional<QList<qint64>>& pages = std::nullopt)
{
    if (pages && !pages->isEmpty())
        return {pages, std::nullopt};
    if (scope.pageIndices && !scope.pageIndices->isEmpty())
        return {scope.pageIndices, std::nullopt};
    if (scope.chapterId)
        for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
            for (const CoverageUnit& unit : file.units)
                if (unit.id == *scope.chapterId) {
                    QList<qint64> section;
                    // Both ends belong to the section: a unit from page 3 to page 5 gives 3, 4 and
                    // 5.
                    for (qint64 page = unit.pageStart; page <= unit.pageEnd; ++page)
                        section.append(page);
                    return {section, unit.title};
                }
    return {};
}

// The pages a card or question of the demo's is filed under: the pages asked, in turn.
std::optional<qint64> askedPage(const std::optional<QList<qint64>>& pages, int index)
{
    if (!pages || pages->isEmpty())
        return std::nullopt;
    // Wraps round when there are more items than pages: for pages 4 and 7, items 0, 1 and 2 get 4,
    // 7 and 4. The empty list has to be ruled out first, as the remainder would divide by zero.
    return pages->at(index % pages->size());
}

// The demo writes questions from its own notes of the cell, each filed under the section it is
// about: only those of the sections the asked pages fall in (all of them when nothing was asked),
// as many and of the kind asked, in turn.
QList<QuizQuestion> demoQuestions(const QuizGenerationRequest& request)
{
    struct Choice {
        // The id of a coverage unit of the demo's plan; a note whose id matches no unit there is
        // shown only when the whole table is used.
        const char* section;
        const char* question;
        // Every note fills all four, since each slot is turned into an option when the question is
        // built.
        const char* options[4];
        // Position of the right answer in options, from 0 to 3.
        int correct;
    };
    // The texts stay in their source language here and are translated when a question is built, so
    // a static table doesn't tie the quiz to the language of the first call.
    static const Choice choices[] = {
        {"demo-unit-3", "Which organelle contains genetic material?", {"Nucleus", "Ribosome", "Golgi apparatus", "Lysosome"}, 0},
        {"demo-unit-3", "Which organelle makes most of the cell's ATP?", {"Mitochondrion", "Nucleolus", "Vacuole", "Centriole"}, 0},
        {"demo-unit-3", "What do ribosomes build?", {"Proteins", "Lipids", "Glucose", "DNA"}, 0},
        {"demo-unit-2", "What does the cell membrane control?", {"What enters and leaves the cell", "The cell's colour",
                                                                 "How fast DNA copies", "Where ribosomes form"}, 0},
        {"demo-unit-4", "Which division gives four haploid cells?", {"Meiosis", "Mitosis", "Binary fission", "Budding"}, 0},
        {"demo-unit-1", "What is the smallest unit of life?", {"The cell", "The organ", "The tissue", "The molecule"}, 0},
    };
    struct Written {
        const char* section;
        const char* question;
        const char* answer;
    };
    static const Written written[] = {
        {"demo-unit-4", "Explain the difference between mitosis and meiosis.",
         "Mitosis produces two identical diploid cells; meiosis produces four genetically distinct haploid gametes."},
        {"demo-unit-2", "What does it mean that the cell membrane is selectively permeable?",
         "It lets some substances through and keeps others out, so it controls what enters and leaves the cell."},
        {"demo-unit-3", "Name the organelle that makes most of the cell's ATP and the process it uses.",
         "The mitochondrion, by cellular respiration."},
        {"demo-unit-3", "What do ribosomes build, and from what instructions?", "Proteins, from the instructions carried by mRNA."},
        {"demo-unit-3", "Where in the cell is DNA kept?", "In the nucleus."},
        {"demo-unit-1", "Name two parts that every cell has.", "A cell membrane around it and cytoplasm inside it, with its genetic material."},
    };
    // Asked for no number, a quiz has five questions.
    constexpr qint64 usualCount = 5;
    const AskedPages asked = askedPages(request.scope, request.pageIndices);
    QSet<QString> askedSections;
    // Collects the sections that hold at least one asked page, ends included. Units of other kinds
    // are passed over, and a page range that crosses a border brings in the sections on both
    // sides.
    if (asked.pages)
        for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
            for (const CoverageUnit& unit : file.units)
                for (const qint64 page : *asked.pages)
                    if (unit.kind == CoverageUnitKind::tocSection && page >= unit.pageStart && page <= unit.pageEnd)
                        askedSections.insert(unit.id);
    // The notes about what was asked, or every note when the pages asked hold none of them.
    const auto about = [&](const auto& notes) {
        using Note = std::remove_cvref_t<decltype(notes[0])>;
        // Pointers are enough, because both tables are static and outlive the call.
        QList<const Note*> kept;
        for (const Note& note : notes)
            if (askedSections.contains(QLatin1String(note.section)))
                kept.append(&note);
        // Falling back to the whole table also keeps the list from being empty, which the
        // remainders by its size below depend on.
        if (kept.isEmpty())
            for (const Note& note : notes)
                kept.append(&note);
        return kept;
    };
    const QList<const Choice*> shownChoices = about(choices);
    const QList<const Written*> shownWritten = about(written);
    // Any other format gives multiple choice.
    const bool shortAnswer = request.questionFormat == QLatin1String("shortAnswer");
    // Zero or a negative number still gives one question.
    const qint64 count = std::max<qint64>(1, request.questionCount.value_or(usualCount));
    QList<QuizQuestion> questions;
    for (qint64 i = 0; i < count; ++i) {
        const QString id = QStringLiteral("q%1").arg(i + 1);
        std::optional<QList<qint64>> pages;
        // Each question names one page at most; with nothing asked, pages stays unset and the
        // question has no source page.
        if (const auto page = askedPage(asked.pages, int(i)))
            pages = QList<qint64>{*page};
        if (shortAnswer) {
            // Notes repeat when more questions are asked than there are notes: with two kept and
            // five asked, they come in the order 0, 1, 0, 1, 0, under the ids q1 to q5.
            const Written& item = *shownWritten.at(i % shownWritten.size());
            QuizQuestion::LongAnswer question;
            question.id = id;
            question.question = quizText(item.question);
            question.questionNum = i + 1;
            question.scoreCount = 5;
            question.modelAnswer = quizText(item.answer);
            question.sourcePageIndices = pages;
            questions.append(std::move(question));
            continue;
        }
        const Choice& item = *shownChoices.at(i % shownChoices.size());
        QList<QString> options;
        for (const char* option : item.options)
            options.append(quizText(option));
        QuizQuestion::MCQSingle question;
        question.id = id;
        question.question = quizText(item.question);
        question.questionNum = i + 1;
        // The answer is kept as the translated text of the option, not as its position, and has to
        // be read before options is moved away in the next statement.
        question.correctAnswer = options.at(item.correct);
        question.options = std::move(options);
        question.sourcePageIndices = pages;
        questions.append(std::move(question));
    }
    return questions;
}

} // namespace

FlashcardsGenerationStart LiveGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    const GenerationRequestScope& scope = request.scope;
    // Designated initialisers have to follow the order in which the input's fields are declared,
    // so a new field goes in at its declared place.
    const auto reply = api_.startFlashcards({.flashcardSetId = request.setId,
                                             .fileHash = scope.fileHash,
                                             .sourceSetDocumentId = scope.sourceSetDocumentId,
                                             .reasoningTier = request.reasoningTier,
                                             .chosenLanguage = request.chosenLanguage,
                                             .promptInjection = request.promptInjection,
                                             .isBiteSizeMode = request.isBiteSizeMode,
                                             .makeClozeCards = request.makeClozeCards,
                                             .copyVerbatim = request.copyVerbatim,
                                             .useKeywordGen = request.useKeywordGen,
                                             .mode = scope.mode,
                                             .chapterId = scope.chapterId,
                                             .query = scope.query,
                                             .topK = scope.topK,
                                             .pageIndices = scope.pageIndices});
    return {reply.runId, reply.progressChannel, reply.progressKey};
}

QuizGenerationStart LiveGenerationRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    const auto reply = api_.startQuiz(GenerationAPI::QuizInput::fromRequest(request));
    return {reply.quizId, reply.requestId};
}

StudyGuideGenerationStart LiveGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    const GenerationRequestScope& scope = request.scope;
    // Unlike flashcards, which pass the optional hash on as it is, a study guide is refused
    // without one before any request is sent; the check also makes the dereference below valid.
    if (!scope.fileHash || scope.fileHash->isEmpty())
        throw SorvelError::validation(QCoreApplication::translate("Generation", "Study guide requires fileHash scope."));
    const auto reply = api_.startStudyGuide({.flashcardSetId = request.setId,
                                             .fileHash = *scope.fileHash,
                                             .reasoningTier = request.reasoningTier,
                                             .chosenLanguage = request.chosenLanguage,
                                             .promptInjection = request.promptInjection,
                                             .copyVerbatim = request.copyVerbatim,
                                             .mode = scope.mode,
                                             .chapterId = scope.chapterId,
                                             .query = scope.query,
                                             .topK = scope.topK,
                                             .pageIndices = scope.pageIndices,
                                             .idempotencyKey = std::nullopt});
    // A document id that is present wins, even when empty.
    const QString documentId = reply.documentId.value_or(reply.studyGuideId.value_or(QString()));
    // Reached when both ids are missing or the chosen one is empty: an empty documentId beside a
    // studyGuideId of "g1" fails here too. The start request has been answered by then, so this
    // error doesn't mean that nothing was started.
    if (documentId.isEmpty())
        throw SorvelError::validation(
            QCoreApplication::translate("Generation", "Study guide did not return documentId."));
    return {documentId, reply.runId, reply.progressChannel, reply.progressKey, reply.status};
}

FlashcardsGenerationStart DemoGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    if (deck_) {
        // What the demo's PDF is about, a card each, under ids of their own for every run.
        static const std::pair<const char*, const char*> sides[] = {
            {"What does the cell membrane control?", "What enters and leaves the cell: it is selectively permeable."},
            {"Which organelle makes most of the cell's ATP?", "The mitochondrion, by cellular respiration."},
            {"What do ribosomes build?", "Proteins, from the instructions carried by mRNA."},
        };
        // Kept in a local so that all cards of this run share one number.
        const int run = ++made_;
        QList<Flashcard> cards;
        for (int i = 0; i < int(std::size(sides)); ++i) {
            Flashcard card;
            // Subject, run and place make the id: the third card of the second run for demo-set-1
            // is "demo-set-1-generated-2-3".
            card.id = QStringLiteral("%1-generated-%2-%3").arg(request.setId).arg(run).arg(i + 1);
            card.setId = request.setId;
            // The card sides are HTML, so the translated plain text is escaped before it is
            // wrapped in a paragraph.
            card.questionHTML = QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("Flashcards", sides[i].first).toHtmlEscaped());
            card.answerHTML = QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("Flashcards", sides[i].second).toHtmlEscaped());
            CardMeta meta;
            meta.id = card.id;
            meta.fileHash = request.scope.fileHash;
            // Only the scope is looked at for pages; with none asked, the card has no page.
            meta.pageIndex = askedPage(askedPages(request.scope).pages, i);
            card.meta = std::move(meta);
            cards.append(std::move(card));
        }
        // The deck has the cards before the caller gets the run's id, so there is nothing left to
        // wait for.
        deck_->addCards(request.setId, cards);
    }
    return {QStringLiteral("demo-run"), std::nullopt, std::nullopt};
}

QuizGenerationStart DemoGenerationRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    if (!quizzes_)
        return {QStringLiteral("demo-quiz"), request.requestId};
    // Comes before the counter, so a refused import doesn't use up a quiz number. The dereference
    // relies on importRefusal() always giving a sentence.
    if (request.intent == QLatin1String("import"))
        throw SorvelError::validation(*importRefusal());
    const int made = ++quizzesMade_;
    const QString id = QStringLiteral("demo-quiz-made-%1").arg(made);
    // A name of nothing but spaces counts as no name.
    const QString name = request.quizName.value_or(QString()).trimmed();
    Quiz quiz;
    quiz.id = id;
    quiz.name = name;
    // Unnamed, it is named by the pages it asks about, as the study guides are.
    if (name.isEmpty()) {
        const AskedPages asked = askedPages(request.scope, request.pageIndices);
        const QList<qint64> pages = asked.pages.value_or(QList<qint64>());
        // The section goes first because its pages are filled in as well, and the page branch
        // would otherwise name the quiz by numbers.
        if (asked.section) {
            quiz.name = quizText("Quiz: %1").arg(*asked.section);
        } else if (pages.isEmpty()) {
            // Nothing was asked for, so the running number tells such quizzes apart.
            quiz.name = quizText("Quiz %1").arg(made);
        } else {
            // The pages needn't be sorted, but there has to be at least one, which the branch
            // above sees to. Indices 4, 2 and 3 give 2 and 4, shown from one as "Quiz: Pages 3-5";
            // index 0 alone gives "Quiz: Page 1". Gaps don't show: 1 and 6 read as pages 2-7.
            const auto [first, last] = std::minmax_element(pages.cbegin(), pages.cend());
            quiz.name = *first == *last ? quizText("Quiz: Page %1").arg(*first + 1)
                                        : quizText("Quiz: Pages %1-%2").arg(*first + 1).arg(*last + 1);
        }
    }
    quiz.settings.questionFormat = request.questionFormat;
    quiz.settings.answerMode = QuizSettings::AnswerMode::single;
    quiz.questions = demoQuestions(request);
    // The quiz is moved away here, so the reply takes its id from the local copy.
    quizzes_->addQuiz(request.setId, std::move(quiz), {});
    return {id, request.requestId};
}

StudyGuideGenerationStart DemoGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    // The guide is written within this call, hence the status "completed", where the canned reply
    // below says "building". A missing file hash is passed on as an empty one instead of being
    // refused as in the live repository.
    if (documents_)
        return {documents_->addStudyGuide(request.setId, request.scope.fileHash.value_or(QString()),
                                          askedPages(request.scope).pages.value_or(QList<qint64>()),
                                          askedPages(request.scope).section),
                QStringLiteral("demo-run"), std::nullopt, std::nullopt, QStringLiteral("completed")};
    return {QStringLiteral("demo-doc"), QStringLiteral("demo-run"), std::nullopt, std::nullopt,
            QStringLiteral("building")};
}

std::optional<QString> DemoGenerationRepository::instructionsRefusal() const
{
    return QCoreApplication::translate("Generation", "The demo doesn't follow instructions: it makes its own sample content.");
}

// Has to go on giving a sentence, as startQuizGeneration() dereferences the result unchecked.
std::optional<QString> DemoGenerationRepository::importRefusal() const
{
    return QCoreApplication::translate(
        "Generation", "The demo's PDF has no questions of its own: questions can't be imported in the demo.");
}

// AI strength has a sentence of its own; every other option shares the second one, so an option
// added later is refused as well.
std::optional<QString> DemoGenerationRepository::optionRefusal(GenerationOption option) const
{
    if (option == GenerationOption::aiStrength)
        return QCoreApplication::translate("Generation", "The demo has no AI strength: it makes its own sample content.");
    return QCoreApplication::translate("Generation", "The demo doesn't follow these options: it makes its own sample content.");
}

} // namespace sorvel
