/*
 * Builds the subject settings sheet and keeps its widgets in step with a PlanSettingsSheetModel,
 * which holds the draft. The constructor makes all four pages at once, and their code registers
 * closures with onRefresh that copy model state into the widgets. When the model signals changed,
 * refresh runs those closures, rebuilds the callouts if their content differs and opens any
 * confirmation the model asks for. Edits to the form travel the other way through editForm, which
 * drops whatever arrives while refreshing_ is set. Done and Escape both go through leave, and a
 * running deletion blocks closing.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelConfirmationSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsChoiceList.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsTexts.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

using namespace Theme::Typography;
namespace C = Theme::Colors;

// Looks the text up in the "Plan" translation context. The key is Qt's disambiguation, which lets
// equal source texts have different translations; without a translation the source text itself is
// returned.
QString tr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("Plan", text, key); }

QString sectionTitle(PlanSettingsSection section)
{
    switch (section) {
    case PlanSettingsSection::general:
        //: Subject settings tab
        return tr("General");
    case PlanSettingsSection::plan:
        //: Subject settings tab
        return tr("Plan");
    case PlanSettingsSection::learning:
        //: Subject settings tab
        return tr("Learning");
    case PlanSettingsSection::flashcards:
        // Leaves the switch for the shared return below, so the function returns a title on every
        // path. With no default label, a compiler can still warn about a section that has no case.
        break;
    }
    //: Subject settings tab
    return tr("Flashcards");
}

// Starts empty and in the danger colour; the closures that own such a line set both text and
// colour through showLine on each refresh.
ThemedText* messageLine(QWidget* parent = nullptr)
{
    auto* line = new ThemedText(QString(), [] { return Theme::Typography::font(TextStyle::footnote); }, C::dangerText(), parent);
    return line;
}

// A footnote that turns into a danger-coloured message while there is one.
void showLine(ThemedText* line, const std::optional<QString>& message, const QString& footnote)
{
    // Whether a message is present decides the colour, not whether it has text, so callers pass
    // nullopt, not an empty string, when all is well.
    line->setText(message.value_or(footnote));
    line->setColor(message ? C::dangerText() : C::textSecondary());
}

// Stacks the widgets from top to bottom in the order given. The children may be created without a
// parent: adding them to the layout of box makes box their parent, and it deletes them with
// itself.
QWidget* column(std::initializer_list<QWidget*> children, int spacing = 8)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return box;
}

// Comes back without a parent; the layout it is placed in takes it over. The name is the object
// name by which the picker can be found.
QDateEdit* dayPicker(const QString& name)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(name);
    SorvelCalendar::useIn(picker);
    return picker;
}

// T has to be named by the caller, since it appears only in the return type. The fixed arrays of
// choices become the QList that the control factories take, in the same order, which is also the
// order on screen.
template <class T>
QList<T> listOf(const auto& array)
{
    return QList<T>(array.begin(), array.end());
}

} // namespace

// The order of construction matters. The model comes first because the page builders read it at
// once and their closures read it later; the callout box has to exist before the first refresh;
// and that refresh comes last, when every widget has registered its closure.
PlanSettingsSheet::PlanSettingsSheet(PlanSettingsPort* port, std::function<void()> onDismiss,
                                     std::function<void()> onSaved, std::optional<SubjectSettingsActions> subjectActions,
                                     PlanSettingsSection initialSection, PlanSettingsSheetModel::Platform platform,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subjectSettings"));
    sorvelScreenStyle(this);
    // Parented to the sheet, so the model lives as long as the sheet's widgets need it. The
    // callbacks are moved into it, and the sheet keeps no copy of its own.
    model_ = new PlanSettingsSheetModel(port, std::move(onDismiss), std::move(onSaved), std::move(subjectActions),
                                        initialSection, std::move(platform), this);
    // A link asks before it closes the sheet over changes not saved, as Done does.
    new UnsavedWork(this, [this] { return model_->hasUnsavedEdits(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* toolbar = new SorvelSheetBar(
        {.title = tr("Subject settings"),
         .doneText = tr("Done"),
         .doneName = QStringLiteral("subjectSettings.done"),
         .onDone = [this] { leave(); },
         .titleFont = [] { return Theme::Typography::font(TextStyle::headline, Design::default_, Weight::semibold); }});
    toolbar->row()->setContentsMargins(24, 12, 24, 0);
    SorvelButton* done = toolbar->done();
    // Done is greyed out during a deletion, which agrees with leave doing nothing in that state.
    onRefresh([this, done] { done->setEnabled(!model_->deletePending()); });
    root->addWidget(toolbar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("subjectSettings.scroll"));
    scroll->setWidgetResizable(true);
    // The scroll bar keeps its room: the loading line that goes once the settings are read, or a
    // shorter page, would otherwise widen the section buttons under the pointer.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sorvelListBackground(scroll);
    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(24);

    // The shown section belongs to the model but not to the form, so the binding calls setSection
    // directly and does not pass through editForm.
    auto* picker = SorvelSegmentedControl::make<PlanSettingsSection>(
        listOf<PlanSettingsSection>(allPlanSettingsSections), sectionTitle,
        Binding<PlanSettingsSection>{[this] { return model_->section(); },
                                     [this](const PlanSettingsSection& section) { model_->setSection(section); }},
        SorvelSegmentedControl::Appearance::bordered);
    picker->setObjectName(QStringLiteral("subjectSettings.section"));
    picker->setAccessibleName(tr("Section"));
    stack->addWidget(picker);
    onRefresh([picker] { picker->refresh(); });

    auto* loading = new ThemedText(tr("Loading latest settings…"), [] { return Theme::Typography::font(TextStyle::footnote); }, C::textSecondary());
    loading->setObjectName(QStringLiteral("subjectSettings.loading"));
    // Its line keeps its room once the settings are read: the form below never moves up under the
    // pointer as the reply comes.
    QSizePolicy keepsRoom = loading->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    loading->setSizePolicy(keepsRoom);
    stack->addWidget(loading);
    // The port can be null, here and wherever else the sheet asks for it; without one nothing is
    // shown as loading.
    onRefresh([this, loading] { loading->setVisible(model_->port() && model_->port()->learningPlanSettingsLoadPending()); });

    // The position in this list is compared with the numeric value of PlanSettingsSection below,
    // so the order must follow that enum. A new section needs its page at the matching place.
    pages_ = {makeGeneralPage(), makePlanPage(), makeLearningPage(), makeFlashcardsPage()};
    for (QWidget* section : std::as_const(pages_))
        stack->addWidget(section);
    onRefresh([this] {
        // Pages are hidden, not destroyed. The closures of hidden pages run on each refresh too,
        // so a page is up to date when it is switched to.
        for (int index = 0; index < pages_.size(); ++index)
            pages_[index]->setVisible(index == int(model_->section()));
    });
    // Takes the spare height, so a short page stays at the top instead of being spread out.
    stack->addStretch(1);
    scroll->setWidget(page);
    // Only the scroll area stretches. The toolbar, the callouts and the save button lie outside it
    // and stay in view while the page scrolls.
    root->addWidget(scroll, 1);

    // This call must come before the next line, because it is what sets calloutLayout_. The
    // margins set here replace the zero margins it starts with.
    auto* callouts = makeCallouts();
    calloutLayout_->setContentsMargins(24, 12, 24, 0);
    root->addWidget(callouts);

    // This title is a placeholder that the refresh at the end of the constructor overwrites with
    // the model's own.
    saveButton_ = new SorvelButton(tr("No changes"), SorvelPrimaryButtonStyle{});
    saveButton_->setObjectName(QStringLiteral("subjectSettings.save"));
    connect(saveButton_, &QAbstractButton::clicked, model_, &PlanSettingsSheetModel::save);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 12, 24, 16);
    bar->addWidget(saveButton_);
    root->addLayout(bar);
    // The title, symbol and enabled state all come from the model, so the rules for when a save is
    // possible stay in one place. An empty symbol name is passed whenever the icon is not the
    // checkmark.
    onRefresh([this] {
        saveButton_->setText(model_->saveButtonTitle());
        saveButton_->setSymbol(model_->saveButtonIcon() == PlanSettingsSheetModel::SaveIcon::checkmark
                                   ? QStringLiteral("checkmark.circle.fill")
                                   : QString());
        saveButton_->setEnabled(model_->canSave());
    });

    // Changes before this point do not reach the widgets by signal, so the explicit refresh gives
    // them their first content.
    connect(model_, &PlanSettingsSheetModel::changed, this, &PlanSettingsSheet::refresh);
    refresh();
}

// The one way from a control to the form. The change is made on a copy and handed back whole, so
// the model receives each edit through a single setForm call, and a setter only has to name the
// field it alters.
void PlanSettingsSheet::editForm(const std::function<void(PlanSettingsForm&)>& change)
{
    // Writing a value into a control during refresh can make it report that value as if the user
    // had chosen it. Such echoes stop here.
    if (refreshing_)
        return;
    PlanSettingsForm form = model_->form();
    change(form);
    model_->setForm(form);
}

// The flag covers the closures, the callouts and the layout pass, and is cleared before
// confirmations open. A closure should only read the model: if it made the model signal changed,
// the nested run would clear the flag while the outer one was still writing to controls.
void PlanSettingsSheet::refresh()
{
    refreshing_ = true;
    for (const auto& apply : refreshers_)
        apply();
    refreshCallouts();
    // The sheet's page takes what the refresh changed now, not a few paints later, squeezed meanwhile.
    if (!pages_.isEmpty())
        settleLayoutsAbove(pages_.first()->parentWidget());
    refreshing_ = false;
    showConfirmations();
}

void PlanSettingsSheet::leave()
{
    // With the question already up, a second press of Done or Escape does nothing. While the
    // subject is being deleted, the sheet cannot be left at all.
    if (discardQuestion_ || model_->deletePending())
        return;
    // The answer may come after the sheet and its model are gone. The closure therefore holds a
    // guarded pointer to the model and does not capture the sheet.
    const QPointer<PlanSettingsSheetModel> model = model_;
    discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("subjectSettings.discardChanges"), model_->hasUnsavedEdits(), [model] {
        if (model)
            model->done();
    });
}

void PlanSettingsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is known only once the sheet is shown inside it, so the filter is installed here
    // and not in the constructor. Repeated shows do no harm, since Qt keeps a single entry for the
    // same filter object. A sheet that is its own window gets no filter.
    if (window() != this)
        window()->installEventFilter(this);
    // Only a sheet inside a host has this. Escape then takes the same path as Done, including the
    // question about unsaved edits. The pointer is guarded because the host can still hold the
    // action after the sheet is destroyed.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->setEscapeAction([self = QPointer(this)] {
            if (self)
                self->leave();
        });
    // Runs on each show event, so the model can get this call more than once in the life of the
    // sheet; hideEvent makes the matching call to disappear.
    model_->appear();
}

bool PlanSettingsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on events of the enclosing window, and only during a deletion; at other times
    // closing and Escape proceed as usual.
    if (watched == window() && model_->deletePending()) {
        if (event->type() == QEvent::Close) {
            // Both steps are needed: returning true keeps the event from the window, while ignore
            // tells Qt that the close was refused. A close event starts out accepted, so without
            // ignore the window would still close.
            event->ignore();
            return true;
        }
        // The event type is tested first, since the cast to QKeyEvent is valid only for key
        // events.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlanSettingsSheet::hideEvent(QHideEvent* event)
{
    model_->disappear();
    QWidget::hideEvent(event);
}

// ---- general page ----

QWidget* PlanSettingsSheet::makeGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("subjectSettings.page.general"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    // Decided once, when the page is built. Without subject actions there is no name field here
    // and no delete button below, and a later refresh does not add them.
    if (model_->subjectActions()) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("subjectSettings.name"));
        KeyboardConventions::markLanding(field);
        field->setPlaceholderText(tr("Subject name"));
        // textEdited reports typing but not setText, so the refresh below does not come back
        // through it. The name is kept by the model apart from the plan form, so this handler
        // carries its own check of the flag.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!refreshing_)
                model_->setSubjectNameDraft(text);
        });
        auto* line = messageLine();
        line->setObjectName(QStringLiteral("subjectSettings.name.note"));
        onRefresh([this, field, line] {
            // setText moves the cursor to the end. Writing only when the texts differ lets someone
            // type in the middle of the name without the cursor jumping after each letter.
            if (field->text() != model_->subjectNameDraft())
                field->setText(model_->subjectNameDraft());
            field->setEnabled(!model_->renamePending() && !model_->deletePending());
            // An error from renaming comes before the check of the draft; the plain footnote
            // returns when there is neither.
            std::optional<QString> message = model_->renameError();
            if (!message)
                message = SubjectName::validationMessage(model_->subjectNameDraft());
            showLine(line, message, tr("The new name appears across this subject after you save changes."));
        });
        layout->addWidget(new SorvelSettingsSection(tr("Subject name"), std::nullopt,
                                                    column({sorvelFieldStyle(field), line})));
    }

    auto* zone = new ThemedText(QString(), [] { return Theme::Typography::font(TextStyle::subheadline); }, C::textPrimary());
    zone->setObjectName(QStringLiteral("subjectSettings.timeZone"));
    onRefresh([this, zone] { zone->setText(model_->studyTimeZoneName()); });
    layout->addWidget(new SorvelSettingsSection(
        tr("Study time zone"), std::nullopt,
        column({zone, new SorvelFootnote(tr("Sorvel uses this time zone for study dates and daily plan updates."))})));

    auto* reset = new SorvelButton(tr("Reset learning progress"), SorvelDestructiveButtonStyle{});
    reset->setObjectName(QStringLiteral("subjectSettings.reset"));
    reset->setRole(SorvelButton::Role::destructive);
    // The click only raises a flag in the model. showConfirmations turns the flag into a question,
    // and progress is reset only from its confirming answer.
    connect(reset, &QAbstractButton::clicked, this, [this] { model_->setShowResetConfirmation(true); });
    onRefresh([this, reset] {
        const auto* port = model_->port();
        // Without a port the row shows its resting title and no checkmark; whether it can be
        // pressed is left to the model.
        const bool pending = port && port->resetProgressPending();
        reset->setText(pending ? tr("Resetting progress…") : tr("Reset learning progress"));
        reset->setSymbol(port && port->resetProgressJustSucceeded() ? QStringLiteral("checkmark.circle.fill") : QString());
        reset->setEnabled(model_->resetRowEnabled());
    });
    // Kept in a variable because the delete rows may be appended to the same column below.
    auto* danger = column({reset, new SorvelFootnote(tr("This clears completion, mastery, and planner progress. "
                                                        "Documents and generated content remain."))});
    if (model_->subjectActions()) {
        auto* remove = new SorvelButton(tr("Delete subject"), SorvelDestructiveButtonStyle{});
        remove->setObjectName(QStringLiteral("subjectSettings.delete"));
        remove->setRole(SorvelButton::Role::destructive);
        // Asks the model for a deletion, which is carried out by deleteSubject once the question
        // in showConfirmations has been confirmed.
        connect(remove, &QAbstractButton::clicked, model_, &PlanSettingsSheetModel::requestDelete);
        auto* line = messageLine();
        line->setObjectName(QStringLiteral("subjectSettings.delete.note"));
        onRefresh([this, remove, line] {
            remove->setText(model_->deletePending() ? tr("Deleting subject…") : tr("Delete subject"));
            remove->setEnabled(model_->deleteRowEnabled());
            showLine(line, model_->deleteError(),
                     tr("Permanently deletes this subject and its documents, flashcards, quizzes, and progress."));
        });
        // Appended through the layout that column installed, so the delete button and its note
        // follow the reset button and its footnote in one section.
        danger->layout()->addWidget(remove);
        danger->layout()->addWidget(line);
    }
    layout->addWidget(new SorvelSettingsSection(tr("Danger zone"), std::nullopt, danger));
    return page;
}

// ---- plan page ----

QWidget* PlanSettingsSheet::makePlanPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("subjectSettings.page.plan"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto* exam = dayPicker(QStringLiteral("subjectSettings.examDate"));
    // Each section opens on its first field (the exam's Set date opens here, on the date), not on Done.
    KeyboardConventions::markLanding(exam);
    // dateChanged also fires when code sets a date, which is why the refresh below blocks the
    // picker's signals while it writes.
    connect(exam, &QDateEdit::dateChanged, this, [this](QDate day) { editForm([day](auto& form) { form.examDate = day; }); });
    auto* firstPass = new QCheckBox(tr("Set a first-pass target"));
    firstPass->setObjectName(QStringLiteral("subjectSettings.firstPass"));
    firstPass->setMinimumHeight(44);
    // Only the flag changes here. The date stays in the form, so clearing the box and ticking it
    // again brings the same day back.
    connect(firstPass, &QCheckBox::toggled, this,
            [this](bool on) { editForm([on](auto& form) { form.hasReviewStartDate = on; }); });
    auto* start = dayPicker(QStringLiteral("subjectSettings.firstPassDate"));
    connect(start, &QDateEdit::dateChanged, this,
            [this](QDate day) { editForm([day](auto& form) { form.reviewStartDate = day; }); });
    // Held as one widget so that the label, picker and footnote can be hidden together when no
    // target is set.
    auto* startRow = column({new SorvelLabeledField(tr("Finish first pass by"), start),
                             new SorvelFootnote(tr("Sorvel shifts from reading to review after this date."))});
    auto* status = messageLine();
    status->setObjectName(QStringLiteral("subjectSettings.goalStatus"));
    onRefresh([this, exam, firstPass, start, startRow, status] {
        const PlanSettingsForm& form = model_->form();
        const bool disabled = model_->controlsDisabled();
        const QDate earliest = model_->earliestPlanDate();
        for (auto [picker, day] : {std::pair{exam, form.examDate}, std::pair{start, form.reviewStartDate}}) {
            const QSignalBlocker blocker(picker);
            // The minimum gives way to a day already in the form. If that day lies three days
            // before the earliest plan date, the minimum moves back to it and the picker shows it;
            // with the plain earliest date, QDateEdit would move it forward. The minimum is set
            // before the date, since a stricter one left from the last refresh would clamp the new
            // date.
            picker->setMinimumDate(std::min(earliest, day));
            picker->setDate(day);
            picker->setEnabled(!disabled);
        }
        {
            // setChecked emits toggled when the state changes, so the box is silenced just as the
            // pickers are.
            const QSignalBlocker blocker(firstPass);
            firstPass->setChecked(form.hasReviewStartDate);
        }
        firstPass->setEnabled(!disabled);
        startRow->setVisible(form.hasReviewStartDate);
        const QString explanation =
            form.hasReviewStartDate
                ? tr("Sorvel aims to cover required material by %1. It then shifts toward retrieval, official questions, "
                     "weak-spot repair, and exam practice.")
                      .arg(LocaleText::shortDate(form.reviewStartDate))
                : tr("Set a first-pass target to reserve time for retrieval, official questions, weak-spot repair, and "
                     "exam practice.");
        // A problem with the dates takes the place of the explanation, and the explanation returns
        // once the dates are valid.
        showLine(status, model_->planDateValidationMessage(), explanation);
    });
    layout->addWidget(new SorvelSettingsSection(
        tr("Study goal"), std::nullopt,
        column({new SorvelLabeledField(tr("Exam date"), exam),
                new SorvelFootnote(tr("Sorvel plans your reading and review backward from this date.")), firstPass,
                startRow, status})));

    // The getter reads the model each time it is called, so the control needs only its refresh to
    // follow the form. applyLoadedConfig replaces a count that is not offered with 5, while the
    // stored count is kept for saving.
    auto* days = SorvelSegmentedControl::make<qint64>(
        listOf<qint64>(weeklyStudyDayChoices), [](const qint64& n) { return QString::number(n); },
        Binding<qint64>{[this] { return model_->form().weeklyStudyDays; },
                        [this](const qint64& n) { editForm([n](auto& form) { form.weeklyStudyDays = n; }); }},
        SorvelSegmentedControl::Appearance::bordered);
    days->setObjectName(QStringLiteral("subjectSettings.studyDays"));
    days->setAccessibleName(tr("Study days per week"));
    // Left empty because its wording depends on whether a review day is offered, which the refresh
    // below looks up.
    auto* daysNote = new SorvelFootnote(QString());

    auto* reviewDay = new QComboBox;
    reviewDay->setObjectName(QStringLiteral("planSettings.reviewDay"));
    reviewDay->setAccessibleName(tr("Review day"));
    //: Review day choice: no weekly review day; reviews come due every day
    reviewDay->addItem(tr("No review day"));
    // The values count from Sunday as 0, but the list runs from Monday to Sunday. With the entry
    // for no review day at index 0, Monday is at index 1 and Sunday at index 7.
    for (qint64 weekday : {1, 2, 3, 4, 5, 6, 0})
        reviewDay->addItem(PlanSettingsTexts::weekdayName(weekday), weekday);
    connect(reviewDay, &QComboBox::currentIndexChanged, this, [this, reviewDay](int index) {
        // The first entry carries no data, and that is what tells it apart from Sunday. Converting
        // its invalid QVariant straight to a number would give 0, which is Sunday.
        const QVariant data = reviewDay->itemData(index);
        const std::optional<qint64> weekday = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
        editForm([weekday](auto& form) { form.reviewWeekday = weekday; });
    });
    auto* reviewRow = new SorvelLabeledField(
        tr("Review day"),
        column({reviewDay, new SorvelFootnote(tr("With a review day, quizzes on learning objectives you missed, "
                                                 "question-bank repeats and revisits wait for that day while you still "
                                                 "have new reading. Quick quizzes on what you just read and flashcards "
                                                 "stay daily."))}));

    // Takes two bindings: the hours are part of the form, while the open state of the custom entry
    // is kept by the model outside it.
    auto* dailyTime = new DailyStudyTimeControl(
        Binding<std::optional<double>>{[this] { return model_->form().targetStudyHoursPerDay; },
                                       [this](const std::optional<double>& hours) {
                                           editForm([hours](auto& form) { form.targetStudyHoursPerDay = hours; });
                                       }},
        Binding<bool>{[this] { return model_->customTargetOpen(); },
                      [this](const bool& open) {
                          // This setter does not go through editForm, so it repeats the check that
                          // keeps a refresh from writing back.
                          if (!refreshing_)
                              model_->setCustomTargetOpen(open);
                      }});
    dailyTime->setObjectName(QStringLiteral("subjectSettings.dailyTime"));

    // A stored length outside the offered ones appears here as 45; makeUpdate still returns the
    // stored length if the row is left at 45.
    auto* session = SorvelSegmentedControl::make<qint64>(
        listOf<qint64>(planSessionMinuteChoices), [](const qint64& n) { return tr("%1 min").arg(n); },
        Binding<qint64>{[this] { return model_->form().preferredSessionMinutes; },
                        [this](const qint64& n) { editForm([n](auto& form) { form.preferredSessionMinutes = n; }); }},
        SorvelSegmentedControl::Appearance::bordered);
    session->setObjectName(QStringLiteral("subjectSettings.sessionLength"));
    session->setAccessibleName(tr("Preferred session length"));

    auto* availability = column(
        {new SorvelLabeledField(tr("Study days per week"), column({days, daysNote})), reviewRow,
         new SorvelLabeledField(tr("Daily study time (all subjects)"),
                                column({dailyTime, new SorvelFootnote(tr("Your total for all subjects. We plan up to "
                                                                         "this much each day. You can change it later."))})),
         new SorvelLabeledField(tr("Preferred session length"),
                                column({session, new SorvelFootnote(tr("Sorvel groups reading and practice into "
                                                                       "activities that usually fit this amount of time."))}))},
        16);
    onRefresh([this, days, daysNote, reviewDay, reviewRow, dailyTime, session, availability] {
        const PlanSettingsForm& form = model_->form();
        // Qt passes the disabled state on to child widgets, so this one call locks all the rows of
        // the section.
        availability->setEnabled(!model_->controlsDisabled());
        days->refresh();
        session->refresh();
        dailyTime->refresh();
        daysNote->setText(form.reviewDayAvailable
                              ? tr("Choose the number of study days. To keep reviews for one day a week, pick a review "
                                   "day below.")
                              : tr("Choose the number of study days. Sorvel does not assign specific weekdays here."));
        // When the server does not serve a review day, the row is hidden and reviewWeekdayUpdate
        // sends nothing for it.
        reviewRow->setVisible(form.reviewDayAvailable);
        // Lasts until the closure ends and so covers the index change below, which would otherwise
        // report a choice nobody made.
        const QSignalBlocker blocker(reviewDay);
        // findData returns -1 for a value not in the list; max turns that into index 0, no review
        // day. A form value of 0 is found at index 7.
        reviewDay->setCurrentIndex(form.reviewWeekday ? std::max(0, reviewDay->findData(*form.reviewWeekday)) : 0);
    });
    layout->addWidget(new SorvelSettingsSection(tr("Availability"), tr("Set a study rhythm that you can maintain."),
                                                availability));
    return page;
}

// ---- learning page ----

QWidget* PlanSettingsSheet::makeLearningPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("subjectSettings.page.learning"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    // The list itself works with row numbers. make translates between them and the enum by
    // position in the given options, so the rows can be reordered in the array without touching
    // the getter or setter here.
    auto* approaches = PlanSettingsChoiceList::make<PlanSettingsLearningApproach>(
        listOf<PlanSettingsLearningApproach>(allPlanSettingsLearningApproaches),
        [](const PlanSettingsLearningApproach& approach) {
            return PlanSettingsChoiceList::Choice{PlanSettingsTexts::title(approach), PlanSettingsTexts::detail(approach)};
        },
        Binding<PlanSettingsLearningApproach>{
            [this] { return model_->form().learningApproach; },
            [this](const PlanSettingsLearningApproach& approach) {
                editForm([approach](auto& form) { form.learningApproach = approach; });
            }});
    approaches->setObjectName(QStringLiteral("subjectSettings.learningApproach"));
    approaches->setAccessibleName(tr("Learning approach"));
    auto* sourceOnlyNote =
        new SorvelFootnote(tr("If a module has no source questions, Sorvel uses reading tasks for that module."));
    sourceOnlyNote->setObjectName(QStringLiteral("subjectSettings.sourceOnlyNote"));
    onRefresh([this, approaches, sourceOnlyNote] {
        approaches->setEnabled(!model_->controlsDisabled());
        approaches->refresh();
        // The note applies to the source-only approach alone and is hidden, not blanked, for the
        // others, so it leaves no empty line.
        sourceOnlyNote->setVisible(model_->form().learningApproach == PlanSettingsLearningApproach::sourceOnly);
    });
    layout->addWidget(new SorvelSettingsSection(tr("Learning approach"), std::nullopt, column({approaches, sourceOnlyNote})));

    // Holds all the preference rows, so that one call in the refresh at the end can disable them
    // together.
    auto* practice = new QWidget;
    auto* rows = new QVBoxLayout(practice);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    // One labelled segmented row with a footnote that follows the choice.
    auto addRow = [this, rows](const QString& title, const QString& name, SorvelSegmentedControl* control,
                               std::function<QString()> footnote) {
        // The title serves both as the visible label and as the control's accessible name, so the
        // two cannot drift apart.
        control->setObjectName(name);
        control->setAccessibleName(title);
        auto* note = new SorvelFootnote(QString());
        auto* row = new SorvelLabeledField(title, column({control, note}));
        rows->addWidget(row);
        // Captured by value, because this closure runs long after addRow and its arguments are
        // gone. The footnote function is called again on each refresh and can therefore depend on
        // the form.
        onRefresh([control, note, footnote] {
            control->refresh();
            note->setText(footnote());
        });
        // Returned for a caller that has to show or hide the whole row; here only the row for
        // official questions uses it.
        return row;
    };
    // The order of the two values is the order of the buttons: false, mixed formats, stands first.
    // The footnote reads the form and not the control, so it describes the draft.
    addRow(tr("Planner quiz format"), QStringLiteral("subjectSettings.quizFormat"),
           SorvelSegmentedControl::make<bool>(
               {false, true}, [](const bool& mcq) { return mcq ? tr("MCQ only") : tr("Mixed formats"); },
               Binding<bool>{[this] { return model_->form().quizMcqOnly; },
                             [this](const bool& mcq) { editForm([mcq](auto& form) { form.quizMcqOnly = mcq; }); }},
               SorvelSegmentedControl::Appearance::bordered),
           [this] {
               return model_->form().quizMcqOnly
                          ? tr("Generate multiple-choice questions only, with no short or long answers. Original "
                               "questions from your materials and official mock exams keep their original formats.")
                          : tr("Let Sorvel choose multiple-choice, short-answer, or long-answer questions.");
           });
    // The segment titles and the footnote are both taken from PlanSettingsTexts, one by option and
    // the other by the value now in the form.
    addRow(tr("Practice difficulty"), QStringLiteral("subjectSettings.difficulty"),
           SorvelSegmentedControl::make<LearningPlanQuizDifficulty>(
               listOf<LearningPlanQuizDifficulty>(allLearningPlanQuizDifficulties),
               [](const LearningPlanQuizDifficulty& d) { return PlanSettingsTexts::title(d); },
               Binding<LearningPlanQuizDifficulty>{
                   [this] { return model_->form().quizDifficulty; },
                   [this](const LearningPlanQuizDifficulty& d) { editForm([d](auto& form) { form.quizDifficulty = d; }); }},
               SorvelSegmentedControl::Appearance::bordered),
           [this] { return PlanSettingsTexts::detail(model_->form().quizDifficulty); });
    addRow(tr("Practice amount"), QStringLiteral("subjectSettings.amount"),
           SorvelSegmentedControl::make<LearningPlanQuizQuestionVolume>(
               listOf<LearningPlanQuizQuestionVolume>(allLearningPlanQuizQuestionVolumes),
               [](const LearningPlanQuizQuestionVolume& v) { return PlanSettingsTexts::title(v); },
               Binding<LearningPlanQuizQuestionVolume>{[this] { return model_->form().quizQuestionVolume; },
                                                       [this](const LearningPlanQuizQuestionVolume& v) {
                                                           editForm([v](auto& form) { form.quizQuestionVolume = v; });
                                                       }},
               SorvelSegmentedControl::Appearance::bordered),
           [this] {
               // The detail text for the chosen amount is put in front of a fixed sentence, so it
               // has to be a full sentence itself.
               return tr("%1 Questions in your materials remain unchanged.")
                   .arg(PlanSettingsTexts::detail(model_->form().quizQuestionVolume));
           });
    // Returning to the emphasis that was loaded also brings back the stored mix on saving, because
    // makeUpdate compares the emphasis with loadedEmphasis.
    addRow(tr("Question emphasis"), QStringLiteral("subjectSettings.emphasis"),
           SorvelSegmentedControl::make<PlanSettingsQuestionEmphasis>(
               listOf<PlanSettingsQuestionEmphasis>(allPlanSettingsQuestionEmphases),
               [](const PlanSettingsQuestionEmphasis& e) { return PlanSettingsTexts::title(e); },
               Binding<PlanSettingsQuestionEmphasis>{
                   [this] { return model_->form().questionEmphasis; },
                   [this](const PlanSettingsQuestionEmphasis& e) { editForm([e](auto& form) { form.questionEmphasis = e; }); }},
               SorvelSegmentedControl::Appearance::bordered),
           [this] { return PlanSettingsTexts::detail(model_->form().questionEmphasis); });
    // Yes stands first here, unlike the quiz format row with its false value first. The row is
    // kept so that it can be hidden.
    QWidget* official = addRow(
        tr("Prioritize official questions"), QStringLiteral("subjectSettings.officialQuestions"),
        SorvelSegmentedControl::make<bool>(
            {true, false},
            [](const bool& yes) {
                //: Prioritize official questions option
                return yes ? tr("Yes", "planSettings.officialQuestions.yes")
                           //: Prioritize official questions option
                           : tr("No", "planSettings.officialQuestions.no");
            },
            Binding<bool>{[this] { return model_->form().reviewEocqSpineFirst; },
                          [this](const bool& yes) { editForm([yes](auto& form) { form.reviewEocqSpineFirst = yes; }); }},
            SorvelSegmentedControl::Appearance::bordered),
        [] {
            // This footnote is the same for both answers, so the function captures nothing.
            return tr("Work through the practice questions in your materials first. Sorvel's own review questions and "
                      "mock exams wait until those are done.");
        });
    onRefresh([this, practice, official] {
        practice->setEnabled(!model_->controlsDisabled());
        // Offered only while the model reports question sections not yet attempted. Hiding the row
        // leaves the form's value alone.
        official->setVisible(model_->hasUnattemptedQuestionSections());
    });
    layout->addWidget(new SorvelSettingsSection(tr("Practice preferences"), std::nullopt, practice));
    return page;
}

// ---- flashcards page ----

QWidget* PlanSettingsSheet::makeFlashcardsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("subjectSettings.page.flashcards"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("subjectSettings.newCardsPerDay"));
    KeyboardConventions::markLanding(field);
    field->setPlaceholderText(tr("New cards per day"));
    // The model keeps the raw text as well as a number, so a half-typed or empty entry can stay in
    // the field while it is being edited.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!refreshing_)
            model_->setNewCardsPerDayText(text);
    });
    auto* styled = sorvelFieldStyle(field);
    // The limit goes on the styled wrapper, as that is the widget placed in the row.
    styled->setMaximumWidth(120);
    auto* less = new SorvelButton(QStringLiteral("−"), SorvelSecondaryButtonStyle{});
    less->setObjectName(QStringLiteral("subjectSettings.newCardsPerDay.decrement"));
    less->setAccessibleName(tr("Fewer new cards per day"));
    // Steps from the model's number, not from the text in the field, and so needs no parsing here.
    connect(less, &QAbstractButton::clicked, this, [this] { model_->setNewCardsPerDay(model_->newCardsPerDay() - 1); });
    auto* more = new SorvelButton(QStringLiteral("+"), SorvelSecondaryButtonStyle{});
    more->setObjectName(QStringLiteral("subjectSettings.newCardsPerDay.increment"));
    more->setAccessibleName(tr("More new cards per day"));
    connect(more, &QAbstractButton::clicked, this, [this] { model_->setNewCardsPerDay(model_->newCardsPerDay() + 1); });
    auto* stepper = new QWidget;
    auto* line = new QHBoxLayout(stepper);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(styled);
    line->addWidget(less);
    line->addWidget(more);
    line->addStretch(1);
    auto* content = column({stepper, new SorvelFootnote(tr("Maximum number of new cards to introduce per day. Cards due "
                                                           "for review are not limited."))});
    onRefresh([this, field, less, more, content] {
        // As with the subject name, equal text is not written again, which keeps the cursor where
        // it is.
        if (field->text() != model_->newCardsPerDayText())
            field->setText(model_->newCardsPerDayText());
        content->setEnabled(!model_->controlsDisabled());
        // The buttons stop at the ends of 0 to 1000: at 999 one more step is possible, and at 1000
        // the plus button goes off. Qt keeps a child disabled while its parent is, so these calls
        // do not override the lock on content.
        less->setEnabled(model_->newCardsPerDay() > 0);
        more->setEnabled(model_->newCardsPerDay() < 1000);
    });
    layout->addWidget(new SorvelSettingsSection(tr("New cards per day"), std::nullopt, content));
    return page;
}

// ---- callouts and confirmations ----

QWidget* PlanSettingsSheet::makeCallouts()
{
    // Only makes the empty box and remembers its layout; refreshCallouts fills it whenever there
    // is something to tell.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("subjectSettings.callouts"));
    calloutLayout_ = new QVBoxLayout(box);
    calloutLayout_->setContentsMargins(0, 0, 0, 0);
    calloutLayout_->setSpacing(12);
    return box;
}

// Rebuilds the callouts from scratch, but only when something they show has changed. Most
// refreshes come from unrelated edits, and replacing the reload button each time would take focus
// or a press away from it.
void PlanSettingsSheet::refreshCallouts()
{
    const auto* port = model_->port();
    const std::optional<QString> error = port ? port->planSettingsError() : std::nullopt;
    const std::optional<QString> note = model_->partialSaveNote();
    const std::optional<QString> conflict = model_->conflictLine();
    // Every value that affects the callouts must be part of this key, or a change to it would not
    // be drawn. The separators keep the places apart: the same text as a note and as an error
    // gives two different keys. They also make the key non-empty when there is nothing to show.
    const QString key = QStringList{note.value_or(QString()), error.value_or(QString()), conflict.value_or(QString()),
                                    model_->reloadButtonTitle(), QString::number(model_->reloadEnabled())}
                            .join(QChar(0));
    if (key == calloutKey_)
        return;
    calloutKey_ = key;
    // The reload button may be the one being clicked: its callout goes once the click is over.
    while (QLayoutItem* item = calloutLayout_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately: the item at once, the widget later.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Taken out of the box right away, so a lookup by object name finds the new callout
            // and not the old one awaiting deletion.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (note) {
        auto* callout = new SorvelCallout(*note, std::nullopt, std::nullopt, SorvelCalloutTone::caution);
        callout->setObjectName(QStringLiteral("subjectSettings.partialSave"));
        calloutLayout_->addWidget(callout);
    }
    // An empty box would still take up its margins, so it is hidden unless there is a note or an
    // error.
    calloutLayout_->parentWidget()->setVisible(note || error);
    // The conflict line and the reload button belong to the error callout; without an error
    // neither appears, even if the model has a conflict line.
    if (!error)
        return;
    QList<QWidget*> actions;
    if (conflict) {
        auto* line = new ThemedText(*conflict, [] { return Theme::Typography::font(TextStyle::caption); }, C::textSecondary());
        line->setObjectName(QStringLiteral("subjectSettings.conflict"));
        actions << line;
    }
    auto* reload = new SorvelButton(model_->reloadButtonTitle(), SorvelSecondaryButtonStyle{});
    reload->setObjectName(QStringLiteral("subjectSettings.reload"));
    // Set once when the button is built. It stays right because the enabled state is part of the
    // key, so a change builds a new button.
    reload->setEnabled(model_->reloadEnabled());
    connect(reload, &QAbstractButton::clicked, model_, &PlanSettingsSheetModel::reloadLatestSettings);
    actions << reload;
    auto* callout = new SorvelCallout(*error, std::nullopt, std::nullopt, SorvelCalloutTone::critical, actions);
    callout->setObjectName(QStringLiteral("subjectSettings.error"));
    calloutLayout_->addWidget(callout);
}

// Null when no reset question is held, so callers have to check before using it.
QWidget* PlanSettingsSheet::resetConfirmation() const { return resetConfirmation_.get() ? resetConfirmation_->sheet() : nullptr; }

QWidget* PlanSettingsSheet::deleteConfirmation() const { return deleteConfirmation_.get() ? deleteConfirmation_->sheet() : nullptr; }

// Called at the end of each refresh, so it must be harmless to repeat: a question opens only when
// the model wants it and none is held yet.
void PlanSettingsSheet::showConfirmations()
{
    // A question over the settings with a destructive answer and Cancel; it goes away once answered.
    auto ask = [this](const QString& name, const QString& text, const QString& action, std::function<void()> confirmed,
                      std::function<void()> cancelled) {
        return presentConfirmationSheet(
            this, {.objectName = name, .title = text, .action = action, .cancel = tr("Cancel")}, std::move(confirmed),
            std::move(cancelled));
    };
    // The flag has to be down once the question is answered, or a later refresh would open it
    // again. Cancelling lowers it here; confirming hands over to resetProgress.
    if (model_->showResetConfirmation() && !resetConfirmation_.get())
        resetConfirmation_ = ask(
            QStringLiteral("subjectSettings.resetConfirmation"), tr("Reset all progress for this subject? This can't be undone."),
            tr("Reset learning progress"), [this] { model_->resetProgress(); },
            [this] { model_->setShowResetConfirmation(false); });
    // Independent of the reset question and built the same way, except that the model supplies the
    // title. Confirming calls deleteSubject, and cancelling lowers the flag.
    if (model_->showDeleteConfirmation() && !deleteConfirmation_.get())
        deleteConfirmation_ = ask(QStringLiteral("subjectSettings.deleteConfirmation"), model_->deleteConfirmationTitle(),
                                  tr("Delete subject"), [this] { model_->deleteSubject(); },
                                  [this] { model_->setShowDeleteConfirmation(false); });
}

} // namespace sorvel

#include "moc_PlanSettingsSheet.cpp"
