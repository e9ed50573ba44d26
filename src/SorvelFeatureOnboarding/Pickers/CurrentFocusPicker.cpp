/*
 * Lets the learner set the draft's current focus: the whole book, or a set of files and chapters
 * with an optional finish-by day. A click edits the draft through the step context and asks for a
 * refresh, which queues one render on the event loop. The render reads the draft again and sets
 * the widgets from it, so no widget is the source of truth. The fixed widgets are made once in the
 * constructor, and the rows come and go by member key. The inline date field and the calendar
 * sheet both store their day through setFinishBy.
 */
#include "SorvelFeatureOnboarding/Pickers/CurrentFocusPicker.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The day depends on the zone: 23:30 UTC on the 4th is already the 5th at UTC+9. Callers pass the
// step's zone throughout, so keys and days agree.
QDate dayOf(const QDateTime& moment, const QTimeZone& zone) { return moment.toTimeZone(zone).date(); }

// A day key rather than a QDate, since the exam and finish-by checks in the domain take keys.
QString today(const QDateTime& now, const QTimeZone& zone) { return PlannerStudyDay::dayKey(now, zone); }

QString memberKey(const OnboardingFocusMember& member)
{
    // A file's key is its hash alone, and a chapter adds its zero-based pages: pages 3 to 8 give
    // "hash:3-8". A start without an end repeats the start, as "hash:3-3".
    return member.start ? QStringLiteral("%1:%2-%3").arg(member.fileHash).arg(*member.start).arg(member.end.value_or(*member.start))
                        : member.fileHash;
}

// A file's or a chapter's row (a chapter indented under its file, with its pages), kept while the
// choices hold its member and set again in place.
class FocusRow final : public QWidget {
public:
    // The kind of row is fixed here: a file's row never gets a pages label. That works because a
    // file and its chapters have different keys, so a row is not reused for the other kind.
    explicit FocusRow(bool part)
    {
        // The indent lies outside the card, so the 24 in front of a chapter is not part of what
        // can be clicked.
        auto* indent = new QHBoxLayout(this);
        indent->setContentsMargins(part ? 24 : 0, 0, 0, 0);
        card_ = new OnboardingChoiceCard({.fill = ThemeColor(), .selectedFill = ThemeColor(), .radius = 8, .padding = 0, .minimumHeight = 44});
        card_->setObjectName(QStringLiteral("onboarding.currentFocus.row"));
        card_->contentLayout()->setContentsMargins(0, 4, 0, 4);
        card_->contentLayout()->setSpacing(16);
        mark_ = new SymbolView(QStringLiteral("square"), onboardingFont(TextStyle::title3), C::border());
        card_->contentLayout()->addWidget(mark_);
        title_ = part ? onboardingLabel(QString(), TextStyle::subheadline, Weight::regular, C::textPrimary())
                      : onboardingLabel(QString(), TextStyle::callout, Weight::semibold, C::textPrimary());
        title_->setMaximumLines(2);
        card_->contentLayout()->addWidget(title_, 1);
        if (part) {
            pages_ = onboardingLabel(QString(), TextStyle::footnote, Weight::regular, C::textSecondary());
            pages_->setWrap(false);
            card_->contentLayout()->addWidget(pages_);
        }
        indent->addWidget(card_);
    }

    OnboardingChoiceCard* card() const { return card_; }

    // Brings a new or a kept row up to date. The title goes both to the card, as its button text,
    // and to the label inside it, and the two have to change together.
    void set(const QString& title, const std::optional<QString>& pages, bool selected)
    {
        card_->setText(title);
        card_->setSelected(selected);
        mark_->setSymbol(selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
        mark_->setColor(selected ? C::accentText() : C::border());
        title_->setText(title);
        // Both are checked: a file's row has no label to set, and its member brings no page text.
        if (pages_ && pages)
            pages_->setText(*pages);
    }

private:
    OnboardingChoiceCard* card_ = nullptr;
    SymbolView* mark_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* pages_ = nullptr;
};
} // namespace

