/*
 * Holds the rules by which an onboarding draft changes, resumes, is stored and becomes the final
 * answers. Material batch, uploaded set and exams change through setters, because each of them may
 * invalidate the current focus. The study track decides which of three text fields holds the
 * learner's goal, and syncPrimaryGoal keeps the goal's exam at the front of the exam list, where
 * the other methods read it. makeAnswers takes one of two routes: study options, when selected,
 * replace the general route entirely. fromJson fills the members directly and repairs or migrates
 * older values at the end of the path.
 */
#include "SorvelDomain/Onboarding/OnboardingDraft.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Stored hours snap to the quarter hour within half an hour and eight hours.
double repairedHours(double hours)
{
    // A NaN would pass through the clamp unchanged and an infinity would become a bound, so both
    // fall back to one hour first.
    if (!std::isfinite(hours))
        return 1.0;
    // Rounding comes before the limits: 2.3 gives 9.2, then 9, then 2.25 hours, while 0.1 rounds
    // to 0 and is raised to 0.5.
    return std::clamp(std::round(hours * 4) / 4, 0.5, 8.0);
}

// An out-of-range count goes to 5 and not to the nearest bound, so both 2 and 8 become 5.
qint64 repairedWeeklyDays(qint64 days) { return days >= 3 && days <= 7 ? days : 5; }

QString todayKey(const QDateTime& now, const QTimeZone& zone) { return PlannerStudyDay::dayKey(now, zone); }

// Older drafts kept each study option's exam day in its selection.
std::optional<QString> legacyExamDateKey(const json::Reader& in, const QTimeZone& zone)
{
    // Reads the raw selections again and takes the earliest day, since the draft now has a single
    // goal date for all options. Selections whose day is missing or does not parse are skipped;
    // when none is left, the draft stays without an exam.
    std::optional<QDateTime> earliest;
    for (const QJsonValue& selection : in.optional<QJsonArray>("studyOptionSelections").value_or(QJsonArray())) {
        const auto date = parseDateKey(json::Reader(selection).optional<QString>("examDate"), zone);
        if (date && (!earliest || *date < *earliest))
            earliest = date;
    }
    if (!earliest)
        return std::nullopt;
    return formatDateKey(*earliest, zone);
}

} // namespace

// ---- change rules ----

void OnboardingDraft::setMaterialBatch(QList<OnboardingMaterialFile> batch)
{
    // The old batch is kept because both rules below compare what the files said before with what
    // they say now.
    const QList<OnboardingMaterialFile> old = std::exchange(materialBatch_, std::move(batch));
    if (studyTrack == OnboardingStudyTrack::professional_exam && professionalExamType) {
        const auto names = [&](const QList<OnboardingMaterialFile>& files) {
            return std::any_of(files.begin(), files.end(),
                               [&](const OnboardingMaterialFile& file) { return file.examName == professionalExamType; });
        };
        // The exam track is dropped only when a file of the old batch named this exam and no file
        // of the new one does. An exam the learner typed, which no file ever named, survives a
        // change of files.
        if (names(old) && !names(materialBatch_)) {
            studyTrack.reset();
            professionalExamType.reset();
        }
    }
    // Replacing or emptying a batch trims the focus by the old and new files. Going from no files
    // to some clears it outright, since a focus set before there were files cannot refer to them.
    if (!old.isEmpty() || materialBatch_.isEmpty())
        currentFocus = currentFocus ? currentFocus->removingMembers(old, materialBatch_) : std::nullopt;
    else
        currentFocus.reset();
}

void OnboardingDraft::setFirstUploadedSetId(std::optional<QString> setId)
{
    // Setting the same id again must leave the focus alone; a real change, including to or from no
    // set, drops it.
    if (setId == firstUploadedSetId_)
        return;
    firstUploadedSetId_ = std::move(setId);
    currentFocus.reset();
}

void OnboardingDraft::setUpcomingExams(QList<OnboardingExam> exams, const QDateTime& now, const QTimeZone& zone)
{
    // The exams are stored first because the focus's finish-by day is checked against the new
    // first exam, not the old one.
    upcomingExams_ = std::move(exams);
    if (currentFocus)
        currentFocus = currentFocus->droppingFinishByAfterFirstExam(todayKey(now, zone), upcomingExams_);
}

