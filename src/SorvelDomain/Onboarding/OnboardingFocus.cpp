/*
 * Changes, checks and stores the learner's answer about current work, and builds the rows to pick
 * it from. Answers are values: a change returns a new answer and leaves the old one as it was. A
 * skip passes through the date and batch changes untouched, while a toggle starts a new focus from
 * it. Toggling does not check the finish-by day against today or the exams; that is a separate
 * step for the caller.
 */
#include "SorvelDomain/Onboarding/OnboardingFocus.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QSet>
#include <algorithm>

namespace sorvel {

namespace {

// This table drives decoding, encoding and hashing alike, so a new field of the struct must be
// added here or it is lost when stored.
constexpr auto memberFields = json::fields(json::required("fileHash", &OnboardingFocusMember::fileHash),
                                           json::optional("start", &OnboardingFocusMember::start),
                                           json::optional("end", &OnboardingFocusMember::end));

constexpr auto focusFields = json::fields(json::required("members", &OnboardingCurrentFocus::members),
                                          json::nullable("finishBy", &OnboardingCurrentFocus::finishBy));

// Only spaces and tabs: a line break inside a typed date is kept and makes it sort apart.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    // The bound between the two indexes stops both loops on text that is all blank. The result is
    // then empty, which earliestExamDateKey skips.
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QSet<QString> hashesOf(const QList<OnboardingMaterialFile>& batch)
{
    // Focus members name files by hash, so a file without one cannot be matched to a member and is
    // left out.
    QSet<QString> hashes;
    for (const OnboardingMaterialFile& file : batch)
        if (file.fileHash)
            hashes.insert(*file.fileHash);
    return hashes;
}

} // namespace

OnboardingFocusMember OnboardingFocusMember::fromJson(const QJsonValue& value)
{
    return json::decodeFields(memberFields, value);
}

QJsonValue OnboardingFocusMember::toJson() const { return json::encodeFields(memberFields, *this); }

bool OnboardingCurrentFocus::containsMember(const OnboardingFocusMember& member) const
{
    // Equality covers the hash and both ends of the range, so a whole file does not count as
    // containing its parts.
    return members.contains(member);
}

std::optional<QString> OnboardingCurrentFocus::earliestExamDateKey(const QList<OnboardingExam>& exams,
                                                                   const QString& today)
{
    std::optional<QString> earliest;
    for (const OnboardingExam& exam : exams) {
        const QString date = trimmedOfSpacesAndTabs(exam.examDate);
        // An exam today still counts. With today 2025-03-10, exams on 2025-03-01, 2025-06-02 and
        // 2025-04-15 give 2025-04-15.
        if (date.isEmpty() || date < today)
            continue;
        if (!earliest || date < *earliest)
            earliest = date;
    }
    return earliest;
}

OnboardingCurrentFocus OnboardingCurrentFocus::withValidFinishBy(const QString& today,
                                                                 const QList<OnboardingExam>& exams) const
{
    OnboardingCurrentFocus checked = *this;
    if (!finishBy)
        return checked;
    const auto firstExam = earliestExamDateKey(exams, today);
    // Both ends are allowed: with today 2025-03-10 and an exam on 2025-04-15, the 15th stays and
    // the 16th is cleared. With no exam ahead only the lower bound applies. The members stay
    // either way.
    if (*finishBy < today || (firstExam && *firstExam < *finishBy))
        checked.finishBy.reset();
    return checked;
}

OnboardingCurrentFocus OnboardingCurrentFocus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(focusFields, value);
}

QJsonValue OnboardingCurrentFocus::toJson() const { return json::encodeFields(focusFields, *this); }

std::optional<OnboardingCurrentFocusAnswer>
OnboardingCurrentFocusAnswer::toggleMember(const OnboardingFocusMember& member,
                                           const std::optional<OnboardingCurrentFocusAnswer>& answer)
{
    // Null for a skip as well as for no answer, so the first tap after either starts an empty
    // focus without a day.
    const OnboardingCurrentFocus* current = answer ? answer->focus() : nullptr;
    QList<OnboardingFocusMember> members = current ? current->members : QList<OnboardingFocusMember>{};
    // A second tap on the same member takes it out, along with any equal copies that a decoded
    // list may hold.
    if (members.contains(member)) {
        members.removeAll(member);
    } else {
        // A full focus takes nothing new, not even a member that would replace some of it.
        if (members.size() >= OnboardingCurrentFocus::maxMembers)
            return answer;
        // A whole file and a part of it exclude each other, but two parts such as pages 1 to 10
        // and 11 to 20 stay side by side. The new member is appended only afterwards, because a
        // whole file would match this test itself and be removed.
        members.removeIf([&](const OnboardingFocusMember& chosen) {
            return chosen.fileHash == member.fileHash && (!chosen.start || !member.start);
        });
        members.append(member);
    }
    // The finish-by day goes with the last member, and the question is unanswered again.
    if (members.isEmpty())
        return std::nullopt;
    return OnboardingCurrentFocusAnswer{
        OnboardingCurrentFocus{std::move(members), current ? current->finishBy : std::nullopt}};
}