// The widgets have to exist before the first render, which uses them unchecked. Until setSources
// is called there is no preview and no library, so that render has just the draft's own material
// batch to make choices from.
CurrentFocusPicker::CurrentFocusPicker(OnboardingStepContext context, QWidget* parent) : QWidget(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("onboarding.currentFocus"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
    render();
}

// Built once: a change of the draft or of the sources sets what is shown, so the keyboard and the
// rows stay where the learner left them.
void CurrentFocusPicker::build()
{
    // Everything sits in one inner widget, so render can hide the whole content while the picker
    // itself stays in its parent's layout.
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(onboardingLabel(onboardingText("What are you working on now?"), TextStyle::title, Weight::bold, C::textPrimary()));

    whole_ = new OnboardingChoiceCard({.fill = C::surface(),
                                       .selectedFill = C::accentTint(),
                                       .stroke = C::border(),
                                       .selectedStroke = C::accent(),
                                       .radius = 12,
                                       .padding = 16});
    whole_->setObjectName(QStringLiteral("onboarding.currentFocus.skip"));
    whole_->setText(onboardingText("Whole book, in order"));
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    textColumn->addWidget(onboardingLabel(onboardingText("Whole book, in order"), TextStyle::callout, Weight::semibold, C::textPrimary()));
    textColumn->addWidget(onboardingLabel(onboardingText("You can pick focuses later on the Plan tab."), TextStyle::footnote,
                                          Weight::regular, C::textSecondary()));
    whole_->contentLayout()->setSpacing(16);
    whole_->contentLayout()->addWidget(texts, 1);
    wholeMark_ = new SymbolView(QStringLiteral("circle"), onboardingFont(TextStyle::title2), C::border());
    whole_->contentLayout()->addWidget(wholeMark_, 0, Qt::AlignTop);
    // Replaces the whole answer, so chosen files and chapters go, and their finish-by day with
    // them. A second click stores the same answer again and does not undo it.
    connect(whole_, &QAbstractButton::clicked, this, [this] {
        context_.edit([](OnboardingDraft& d) { d.currentFocus = OnboardingCurrentFocusAnswer::skip(); });
        refresh();
    });
    column->addWidget(whole_);
    column->addWidget(onboardingLabel(onboardingText("Or pick the files or chapters you're on now:"), TextStyle::subheadline,
                                      Weight::regular, C::textSecondary()));
    list_ = new SorvelKeyedBox;
    list_->setSpacing(0);
    column->addWidget(list_);

    const QString label = onboardingText("Finish these by (optional)");
    // Holds two alternatives, the heading with its button and the row with the date field. Render
    // shows one of them, depending on whether there is a day to show.
    finish_ = new QWidget;
    auto* finish = new QVBoxLayout(finish_);
    finish->setContentsMargins(0, 6, 0, 0);
    finish->setSpacing(6);
    chooseHeading_ = onboardingLabel(label, TextStyle::subheadline, Weight::semibold, C::textPrimary());
    finish->addWidget(chooseHeading_);
    choose_ = new SorvelButton(onboardingText("Choose a date"), SorvelSecondaryButtonStyle{});
    choose_->setObjectName(QStringLiteral("onboarding.currentFocus.finishBy"));
    choose_->setSymbol(QStringLiteral("calendar"));
    choose_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(choose_, &QAbstractButton::clicked, this, &CurrentFocusPicker::openSheet);
    finish->addWidget(choose_);
    dateRow_ = new QWidget;
    auto* row = new QHBoxLayout(dateRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The row has its own copy of the label beside the field, which is why the heading above is
    // hidden together with the button.
    row->addWidget(onboardingLabel(label, TextStyle::subheadline, Weight::semibold, C::textPrimary()), 1);
    date_ = new QDateEdit;
    date_->setObjectName(QStringLiteral("onboarding.currentFocus.finishByDate"));
    date_->setAccessibleName(label);
    SorvelCalendar::useIn(date_);
    // A change in the field is stored at once, with no confirming step. The signal also comes when
    // code sets the date, so render has to silence it.
    connect(date_, &QDateEdit::dateChanged, this, [this](QDate day) { setFinishBy(day); });
    row->addWidget(date_);
    auto* clear = new SorvelButton(onboardingText("Clear"), SorvelTextButtonStyle{});
    clear->setObjectName(QStringLiteral("onboarding.currentFocus.clear"));
    connect(clear, &QAbstractButton::clicked, this, [this] { setFinishBy(std::nullopt); });
    row->addWidget(clear);
    finish->addWidget(dateRow_);
    column->addWidget(finish_);
    layout_->addWidget(content_);
}

// Both are kept as members because the render that uses them runs later, after the caller has
// returned. Two calls before that render give one redraw, with the later sources.
void CurrentFocusPicker::setSources(std::optional<OnboardingPlanPreview::Ready> preview, QList<SetFile> library)
{
    preview_ = std::move(preview);
    library_ = std::move(library);
    refresh();
}

// With today's study day on the 10th and exams on the 5th and the 24th, the range is the 10th to
// the 24th. Without an exam ahead the second value is empty.
std::pair<QDate, std::optional<QDate>> CurrentFocusPicker::finishByRange(const OnboardingDraft& draft, const QDateTime& now,
                                                                         const QTimeZone& zone)
{
    // The first day is taken from the study day's key, not straight from the clock, so it matches
    // the key that finishByDate checks a stored day against. The clock's own day is a fallback for
    // a key that doesn't parse.
    const QString key = today(now, zone);
    const std::optional<QDateTime> start = parseDateKey(key, zone);
    const QDate lower = start ? dayOf(*start, zone) : dayOf(now, zone);
    std::optional<QDate> upper;
    // The end is never before the start: an exam today gives a range of one day.
    if (const auto exam = parseDateKey(OnboardingCurrentFocus::earliestExamDateKey(draft.upcomingExams(), key), zone))
        upper = std::max(lower, dayOf(*exam, zone));
    return {lower, upper};
}

// No answer and the whole book both have no focus, and so no day. The draft is only read here: a
// day that is no longer valid is left out of the display but stays stored.
std::optional<QDate> CurrentFocusPicker::finishByDate(const OnboardingDraft& draft, const QDateTime& now, const QTimeZone& zone)
{
    const OnboardingCurrentFocus* focus = draft.currentFocus ? draft.currentFocus->focus() : nullptr;
    if (!focus)
        return std::nullopt;
    const auto kept = focus->withValidFinishBy(today(now, zone), draft.upcomingExams()).finishBy;
    const auto day = parseDateKey(kept, zone);
    return day ? std::optional(dayOf(*day, zone)) : std::nullopt;
}

// The part's pages are zero-based and its end is included, so 1 is added to both: 3 and 8 give "pp
// 4–9", while 3 and 3 give "pp 4". The dash is U+2013.
QString CurrentFocusPicker::pageRangeText(const OnboardingPlanPreview::Part& part)
{
    const QString start = QString::number(part.pageStart + 1);
    const QString pages = part.pageStart == part.pageEnd ? start : start + QChar(0x2013) + QString::number(part.pageEnd + 1);
    return onboardingText("pp %1").arg(pages);
}

// The present answer goes in with the member, so the new one can build on what was chosen. The
// member is captured by reference, which needs the edit to run before this call returns.
void CurrentFocusPicker::toggle(const OnboardingFocusMember& member)
{
    context_.edit([&](OnboardingDraft& draft) { draft.currentFocus = OnboardingCurrentFocusAnswer::toggleMember(member, draft.currentFocus); });
    refresh();
}

// Stores the day as a key made from its first moment in the step's zone, the same zone
// finishByDate reads it in, so the same day comes back. An empty day becomes an empty key.
void CurrentFocusPicker::setFinishBy(std::optional<QDate> day)
{
    const std::optional<QString> key = day ? std::optional(formatDateKey(day->startOfDay(context_.zone), context_.zone)) : std::nullopt;
    context_.edit([&](OnboardingDraft& draft) {
        // A finish-by day belongs to a focus. With no answer or the whole book chosen the day is
        // dropped, though a redraw is still queued.
        if (draft.currentFocus && draft.currentFocus->focus())
            draft.currentFocus = draft.currentFocus->settingFinishBy(key);
    });
    refresh();
}

// Three calls in a row give one render: the first sets the flag and starts the timer, the others
// see the flag and return. The wait matters because a call can come from a row's own click, and
// the render may remove that row. With the picker as its context, the timer does nothing once the
// picker is gone.
void CurrentFocusPicker::refresh()
{
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so a refresh asked for during the render queues another
        // instead of being lost.
        renderQueued_ = false;
        render();
    });
}