// ---- reads ----

std::optional<QString> OnboardingDraft::primaryExamDate() const
{
    // The first exam is the primary one by position alone, which is why syncPrimaryGoal prepends
    // and does not append.
    if (upcomingExams_.isEmpty())
        return std::nullopt;
    return upcomingExams_.first().examDate;
}

std::optional<QString> OnboardingDraft::firstExtractedSubject() const
{
    for (const OnboardingMaterialFile& file : materialBatch_)
        if (file.extractedSubject)
            return file.extractedSubject;
    return std::nullopt;
}

std::optional<QString> OnboardingDraft::firstMaterialExamName() const
{
    for (const OnboardingMaterialFile& file : materialBatch_)
        if (file.examName)
            return file.examName;
    return std::nullopt;
}

// Works through the checks in order and returns at the first that settles the step, so unfinished
// materials outrank study options, and those outrank a start without materials. The stored step is
// never trusted by itself: it is used only in combination with the state that step needs.
int OnboardingDraft::resumeStepIndex(const QDateTime& now, const QTimeZone& zone) const
{
    // Step numbers saved under an older flow are not carried over. A stored draft without a
    // version reads as version 1.
    if (flowVersion < currentFlowVersion)
        return 0;
    const bool examAhead = dateKeyIsAfterToday(primaryExamDate(), now, zone);
    // A prepared batch with an exam still ahead does not return here; it falls through to the
    // checks below.
    if (!materialBatch_.isEmpty()) {
        if (!materialPreparationComplete)
            return 0;
        if (!examAhead)
            return 1;
    }
    // Only steps 3 and 4 are resumed with study options, and both land on 3. Any other step starts
    // over, and the exam date plays no part.
    if (!studyOptionSelections.isEmpty())
        return lastStepIndex == 3 || lastStepIndex == 4 ? 3 : 0;
    if (noMaterialsYet)
        return 2;
    if (!hasMaterials())
        return 0;
    // The stored step is capped by what has been confirmed: a last step of 4 resumes at 2 once the
    // reading schedule is confirmed and at 1 before that. Without a coming exam it starts over.
    if (lastStepIndex > 0 && examAhead)
        return int(std::min<qint64>(lastStepIndex, readingScheduleConfirmed ? 2 : 1));
    return 0;
}

OnboardingDraft::DailyStudyBudget OnboardingDraft::dailyStudyBudget() const
{
    // The range is tested on the rounded double before the cast, because converting a value that
    // does not fit the integer type is undefined.
    const double exact = std::round(targetStudyHoursPerDay * 60);
    // Only hours set in memory can be out of range; they count as the default hour.
    const qint64 minutes = std::isfinite(exact) && std::abs(exact) < 1e15 ? qint64(exact) : 60;
    // Hours are derived back from whole minutes so that the two figures agree: 1.33 hours is 79.8
    // minutes, becomes 80, and is returned as 1.333 hours.
    return {minutes, double(minutes) / 60};
}

std::optional<OnboardingPlanShape> OnboardingDraft::planShape() const
{
    // pureLearningMode has a value before the learner has chosen anything, so it counts as a
    // choice only after confirmation.
    if (!readingScheduleConfirmed)
        return std::nullopt;
    return pureLearningMode ? OnboardingPlanShape::quizzesOnly : OnboardingPlanShape::scheduledReadingsAndQuizzes;
}

void OnboardingDraft::choosePlanShape(OnboardingPlanShape shape)
{
    // Confirming here is what makes planShape return the shape just chosen.
    readingScheduleConfirmed = true;
    aiStudyPlannerEnabled = true;
    pureLearningMode = shape == OnboardingPlanShape::quizzesOnly;
    // The date is discarded, not hidden: going back to scheduled readings later does not bring it
    // back.
    if (pureLearningMode)
        reviewStartDate.reset();
}

