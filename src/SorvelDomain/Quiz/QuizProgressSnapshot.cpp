/*
 * Reads, writes and hashes the saved state of a quiz session. Reading decodes the fields through
 * one lenient table, then fills in the save time, the start time and the session id where they
 * were not readable, and ends in make(), which removes negative per-question values. Writing and
 * hashing use the same table, so a new member needs a row there to be saved at all.
 */
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <algorithm>

namespace sorvel {

namespace {
using Snapshot = QuizProgressSnapshot;

// Text that is present is kept without checking it against a list of phases. The fallback repeats
// the member's default in the struct, and the two should stay the same.
QString reviewingOrAsSaved(const json::Reader& in, const json::Key& key)
{
    return in.lenientValue<QString>(key, QStringLiteral("reviewing"));
}

// Every rule is lenient; the three fallbacks that depend on the clock or on other fields are
// filled in after the table has read what there is.
constexpr auto snapshotFields = json::fields(
    json::lenientValue("v", &Snapshot::v, qint64(1)),
    json::lenientValue("savedAt", &Snapshot::savedAt),
    json::lenientValue("startedAt", &Snapshot::startedAt),
    json::lenient("activeDurationMs", &Snapshot::activeDurationMs),
    json::lenient("activeStartedAt", &Snapshot::activeStartedAt),
    json::lenient("durationMs", &Snapshot::durationMs),
    json::lenientValue("setId", &Snapshot::setId),
    json::lenientValue("quizId", &Snapshot::quizId),
    json::lenient("planTaskId", &Snapshot::planTaskId),
    json::lenient("artifactSpecHash", &Snapshot::artifactSpecHash),
    json::lenientValue("index", &Snapshot::index),
    json::lenientValue("selectedOptionsByQuestionId", &Snapshot::selectedOptionsByQuestionId),
    json::lenientValue("eliminatedOptionsByQuestionId", &Snapshot::eliminatedOptionsByQuestionId),
    json::lenientValue("longAnswerByQuestionId", &Snapshot::longAnswerByQuestionId),
    json::lenientValue("gradeByQuestionId", &Snapshot::gradeByQuestionId),
    json::custom("phase", &Snapshot::phase, &reviewingOrAsSaved),
    json::lenientValue("mode", &Snapshot::mode, QuizReviewMode::quiz),
    json::lenientValue("sessionId", &Snapshot::sessionId),
    json::lenientValue("questionOrderIds", &Snapshot::questionOrderIds),
    json::lenientValue("queueIds", &Snapshot::queueIds),
    json::lenientValue("answeredIds", &Snapshot::answeredIds),
    json::lenientValue("skippedQuestionIds", &Snapshot::skippedQuestionIds),
    json::lenientValue("hintRevealedQuestionIds", &Snapshot::hintRevealedQuestionIds),
    json::lenientValue("confidenceByQuestionId", &Snapshot::confidenceByQuestionId),
    json::lenientValue("elapsedMsByQuestionId", &Snapshot::elapsedMsByQuestionId),
    json::lenientValue("hintsUsedByQuestionId", &Snapshot::hintsUsedByQuestionId),
    json::lenient("currentQuestionId", &Snapshot::currentQuestionId),
    json::lenientValue("showingAnswer", &Snapshot::showingAnswer),
    json::lenient("reviewIndex", &Snapshot::reviewIndex),
    json::lenientValue("shuffleQuestions", &Snapshot::shuffleQuestions),
    json::lenientValue("shuffleAnswers", &Snapshot::shuffleAnswers),
    json::lenient("timerDurationMinutes", &Snapshot::timerDurationMinutes),
    json::lenient("attemptResetEpoch", &Snapshot::attemptResetEpoch),
    json::lenient("observedProgressResetGeneration", &Snapshot::observedProgressResetGeneration),
    json::lenient("acknowledgedRevision", &Snapshot::acknowledgedRevision));

// Changes the map in place through references to its values: -5 becomes 0 and 300 stays.
void clampNegatives(QMap<QString, qint64>& values)
{
    for (qint64& value : values)
        value = std::max<qint64>(value, 0);
}

} // namespace

Snapshot Snapshot::make(Snapshot fields)
{
    // The parameter is the function's own copy, so the caller's maps keep their values. Only these
    // two maps are corrected; the index, the durations and the timestamps pass through as given.
    clampNegatives(fields.elapsedMsByQuestionId);
    clampNegatives(fields.hintsUsedByQuestionId);
    return fields;
}

Snapshot Snapshot::fromJson(const QJsonValue& value, const Clock& clock)
{
    // The reader is kept after decoding because the checks below ask the JSON itself. A decoded 0
    // could be a stored 0 or a missing value, and only a missing or unreadable one may be
    // replaced.
    const json::Reader in(value);
    Snapshot snapshot = json::decodeFields(snapshotFields, in);
    // The three fallbacks must run in this order, as each may use the one before. With none of the
    // keys present and the clock at 5000, savedAt and startedAt become 5000 and sessionId becomes
    // "5000".
    if (!in.lenient<qint64>("savedAt"))
        snapshot.savedAt = clock.now().toMSecsSinceEpoch();
    if (!in.lenient<qint64>("startedAt"))
        snapshot.startedAt = snapshot.savedAt;
    // A missing id is built from the start time, so reading the same JSON again gives the same id
    // as long as the start or save time is stored in it. With neither stored, the id depends on
    // the clock.
    if (!in.lenient<QString>("sessionId"))
        snapshot.sessionId = QString::number(snapshot.startedAt);
    return make(std::move(snapshot));
}

QJsonValue Snapshot::toJson() const
{
    // Writes the members as they are, without clamping. Negative values in a snapshot that did not
    // go through make() are corrected when it is read back.
    return json::encodeFields(snapshotFields, *this);
}

size_t qHash(const Snapshot& snapshot, size_t seed)
{
    // Uses the plain hash, not the canonical one, because equality here is the defaulted one and
    // compares texts exactly.
    return json::hashFields(snapshotFields, snapshot, seed);
}

} // namespace sorvel
