#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The seeded order of an attempt's questions and options: the same for a whole attempt session and
// on every device that knows the session id, different between sessions.
namespace sorvel::QuizAttemptOrder {

// 64-bit FNV-1a over the UTF-8 bytes of `text`, from the start value 0x14650fb0739d0383 (not the
// usual offset basis): other clients compute the same keys, so the value is fixed.
quint64 answerOrderHash(QStringView text);
// Ascending key of seed + ":" + text, as unsigned numbers; equal keys by ascending text.
bool answerOrderPrecedes(const QString& seed, const QString& a, const QString& b);
// `items` stably sorted by answerOrderPrecedes under `seed`.
QList<QString> seededOrder(QList<QString> items, const QString& seed);
// The seed of a session's question order.
QString questionSeed(const QString& sessionId);
// The options of question `questionId` as an attempt of `sessionId` lists them: in the session's
// seeded order when its answers are shuffled, else as stored. The attempt and every later look
// at its answers take them from here, so they list them alike.
QList<QString> optionOrder(QList<QString> options, const QString& sessionId, const QString& questionId, bool shuffled);

} // namespace sorvel::QuizAttemptOrder
