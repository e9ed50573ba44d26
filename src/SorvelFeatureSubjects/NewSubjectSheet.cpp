#include "SorvelFeatureSubjects/NewSubjectSheet.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("NewSubject", text); }

ThemedText* footnote(ThemeColor colour, QWidget* parent)
{
    auto* text = new ThemedText(QString(), [] { return T::footnote().font(); }, colour, parent);
    text->setWrap(true);
    return text;
}

// A titled group of rows on the surface colour, with its footer below.
QWidget* section(const QString& header, QList<QWidget*> rows, QWidget* footer, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = new ThemedText(header, [] { return T::footnote().font(); }, C::textSecondary(), group);
        title->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(title);
    }
    auto* plate = new QWidget(group);
    plate->setAutoFillBackground(true);
    onThemeChange(plate, [plate] {
        QPalette palette = plate->palette();
        palette.setColor(QPalette::Window, C::surface().current());
        plate->setPalette(palette);
    });
    auto* inner = new QVBoxLayout(plate);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(8);
    for (QWidget* row : rows)
        inner->addWidget(row);
    layout->addWidget(plate);
    if (footer) {
        footer->setParent(group);
        footer->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(footer);
    }
    return group;
}

// A section's footer: lines stacked 6 points apart.
QVBoxLayout* footerColumn(QWidget* footer)
{
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

QDateEdit* datePicker(const QString& accessibleName, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    SorvelCalendar::useIn(picker);
    picker->setAccessibleName(accessibleName);
    return picker;
}

// The exam date's field: blank until a day is chosen, and a step from blank (an arrow key, the
// wheel) chooses the first day it offers rather than a day a step past it.
class ExamDateEdit final : public QDateEdit {
public:
    ExamDateEdit(std::function<bool()> chosen, std::function<void()> chooseFirst, QWidget* parent)
        : QDateEdit(parent), chosen_(std::move(chosen)), chooseFirst_(std::move(chooseFirst))
    {
    }

    void stepBy(int steps) override
    {
        if (chosen_())
            return QDateEdit::stepBy(steps);
        chooseFirst_();
    }

protected:
    // Blank, it has no day, month or year for Tab to step through: Tab goes on to the next control.
    bool focusNextPrevChild(bool next) override
    {
        return chosen_() ? QDateEdit::focusNextPrevChild(next) : QWidget::focusNextPrevChild(next);
    }

private:
    std::function<bool()> chosen_;
    std::function<void()> chooseFirst_;
};

} // namespace