OnboardingAnswers OnboardingDraft::makeAnswers(const QDateTime& now, const QTimeZone& zone) const
{
    // Nothing below applies to study options, so a rule that must hold for both routes has to be
    // added in studyOptionAnswers as well.
    if (!studyOptionSelections.isEmpty())
        return studyOptionAnswers(zone);
    // The exam track always plans, even when the planner flag is off. The local value, not the
    // flag, must be used in the rest of the method.
    const bool plannerOn = studyTrack == OnboardingStudyTrack::professional_exam || aiStudyPlannerEnabled;
    OnboardingAnswers answers;

    // A learner without materials still gets a schedule for the goal they named.
    std::optional<QString> manualSubject;
    // All of these must hold before a schedule is made up: no uploaded set, a declared start
    // without materials, a track other than the free-form one, no schedules of its own and at
    // least one exam to take the date from. No track at all also qualifies, and then only the
    // separate subject name can supply the subject.
    if (!firstUploadedSetId_ && noMaterialsYet && studyTrack != OnboardingStudyTrack::other && courseSchedules.isEmpty()
        && !upcomingExams_.isEmpty()) {
        // An overlong goal counts as none here, so the subject name is tried next; if that is
        // missing too, no schedule is made up.
        manualSubject = trackGoalText();
        if (!manualSubject)
            manualSubject = nonEmptyTrimmed(noMaterialsSubjectName);
    }
    if (manualSubject) {
        AcademicDeadline deadline;
        // A vertical named "abc" gives the id "abc-public-exam".
        deadline.id = publicCurriculumVertical ? *publicCurriculumVertical + QStringLiteral("-public-exam")
                                               : QStringLiteral("no-materials-exam");
        deadline.title = QStringLiteral("Exam");
        deadline.kind = AcademicDeadlineKind::exam;
        deadline.date = upcomingExams_.first().examDate;
        answers.courseSchedules = {OnboardingSubjectSchedule::manual(*manualSubject, {deadline})};
    } else if (!firstUploadedSetId_) {
        // With an uploaded set the draft's own schedules are left out of the answers.
        answers.courseSchedules = courseSchedules;
    }

    // A review start date is sent only when the learner picked it: with materials, in quizzes-only
    // mode or with a mere suggestion it is left out. The first branch still passes on quizzes-only
    // mode, but only while the planner is on.
    if (hasMaterials() || pureLearningMode || reviewStartDateIsSuggested) {
        if (plannerOn && pureLearningMode)
            answers.pureLearningMode = true;
    } else if (plannerOn) {
        answers.reviewStartDate = nonEmptyTrimmed(reviewStartDate);
    }

    if (firstUploadedSetId_) {
        QList<OnboardingPageRange> ranges;
        // A range that ends before it starts is dropped, while a single page such as 4 to 4 stays.
        // The list is assigned even when nothing is left in it.
        for (const OnboardingPageRange& range : excludedParts)
            if (range.end >= range.start)
                ranges.append(range);
        answers.excludedPageRanges = ranges;
        // A focus matters only to a planned schedule with readings, and its finish-by day is
        // checked again because today may have moved on since it was set.
        if (plannerOn && !pureLearningMode && currentFocus)
            answers.currentFocus = currentFocus->withValidFinishBy(todayKey(now, zone), upcomingExams_);
    }

    answers.studyTrack = studyTrack;
    answers.major = nonEmptyTrimmed(major);
    answers.professionalExamType = nonEmptyTrimmed(professionalExamType);
    answers.learningGoal = nonEmptyTrimmed(learningGoal);
    // Sends the effective value, so an exam track reports the planner as on whatever the draft's
    // flag says.
    answers.aiStudyPlannerEnabled = plannerOn;
    answers.upcomingExams = upcomingExams_;
    answers.timeZone = QString::fromUtf8(zone.id());
    answers.publicCurriculumVertical = publicCurriculumVertical;
    answers.firstUploadedSetId = firstUploadedSetId_;
    answers.inferredCurriculumId = inferredCurriculumId;
    if (plannerOn) {
        const DailyStudyBudget budget = dailyStudyBudget();
        answers.studyBudget = OnboardingStudyBudget{budget.minutes};
        answers.targetStudyHoursPerDay = budget.hours;
        answers.weeklyStudyDays = weeklyStudyDays;
    }
    return answers;
}

