#include "SorvelFeatureOnboarding/Pickers/CurrentFocusPicker.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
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
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

QDate dayOf(const QDateTime& moment, const QTimeZone& zone) { return moment.toTimeZone(zone).date(); }

QString today(const QDateTime& now, const QTimeZone& zone) { return PlannerStudyDay::dayKey(now, zone); }

// A row of the list: a box, the title and, for a part, its pages.
OnboardingChoiceCard* choiceRow(const QString& title, const std::optional<QString>& pages, bool selected)
{
    auto* row = new OnboardingChoiceCard({.fill = ThemeColor(), .selectedFill = ThemeColor(), .radius = 8, .padding = 0, .minimumHeight = 44});
    row->setText(title);
    row->setSelected(selected);
    row->contentLayout()->setContentsMargins(0, 4, 0, 4);
    row->contentLayout()->setSpacing(16);
    row->contentLayout()->addWidget(new SymbolView(selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                                   onboardingFont(TextStyle::title3), selected ? C::accentText() : C::border()));
    auto* name = pages ? onboardingLabel(title, TextStyle::subheadline, Weight::regular, C::textPrimary())
                       : onboardingLabel(title, TextStyle::callout, Weight::semibold, C::textPrimary());
    name->setMaximumLines(2);
    row->contentLayout()->addWidget(name, 1);
    if (pages) {
        auto* range = onboardingLabel(*pages, TextStyle::footnote, Weight::regular, C::textSecondary());
        range->setWrap(false);
        row->contentLayout()->addWidget(range);
    }
    return row;
}
} // namespace

CurrentFocusPicker::CurrentFocusPicker(OnboardingStepContext context, QWidget* parent) : QWidget(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("onboarding.currentFocus"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

void CurrentFocusPicker::setSources(std::optional<OnboardingPlanPreview::Ready> preview, QList<SetFile> library)
{
    preview_ = std::move(preview);
    library_ = std::move(library);
    refresh();
}

std::pair<QDate, std::optional<QDate>> CurrentFocusPicker::finishByRange(const OnboardingDraft& draft, const QDateTime& now,
                                                                         const QTimeZone& zone)
{
    const QString key = today(now, zone);
    const std::optional<QDateTime> start = parseDateKey(key, zone);
    const QDate lower = start ? dayOf(*start, zone) : dayOf(now, zone);
    std::optional<QDate> upper;
    if (const auto exam = parseDateKey(OnboardingCurrentFocus::earliestExamDateKey(draft.upcomingExams(), key), zone))
        upper = std::max(lower, dayOf(*exam, zone));
    return {lower, upper};
}

std::optional<QDate> CurrentFocusPicker::finishByDate(const OnboardingDraft& draft, const QDateTime& now, const QTimeZone& zone)
{
    const OnboardingCurrentFocus* focus = draft.currentFocus ? draft.currentFocus->focus() : nullptr;
    if (!focus)
        return std::nullopt;
    const auto kept = focus->withValidFinishBy(today(now, zone), draft.upcomingExams()).finishBy;
    const auto day = parseDateKey(kept, zone);
    return day ? std::optional(dayOf(*day, zone)) : std::nullopt;
}

QString CurrentFocusPicker::pageRangeText(const OnboardingPlanPreview::Part& part)
{
    const QString start = QString::number(part.pageStart + 1);
    const QString pages = part.pageStart == part.pageEnd ? start : start + QChar(0x2013) + QString::number(part.pageEnd + 1);
    return onboardingText("pp %1").arg(pages);
}

void CurrentFocusPicker::toggle(const OnboardingFocusMember& member)
{
    context_.edit([&](OnboardingDraft& draft) { draft.currentFocus = OnboardingCurrentFocusAnswer::toggleMember(member, draft.currentFocus); });
    refresh();
}

void CurrentFocusPicker::setFinishBy(std::optional<QDate> day)
{
    const std::optional<QString> key = day ? std::optional(formatDateKey(day->startOfDay(context_.zone), context_.zone)) : std::nullopt;
    context_.edit([&](OnboardingDraft& draft) {
        if (draft.currentFocus && draft.currentFocus->focus())
            draft.currentFocus = draft.currentFocus->settingFinishBy(key);
    });
    refresh();
}

void CurrentFocusPicker::refresh()
{
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        renderQueued_ = false;
        render();
    });
}