NewSubjectSheet::NewSubjectSheet(NewSubjectViewModel& viewModel,
                                 std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                                 std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent)
    : SorvelFormSheet(localized("New subject"), localized("Create"), new QWidget, parent)
    , viewModel_(&viewModel)
    , onCreated_(std::move(onCreated))
    , onOpenExisting_(std::move(onOpenExisting))
{
    setObjectName(QStringLiteral("newSubject.sheet"));
    cancelButton()->setObjectName(QStringLiteral("newSubject.cancel"));
    confirmButton()->setObjectName(QStringLiteral("newSubject.create"));
    connect(this, &SorvelFormSheet::confirmed, this, &NewSubjectSheet::create);
    QWidget* body = scrollArea()->widget();

    // What are you studying?
    name_ = new QLineEdit(viewModel.name(), body);
    name_->setObjectName(QStringLiteral("newSubject.name"));
    // A name typed and not made into a subject goes with the sheet: a way out asks first.
    new UnsavedWork(this, [name = name_] { return name->isModified() && !name->text().trimmed().isEmpty(); });
    name_->setPlaceholderText(localized("e.g. CFA Level III"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!viewModel_)
            return;
        viewModel_->clearDuplicate();
        viewModel_->setName(text);
    });
    auto* nameFooter = new QWidget;
    QVBoxLayout* nameFooterLayout = footerColumn(nameFooter);
    nameFooter_ = footnote(C::textSecondary(), nameFooter);
    nameFooter_->setObjectName(QStringLiteral("newSubject.nameFooter"));
    openExisting_ = new SorvelButton(localized("Open it instead"), SorvelTextButtonStyle{}, nameFooter);
    openExisting_->setObjectName(QStringLiteral("newSubject.openExisting"));
    openExisting_->setFont(T::footnote().font());
    connect(openExisting_, &QAbstractButton::clicked, this, [this] {
        if (!viewModel_ || !viewModel_->duplicate())
            return;
        const FlashcardSet existing = *viewModel_->duplicate();
        handedOver_ = true;
        if (onOpenExisting_)
            onOpenExisting_(existing);
    });
    nameFooterLayout->addWidget(nameFooter_);
    nameFooterLayout->addWidget(openExisting_, 0, Qt::AlignLeft);

    // The official corpus of a recognised exam, between the two sections.
    corpus_ = new QCheckBox(body);
    corpus_->setObjectName(QStringLiteral("newSubject.corpus"));
    connect(corpus_, &QCheckBox::toggled, this, [this](bool on) {
        if (viewModel_)
            viewModel_->setCorpusOptOut(!on);
    });

    // When's your exam?
    examDate_ = new ExamDateEdit([this] { return viewModel_ && viewModel_->examDate(); },
                                 [this] {
                                     if (viewModel_)
                                         viewModel_->setExamDate(examDate_->minimumDate().startOfDay(viewModel_->calendar()));
                                 },
                                 body);
    SorvelCalendar::useIn(examDate_);
    examDate_->setAccessibleName(localized("Exam date"));
    examDate_->setObjectName(QStringLiteral("newSubject.examDate"));
    connect(examDate_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (viewModel_)
            viewModel_->setExamDate(day.startOfDay(viewModel_->calendar()));
    });
    // While no exam date is set the picker shows the earliest day, which is no choice yet; clicking
    // that very day in the calendar is one, though the picker's date does not change.
    const auto picked = [this](const QDate& day) {
        if (viewModel_ && !viewModel_->examDate())
            viewModel_->setExamDate(day.startOfDay(viewModel_->calendar()));
    };
    connect(examDate_->calendarWidget(), &QCalendarWidget::clicked, this, picked);
    connect(examDate_->calendarWidget(), &QCalendarWidget::activated, this, picked);
    reviewToggle_ = new QCheckBox(localized("Set review start"), body);
    reviewToggle_->setObjectName(QStringLiteral("newSubject.reviewStart"));
    connect(reviewToggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (viewModel_)
            viewModel_->setReviewStartDate(on ? std::optional<QDateTime>(viewModel_->earliestExamDate()) : std::nullopt);
    });
    reviewDate_ = datePicker(localized("Review start"), body);
    reviewDate_->setObjectName(QStringLiteral("newSubject.reviewStartDate"));
    connect(reviewDate_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (viewModel_)
            viewModel_->setReviewStartDate(day.startOfDay(viewModel_->calendar()));
    });
    auto* examFooter = new QWidget;
    QVBoxLayout* examFooterLayout = footerColumn(examFooter);
    examFooter_ = footnote(C::textSecondary(), examFooter);
    examFooter_->setObjectName(QStringLiteral("newSubject.examFooter"));
    examNote_ = footnote(C::textSecondary(), examFooter);
    examNote_->setText(localized("When to switch from new material to full review. Left empty, a fifth of your runway is kept for review."));
    examFooterLayout->addWidget(examFooter_);
    examFooterLayout->addWidget(examNote_);

    error_ = footnote(C::dangerText(), body);
    error_->setObjectName(QStringLiteral("newSubject.error"));
    // Create's refusal comes under the form: the sheet keeps its top, and Create its place.
    keepRoomWhileHidden(error_);

    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy_ = busy;
    busy_->setObjectName(QStringLiteral("newSubject.creating"));
    busy_->setFixedWidth(64);
    busy_->hide();
    if (auto* bar = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout()))
        bar->addWidget(busy_, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(16);
    layout->addWidget(section(localized("What are you studying?"), {sorvelFieldStyle(name_)}, nameFooter, body));
    layout->addWidget(corpus_);
    layout->addWidget(section(localized("When's your exam?"),
                              {new SorvelLabeledField(localized("Exam date"), examDate_, body), reviewToggle_,
                               new SorvelLabeledField(localized("Review start"), reviewDate_, body)},
                              examFooter, body));
    layout->addWidget(error_);
    layout->addStretch(1);
    setMinimumHeight(420);
    // As tall as the form, so the dashboard under it stays in sight around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(&viewModel, &NewSubjectViewModel::changed, this, &NewSubjectSheet::refresh);
    refresh();
    setFocusProxy(name_);
    // Tab follows the form as it reads, then Cancel and Create: the rows were put into their
    // sections after they were made, which left them behind the bar's buttons.
    const QList<QWidget*> order{name_,      openExisting_, corpus_, examDate_, reviewToggle_, reviewDate_,
                                cancelButton(), confirmButton()};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    KeyboardConventions::keepTabOrder(this);
}

