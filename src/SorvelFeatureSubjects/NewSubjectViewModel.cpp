/*
 * Holds what the learner enters for a new subject and turns it into server calls. The setters and
 * load() write the same optional dates, and examDateDidChange() runs after a write to the exam
 * date, so a review start cannot end up behind it. create() checks the entries, copies them into a
 * CreationInput and starts a task that works on that copy alone; its two callbacks write the
 * outcome back into the members. The list stored by load() is also what create() searches for a
 * subject of the same name.
 */
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// The source text is also the lookup key and comes back unchanged when no translation is found, so
// rewording a literal cuts it off from its translations.
QString localized(const char* text) { return QCoreApplication::translate("NewSubject", text); }

// Aliases are compared with trimmed, lower-cased text in composed Unicode form, so they must be
// written that way here; one with a capital letter would never match.
struct CatalogueEntry {
    const char16_t* key;
    const char16_t* title;
    // Unused places stay null.
    const char16_t* aliases[5];
};

// The exams for which the service offers a ready-made study library; the key is the corpus sent.
const CatalogueEntry catalogue[] = {
    {u"ea", u"Enrolled Agent (EA)", {u"ea", u"enrolled agent", u"enrolled agent (ea)"}},
    {u"saa", u"AWS Solutions Architect \u2013 Associate (SAA-C03)",
     {u"saa", u"aws saa", u"solutions architect", u"aws solutions architect \u2013 associate (saa-c03)",
      u"aws solutions architect - associate (saa-c03)"}},
};

// What the creation read before its first wait, and what the server steps left.
struct CreationInput {
    QString name;
    QString examKey;
    std::optional<QString> reviewKey;
    // Empty when the name matches no alias or the learner opted out; no corpus is attached then.
    std::optional<QString> vertical;
    QString timeZone;
};

struct CreationResult {
    CreatedFlashcardSet created;
    // Filled by the first later step that fails; once it is filled, the corpus step is skipped.
    std::optional<QString> notice;
};

// The conversion must come before date(): 23:30 UTC on 1 March is already 2 March in a zone one
// hour ahead.
QDate dayIn(const QDateTime& instant, const QTimeZone& zone) { return instant.toTimeZone(zone).date(); }

} // namespace

NewSubjectViewModel::NewSubjectViewModel(SubjectsFeatureDependencies dependencies, QTimeZone calendar,
                                         std::shared_ptr<Clock> now, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), calendar_(std::move(calendar)), now_(std::move(now))
{
}

NewSubjectViewModel::~NewSubjectViewModel() = default;

void NewSubjectViewModel::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit changed();
}

void NewSubjectViewModel::setCorpusOptOut(bool optOut)
{
    if (optOut == corpusOptOut_)
        return;
    corpusOptOut_ = optOut;
    emit changed();
}

void NewSubjectViewModel::setExamDate(const std::optional<QDateTime>& date)
{
    // The new date goes in first, because examDateDidChange() compares against it.
    // prefilledExamDate_ is left alone, which is how load() later notices that the learner chose
    // another date.
    examDate_ = date;
    examDateDidChange();
    emit changed();
}

void NewSubjectViewModel::setReviewStartDate(const std::optional<QDateTime>& date)
{
    // Stored unchecked; create() compares it with today and with the exam date.
    reviewStartDate_ = date;
    emit changed();
}

void NewSubjectViewModel::clearDuplicate()
{
    if (!duplicate_)
        return;
    duplicate_.reset();
    emit changed();
}

// Without an exam date the review start goes as well, while two equal instants may stay. Nothing
// is emitted here, so a caller has to emit changed() itself after its last write.
void NewSubjectViewModel::examDateDidChange()
{
    if (!reviewStartDate_)
        return;
    // Instants, not days: a review start later on the exam's own day goes too.
    if (!examDate_ || *reviewStartDate_ > *examDate_)
        reviewStartDate_.reset();
}