void CurrentFocusPicker::render()
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    rows_.clear();
    const OnboardingDraft draft = context_.read();
    const QList<OnboardingFocusChoice> choices =
        OnboardingFocusChoice::makeChoices(preview_ ? &*preview_ : nullptr, draft.materialBatch(), library_);
    // Nothing at all, not even the heading, without a file to offer.
    if (choices.isEmpty())
        return;
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(onboardingLabel(onboardingText("What are you working on now?"), TextStyle::title, Weight::bold, C::textPrimary()));

    const bool skip = draft.currentFocus && draft.currentFocus->isSkip();
    auto* whole = new OnboardingChoiceCard({.fill = C::surface(),
                                           .selectedFill = C::accentTint(),
                                           .stroke = C::border(),
                                           .selectedStroke = C::accent(),
                                           .radius = 12,
                                           .padding = 16});
    whole->setObjectName(QStringLiteral("onboarding.currentFocus.skip"));
    whole->setText(onboardingText("Whole book, in order"));
    whole->setSelected(skip);
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    textColumn->addWidget(onboardingLabel(onboardingText("Whole book, in order"), TextStyle::callout, Weight::semibold, C::textPrimary()));
    textColumn->addWidget(onboardingLabel(onboardingText("You can pick focuses later on the Plan tab."), TextStyle::footnote,
                                          Weight::regular, C::textSecondary()));
    whole->contentLayout()->setSpacing(16);
    whole->contentLayout()->addWidget(texts, 1);
    whole->contentLayout()->addWidget(new SymbolView(skip ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                                     onboardingFont(TextStyle::title2), skip ? C::accentText() : C::border()),
                                      0, Qt::AlignTop);
    connect(whole, &QAbstractButton::clicked, this, [this] {
        context_.edit([](OnboardingDraft& d) { d.currentFocus = OnboardingCurrentFocusAnswer::skip(); });
        refresh();
    });
    column->addWidget(whole);
    column->addWidget(onboardingLabel(onboardingText("Or pick the files or chapters you're on now:"), TextStyle::subheadline,
                                      Weight::regular, C::textSecondary()));

    const OnboardingCurrentFocus* focus = draft.currentFocus ? draft.currentFocus->focus() : nullptr;
    auto* list = new QVBoxLayout;
    list->setSpacing(0);
    const auto add = [&](const OnboardingFocusMember& member, const QString& title, const std::optional<QString>& pages) {
        OnboardingChoiceCard* row = choiceRow(title, pages, focus && focus->containsMember(member));
        row->setObjectName(QStringLiteral("onboarding.currentFocus.row"));
        connect(row, &QAbstractButton::clicked, this, [this, member] { toggle(member); });
        rows_ << row;
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(pages ? 24 : 0, 0, 0, 0);
        indent->addWidget(row);
        list->addLayout(indent);
    };
    for (const OnboardingFocusChoice& choice : choices) {
        add({.fileHash = choice.fileHash, .start = std::nullopt, .end = std::nullopt}, choice.title, std::nullopt);
        for (const OnboardingPlanPreview::Part& part : choice.parts)
            add({.fileHash = choice.fileHash, .start = part.pageStart, .end = part.pageEnd}, part.title, pageRangeText(part));
    }
    column->addLayout(list);

    if (focus) {
        auto* finish = new QVBoxLayout;
        finish->setContentsMargins(0, 6, 0, 0);
        finish->setSpacing(6);
        const QString label = onboardingText("Finish these by (optional)");
        const auto shown = finishByDate(draft, context_.now(), context_.zone);
        if (!shown) {
            finish->addWidget(onboardingLabel(label, TextStyle::subheadline, Weight::semibold, C::textPrimary()));
            auto* choose = new SorvelButton(onboardingText("Choose a date"), SorvelSecondaryButtonStyle{});
            choose->setObjectName(QStringLiteral("onboarding.currentFocus.finishBy"));
            choose->setSymbol(QStringLiteral("calendar"));
            choose->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(choose, &QAbstractButton::clicked, this, &CurrentFocusPicker::openSheet);
            finish->addWidget(choose);
        } else {
            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            row->addWidget(onboardingLabel(label, TextStyle::subheadline, Weight::semibold, C::textPrimary()), 1);
            auto* date = new QDateEdit;
            date->setObjectName(QStringLiteral("onboarding.currentFocus.finishByDate"));
            date->setAccessibleName(label);
            SorvelCalendar::useIn(date);
            date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
            const auto [lower, upper] = finishByRange(draft, context_.now(), context_.zone);
            date->setDateRange(lower, upper.value_or(QDate(9999, 12, 31)));
            date->setDate(*shown);
            connect(date, &QDateEdit::dateChanged, this, [this](QDate day) { setFinishBy(day); });
            row->addWidget(date);
            auto* clear = new SorvelButton(onboardingText("Clear"), SorvelTextButtonStyle{});
            clear->setObjectName(QStringLiteral("onboarding.currentFocus.clear"));
            connect(clear, &QAbstractButton::clicked, this, [this] { setFinishBy(std::nullopt); });
            row->addWidget(clear);
            finish->addLayout(row);
        }
        column->addLayout(finish);
    }
    layout_->addWidget(content_);
}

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
    connect(done, &QAbstractButton::clicked, this, [this, calendar] {
        setFinishBy(calendar->selectedDate());
        sheet_.dismiss();
    });
    calendar->setFocus();
}

QWidget* CurrentFocusPicker::sheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

} // namespace sorvel

#include "moc_CurrentFocusPicker.cpp"