QString NewSubjectSheet::examPhrase(const NewSubjectViewModel& viewModel)
{
    if (!viewModel.examDate())
        return {};
    const QTimeZone& zone = viewModel.calendar();
    const QString relative = LocaleText::relativeDay(viewModel.examDate()->toTimeZone(zone).date(),
                                                     viewModel.startOfToday().toTimeZone(zone).date(), QLocale());
    return localized("\u2248 %1 \u00B7 you can change it anytime").arg(relative);
}

// Resting on the window's bottom edge, a sheet that grows lifts its top, and Cancel and Create there,
// from under the pointer: the rows an exam date brings (the review start and its day, the note on
// it) have their room from the start, left blank below the form until they come.
QSize NewSubjectSheet::sizeHint() const
{
    QSize hint = SorvelFormSheet::sizeHint();
    // Asked while the form is being made, before its rows are.
    if (!examNote_)
        return hint;
    const int width = examFooter_->width() > 0 ? examFooter_->width() : 360;
    for (const QWidget* row : {static_cast<const QWidget*>(reviewToggle_), static_cast<const QWidget*>(reviewDate_->parentWidget()),
                               static_cast<const QWidget*>(examNote_)})
        if (row->isHidden())
            hint.rheight() += (row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height()) + 8;
    return hint;
}

SorvelSheetHost* NewSubjectSheet::noticeAlert() const { return qobject_cast<SorvelSheetHost*>(notice_.data()); }