void NewSubjectViewModel::load(std::function<void()> done)
{
    // The work captures the repository and not this, so it reads no member while the fetch runs.
    tasks_.add(runTask(
        this, [repository = dependencies_.flashcardSetsRepository] { return repository->fetchFlashcardSets(); },
        [this, done](const QList<FlashcardSet>& sets) {
            // findDuplicate() searches this list, so no duplicate can be found before a load has
            // succeeded.
            existingSets_ = sets;
            // A date the learner picked (one that is not the last suggestion) stays.
            if (!examDate_ || (prefilledExamDate_ && *examDate_ == *prefilledExamDate_)) {
                // The first candidate is dereferenced through learningPlanConfig below, so a set
                // without a config or exam date must not get into this list.
                QList<FlashcardSet> candidates;
                for (const FlashcardSet& set : sets) {
                    const std::optional<QString> key = set.learningPlanConfig ? set.learningPlanConfig->examDate : std::nullopt;
                    if (dateKeyIsAfterToday(key, now_->now(), calendar_))
                        candidates.append(set);
                }
                // Being stable, the sort keeps sets that tie on all three criteria in the order
                // the repository gave.
                std::stable_sort(candidates.begin(), candidates.end(), &NewSubjectViewModel::prefillOrder);
                // With no candidate left this also clears an earlier suggestion, for instance one
                // whose day has come.
                examDate_ = candidates.isEmpty()
                    ? std::nullopt
                    : parseDateKey(candidates.first().learningPlanConfig->examDate, calendar_);
                examDateDidChange();
                // Suppose 10 June was suggested: while it is still set, the next load may replace
                // it. Once the learner sets 12 June the two differ and the date stays; a date that
                // was cleared is suggested anew.
                prefilledExamDate_ = examDate_;
            }
            emit changed();
            if (done)
                done();
        },
        [done](const std::exception_ptr&) {
            // The sheet works without the suggestion and the duplicate check; nothing to say.
            if (done)
                done();
        }));
}

// isCreating_ is not touched, so a creation still running goes on blocking a second one after the
// sheet has closed.
void NewSubjectViewModel::sheetDidDisappear(bool handedOver)
{
    duplicate_.reset();
    errorMessage_.reset();
    if (handedOver) {
        name_.clear();
        corpusOptOut_ = false;
        examDate_.reset();
        // With the exam date gone, this drops the review start too.
        examDateDidChange();
        prefilledExamDate_.reset();
    }
    emit changed();
}

// " AWS SAA " becomes "aws saa" and gives "saa"; with two spaces between the words it matches
// nothing.
std::optional<QString> NewSubjectViewModel::officialCorpusKey() const
{
    // Only the ends are trimmed: inner spaces and punctuation must match the alias exactly.
    const QString typed = name_.trimmed().toLower().normalized(QString::NormalizationForm_C);
    for (const CatalogueEntry& entry : catalogue) {
        for (const char16_t* alias : entry.aliases) {
            // The null test matters for an empty name: fromUtf16() turns null into a null string,
            // which equals an empty one, so an unused place would otherwise match it and give
            // "ea".
            if (alias && typed == QString::fromUtf16(alias))
                return QString::fromUtf16(entry.key);
        }
    }
    return std::nullopt;
}

QString NewSubjectViewModel::officialCorpusTitle() const
{
    // Tied to the order of the catalogue. The second title also comes back when no alias matches,
    // so a caller has to check officialCorpusKey() first, and a further entry needs its own case
    // here.
    return QString::fromUtf16(officialCorpusKey() == QLatin1String("ea") ? catalogue[0].title : catalogue[1].title);
}

// startOfDay() gives the first moment that exists on that day, which is not midnight where the
// clocks go forward at midnight.
QDateTime NewSubjectViewModel::startOfToday() const { return dayIn(now_->now(), calendar_).startOfDay(calendar_); }

