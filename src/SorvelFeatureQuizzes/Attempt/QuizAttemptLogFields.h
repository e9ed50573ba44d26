/*
 * Declares stateless builders that turn an attempt's view model or a quiz into a sorted string map
 * for logging.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace sorvel {

class QuizAttemptViewModel;
struct Quiz;

// The log fields of every attempt event.
struct QuizAttemptLogFields {
    using Fields = QMap<QString, QString>;

    // On a shared key, the value in extra replaces the built one.
    static Fields of(const QuizAttemptViewModel& model, const Fields& extra = {});
    static Fields progress(const QuizAttemptViewModel& model, const Fields& extra = {});
    static Fields plannedQuiz(const QuizAttemptViewModel& model);
    static Fields loadedQuiz(const Quiz& quiz);
    static QString idList(const QList<QString>& ids, qsizetype count);
    static QString idList(const QSet<QString>& ids, qsizetype count);
};

} // namespace sorvel
