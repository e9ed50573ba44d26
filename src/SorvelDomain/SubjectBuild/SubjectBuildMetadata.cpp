/*
 * Reads a subject's document into optional fields, writes them back, and answers two questions
 * from them: whether the subject is bound to a corpus and how many cards it has. The small nested
 * types mostly decode and encode through one shared field table, so a key is spelled once for both
 * directions. The top-level read is written by hand because its fields differ in strictness: some
 * fail the whole read when malformed, others become absent. Hashing walks the same members as the
 * defaulted equality and marks absent parts, so equal values hash alike.
 */
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

// Absent, empty and whitespace-only text all count as no text, so an id of "  " binds nothing.
bool hasText(const std::optional<QString>& value) { return value && !text::isBlank(*value); }

// The table pairs each JSON key with its member and drives both fromJson and toJson. A member
// added to Config but not here would still take part in equality, yet would be neither read nor
// written.
constexpr auto configFields = json::fields(
    json::optional("examDate", &SubjectBuildMetadata::Config::examDate),
    json::optional("targetStudyHoursPerDay", &SubjectBuildMetadata::Config::targetStudyHoursPerDay));
} // namespace

SubjectBuildMetadata::Config SubjectBuildMetadata::Config::fromJson(const QJsonValue& value)
{
    return json::decodeFields(configFields, value);
}

QJsonValue SubjectBuildMetadata::Config::toJson() const
{
    return json::encodeFields(configFields, *this);
}

namespace {
constexpr auto corpusPinFields = json::fields(
    json::optional("corpusPublicationId", &SubjectBuildMetadata::CorpusPin::corpusPublicationId));
} // namespace

SubjectBuildMetadata::CorpusPin SubjectBuildMetadata::CorpusPin::fromJson(const QJsonValue& value)
{
    return json::decodeFields(corpusPinFields, value);
}

QJsonValue SubjectBuildMetadata::CorpusPin::toJson() const
{
    return json::encodeFields(corpusPinFields, *this);
}

namespace {
constexpr auto corpusGrantFields = json::fields(
    json::optional("vertical", &SubjectBuildMetadata::CorpusGrant::vertical));
} // namespace

SubjectBuildMetadata::CorpusGrant SubjectBuildMetadata::CorpusGrant::fromJson(const QJsonValue& value)
{
    return json::decodeFields(corpusGrantFields, value);
}

QJsonValue SubjectBuildMetadata::CorpusGrant::toJson() const
{
    return json::encodeFields(corpusGrantFields, *this);
}

namespace {
constexpr auto publicationBindingFields = json::fields(
    json::optional("publicationId", &SubjectBuildMetadata::PublicationBinding::publicationId));
} // namespace

SubjectBuildMetadata::PublicationBinding SubjectBuildMetadata::PublicationBinding::fromJson(const QJsonValue& value)
{
    return json::decodeFields(publicationBindingFields, value);
}

QJsonValue SubjectBuildMetadata::PublicationBinding::toJson() const
{
    return json::encodeFields(publicationBindingFields, *this);
}

SubjectBuildMetadata::CardsManifest::ReviewSummary
SubjectBuildMetadata::CardsManifest::ReviewSummary::fromJson(const QJsonValue& value)
{
    // With a single field there is no table; the key is spelled here and again in toJson, and the
    // two must stay the same.
    return {.total = json::Reader(value).optional<qint64>("total")};
}

QJsonValue SubjectBuildMetadata::CardsManifest::ReviewSummary::toJson() const
{
    return json::Writer().setIfPresent("total", total).value();
}

namespace {
constexpr auto cardsManifestFields = json::fields(
    json::optional("count", &SubjectBuildMetadata::CardsManifest::count),
    json::optional("reviewSummaryV1", &SubjectBuildMetadata::CardsManifest::reviewSummaryV1));
} // namespace

SubjectBuildMetadata::CardsManifest SubjectBuildMetadata::CardsManifest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(cardsManifestFields, value);
}

QJsonValue SubjectBuildMetadata::CardsManifest::toJson() const
{
    return json::encodeFields(cardsManifestFields, *this);
}

// The presence of a pin, grant or binding object is not enough; its id must hold text. One source
// with a non-blank publication id suffices, however many others are blank.
bool SubjectBuildMetadata::hasCorpusBinding() const
{
    if (corpusPin && hasText(corpusPin->corpusPublicationId))
        return true;
    if (corpusGrant && hasText(corpusGrant->vertical))
        return true;
    if (sourcePublicationBindings) {
        for (const PublicationBinding& binding : *sourcePublicationBindings) {
            if (hasText(binding.publicationId))
                return true;
        }
    }
    return false;
}