QDateTime NewSubjectViewModel::earliestExamDate() const { return startOfTomorrow(now_->now(), calendar_); }

bool NewSubjectViewModel::hasFutureExamDate() const
{
    // Days are compared, not instants: at 09:00 an exam at 18:00 the same day is not in the
    // future.
    return examDate_ && dayIn(*examDate_, calendar_) > dayIn(now_->now(), calendar_);
}

std::optional<QString> NewSubjectViewModel::examDateHint() const
{
    if (!hasName() || isCreating_ || hasFutureExamDate())
        return std::nullopt;
    if (!examDate_)
        return localized("Pick an exam date to create \u2014 a best guess works, you can change it anytime.");
    // Reached only with a date that is set but falls on today or earlier.
    return localized("Your exam date must be in the future \u2014 a best guess works, you can change it anytime.");
}

QString NewSubjectViewModel::dateKey(const QDateTime& date, const QTimeZone& calendar)
{
    return formatDateKey(date, calendar);
}

bool NewSubjectViewModel::prefillOrder(const FlashcardSet& a, const FlashcardSet& b)
{
    // A missing change date is the distant past.
    const auto changed = [](const FlashcardSet& set) {
        return set.updatedAt ? set.updatedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    if (changed(a) != changed(b))
        return changed(a) > changed(b);
    const auto key = [](const FlashcardSet& set) {
        return set.learningPlanConfig ? set.learningPlanConfig->examDate.value_or(QString()) : QString();
    };
    // Keys of the form yyyy-MM-dd sort as text in date order, "2025-09-30" before "2025-10-01"; a
    // missing key counts as empty and comes first.
    if (key(a) != key(b))
        return key(a) < key(b);
    // Two equal sets give false in both directions, as std::stable_sort requires.
    return a.name < b.name;
}

QString NewSubjectViewModel::basisFailedNotice()
{
    // Translated on the first call and then kept, so the translator has to be installed before
    // that.
    static const QString notice = localized("Couldn't save your exam date \u2014 set it in the subject's plan settings.");
    return notice;
}

// Upper and lower case count as different, so "Biology" does not collide with "biology".
// Normalizing makes an accented letter equal to the same letter followed by a combining accent.
std::optional<FlashcardSet> NewSubjectViewModel::findDuplicate(const QString& trimmedName) const
{
    // Only subjects made the way this sheet makes them (a present, empty path) count.
    const QString wanted = trimmedName.normalized(QString::NormalizationForm_C);
    for (const FlashcardSet& set : existingSets_) {
        if (set.path && set.path->isEmpty() && set.name.normalized(QString::NormalizationForm_C) == wanted)
            return set;
    }
    return std::nullopt;
}

void NewSubjectViewModel::create(std::function<void(const std::optional<Outcome>&)> completion)
{
    if (isCreating_) {
        // The running creation keeps its state; this caller still gets its answer: nothing created.
        if (completion)
            completion(std::nullopt);
        return;
    }
    // Captures by reference, so it must not outlive this call or be handed to a task.
    const auto refuse = [&](std::optional<QString> message) {
        errorMessage_ = std::move(message);
        emit changed();
        if (completion)
            completion(std::nullopt);
    };
    errorMessage_.reset();
    const QString name = trimmedName();
    if (name.isEmpty())
        return refuse(localized("Please enter a subject name"));
    // Asked again at this point because a date that lay ahead when it was picked may have become
    // today since.
    if (!examDate_ || !hasFutureExamDate())
        return refuse(localized("Pick a future exam date \u2014 a best guess works, you can change it anytime"));
    // Today is excluded by day but the exam is compared by instant: on 5 May a start on 5 May is
    // refused, and so is 20 May 15:00 for an exam on 20 May 10:00.
    if (reviewStartDate_
        && (dayIn(*reviewStartDate_, calendar_) <= dayIn(now_->now(), calendar_) || *reviewStartDate_ > *examDate_))
        return refuse(localized("Review start must be in the future and on or before the exam date"));

    // A snapshot: edits made while the calls run do not change what is sent.
    CreationInput input{
        .name = name,
        .examKey = dateKey(*examDate_, calendar_),
        .reviewKey = reviewStartDate_ ? std::optional<QString>(dateKey(*reviewStartDate_, calendar_)) : std::nullopt,
        .vertical = corpusOptOut_ ? std::nullopt : officialCorpusKey(),
        .timeZone = QString::fromUtf8(calendar_.id()),
    };
    // duplicate_ is set before refusing, since listeners and the completion look there for the
    // reason; the error message stays empty.
    if (std::optional<FlashcardSet> existing = findDuplicate(name)) {
        duplicate_ = std::move(existing);
        return refuse(std::nullopt);
    }
    // Set before the signal, so a listener that calls create() again is turned away.
    isCreating_ = true;
    emit changed();
    // Not in the bag: a subject the server created gets its exam basis and corpus even when the
    // sheet closes first; only what the sheet shows waits for the model.
    runTask(
        this,
        [dependencies = dependencies_, input] {
            // Outside the try on purpose: when this call throws, there is no subject and the whole
            // creation fails.
            CreationResult result{dependencies.flashcardSetsRepository->createFlashcardSet(input.name), std::nullopt};
            // The subject exists from here on: later failures become a notice, never an error.
            try {
                dependencies.subjectPlanRepository->anchorLearningPlanBasis(
                    result.created.setId, LearningPlanBasis::exam(input.examKey, input.reviewKey, input.name), input.timeZone);
            } catch (const CancellationError&) {
                // This handler has to stand before the general one, or a cancellation could be
                // reported as a failed step and the task would go on.
                throw;
            } catch (const std::exception& failure) {
                FeatureLog::Fields fields = FeatureLog::errorFields(failure);
                fields.insert(QStringLiteral("setId"), result.created.setId);
                FeatureLog::warn(QStringLiteral("subject.create.basis.failed"), fields);
                const auto* rejection = dynamic_cast<const ServerRejectionError*>(&failure);
                // A rejection carries its own message to the learner; other failures get the fixed
                // sentence.
                result.notice = rejection ? rejection->message() : basisFailedNotice();
            }
            // Skipping the corpus after a failed basis also means the first notice is never
            // overwritten.
            if (!result.notice && input.vertical) {
                try {
                    dependencies.flashcardSetsRepository->attachCorpus(result.created.setId, *input.vertical);
                } catch (const CancellationError&) {
                    throw;
                } catch (const std::exception&) {
                    result.notice = localized("Couldn't attach the corpus \u2014 upload your materials instead.");
                }
            }
            return result;
        },
        [this, name, completion](const CreationResult& result) {
            const QDateTime now = now_->now();
            FlashcardSet subject;
            subject.id = result.created.setId;
            subject.name = name;
            subject.createdAt = now;
            subject.updatedAt = now;
            subject.cardCount = 0;
            // A present but empty path, the mark findDuplicate() looks for; left unset, it would
            // not count. The subject is not added to existingSets_, so the duplicate check learns
            // of it from a later load.
            subject.path = QString();
            // Cleared before the signal and the completion, so both already see that a new
            // creation may start.
            isCreating_ = false;
            emit changed();
            if (completion)
                completion(Outcome{subject, result.created.reused, result.notice});
        },
        [this, completion](const std::exception_ptr& error) {
            // A failed createFlashcardSet() ends here; failures of the later steps, cancellation
            // aside, end in the notice instead.
            inspectError(error, [](const std::exception& failure) {
                FeatureLog::error(QStringLiteral("subject.create.failed"), FeatureLog::errorFields(failure));
            });
            errorMessage_ = FeatureLog::userMessage(error);
            isCreating_ = false;
            emit changed();
            if (completion)
                completion(std::nullopt);
        });
}

} // namespace sorvel