void NewSubjectSheet::refresh()
{
    if (!viewModel_)
        return;
    const NewSubjectViewModel& model = *viewModel_;
    const bool creating = model.isCreating();
    const QTimeZone& zone = model.calendar();
    const auto dayOf = [&](const QDateTime& instant) { return instant.toTimeZone(zone).date(); };

    if (name_->text() != model.name())
        name_->setText(model.name());
    name_->setEnabled(!creating);
    if (const std::optional<FlashcardSet>& duplicate = model.duplicate()) {
        nameFooter_->setText(localized("You already have a subject named \u201C%1\u201D.").arg(duplicate->name));
        openExisting_->show();
    } else {
        nameFooter_->setText(localized("Upload your PDFs \u2014 sorvel turns them into a day-by-day plan."));
        openExisting_->hide();
    }

    const bool corpus = model.officialCorpusKey().has_value();
    corpus_->setVisible(corpus);
    if (corpus) {
        corpus_->setText(localized("Start with the official %1 corpus (recommended) \u2014 the full free study library, no uploads needed.")
                             .arg(model.officialCorpusTitle()));
        const QSignalBlocker quiet(corpus_);
        corpus_->setChecked(!model.corpusOptOut());
    }
    corpus_->setEnabled(!creating);

    const QDate earliest = dayOf(model.earliestExamDate());
    {
        const QSignalBlocker quiet(examDate_);
        examDate_->setMinimumDate(earliest);
        examDate_->setDate(model.examDate() ? dayOf(*model.examDate()) : earliest);
        // Before a choice the field says so, not the earliest day it would start from.
        examDate_->setSpecialValueText(model.examDate() ? QString() : localized("Pick a date"));
    }
    examDate_->setEnabled(!creating);
    const bool future = model.examDate() && model.hasFutureExamDate();
    reviewToggle_->setVisible(future);
    {
        const QSignalBlocker quiet(reviewToggle_);
        reviewToggle_->setChecked(model.reviewStartDate().has_value());
    }
    QWidget* reviewRow = reviewDate_->parentWidget();
    reviewRow->setVisible(future && model.reviewStartDate());
    if (future) {
        const QSignalBlocker quiet(reviewDate_);
        reviewDate_->setDateRange(earliest, std::max(earliest, dayOf(*model.examDate())));
        reviewDate_->setDate(model.reviewStartDate() ? dayOf(*model.reviewStartDate()) : earliest);
    }

    if (const std::optional<QString> hint = model.examDateHint()) {
        examFooter_->setText(*hint);
        examFooter_->setColor(C::warning());
        examNote_->hide();
    } else if (future) {
        examFooter_->setText(examPhrase(model));
        examFooter_->setColor(C::textSecondary());
        examNote_->show();
    } else {
        examFooter_->setText(localized("Not set in stone \u2014 your best guess works, and you can change it anytime."));
        examFooter_->setColor(C::textSecondary());
        examNote_->hide();
    }

    error_->setText(model.errorMessage().value_or(QString()));
    error_->setVisible(model.errorMessage().has_value());
    cancelButton()->setEnabled(!creating);
    confirmButton()->setVisible(!creating);
    confirmButton()->setEnabled(model.canCreate());
    busy_->setVisible(creating);
}

void NewSubjectSheet::showEvent(QShowEvent* event)
{
    SorvelFormSheet::showEvent(event);
    if (loaded_ || !viewModel_)
        return;
    loaded_ = true;
    viewModel_->load();
}

void NewSubjectSheet::keyPressEvent(QKeyEvent* event)
{
    // No closing while a creation runs.
    if (event->key() == Qt::Key_Escape && viewModel_ && viewModel_->isCreating()) {
        event->accept();
        return;
    }
    SorvelFormSheet::keyPressEvent(event);
}

void NewSubjectSheet::create()
{
    if (!viewModel_ || !viewModel_->canCreate())
        return;
    const QPointer<NewSubjectSheet> self(this);
    viewModel_->create([self](const std::optional<NewSubjectViewModel::Outcome>& outcome) {
        if (!self || !outcome)
            return;
        if (!outcome->basisNotice) {
            self->handOver(*outcome);
            return;
        }
        // The subject exists; it is handed over once the learner has read why a step failed.
        self->noticedOutcome_ = outcome;
        SorvelSheetHost* alert = showSorvelAlert(self, QStringLiteral("newSubject.notice"), *outcome->basisNotice, [self] {
            if (self)
                self->noticedOutcome_.reset();
        });
        // Only its OK hands the subject over; Escape only closes it.
        if (auto* ok = alert->sheet()->findChild<QAbstractButton*>(QStringLiteral("newSubject.notice.ok")))
            connect(ok, &QAbstractButton::clicked, self, [self, noticed = *outcome] {
                if (self)
                    self->handOver(noticed);
            });
        self->notice_ = alert;
        connect(alert, &SorvelSheetHost::dismissed, self, [self] { self->notice_ = nullptr; });
    });
}

void NewSubjectSheet::handOver(const NewSubjectViewModel::Outcome& outcome)
{
    handedOver_ = true;
    if (onCreated_)
        onCreated_(outcome);
}

void NewSubjectSheet::didDisappear()
{
    if (viewModel_)
        viewModel_->sheetDidDisappear(handedOver_);
}

} // namespace sorvel
