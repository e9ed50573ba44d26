/*
 * Decodes the server's plan preview and answers two questions about it: which pages are left out,
 * and how long to wait before asking again. The status text picks the variant's alternative, and a
 * ready preview is then read from the same object, down through its files to their parts. Page
 * ranges have their own table, which also encodes them. Hashing reuses the decoding tables, so a
 * field added to one joins both.
 */
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Overloaded.h"

namespace sorvel {

namespace {

constexpr auto pageRangeFields = json::fields(json::required("fileHash", &OnboardingPageRange::fileHash),
                                              json::required("start", &OnboardingPageRange::start),
                                              json::required("end", &OnboardingPageRange::end));

using Preview = OnboardingPlanPreview;

// A strict list of records that are only ever read, so have no codec of their own.
template <class T>
QList<T> readList(const json::Reader& in, const json::Key& key)
{
    // An empty array is valid and gives an empty list.
    const QJsonArray array = in.required<QJsonArray>(key);
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // One bad element fails the whole list; nothing is skipped and no partial list is
        // returned.
        try {
            out.append(T::fromJson(array.at(i)));
        } catch (DecodingError& e) {
            // The index goes on first and the key in front of it, so a failure in the third
            // element of "parts" is reported under "parts", then 2. The bare throw passes on the
            // same exception object with that longer path.
            e.prependIndex(i);
            e.prependKey(key.toString());
            throw;
        }
    }
    return out;
}

constexpr auto partFields = json::fields(
    json::required("id", &Preview::Part::id), json::required("title", &Preview::Part::title),
    json::required("pageStart", &Preview::Part::pageStart), json::required("pageEnd", &Preview::Part::pageEnd),
    json::required("minutes", &Preview::Part::minutes), json::required("included", &Preview::Part::included));

constexpr auto fileFields = json::fields(json::required("fileHash", &Preview::File::fileHash),
                                         json::required("fileName", &Preview::File::fileName),
                                         json::custom("parts", &Preview::File::parts, readList<Preview::Part>));

// Only capMinutes and finishDate may be missing; a ready preview without any other key fails to
// decode.
constexpr auto readyFields = json::fields(
    json::required("examDate", &Preview::Ready::examDate), json::required("reviewDate", &Preview::Ready::reviewDate),
    json::required("minutesPerDay", &Preview::Ready::minutesPerDay),
    json::optional("capMinutes", &Preview::Ready::capMinutes), json::required("fits", &Preview::Ready::fits),
    json::optional("finishDate", &Preview::Ready::finishDate),
    json::required("finishesAfterExam", &Preview::Ready::finishesAfterExam),
    json::required("overMinutes", &Preview::Ready::overMinutes),
    json::required("keptMinutes", &Preview::Ready::keptMinutes),
    json::required("totalMinutes", &Preview::Ready::totalMinutes), json::custom("files", &Preview::Ready::files, readList<Preview::File>));

} // namespace

OnboardingPageRange OnboardingPageRange::fromJson(const QJsonValue& value)
{
    return json::decodeFields(pageRangeFields, value);
}
QJsonValue OnboardingPageRange::toJson() const { return json::encodeFields(pageRangeFields, *this); }
size_t qHash(const OnboardingPageRange& range, size_t seed) { return json::hashFields(pageRangeFields, range, seed); }

Preview::Part Preview::Part::fromJson(const QJsonValue& value) { return json::decodeFields(partFields, value); }
Preview::File Preview::File::fromJson(const QJsonValue& value) { return json::decodeFields(fileFields, value); }
Preview::Ready Preview::Ready::fromJson(const QJsonValue& value) { return json::decodeFields(readyFields, value); }

QList<OnboardingPageRange> Preview::Ready::excludedPageRanges() const
{
    // A file whose parts all stay in adds nothing. With pages 1-10 kept and 11-20 and 21-30 left
    // out, the result is two ranges, 11-20 and 21-30, even though they touch.
    QList<OnboardingPageRange> ranges;
    for (const File& file : files)
        for (const Part& part : file.parts)
            if (!part.included)
                ranges.append({file.fileHash, part.pageStart, part.pageEnd});
    return ranges;
}

std::optional<qint64> OnboardingPlanPreview::pendingRetryAfterMs() const
{
    // A delay of 0 is still a pending preview, so callers must test for a value and not for a
    // non-zero number. Ready and unavailable both give none.
    if (const auto* pending = std::get_if<Pending>(&state))
        return pending->retryAfterMs;
    return std::nullopt;
}

OnboardingPlanPreview OnboardingPlanPreview::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The status itself must be there as a string; only an unknown word falls through to
    // unavailable below.
    const QString status = in.required<QString>("status");
    if (status == QLatin1String("pending"))
        return {Pending{in.required<qint64>("retryAfterMs")}};
    // A ready preview with a bad field throws from here and is not turned into unavailable.
    if (status == QLatin1String("ready"))
        return {Ready::fromJson(value)};
    return {Unavailable{}};
}

size_t qHash(const Preview::Part& part, size_t seed) { return json::hashFields(partFields, part, seed); }
size_t qHash(const Preview::File& file, size_t seed) { return json::hashFields(fileFields, file, seed); }
size_t qHash(const Preview::Ready& ready, size_t seed) { return json::hashFields(readyFields, ready, seed); }

size_t qHash(const OnboardingPlanPreview& preview, size_t seed)
{
    // The index (0 ready, 1 pending, 2 unavailable) goes in first so that the alternatives hash
    // apart. It is all that an unavailable preview adds to the seed, since that one has no fields.
    seed = qHashMulti(seed, preview.state.index());
    return std::visit(Overloaded{[seed](const Preview::Ready& ready) { return qHash(ready, seed); },
                                 [seed](const Preview::Pending& pending) { return qHashMulti(seed, pending.retryAfterMs); },
                                 [seed](const Preview::Unavailable&) { return seed; }},
                      preview.state);
}

} // namespace sorvel
