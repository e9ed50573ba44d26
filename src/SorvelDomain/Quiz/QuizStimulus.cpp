/*
 * Reads, writes, compares and hashes the figures, occlusions, stimuli and question groups of a
 * quiz, and works out which figures can be shown and which masks are covered. As with the other
 * quiz records, one constant table per type drives all four conversions, so a member missing from
 * its table is ignored by each of them. Tables check the shape of the JSON, while the figure
 * filter and the mask logic interpret the decoded values later, on demand. Both work from the
 * object or arguments they are given and keep nothing between calls.
 */
#include "SorvelDomain/Quiz/QuizStimulus.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

namespace sorvel {

namespace {

// The hash is taken as any text here; its length and digits are tested later in
// displayableFigures, so a figure with an unusable hash still decodes and is written back
// unchanged.
constexpr auto figureFields = json::fields(
    json::required("imageId", &QuizFigure::imageId),
    json::optional("hash", &QuizFigure::hash),
    json::optional("alt", &QuizFigure::alt),
    json::optional("width", &QuizFigure::width),
    json::optional("height", &QuizFigure::height));

// Accepts lowercase digits only, so the text must be lowercased first: 'a' passes and 'A' does
// not.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

// Walks the list once and keeps the first figure for each usable hash, so the alt text and size of
// a later duplicate are dropped. The result can be empty, and the input is left as it was.
QList<QuizFigure> QuizFigure::displayableFigures(const std::optional<QList<QuizFigure>>& figures)
{
    QList<QuizFigure> shown;
    if (!figures)
        return shown;
    QSet<QString> taken;
    for (const QuizFigure& figure : *figures) {
        if (!figure.hash)
            continue;
        // Lowercasing comes before both the digit test and the duplicate test, so two hashes that
        // differ only in case pass as one image.
        QString hash = figure.hash->toLower();
        // The length test also rejects an empty hash, for which all_of would be true. A hash of 63
        // digits, or of 64 characters including a 'g', is skipped too.
        if (hash.size() != 64 || !std::all_of(hash.cbegin(), hash.cend(), isHexDigit) || taken.contains(hash))
            continue;
        // Has to run before the hash is moved into the copy below, since a moved-from string no
        // longer holds the key.
        taken.insert(hash);
        QuizFigure copy = figure;
        copy.hash = std::move(hash);
        shown.append(std::move(copy));
    }
    return shown;
}

QuizFigure QuizFigure::fromJson(const QJsonValue& value)
{
    return json::decodeFields(figureFields, value);
}

QJsonValue QuizFigure::toJson() const
{
    return json::encodeFields(figureFields, *this);
}

// Compares the hash as stored, so two figures whose hashes differ only in case are unequal here
// even though displayableFigures treats them as one image.
bool QuizFigure::operator==(const QuizFigure& other) const
{
    return json::canonicallyEqualFields(figureFields, *this, other);
}

size_t qHash(const QuizFigure& figure, size_t seed)
{
    return json::hashCanonicalFields(figureFields, figure, seed);
}

namespace {
// Unlike a QuizFigure, an occlusion's figure must carry its hash and its size, and it has no image
// id to fall back on.
constexpr auto occlusionFigureFields = json::fields(
    json::required("hash", &QuizOcclusion::Figure::hash),
    json::required("width", &QuizOcclusion::Figure::width),
    json::required("height", &QuizOcclusion::Figure::height),
    json::optional("alt", &QuizOcclusion::Figure::alt));
} // namespace

QuizOcclusion::Figure QuizOcclusion::Figure::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFigureFields, value);
}

QJsonValue QuizOcclusion::Figure::toJson() const
{
    return json::encodeFields(occlusionFigureFields, *this);
}

bool QuizOcclusion::Figure::operator==(const Figure& other) const
{
    return json::canonicallyEqualFields(occlusionFigureFields, *this, other);
}

size_t qHash(const QuizOcclusion::Figure& figure, size_t seed)
{
    return json::hashCanonicalFields(occlusionFigureFields, figure, seed);
}

namespace {
// All six keys are required, but the table sets no range for the numbers. As fractions, an x of
// 0.25 and a w of 0.5 on a figure 800 wide cover 200 to 600.
constexpr auto maskFields = json::fields(
    json::required("id", &QuizOcclusion::Mask::id),
    json::required("x", &QuizOcclusion::Mask::x),
    json::required("y", &QuizOcclusion::Mask::y),
    json::required("w", &QuizOcclusion::Mask::w),
    json::required("h", &QuizOcclusion::Mask::h),
    json::required("label", &QuizOcclusion::Mask::label));
} // namespace

QuizOcclusion::Mask QuizOcclusion::Mask::fromJson(const QJsonValue& value)
{
    return json::decodeFields(maskFields, value);
}

