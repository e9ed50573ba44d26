/*
 * Reads a subject's study focuses from either reply form, prepares them for saving and describes
 * refused saves. StudyFocuses::fromJson fills the focuses, sources and digest; asInput turns a
 * focus into its writable form, and StudyFocusesWrite sends the list with the digest. Leniency
 * works on two levels: a focus, member or source throws when its id is unreadable, and the list
 * reader around it catches this by dropping that element. Other fields fall back on the spot.
 */
#include "SorvelDomain/Progress/StudyFocuses.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QJsonArray>

namespace sorvel {

namespace {

// A list read element by element; anything but an array reads as an empty list.
template <class T>
QList<T> lenientList(const QJsonValue& list)
{
    // An element is dropped when its fromJson throws, so a list of three with one bad element
    // yields two, in their old order.
    return PlanDecoding::readableElements<T>(list).value_or(QList<T>());
}

// A page number by the lenient number rule; anything it refuses reads as absent.
std::optional<qint64> lenientPage(const char* key, const QJsonObject& object)
{
    // A refused page becomes an open end, which widens the range: {"start": "x", "end": 9} covers
    // the source from its beginning through page 9. Errors other than DecodingError pass through.
    try {
        return PlanDecoding::decodeLenientNumber(QString::fromLatin1(key), object);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

// With start 3 and end 5, pages 3, 4 and 5 are covered; with neither, the whole source is. A start
// beyond the end covers nothing.
bool StudyFocusMember::covers(const QString& source, qint64 page) const
{
    return sourceId == source && (!start || page >= *start) && (!end || page <= *end);
}

StudyFocusMember StudyFocusMember::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.sourceId = in.required<QString>("sourceId"),
            .start = lenientPage("start", in.object()),
            .end = lenientPage("end", in.object())};
}

QJsonValue StudyFocusMember::toJson() const
{
    return json::Writer().set("sourceId", sourceId).setIfPresent("start", start).setIfPresent("end", end).value();
}

size_t qHash(const StudyFocusMember& member, size_t seed)
{
    return qHashMulti(seed, member.sourceId, hashOptional(member.start), hashOptional(member.end));
}

// Origin and creation time have no place in the input and are left behind. The id is carried over,
// which marks the focus as an existing one, not a new one.
StudyFocusInput StudyFocus::asInput() const
{
    return {.id = id, .title = title, .finishBy = finishBy, .order = order, .members = members};
}

StudyFocus StudyFocus::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // Both words are read as plain text, not as enums, so that an unfamiliar one falls back
    // instead of failing the focus: any order but "listed" becomes book, and any origin but the
    // two known ones becomes unknown.
    const QString order = in.lenientValue<QString>("order", {});
    const QString origin = in.lenientValue<QString>("origin", {});
    return {.id = in.required<QString>("id"),
            .title = in.lenientValue<QString>("title", {}),
            .finishBy = in.lenient<QString>("finishBy"),
            .order = order == QLatin1String("listed") ? StudyFocusOrder::listed : StudyFocusOrder::book,
            .members = lenientList<StudyFocusMember>(in.raw("members")),
            .origin = origin == QLatin1String("user")         ? StudyFocusOrigin::user
                : origin == QLatin1String("onboarding") ? StudyFocusOrigin::onboarding
                                                        : StudyFocusOrigin::unknown,
            .createdAt = in.lenientValue<QString>("createdAt", {})};
}

// Writes what was understood, not what was received: an unfamiliar origin comes out as "unknown".
// An absent finish-by day is left out here, whereas StudyFocusInput writes it as null.
QJsonValue StudyFocus::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("title", title)
        .setIfPresent("finishBy", finishBy)
        .set("order", order)
        .set("members", members)
        .set("origin", origin)
        .set("createdAt", createdAt)
        .value();
}

size_t qHash(const StudyFocus& focus, size_t seed)
{
    return qHashMulti(seed, focus.id, focus.title, hashOptional(focus.finishBy), int(focus.order), focus.members,
                      int(focus.origin), focus.createdAt);
}

bool StudyFocusSource::hasFile() const
{
    // Spaces and tabs only: a hash broken across lines is not a blank one.
    const QString hash = fileHash.value_or(QString());
    for (const QChar c : hash)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    // Also reached when the hash is absent or empty, as the loop then has nothing to look at.
    return false;
}

bool StudyFocusSource::isStudyMaterial() const
{
    // A missing role counts as study material, and so does one the set does not list. A source is
    // left out only for having no file or a listed role.
    return hasFile() && !nonStudyRoles().contains(role.value_or(QString()));
}

const QSet<QString>& StudyFocusSource::nonStudyRoles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // usable; C++ makes this first construction thread-safe.
    static const QSet<QString> roles{QStringLiteral("course_context"), QStringLiteral("library"),
                                     QStringLiteral("excluded")};
    return roles;
}