std::optional<OnboardingTutor> OnboardingDraft::makeTutor() const
{
    // Schedule subjects come before the typed goal, and the first candidate that normalizes to a
    // subject wins. The goal is read through trackGoalField, so the length limit of trackGoalText
    // does not apply.
    QList<QString> candidates;
    for (const OnboardingSubjectSchedule& schedule : courseSchedules)
        candidates.append(schedule.subjectName);
    if (const auto* goal = trackGoalField(); goal && *goal)
        candidates.append(**goal);
    for (const QString& candidate : candidates)
        if (const auto subject = normalizedSubjectName(candidate))
            return OnboardingTutor::focusing(*subject);
    return std::nullopt;
}

void OnboardingDraft::applyInferredCurriculum(const std::optional<OnboardingCurriculum>& curriculum)
{
    if (!curriculum) {
        // The exam and track are withdrawn only if the exam is still the inferred name, so one the
        // learner typed over it stays. This has to run before the inferred name is reset below.
        if (inferredCurriculumDisplayName && inferredCurriculumDisplayName == professionalExamType) {
            professionalExamType.reset();
            studyTrack.reset();
        }
        inferredCurriculumId.reset();
        inferredCurriculumDisplayName.reset();
        return;
    }
    inferredCurriculumId = curriculum->id;
    inferredCurriculumDisplayName = curriculum->displayName;
    // Placeholders the catalogue writes for "none" do not make an exam.
    const auto counts = [](const std::optional<QString>& value) {
        static const QSet<QString> placeholders{QString(), QStringLiteral("null"), QStringLiteral("undefined"),
                                                QStringLiteral("n/a")};
        // Trimming and lowercasing come first, so " N/A " is recognised as a placeholder too.
        return value && !placeholders.contains(text::trimmed(*value).toLower());
    };
    // Either a real exam board or a real level makes this an exam; the curriculum's track and year
    // are not consulted. Otherwise only the inferred id and name change.
    if (counts(curriculum->examBoard) || counts(curriculum->level)) {
        studyTrack = OnboardingStudyTrack::professional_exam;
        professionalExamType = curriculum->displayName;
        aiStudyPlannerEnabled = true;
    }
}

// ---- the draft's goal ----

std::optional<QString>* OnboardingDraft::trackGoalField()
{
    // The const overload holds the one mapping from track to field. Casting its result back is
    // defined because this overload is called on a draft that is not const.
    return const_cast<std::optional<QString>*>(std::as_const(*this).trackGoalField());
}

const std::optional<QString>* OnboardingDraft::trackGoalField() const
{
    // A null pointer means no track is chosen; a pointer to an empty optional means the track is
    // chosen but has no text. Callers have to test both levels.
    if (!studyTrack)
        return nullptr;
    switch (*studyTrack) {
    case OnboardingStudyTrack::course_or_degree:
        return &major;
    case OnboardingStudyTrack::professional_exam:
        return &professionalExamType;
    case OnboardingStudyTrack::other:
        return &learningGoal;
    }
    return nullptr;
}

std::optional<QString> OnboardingDraft::trackGoalText() const
{
    const auto* field = trackGoalField();
    const auto text = field ? nonEmptyTrimmed(*field) : std::nullopt;
    // The limit applies to the trimmed text, counted in UTF-16 units, and a longer goal is treated
    // as missing instead of being cut.
    if (!text || text->size() > OnboardingGoal::textLimit)
        return std::nullopt;
    return text;
}

std::optional<QString> OnboardingDraft::materialGoalSuggestion() const
{
    if (!studyTrack)
        return std::nullopt;
    return *studyTrack == OnboardingStudyTrack::professional_exam ? firstMaterialExamName() : firstExtractedSubject();
}