// Works from one copy of the draft, so all parts show the same state. The focus pointer points
// into that local copy and must not be kept beyond this call.
void CurrentFocusPicker::render()
{
    const OnboardingDraft draft = context_.read();
    const QList<OnboardingFocusChoice> choices =
        OnboardingFocusChoice::makeChoices(preview_ ? &*preview_ : nullptr, draft.materialBatch(), library_);
    const OnboardingCurrentFocus* focus = draft.currentFocus ? draft.currentFocus->focus() : nullptr;

    // There are three states: no answer, the whole book, or a focus. With no answer neither this
    // card nor a row is marked.
    const bool skip = draft.currentFocus && draft.currentFocus->isSkip();
    whole_->setSelected(skip);
    wholeMark_->setSymbol(skip ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    wholeMark_->setColor(skip ? C::accentText() : C::border());

    // The rows in the choices' order, each kept for its member while the choices hold it (a
    // member's key tells a file's row from a chapter's).
    struct Shown {
        OnboardingFocusMember member;
        QString title;
        std::optional<QString> pages;
    };
    QList<Shown> listed;
    for (const OnboardingFocusChoice& choice : choices) {
        // A file comes first and its chapters follow, so a file with two chapters gives three
        // rows. Having no page text is what marks a file's entry below.
        listed.append({{.fileHash = choice.fileHash, .start = std::nullopt, .end = std::nullopt}, choice.title, std::nullopt});
        for (const OnboardingPlanPreview::Part& part : choice.parts)
            listed.append({{.fileHash = choice.fileHash, .start = part.pageStart, .end = part.pageEnd}, part.title, pageRangeText(part)});
    }
    // Used for rows just made and for rows kept, so both end up showing the same state.
    const auto update = [&](FocusRow& row, const Shown& each) {
        row.set(each.title, each.pages, focus && focus->containsMember(each.member));
    };
    list_->setRows(
        listed, [](const Shown& each) { return memberKey(each.member); },
        [&](const Shown& each) {
            auto* row = new FocusRow(each.pages.has_value());
            // The member is copied into the handler and stays right for the row's life, since its
            // hash and pages make up the key the row is kept by.
            connect(row->card(), &QAbstractButton::clicked, this, [this, member = each.member] { toggle(member); });
            update(*row, each);
            return row;
        },
        update);

    finish_->setVisible(focus != nullptr);
    const auto shown = finishByDate(draft, context_.now(), context_.zone);
    chooseHeading_->setVisible(!shown);
    choose_->setVisible(!shown);
    dateRow_->setVisible(shown.has_value());
    if (shown) {
        // Setting the range can move the date, and both calls can report a change. Without the
        // blocker that would go to setFinishBy, edit the draft and queue another render.
        const QSignalBlocker quiet(date_);
        const auto [lower, upper] = finishByRange(draft, context_.now(), context_.zone);
        // The range goes first, because the field holds a date to the range it has at that moment.
        // It needs some last day, so a range without an end runs to the end of the year 9999.
        date_->setDateRange(lower, upper.value_or(QDate(9999, 12, 31)));
        date_->setDate(*shown);
    }
    // Nothing at all, not even the heading, without a file to offer.
    content_->setVisible(!choices.isEmpty());
}

// A click while the sheet is open does nothing. The body is made afresh for each opening, with the
// range as it stands then.
void CurrentFocusPicker::openSheet()
{
    if (sheet_)
        return;
    const QString label = onboardingText("Finish these by (optional)");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* heading = onboardingLabel(label, TextStyle::headline, Weight::semibold, C::textPrimary());
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* calendar = new SorvelCalendar;
    calendar->setObjectName(QStringLiteral("onboarding.currentFocus.calendar"));
    calendar->setAccessibleName(label);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const auto [lower, upper] = finishByRange(context_.read(), context_.now(), context_.zone);
    calendar->setMinimumDate(lower);
    // Without an exam ahead the calendar keeps its own last day.
    if (upper)
        calendar->setMaximumDate(*upper);
    // The range's first day is picked at once, so "Done" is on from the start.
    calendar->setSelectedDate(lower);
    column->addWidget(calendar);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* cancel = new SorvelButton(onboardingText("Cancel"), SorvelSecondaryButtonStyle{});
    cancel->setObjectName(QStringLiteral("onboarding.currentFocus.cancel"));
    auto* done = new SorvelButton(onboardingText("Done"), SorvelPrimaryButtonStyle{});
    done->setObjectName(QStringLiteral("onboarding.currentFocus.done"));
    row->addWidget(cancel, 1);
    row->addWidget(done, 1);
    column->addLayout(row);
    body->setAccessibleName(label);
    sheet_ = presentTitledSheet(this, QStringLiteral("onboarding.currentFocus.sheet"), QString(), body, {}, SorvelSheetClose::inContent);
    connect(cancel, &QAbstractButton::clicked, this, [this] { sheet_.dismiss(); });
    // The date is read before the sheet is dismissed, as the calendar belongs to the sheet's body.
    // Pressing Done without touching the calendar stores the first day of the range.
    connect(done, &QAbstractButton::clicked, this, [this, calendar] {
        setFinishBy(calendar->selectedDate());
        sheet_.dismiss();
    });
    // Asked for once the sheet is presented, so the arrow keys move the day straight away.
    calendar->setFocus();
}

// Follows the order of the list's keys. The cards belong to their rows, so a pointer from here is
// good only until a render drops its row.
QList<OnboardingChoiceCard*> CurrentFocusPicker::rows() const
{
    QList<OnboardingChoiceCard*> cards;
    cards.reserve(list_->keys().size());
    for (const QString& key : list_->keys())
        if (auto* row = list_->row<FocusRow>(key))
            cards.append(row->card());
    return cards;
}

// Null while no sheet is open.
QWidget* CurrentFocusPicker::sheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

} // namespace sorvel

#include "moc_CurrentFocusPicker.cpp"