OnboardingCurrentFocusAnswer OnboardingCurrentFocusAnswer::withValidFinishBy(const QString& today,
                                                                             const QList<OnboardingExam>& exams) const
{
    if (const auto* chosen = focus())
        return {chosen->withValidFinishBy(today, exams)};
    return *this;
}

OnboardingCurrentFocusAnswer
OnboardingCurrentFocusAnswer::droppingFinishByAfterFirstExam(const QString& today,
                                                             const QList<OnboardingExam>& exams) const
{
    const auto* chosen = focus();
    if (!chosen || !chosen->finishBy)
        return *this;
    const auto firstExam = OnboardingCurrentFocus::earliestExamDateKey(exams, today);
    // A day equal to the exam day is kept.
    if (!firstExam || !(*firstExam < *chosen->finishBy))
        return *this;
    return {OnboardingCurrentFocus{chosen->members, std::nullopt}};
}

std::optional<OnboardingCurrentFocusAnswer>
OnboardingCurrentFocusAnswer::removingMembers(const QList<OnboardingMaterialFile>& oldBatch,
                                              const QList<OnboardingMaterialFile>& newBatch) const
{
    const auto* chosen = focus();
    if (!chosen)
        return *this;
    // Old hashes minus new ones: from a, b to b, c only a is removed. A member whose hash was in
    // neither batch therefore stays, as does one whose hash another file in the new batch still
    // has.
    const QSet<QString> removed = hashesOf(oldBatch).subtract(hashesOf(newBatch));
    QList<OnboardingFocusMember> kept = chosen->members;
    // With nothing removed the answer is returned as it is, so a focus decoded without members is
    // not turned into no answer.
    if (kept.removeIf([&](const OnboardingFocusMember& m) { return removed.contains(m.fileHash); }) == 0)
        return *this;
    if (kept.isEmpty())
        return std::nullopt;
    return OnboardingCurrentFocusAnswer{OnboardingCurrentFocus{std::move(kept), chosen->finishBy}};
}

OnboardingCurrentFocusAnswer OnboardingCurrentFocusAnswer::settingFinishBy(const std::optional<QString>& finishBy) const
{
    const auto* chosen = focus();
    if (!chosen)
        return *this;
    // An absent day clears the old one. The day is stored as given, without a check against today
    // or the exams.
    return {OnboardingCurrentFocus{chosen->members, finishBy}};
}

OnboardingCurrentFocusAnswer OnboardingCurrentFocusAnswer::fromJson(const QJsonValue& value)
{
    // Only null means skip. An undefined value is not null and goes on to be decoded as a focus,
    // so the caller has to tell a missing key apart.
    if (value.isNull())
        return skip();
    return {OnboardingCurrentFocus::fromJson(value)};
}

QJsonValue OnboardingCurrentFocusAnswer::toJson() const
{
    if (const auto* chosen = focus())
        return chosen->toJson();
    return QJsonValue(QJsonValue::Null);
}

QList<OnboardingFocusChoice> OnboardingFocusChoice::makeChoices(const OnboardingPlanPreview::Ready* preview,
                                                                const QList<OnboardingMaterialFile>& materials,
                                                                const QList<SetFile>& setFiles)
{
    QList<OnboardingFocusChoice> choices;
    // Preview files are taken as they come, without the filters below. A preview with no files
    // falls through to the materials.
    if (preview && !preview->files.isEmpty()) {
        for (const OnboardingPlanPreview::File& file : preview->files)
            choices.append({file.fileHash, file.fileName, file.parts});
        return choices;
    }
    QSet<QString> seen;
    for (const OnboardingMaterialFile& material : materials) {
        // The hash is the row's id, so a file without one gets no row, and the first file with a
        // given hash supplies the title.
        if (!material.fileHash || seen.contains(*material.fileHash))
            continue;
        seen.insert(*material.fileHash);
        // An empty list means the set files are not known, so nothing is filtered. Once there are
        // some, a material not found among them is left out too.
        if (!setFiles.isEmpty()) {
            const auto setFile = std::find_if(setFiles.begin(), setFiles.end(),
                                              [&](const SetFile& file) { return file.id == *material.fileHash; });
            if (setFile == setFiles.end() || !setFile->isStudySource())
                continue;
        }
        // Without a preview the parts are unknown, so the row offers only the whole file.
        choices.append({*material.fileHash, material.fileName, {}});
    }
    return choices;
}

size_t qHash(const OnboardingFocusMember& member, size_t seed) { return json::hashFields(memberFields, member, seed); }

size_t qHash(const OnboardingCurrentFocus& focus, size_t seed) { return json::hashFields(focusFields, focus, seed); }

size_t qHash(const OnboardingCurrentFocusAnswer& answer, size_t seed)
{
    // The leading 1 or 0 marks which alternative is held, so a skip and a focus feed different
    // input to the hash.
    if (const auto* chosen = answer.focus())
        return qHashMulti(seed, 1, *chosen);
    return qHashMulti(seed, 0);
}

size_t qHash(const OnboardingFocusChoice& choice, size_t seed)
{
    return qHashMulti(seed, choice.fileHash, choice.title, choice.parts);
}

} // namespace sorvel