void OnboardingDraft::selectStudyTrack(OnboardingStudyTrack track)
{
    // The old text is saved while studyTrack still names the old track, since both the field and
    // the key depend on it. An absent text removes the remembered one, so a goal the learner
    // cleared does not come back.
    if (const auto* old = trackGoalField()) {
        if (*old)
            typedStudyGoals.insert(*studyTrack, **old);
        else
            typedStudyGoals.remove(*studyTrack);
    }
    const std::optional<QString> remembered =
        typedStudyGoals.contains(track) ? std::optional(typedStudyGoals.value(track)) : std::nullopt;
    studyTrack = track;
    aiStudyPlannerEnabled = true;
    std::optional<QString>* field = trackGoalField();
    // Only the chosen track's field keeps a text; the texts of the others live on in
    // typedStudyGoals alone.
    for (std::optional<QString>* other : {&major, &professionalExamType, &learningGoal})
        if (other != field)
            other->reset();
    if (track != OnboardingStudyTrack::professional_exam)
        publicCurriculumVertical.reset();
    std::optional<QString> goal;
    // The first text that is not blank wins: what was typed for this track earlier, then what its
    // field already holds, then a suggestion from the files. A learner who goes from the major
    // "Biology" to the exam track and back therefore finds "Biology" again.
    for (const auto& candidate : {remembered, *field, materialGoalSuggestion()}) {
        if (candidate && !text::isBlank(*candidate)) {
            goal = candidate;
            break;
        }
    }
    *field = goal;
}

void OnboardingDraft::adoptExamTrackFromMaterials()
{
    // A track the learner has already chosen is never overridden by the files.
    if (!studyTrack && firstMaterialExamName())
        selectStudyTrack(OnboardingStudyTrack::professional_exam);
}

// Puts one goal exam at the front of the list and carries its day into the review start date and
// the first course's deadline. It can be called repeatedly, because each earlier goal entry is
// removed before the new one goes in.
void OnboardingDraft::syncPrimaryGoal(const QString& examDateKey, const QDateTime& now, const QTimeZone& zone)
{
    const QString primary = QString::fromUtf16(OnboardingGoal::primaryLabel);
    const QString suffix = QString::fromUtf16(OnboardingGoal::subjectLabelSuffix);
    QString label = primary;
    if (hasMaterials()) {
        // A subject read from the files takes precedence over the first schedule's name.
        std::optional<QString> subject = firstExtractedSubject();
        if (!subject && !courseSchedules.isEmpty())
            subject = courseSchedules.first().subjectName;
        label = primaryGoalLabel(subject);
    }
    identityGoalDate.reset();
    QList<OnboardingExam> exams = upcomingExams_;
    // Both label forms are removed because the label changes as materials come and go; matching
    // only the current one would leave an old goal behind. An exam whose label merely ends in the
    // suffix is removed as well, and all others keep their order after the goal.
    exams.removeIf([&](const OnboardingExam& exam) { return exam.label == primary || exam.label.endsWith(suffix); });
    exams.prepend({label, examDateKey});
    // Going through the setter has the focus's finish-by day checked against the new goal.
    setUpcomingExams(std::move(exams), now, zone);

    if (!studyOptionSelections.isEmpty()) {
        // A suggested date follows the goal each time; one the learner picked is replaced only
        // when it is not valid for the new day, and from then on counts as suggested.
        if (reviewStartDateIsSuggested || !isReviewStartDateValid(reviewStartDate, examDateKey, now, zone)) {
            reviewStartDate = suggestReviewStartDate(examDateKey, now, zone);
            reviewStartDateIsSuggested = true;
        }
    }

    if (!courseSchedules.isEmpty()) {
        OnboardingSubjectSchedule& first = courseSchedules.first();
        const QString id = QString::fromUtf16(OnboardingGoal::primaryDeadlineId);
        // The goal's deadline is found by its fixed id, so moving the goal replaces it and leaves
        // the course's other deadlines untouched.
        first.deadlines.removeIf([&](const AcademicDeadline& deadline) { return deadline.id == id; });
        AcademicDeadline deadline;
        deadline.id = id;
        deadline.title = first.subjectName + QString::fromUtf16(OnboardingGoal::deadlineTitleSuffix);
        deadline.kind = AcademicDeadlineKind::exam;
        deadline.date = examDateKey;
        first.deadlines.prepend(deadline);
    }
}