QJsonValue QuizOcclusion::Mask::toJson() const
{
    return json::encodeFields(maskFields, *this);
}

bool QuizOcclusion::Mask::operator==(const Mask& other) const
{
    return json::canonicallyEqualFields(maskFields, *this, other);
}

size_t qHash(const QuizOcclusion::Mask& mask, size_t seed)
{
    return json::hashCanonicalFields(maskFields, mask, seed);
}

namespace {
constexpr auto occlusionFields = json::fields(
    json::required("figure", &QuizOcclusion::figure),
    json::required("masks", &QuizOcclusion::masks),
    json::required("target", &QuizOcclusion::target),
    json::required("mode", &QuizOcclusion::mode));
} // namespace

// Repeated ids and runs of spaces collapse: "m1  m2 m1" gives m1 and m2. A blank target gives an
// empty set, and a tab stays part of the id beside it.
QSet<QString> QuizOcclusion::targetMaskIds() const
{
    QSet<QString> ids;
    for (const QString& piece : target.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ids.insert(piece);
    return ids;
}

// With masks a and b and target "a", hide-one covers a until the reveal and never b. Hide-all
// covers both before the reveal and b alone after it. An id that matches no target counts as a
// non-target, so hide-all covers it in either state.
bool QuizOcclusion::isMaskCovered(const QString& maskId, bool revealed) const
{
    // The target text is split anew on each call, so a change to it takes effect at once. Ids must
    // match exactly here, without the canonical equivalence that operator== applies.
    const bool isTarget = targetMaskIds().contains(maskId);
    if (mode == Mode::hideOneGuessOne)
        return isTarget && !revealed;
    return !isTarget || !revealed;
}

QuizOcclusion QuizOcclusion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFields, value);
}

QJsonValue QuizOcclusion::toJson() const
{
    return json::encodeFields(occlusionFields, *this);
}

// The target is compared as text, not as a set of ids, so "a b" and "b a" are unequal although
// targetMaskIds gives the same set for both.
bool QuizOcclusion::operator==(const QuizOcclusion& other) const
{
    return json::canonicallyEqualFields(occlusionFields, *this, other);
}

size_t qHash(const QuizOcclusion& occlusion, size_t seed)
{
    return json::hashCanonicalFields(occlusionFields, occlusion, seed);
}

namespace {
// Only the id is required, as it is what questions refer to. A stimulus may lack both text and
// figures, so callers must test for each.
constexpr auto stimulusFields = json::fields(
    json::required("id", &QuizStimulus::id),
    json::optional("title", &QuizStimulus::title),
    json::optional("text", &QuizStimulus::text),
    json::optional("sourceChunkIds", &QuizStimulus::sourceChunkIds),
    json::optional("sourcePageIndices", &QuizStimulus::sourcePageIndices),
    json::optional("sourceHeadingPath", &QuizStimulus::sourceHeadingPath),
    json::optional("figures", &QuizStimulus::figures));
} // namespace

QuizStimulus QuizStimulus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(stimulusFields, value);
}

QJsonValue QuizStimulus::toJson() const
{
    return json::encodeFields(stimulusFields, *this);
}

bool QuizStimulus::operator==(const QuizStimulus& other) const
{
    return json::canonicallyEqualFields(stimulusFields, *this, other);
}

size_t qHash(const QuizStimulus& stimulus, size_t seed)
{
    return json::hashCanonicalFields(stimulusFields, stimulus, seed);
}

namespace {
// The order is stored as a plain number: decoding neither sorts groups by it nor checks that it is
// unique, and it does not check that the question ids exist.
constexpr auto questionGroupFields = json::fields(
    json::required("id", &QuizQuestionGroup::id),
    json::optional("title", &QuizQuestionGroup::title),
    json::optional("instructions", &QuizQuestionGroup::instructions),
    json::optional("stimulusId", &QuizQuestionGroup::stimulusId),
    json::required("questionIds", &QuizQuestionGroup::questionIds),
    json::required("order", &QuizQuestionGroup::order));
} // namespace

QuizQuestionGroup QuizQuestionGroup::fromJson(const QJsonValue& value)
{
    return json::decodeFields(questionGroupFields, value);
}

QJsonValue QuizQuestionGroup::toJson() const
{
    return json::encodeFields(questionGroupFields, *this);
}

bool QuizQuestionGroup::operator==(const QuizQuestionGroup& other) const
{
    return json::canonicallyEqualFields(questionGroupFields, *this, other);
}

size_t qHash(const QuizQuestionGroup& group, size_t seed)
{
    return json::hashCanonicalFields(questionGroupFields, group, seed);
}

} // namespace sorvel