namespace {
// Only a bad "id" drops a source. An unreadable role reads as absent, which isStudyMaterial then
// treats as study material.
constexpr auto studyFocusSourceFields = json::fields(
    json::required("id", &StudyFocusSource::id),
    json::lenient("uploadedFileHash", &StudyFocusSource::fileHash),
    json::lenient("finishBy", &StudyFocusSource::finishBy),
    json::lenient("role", &StudyFocusSource::role));
} // namespace

StudyFocusSource StudyFocusSource::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyFocusSourceFields, value);
}

size_t qHash(const StudyFocusSource& source, size_t seed)
{
    return json::hashFields(studyFocusSourceFields, source, seed);
}

StudyFocuses StudyFocuses::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    StudyFocuses result;
    result.digest = in.lenient<QString>("focusesDigest");
    // The presence of the key picks the form, whatever its value: with "structure": 5 the reply is
    // still taken as structured, and a top-level "focuses" is not looked at.
    if (!in.contains("structure")) {
        result.focuses = lenientList<StudyFocus>(in.raw("focuses"));
        result.available = true;
        return result;
    }
    const QJsonValue structure = in.raw("structure");
    if (structure.isObject()) {
        const QJsonObject object = structure.toObject();
        result.focuses = lenientList<StudyFocus>(object.value(QLatin1String("focuses")));
        result.sources = lenientList<StudyFocusSource>(object.value(QLatin1String("expectedSources")));
    }
    // Tells an empty list from no answer: {"structure": {"focuses": []}} is available with nothing
    // in it, while {"structure": {}} without a digest is not available. The digest key alone is
    // enough.
    result.available = in.contains("focusesDigest")
        || (structure.isObject() && structure.toObject().contains(QLatin1String("focuses")));
    return result;
}

size_t qHash(const StudyFocuses& focuses, size_t seed)
{
    return qHashMulti(seed, focuses.focuses, hashOptional(focuses.digest), focuses.available, focuses.sources);
}

namespace {
// Optional and nullable differ in how an absent value is written: a new focus without a day has no
// "id" key but does have "finishBy": null.
constexpr auto studyFocusInputFields = json::fields(
    json::optional("id", &StudyFocusInput::id),
    json::required("title", &StudyFocusInput::title),
    json::nullable("finishBy", &StudyFocusInput::finishBy),
    json::required("order", &StudyFocusInput::order),
    json::required("members", &StudyFocusInput::members));
} // namespace

QJsonValue StudyFocusInput::toJson() const
{
    return json::encodeFields(studyFocusInputFields, *this);
}

size_t qHash(const StudyFocusInput& input, size_t seed)
{
    return json::hashFields(studyFocusInputFields, input, seed);
}

QJsonValue StudyFocusesWrite::toJson() const
{
    // The array is written even when it is empty, since the save carries the complete list and an
    // empty one means that no focuses remain.
    QJsonArray list;
    for (const StudyFocusInput& focus : focuses)
        list.append(focus.toJson());
    json::Writer out;
    out.setRaw("focuses", list);
    if (expectedFocusesDigest && !expectedFocusesDigest->isEmpty())
        out.set("expectedFocusesDigest", *expectedFocusesDigest);
    return out.value();
}

// Hashes the members, not the JSON: an absent digest and an empty one write the same save but are
// unequal under operator==.
size_t qHash(const StudyFocusesWrite& write, size_t seed)
{
    return qHashMulti(seed, write.focuses, hashOptional(write.expectedFocusesDigest));
}

// The message is chosen from the parameter because the base class is built before case_, which has
// no value yet at that point.
StudyFocusesSaveError::StudyFocusesSaveError(Case errorCase)
    : Error(errorCase == Case::changed    ? QStringLiteral("The study focuses changed on another device.")
                : errorCase == Case::rejected ? QStringLiteral("The study focuses were refused.")
                                              : QStringLiteral("Study focuses are not available.")),
      case_(errorCase)
{
}

// An absent list means the server sent none; an empty one means it sent a list without focuses.
// Callers should keep the two apart.
StudyFocusesSaveError StudyFocusesSaveError::changed(std::optional<QList<StudyFocus>> focuses,
                                                     std::optional<QString> digest)
{
    StudyFocusesSaveError error(Case::changed);
    error.focuses_ = std::move(focuses);
    error.digest_ = std::move(digest);
    return error;
}

// The codes are stored as given, so the caller has to supply at least one.
StudyFocusesSaveError StudyFocusesSaveError::rejected(QStringList codes)
{
    StudyFocusesSaveError error(Case::rejected);
    error.codes_ = std::move(codes);
    return error;
}

StudyFocusesSaveError StudyFocusesSaveError::unavailable()
{
    return StudyFocusesSaveError(Case::unavailable);
}

// Covers the same four parts as operator==. The message is left out, as it follows from the case.
size_t qHash(const StudyFocusesSaveError& error, size_t seed)
{
    return qHashMulti(seed, int(error.errorCase()), hashOptional(error.focuses()), hashOptional(error.digest()),
                      error.codes());
}

} // namespace sorvel