void OnboardingDraft::startWithoutMaterials(const QDateTime& now, const QTimeZone& zone)
{
    // Without selections, makeAnswers takes the general route and syncPrimaryGoal leaves the
    // review date alone, which is why that date is set explicitly at the end.
    studyOptionSelections.clear();
    setFirstUploadedSetId(std::nullopt);
    publicCurriculumVertical.reset();
    curriculumInference.reset();
    // This may reset the study track, so it has to come before the exam track is set below.
    applyInferredCurriculum(std::nullopt);
    noMaterialsYet = true;
    materialFileNames.clear();
    courseSchedules.clear();
    studyTrack = OnboardingStudyTrack::professional_exam;
    readingScheduleConfirmed = true;
    aiStudyPlannerEnabled = true;
    pureLearningMode = false;
    const QString goal = formatDateKey(defaultGoalDate(now, zone), zone);
    syncPrimaryGoal(goal, now, zone);
    reviewStartDate = suggestReviewStartDate(goal, now, zone);
    // Marked as suggested, the date is shown by the draft but not sent by makeAnswers.
    reviewStartDateIsSuggested = true;
}

std::optional<QString> OnboardingDraft::knownProfessionalExam() const
{
    const auto typed = nonEmptyTrimmed(professionalExamType);
    return typed ? matchKnownProfessionalExam(*typed) : std::nullopt;
}

void OnboardingDraft::setKnownProfessionalExam(const std::optional<QString>& exam)
{
    // Passing no exam clears the field only when it holds a recognised exam, so free text the
    // learner typed is kept.
    if (exam)
        professionalExamType = exam;
    else if (knownProfessionalExam())
        professionalExamType.reset();
}

// ---- study options ----

void OnboardingDraft::applyStudyOptionSelections(QList<OnboardingStudySelection> selections, const QDateTime& now,
                                                 const QTimeZone& zone)
{
    // Stored first, because the steps below, syncPrimaryGoal among them, look at the member and
    // the parameter has been moved from.
    studyOptionSelections = std::move(selections);
    setFirstUploadedSetId(std::nullopt);
    publicCurriculumVertical.reset();
    inferredCurriculumId.reset();
    inferredCurriculumDisplayName.reset();
    curriculumInference.reset();
    noMaterialsYet = false;
    noMaterialsSubjectName.reset();
    materialFileNames.clear();
    courseSchedules.clear();
    // Emptying the list means the goal added at the end is the only exam left.
    setUpcomingExams({}, now, zone);
    reviewStartDate.reset();
    readingScheduleConfirmed = false;
    if (studyOptionSelections.isEmpty()) {
        studyTrack.reset();
        professionalExamType.reset();
    } else {
        studyTrack = OnboardingStudyTrack::professional_exam;
        // With several options the first one stands for all of them, so their order matters.
        professionalExamType = studyOptionSelections.first().option.subjectName;
    }
    aiStudyPlannerEnabled = true;
    pureLearningMode = false;
    // Clearing the options ends with no track, no exam and no goal date.
    if (studyOptionSelections.isEmpty())
        return;
    // The provisional goal is 55 days ahead, counted in the learner's zone so that the day matches
    // their calendar.
    const QDateTime goal = now.toTimeZone(zone).addDays(55);
    if (!goal.isValid())
        return;
    // Set before the sync so that it fills in the review date that was cleared above.
    reviewStartDateIsSuggested = true;
    syncPrimaryGoal(formatDateKey(goal, zone), now, zone);
}