qint64 SubjectBuildMetadata::cardCount() const
{
    if (!cardsManifest)
        return 0;
    // Either number may be missing and then counts as 0. A count of 12 with a total of 15 gives
    // 15; a count of 12 without a summary gives 12.
    const qint64 count = cardsManifest->count.value_or(0);
    const qint64 total = cardsManifest->reviewSummaryV1 ? cardsManifest->reviewSummaryV1->total.value_or(0) : 0;
    return std::max(count, total);
}

SubjectBuildMetadata SubjectBuildMetadata::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The optional reads let a malformed value fail the whole document, while the lenient ones
    // turn it into an absent field. The bindings start out absent and are filled in below, since
    // neither way of reading keeps the good members of a partly bad map.
    SubjectBuildMetadata metadata{.name = in.optional<QString>("name"),
                                  .buildStatus = in.optional<SubjectBuildStatus>("buildStatus"),
                                  .learningPlanConfig = in.optional<Config>("learningPlanConfig"),
                                  .deletionId = in.optional<QString>("deletionId"),
                                  .corpusPin = in.lenient<CorpusPin>("corpusPin"),
                                  .corpusGrant = in.lenient<CorpusGrant>("corpusGrant"),
                                  .sourcePublicationBindings = std::nullopt,
                                  .cardsManifest = in.lenient<CardsManifest>("cardsManifest")};
    // Each binding is read on its own; a member that is no binding is dropped, not the map.
    const QJsonValue bindings = in.raw("sourcePublicationBindings");
    // A value that is no object leaves the field absent. An object whose members are all dropped
    // gives a present but empty map, which equality and the hash tell apart from an absent one.
    if (bindings.isObject()) {
        QMap<QString, PublicationBinding> kept;
        const QJsonObject object = bindings.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                // The insert runs after the decode has succeeded, so a failed member leaves no
                // entry behind. Exceptions other than DecodingError still reach the caller.
                kept.insert(it.key(), PublicationBinding::fromJson(it.value()));
            } catch (const DecodingError&) {
            }
        }
        metadata.sourcePublicationBindings = std::move(kept);
    }
    return metadata;
}

// Writes what was kept, not what was received: a malformed pin or a dropped binding is gone after
// reading and writing back.
QJsonValue SubjectBuildMetadata::toJson() const
{
    return json::Writer()
        .setIfPresent("name", name)
        .setIfPresent("buildStatus", buildStatus)
        .setIfPresent("learningPlanConfig", learningPlanConfig)
        .setIfPresent("deletionId", deletionId)
        .setIfPresent("corpusPin", corpusPin)
        .setIfPresent("corpusGrant", corpusGrant)
        .setIfPresent("sourcePublicationBindings", sourcePublicationBindings)
        .setIfPresent("cardsManifest", cardsManifest)
        .value();
}

size_t qHash(const SubjectBuildMetadata& m, size_t seed)
{
    const auto& plan = m.learningPlanConfig;
    const auto& manifest = m.cardsManifest;
    // The presence flag separates a plan without any settings from no plan at all. Config has no
    // hash of its own, so its members are mixed in here and a new one must be added by hand.
    seed = qHashMulti(seed, hashOptional(m.name), hashOptional(m.buildStatus), plan.has_value(),
                      plan ? qHashMulti(0, hashOptional(plan->examDate), hashOptional(plan->targetStudyHoursPerDay)) : 0,
                      hashOptional(m.deletionId));
    seed = qHashMulti(seed, m.corpusPin.has_value(), hashOptional(m.corpusPin ? m.corpusPin->corpusPublicationId : std::nullopt),
                      m.corpusGrant.has_value(), hashOptional(m.corpusGrant ? m.corpusGrant->vertical : std::nullopt));
    if (m.sourcePublicationBindings) {
        size_t combined = 0;
        // Adding up the entry hashes makes the result independent of the order of the walk; each
        // key is hashed with its value, so swapping two ids between sources changes the sum.
        for (auto it = m.sourcePublicationBindings->cbegin(); it != m.sourcePublicationBindings->cend(); ++it)
            combined += qHashMulti(0, it.key(), hashOptional(it.value().publicationId));
        seed = qHashMulti(seed, true, combined);
    } else {
        seed = qHashMulti(seed, false);
    }
    if (!manifest)
        return qHashMulti(seed, false);
    // A manifest without a summary and one whose summary has no total differ in the flag, though
    // both pass an absent total.
    const auto& summary = manifest->reviewSummaryV1;
    return qHashMulti(seed, true, hashOptional(manifest->count), summary.has_value(),
                      hashOptional(summary ? summary->total : std::nullopt));
}

} // namespace sorvel
