/*
 * Builds the help request for the attempt's current question: a text prompt for the tutor plus the
 * quiz, question, file and page range it refers to. request() finds the question, has
 * askAIPrompt() write the prompt and turns the source page indices into a range and a label. The
 * functions only read the view model, including the learner's answer and grade, so the result is a
 * snapshot of its state at the time of the call.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptHelp.h"

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace sorvel {

namespace {

// Not `tr`: inside the view models that would be QObject::tr, under the class's own context.
QString say(const char* text) { return QCoreApplication::translate("Quizzes", text); }

// 0-based indices as 1-based page numbers in ascending order; repeats stay.
QList<qint64> helpPages(const QList<qint64>& indices)
{
    // Sorting lets callers take the first and last entries as the range: indices 4 and 2 become
    // pages 3 and 5.
    QList<qint64> pages;
    for (const qint64 index : indices)
        pages.append(index + 1);
    std::sort(pages.begin(), pages.end());
    return pages;
}

QString decimal(double value)
{
    // The shortest form that still reads as a fraction: 3.0, 2.5.
    QString text = QString::number(value, 'g', 17);
    // Text with an exponent is left as it is, because "1e+20.0" would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Expects pages in ascending order, as helpPages() gives them. Pages 3, 5 and 9 read as 3-9, with
// the gaps not shown; an empty list reads as 1-1.
QString QuizAttemptHelp::sourcePageLabel(const QList<qint64>& pages)
{
    if (pages.size() == 1)
        return say("Quiz source page %1").arg(pages.first());
    return say("Quiz source pages %1-%2")
        .arg(pages.isEmpty() ? 1 : pages.first())
        .arg(pages.isEmpty() ? 1 : pages.last());
}

// Prefers what is stored under the question's id and falls back to the model's current input,
// which is not keyed by question. A long answer may come back as an empty string, while an empty
// selection gives nullopt, so callers check for both.
std::optional<QString> QuizAttemptHelp::answerText(const QuizAttemptViewModel& model, const QuizQuestion& question)
{
    const QString id = question.id();
    if (question.isLongAnswer())
        return model.state().longAnswerByQuestionId.contains(id) ? model.state().longAnswerByQuestionId.value(id)
                                                                 : model.state().longAnswerText;
    // An empty set stored for this question still wins over selectedOptions: the test is whether
    // the id is present, not whether something is selected.
    const QSet<QString> selected = model.state().selectedByQuestionId.contains(id)
        ? model.state().selectedByQuestionId.value(id)
        : model.state().selectedOptions;
    if (selected.isEmpty())
        return std::nullopt;
    // The set has no fixed order, so the options may be listed differently from the question's own
    // list.
    return QStringList(selected.cbegin(), selected.cend()).join(QStringLiteral(", "));
}

// Collects the prompt as lines joined by newlines at the end; an empty QString among them becomes
// a blank line between sections. Details the question lacks are left out together with their
// label.
QString QuizAttemptHelp::askAIPrompt(const QuizAttemptViewModel& model, const QuizQuestion& question)
{
    QStringList lines{say("Help me understand this quiz question. Do not just give the answer; explain the reasoning "
                         "and diagnose my misconception.")};
    if (const auto number = question.questionNum())
        lines.append(say("Question number: %1").arg(*number));
    if (const auto part = question.partLabel(); part && !part->isEmpty())
        lines.append(say("Part: %1").arg(*part));
    if (const auto level = question.cognitiveLevel(); level && !level->isEmpty())
        lines.append(say("Cognitive level: %1").arg(*level));
    if (const auto indices = question.sourcePageIndices(); indices && !indices->isEmpty()) {
        QStringList pages;
        // Pages are listed one by one here, unlike in the label: indices 4, 2 and 8 give "3, 5,
        // 9".
        for (const qint64 page : helpPages(*indices))
            pages.append(QString::number(page));
        lines.append(say("Source pages: %1").arg(pages.join(QStringLiteral(", "))));
    }
    if (const auto heading = question.sourceHeadingPath()) {
        const QString path = QStringList(*heading).join(QStringLiteral(" > "));
        // An empty heading list joins to an empty string and adds no line.
        if (!path.isEmpty())
            lines.append(say("Source heading: %1").arg(path));
    }
    lines << QString() << say("Question:") << question.question();
    if (const auto answer = answerText(model, question); answer && !answer->isEmpty())
        lines << QString() << say("My answer:") << *answer;
    // Returns all options as a single entry with its own line breaks, one "- " line per option.
    const auto optionsEntry = [](const QList<QString>& options) {
        QStringList entries;
        for (const auto& option : options)
            entries.append(QStringLiteral("- ") + option);
        return entries.join(QLatin1Char('\n'));
    };
    const auto explanation = [&](const std::optional<QString>& reason) {
        if (reason && !reason->isEmpty())
            lines.append(say("Existing explanation: %1").arg(*reason));
    };
    // A test hides correctness until its end: the draft of a question not answered yet hands the
    // tutor (and the learner reading the draft) no answer, explanation or model answer.
    const bool withheld = model.navigation().withholdsCorrectness(question.id());
    // At most one branch runs, depending on the question's kind; a question of another kind ends
    // after the learner's answer. The options are listed even when correctness is withheld, since
    // they are part of the question itself.
    if (const auto* single = question.mcqSingle()) {
        lines << QString() << say("Options:") << optionsEntry(single->options);
        if (!withheld) {
            lines << say("Correct answer: %1").arg(single->correctAnswer);
            explanation(single->reason);
        }
    } else if (const auto* multiple = question.mcqMultiple()) {
        lines << QString() << say("Options:") << optionsEntry(multiple->options);
        if (!withheld) {
            lines << say("Correct answers: %1").arg(QStringList(multiple->correctAnswers).join(QStringLiteral(", ")));
            explanation(multiple->reason);
        }
    } else if (const auto* essay = question.longAnswer()) {
        // The model answer is skipped when withheld, absent or empty, so its heading does not
        // stand alone.
        if (!withheld && essay->modelAnswer && !essay->modelAnswer->isEmpty())
            lines << QString() << say("Model answer:") << *essay->modelAnswer;
        if (const auto grade = model.state().gradeByQuestionId.constFind(question.id());
            grade != model.state().gradeByQuestionId.cend()) {
            lines << QString() << say("Grading feedback:");
            // Written feedback takes the place of the score; without it the line shows the
            // numbers, such as "Score 2.5 / 3.0".
            lines << (grade->feedback ? *grade->feedback
                                      : say("Score %1 / %2").arg(decimal(grade->score), decimal(grade->maxScore)));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QuizQuestionHelpRequest> QuizAttemptHelp::request(const QuizAttemptViewModel& model)
{
    const auto found
        = model.state().currentQuestionId ? model.question(*model.state().currentQuestionId) : std::nullopt;
    // Covers both having no current question and a current id the model cannot find.
    if (!found)
        return std::nullopt;
    QuizQuestionHelpRequest request;
    request.prompt = askAIPrompt(model, *found);
    request.quizId = model.inputs().quizId;
    request.questionId = found->id();
    // Without a loaded quiz the request carries no file hash.
    request.fileHash = model.state().quiz ? model.state().quiz->fileHash : std::nullopt;
    if (const auto indices = found->sourcePageIndices()) {
        const QList<qint64> pages = helpPages(*indices);
        // With an empty index list the start and end pages stay unset, as first() and last() need
        // at least one entry. Indices 2 and 4 set them to 3 and 5.
        if (!pages.isEmpty()) {
            request.startPage = pages.first();
            request.endPage = pages.last();
        }
        request.label = sourcePageLabel(pages);
    }
    return request;
}

} // namespace sorvel