OnboardingAnswers OnboardingDraft::studyOptionAnswers(const QTimeZone& zone) const
{
    OnboardingAnswers answers;
    QList<QString> ids;
    for (const OnboardingStudySelection& selection : studyOptionSelections)
        ids.append(selection.id());
    answers.studyOptionIds = ids;
    answers.studyTrack = OnboardingStudyTrack::professional_exam;
    if (!studyOptionSelections.isEmpty())
        answers.professionalExamType = studyOptionSelections.first().option.subjectName;
    answers.aiStudyPlannerEnabled = true;
    // Only a date the learner picked is sent.
    if (!reviewStartDateIsSuggested)
        answers.reviewStartDate = reviewStartDate;
    // All options share the primary exam's day, and the draft's other exams are not sent. Without
    // an exam neither exams nor schedules are added. An option "bio" named "Biology" gives the
    // exam "Biology: Exam" and the deadline id "bio-exam".
    if (const auto examDate = primaryExamDate()) {
        for (const OnboardingStudySelection& selection : studyOptionSelections) {
            const OnboardingStudyOption& option = selection.option;
            answers.upcomingExams.append({option.subjectName + QStringLiteral(": Exam"), *examDate});
            AcademicDeadline deadline;
            deadline.id = option.id + QStringLiteral("-exam");
            deadline.title = QStringLiteral("Exam");
            deadline.kind = AcademicDeadlineKind::exam;
            deadline.date = *examDate;
            answers.courseSchedules.append(OnboardingSubjectSchedule::manual(option.subjectName, {deadline}));
        }
    }
    answers.timeZone = QString::fromUtf8(zone.id());
    // One option that is not exam-only is enough to send the study budget; when all are exam-only,
    // no budget, hours or weekly days go out.
    const bool studies = std::any_of(studyOptionSelections.begin(), studyOptionSelections.end(),
                                     [](const OnboardingStudySelection& s) { return s.option.examOnly != true; });
    if (studies) {
        const DailyStudyBudget budget = dailyStudyBudget();
        answers.studyBudget = OnboardingStudyBudget{budget.minutes};
        answers.targetStudyHoursPerDay = budget.hours;
        answers.weeklyStudyDays = weeklyStudyDays;
    }
    return answers;
}

// ---- JSON ----

OnboardingDraft OnboardingDraft::fromJson(const QJsonValue& value, const QDateTime& now, const QTimeZone& zone)
{
    const json::Reader in(value);
    OnboardingDraft draft;
    draft.studyOptionSelections = in.value<QList<OnboardingStudySelection>>("studyOptionSelections", {});
    // The guarded members are assigned directly, here and below, because their setters treat a
    // value as a change and could drop the stored focus or track.
    draft.materialBatch_ = in.value<QList<OnboardingMaterialFile>>("materialBatch", {});
    draft.materialPreparationComplete = in.value<bool>("materialPreparationComplete", {});
    draft.firstUploadedSetId_ = in.optional<QString>("firstUploadedSetId");
    draft.inferredCurriculumId = in.optional<QString>("inferredCurriculumId");
    draft.inferredCurriculumDisplayName = in.optional<QString>("inferredCurriculumDisplayName");
    draft.curriculumInference = in.optional<OnboardingCurriculumResolution>("curriculumInference");
    draft.publicCurriculumVertical = in.optional<QString>("publicCurriculumVertical");
    draft.reviewStartDateIsSuggested = in.value<bool>("reviewStartDateIsSuggested", {});
    draft.identityGoalDate = in.optional<QString>("identityGoalDate");
    // Repair happens on reading only: toJson writes the hours as held, so 9 is stored as 9 and
    // comes back as 8.
    draft.targetStudyHoursPerDay = repairedHours(in.value<double>("targetStudyHoursPerDay", 1.0));
    draft.weeklyStudyDays = repairedWeeklyDays(in.value<qint64>("weeklyStudyDays", 5));
    draft.excludedParts = in.value<QList<OnboardingPageRange>>("excludedParts", {});
    if (in.contains("currentFocus")) {
        try {
            draft.currentFocus = OnboardingCurrentFocusAnswer::fromJson(in.raw("currentFocus"));
        } catch (const DecodingError&) {
            // An unreadable focus is asked again rather than losing the whole draft.
        }
    }
    draft.flowVersion = in.value<qint64>("flowVersion", 1);
    draft.lastStepIndex = in.value<qint64>("lastStepIndex", {});
    draft.studyTrack = in.optional<OnboardingStudyTrack>("studyTrack");
    draft.major = resolveRetiredTrackMajor(in.optional<QString>("major"), in);
    draft.professionalExamType = in.optional<QString>("professionalExamType");
    draft.learningGoal = in.optional<QString>("learningGoal");
    draft.courseSchedules = in.value<QList<OnboardingSubjectSchedule>>("courseSchedules", {});
    draft.upcomingExams_ = in.value<QList<OnboardingExam>>("upcomingExams", {});
    draft.reviewStartDate = in.optional<QString>("reviewStartDate");
    draft.coachingStyle = in.optional<OnboardingCoachingStyle>("coachingStyle");
    draft.motivationPhrase = in.optional<QString>("motivationPhrase");
    draft.materialFileNames = in.value<QList<QString>>("materialFileNames", {});
    draft.noMaterialsYet = in.value<bool>("noMaterialsYet", {});
    draft.noMaterialsSubjectName = in.optional<QString>("noMaterialsSubjectName");
    draft.readingScheduleConfirmed = in.value<bool>("readingScheduleConfirmed", {});
    draft.aiStudyPlannerEnabled = in.value<bool>("aiStudyPlannerEnabled", true);
    draft.pureLearningMode = in.value<bool>("pureLearningMode", {});
    draft.notificationReminderHour = in.optional<qint64>("notificationReminderHour");
    draft.notificationQuietHoursEnabled = in.optional<bool>("notificationQuietHoursEnabled");

    // Runs last because syncPrimaryGoal reads the materials, schedules and review date loaded
    // above. A draft that already has exams is left as stored.
    if (!draft.studyOptionSelections.isEmpty() && draft.upcomingExams_.isEmpty())
        if (const auto examDate = legacyExamDateKey(in, zone))
            draft.syncPrimaryGoal(*examDate, now, zone);
    return draft;
}

QJsonValue OnboardingDraft::toJson() const
{
    // The names must match those read in fromJson, or a value is lost on the next load.
    // typedStudyGoals is not written, so goals remembered for other tracks do not outlive the
    // session.
    return json::Writer()
        .set("studyOptionSelections", studyOptionSelections)
        .set("materialBatch", materialBatch_)
        .set("materialPreparationComplete", materialPreparationComplete)
        .setIfPresent("firstUploadedSetId", firstUploadedSetId_)
        .setIfPresent("inferredCurriculumId", inferredCurriculumId)
        .setIfPresent("inferredCurriculumDisplayName", inferredCurriculumDisplayName)
        .setIfPresent("curriculumInference", curriculumInference)
        .setIfPresent("publicCurriculumVertical", publicCurriculumVertical)
        .set("reviewStartDateIsSuggested", reviewStartDateIsSuggested)
        .set("targetStudyHoursPerDay", targetStudyHoursPerDay)
        .set("weeklyStudyDays", weeklyStudyDays)
        .set("excludedParts", excludedParts)
        .setIfPresent("currentFocus", currentFocus)
        .setIfPresent("identityGoalDate", identityGoalDate)
        .set("flowVersion", flowVersion)
        .set("lastStepIndex", lastStepIndex)
        .setIfPresent("studyTrack", studyTrack)
        .setIfPresent("major", major)
        .setIfPresent("professionalExamType", professionalExamType)
        .setIfPresent("learningGoal", learningGoal)
        .set("courseSchedules", courseSchedules)
        .set("upcomingExams", upcomingExams_)
        .setIfPresent("reviewStartDate", reviewStartDate)
        .setIfPresent("coachingStyle", coachingStyle)
        .setIfPresent("motivationPhrase", motivationPhrase)
        .set("materialFileNames", materialFileNames)
        .set("noMaterialsYet", noMaterialsYet)
        .setIfPresent("noMaterialsSubjectName", noMaterialsSubjectName)
        .set("readingScheduleConfirmed", readingScheduleConfirmed)
        .set("aiStudyPlannerEnabled", aiStudyPlannerEnabled)
        .set("pureLearningMode", pureLearningMode)
        .setIfPresent("notificationReminderHour", notificationReminderHour)
        .setIfPresent("notificationQuietHoursEnabled", notificationQuietHoursEnabled)
        .value();
}

size_t qHash(const OnboardingDraft& draft, size_t seed)
{
    // Hashed over its stored form and the goals typed per track, which the stored form leaves out.
    seed = qHash(json::toCompactJson(draft.toJson()), seed);
    // Each goal is folded into the running seed, so the result depends on the order in which the
    // container yields its entries.
    for (auto it = draft.typedStudyGoals.begin(); it != draft.typedStudyGoals.end(); ++it)
        seed = qHashMulti(seed, int(it.key()), it.value());
    return seed;
}

} // namespace sorvel
