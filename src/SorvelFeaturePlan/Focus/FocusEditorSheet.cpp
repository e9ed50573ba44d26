/*
 * Shows the sheet that creates, edits or removes a focus and keeps its widgets in step with a
 * draft held as a plain value. reseed() rebuilds seed_ from the focuses read and the sections
 * loaded, while draft_ holds the learner's edits and wins over seed_ once set. Input goes through
 * a setter to edit(), which changes a copy, stores it and calls render(); render() writes the
 * draft back into the widgets. commit() and remove() pass a list of focuses to the view model's
 * save(), and handleOutcome() closes the sheet or shows the failure. When the digest of the
 * focuses changes, draft_ is dropped.
 */
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// The comment takes part in the lookup as Qt's disambiguation and is more than a note to
// translators, so rewording it can detach a text from its translation. Without a translation the
// source text itself comes back.
QString focusTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Focus", text, comment);
}

// The sign stands in the row's own text, ahead of the file name; checkWord() gives the same state
// in words for assistive technology.
QString checkSymbol(FocusEditorModel::FileCheck check)
{
    switch (check) {
    case FocusEditorModel::FileCheck::empty:
        return QStringLiteral("☐");
    case FocusEditorModel::FileCheck::partial:
        return QStringLiteral("⊟");
    case FocusEditorModel::FileCheck::full:
        return QStringLiteral("☑");
    }
    // Reached only by a value outside the enum, since the three states return above.
    return {};
}

QString checkWord(FocusEditorModel::FileCheck check)
{
    switch (check) {
    case FocusEditorModel::FileCheck::empty:
        return focusTr("Not selected", "A file or section in the focus checklist that is not picked");
    case FocusEditorModel::FileCheck::partial:
        return focusTr("Partly selected", "A file in the focus checklist with some of its sections picked");
    case FocusEditorModel::FileCheck::full:
        return focusTr("Selected", "A file or section in the focus checklist that is picked");
    }
    return {};
}

// A checklist row: the whole row takes clicks, its label at the leading edge.
SorvelButton::LookSource rowLook()
{
    // The look is put together when the returned function is called, not once when the row is
    // made.
    return [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = Theme::Typography::TextStyle::subheadline;
        look.weight = Theme::Typography::Weight::regular;
        look.labelColor = Theme::Colors::textPrimary();
        look.padding = QMarginsF(4, 8, 6, 8);
        // Zero width leaves the row's width to fullWidth; the height of 44 matches the square
        // arrow button from sectionsLook(), so a row is equally tall with or without the arrow.
        look.minimumSize = QSizeF(0, 44);
        look.fullWidth = true;
        look.pressedFill = Theme::Colors::hoverOverlay();
        look.fillsWhilePressedOnly = true;
        look.dims = true;
        return look;
    };
}

SorvelButton::LookSource sectionsLook()
{
    return [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = Theme::Typography::TextStyle::footnote;
        look.labelColor = Theme::Colors::textSecondary();
        look.fixedSize = QSizeF(44, 44);
        look.pressedFill = Theme::Colors::hoverOverlay();
        look.fillsWhilePressedOnly = true;
        return look;
    };
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget doesn't paint its palette's Window colour unless this is on; without it the
    // line would take up its one pixel and show nothing of its own.
    line->setAutoFillBackground(true);
    onThemeChange(line, [line] {
        // Changes one role in a copy of the current palette, so the other roles stay as they were.
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::Colors::surfaceSelected().current());
        line->setPalette(palette);
    });
    return line;
}

} // namespace

// One file of the checklist: its line (the file's check, the arrow to its sections once it has
// two or more), its sections' browser while open, and the divider under it.
class FocusChecklistRow final : public QWidget {
public:
    // Builds the part that each row has: the line with the file button, then the divider. The
    // arrow and the browser are added by showFile() when the file needs them, and the click
    // handlers are connected by the sheet, not here.
    explicit FocusChecklistRow(const QString& fileHash)
    {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        line = new QWidget(this);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(6);
        file = new SorvelButton(QString(), rowLook(), line);
        file->setObjectName(QStringLiteral("focus.editor.file.") + fileHash);
        // The stretch gives the file button the width that's left, which keeps an arrow added
        // later at the trailing edge.
        lineLayout->addWidget(file, 1);
        // The line must stay at index 0 and the divider after it, because showFile() inserts the
        // browser at index 1 to land between them.
        column->addWidget(line);
        column->addWidget(divider(this));
    }

    QVBoxLayout* column;
    QWidget* line;
    SorvelButton* file;
    // Null until the file is first shown with two or more sections. After that the button is kept
    // and just hidden or shown, so test for null before using it.
    SorvelButton* sections = nullptr;
    // Set while the file is open. As a QPointer it also turns null by itself if the browser is
    // destroyed some other way.
    QPointer<SorvelBookMapBrowser> browser;
};

namespace {

// Turns a stored day key into the date to show, or the fallback when the key can't be parsed.
// Parsing and converting back use the same zone so that the day can't shift: midnight on 10 March
// in UTC+9 is still 9 March in UTC.
QDate planDate(const QString& key, const QTimeZone& zone, const QDate& fallback)
{
    const auto instant = parseDayKey(key, zone);
    return instant ? instant->toTimeZone(zone).date() : fallback;
}

} // namespace

// Creates all the fixed widgets once, without values; the reseed() at the end fills them through
// render(). Widgets that render() touches must therefore exist before that call.
FocusEditorSheet::FocusEditorSheet(FocusesViewModel* focuses, FocusEditorTarget target,
                                   SectionMapViewModel::Phase phase, FocusCalendar calendar,
                                   QHash<QString, QString> fileNames, std::function<void()> onChooseFiles,
                                   QWidget* parent)
    : SorvelFormSheet(focusTr("New focus", "Title of the sheet that creates a focus"), focusTr("Save"), new QWidget, parent)
    , focuses_(focuses)
    , target_(std::move(target))
    , phase_(std::move(phase))
    , calendar_(std::move(calendar))
    , fileNames_(std::move(fileNames))
    , onChooseFiles_(std::move(onChooseFiles))
{
    setObjectName(QStringLiteral("focus.editor"));
    UnsavedWork::ofTypingIn(this);
    cancelButton()->setObjectName(QStringLiteral("focus.editor.cancel"));
    save_ = confirmButton();
    save_->setObjectName(QStringLiteral("focus.editor.save"));
    connect(this, &SorvelFormSheet::confirmed, this, &FocusEditorSheet::commit);

    QWidget* body = scrollArea()->widget();
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);

    stack->addWidget(footnoteLabel(focusTr("Pick what you're working on now. Today takes turns between your focuses; "
                                      "everything else follows in book order.",
                                      "Intro of the focus sheet"),
                              QStringLiteral("focus.editor.intro"), body));

    title_ = new QLineEdit(body);
    title_->setObjectName(QStringLiteral("focus.editor.title"));
    title_->setPlaceholderText(focusTr("Cardio lectures 5–8", "Example focus name in the empty name field"));
    // textEdited fires for the learner's typing but not for setText(), so render() can set the
    // title without coming back here.
    connect(title_, &QLineEdit::textEdited, this, &FocusEditorSheet::setTitle);
    KeyboardConventions::markLanding(title_);
    stack->addWidget(new SorvelLabeledField(focusTr("Name", "Label of the focus name field"), sorvelFieldStyle(title_), body));

    finishByToggle_ = new QCheckBox(focusTr("Finish by (optional)", "Switch that gives the focus a finish-by date"), body);
    finishByToggle_->setObjectName(QStringLiteral("focus.editor.finishBy"));
    finishByToggle_->setMinimumHeight(32);
    finishByToggle_->setFont(Theme::Typography::subheadline().font());
    // toggled also fires when render() calls setChecked(), hence the rendering_ check. Without it,
    // showing a draft would count as an edit of that draft.
    connect(finishByToggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_)
            setFinishByOn(on);
    });
    date_ = new QDateEdit(body);
    date_->setObjectName(QStringLiteral("focus.editor.date"));
    SorvelCalendar::useIn(date_);
    date_->setAccessibleName(focusTr("Pick a date"));
    // Without the model there is nothing to save, so no day needs ruling out.
    if (focuses_) {
        // The bounds are instants, so they are converted to the calendar's zone before their dates
        // are taken. The range is set before dateChanged is connected, so a date moved into the
        // range here doesn't become an edit.
        const auto [lower, upper] = FocusEditorModel::dateRange(calendar_, focuses_->clock()->now());
        date_->setDateRange(lower.toTimeZone(calendar_.timeZone).date(), upper.toTimeZone(calendar_.timeZone).date());
    }
    // render() sets the date too, and QDateEdit moves a date outside its range to the nearest
    // bound. Without the rendering_ check that moved date would be written into the draft merely
    // by being shown.
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!rendering_)
            setFinishBy(day);
    });
    auto* finishBy = new QVBoxLayout;
    finishBy->setSpacing(6);
    finishBy->addWidget(finishByToggle_);
    finishBy->addWidget(date_, 0, Qt::AlignLeading);
    stack->addLayout(finishBy);

    // The index follows the order of the two labels: 0 is book order, 1 is as picked. Swapping the
    // labels means changing both functions of the binding. The control must also exist before
    // makeChecklistStates(), which hands it to the file list as its empty stop.
    order_ = new SorvelSegmentedControl(
        {focusTr("Book order", "Focus order: files and sections in book order"),
         focusTr("As picked", "Focus order: files in the order they were picked")},
        Binding<int>{[this] { return workingDraft().order == StudyFocusOrder::listed ? 1 : 0; },
                     [this](const int& index) { setOrder(index == 1 ? StudyFocusOrder::listed : StudyFocusOrder::book); }},
        SorvelSegmentedControl::Appearance::bordered, body);
    order_->setObjectName(QStringLiteral("focus.editor.order"));
    stack->addWidget(new SorvelLabeledField(focusTr("Order", "Label of the focus order choice"), order_, body));

    auto* checklist = new QWidget(body);
    checklist_ = new QVBoxLayout(checklist);
    checklist_->setContentsMargins(0, 0, 0, 0);
    checklist_->setSpacing(0);
    makeChecklistStates(checklist);
    stack->addWidget(new SorvelLabeledField(focusTr("Files and sections", "Label of the file and section checklist"),
                                            checklist, body));

    outOfPlanLine_ = footnoteLabel(QString(), QStringLiteral("focus.editor.outOfPlan"), body);
    stack->addWidget(outOfPlanLine_);
    // Without a callback the button isn't made and chooseFiles_ stays null, which render() checks
    // for.
    if (onChooseFiles_) {
        auto* choose = new SorvelButton(
            focusTr("Choose what's in the plan",
                    "Opens Documents from the focus sheet, where a file kept out of the plan is put back in"),
            SorvelSecondaryButtonStyle{}, body);
        choose->setObjectName(QStringLiteral("focus.editor.chooseFiles"));
        connect(choose, &QAbstractButton::clicked, this, [this] {
            // The function is copied first because the sheet may go away in dismiss(); after that
            // call the handler uses the local copy and no member.
            const auto choose = onChooseFiles_;
            dismiss();
            choose();
        });
        stack->addWidget(choose, 0, Qt::AlignLeading);
        chooseFiles_ = choose;
    }
    errorLine_ = footnoteLabel(QString(), QStringLiteral("focus.editor.error"), body);
    onThemeChange(errorLine_, [line = errorLine_] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, Theme::Colors::destructive().current());
        line->setPalette(palette);
    });
    stack->addWidget(errorLine_);

    removeButton_ = new SorvelButton(focusTr("Remove focus", "Button that deletes the focus"),
                                     SorvelDestructiveButtonStyle{}, body);
    removeButton_->setObjectName(QStringLiteral("focus.editor.remove"));
    connect(removeButton_, &QAbstractButton::clicked, this, [this] {
        // The first press deletes nothing. It sets the flag, and render() swaps this button for
        // the confirmation row.
        confirmingRemove_ = true;
        render();
    });
    stack->addWidget(removeButton_, 0, Qt::AlignLeading);
    confirmRow_ = new QWidget(body);
    confirmRow_->setObjectName(QStringLiteral("focus.editor.confirmRemove"));
    auto* confirmLayout = new QVBoxLayout(confirmRow_);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    confirmLayout->addWidget(
        footnoteLabel(focusTr("Remove this focus? Its files and sections stay in your plan.", "Confirmation before a focus is deleted"),
                 QStringLiteral("focus.editor.confirmText"), confirmRow_));
    auto* confirmButtons = new QHBoxLayout;
    auto* confirmRemove = new SorvelButton(focusTr("Remove focus"), SorvelDestructiveButtonStyle{}, confirmRow_);
    confirmRemove->setObjectName(QStringLiteral("focus.editor.confirmRemove.remove"));
    auto* confirmCancel = new SorvelButton(focusTr("Cancel"), SorvelTextButtonStyle{}, confirmRow_);
    confirmCancel->setObjectName(QStringLiteral("focus.editor.confirmRemove.cancel"));
    connect(confirmRemove, &QAbstractButton::clicked, this, [this] {
        // Cleared before the save, so that if it fails the sheet shows the Remove button again
        // beside the error, not the open question.
        confirmingRemove_ = false;
        remove();
    });
    connect(confirmCancel, &QAbstractButton::clicked, this, [this] {
        confirmingRemove_ = false;
        render();
    });
    confirmButtons->addWidget(confirmRemove);
    confirmButtons->addWidget(confirmCancel);
    confirmButtons->addStretch(1);
    confirmLayout->addLayout(confirmButtons);
    stack->addWidget(confirmRow_);
    stack->addStretch();

    if (focuses_) {
        // Noted before listening for changes, so the first notice is compared with the focuses the
        // sheet opened on.
        lastDigest_ = focuses_->read() ? focuses_->read()->digest : std::nullopt;
        onPartChanged(focuses_.data(), this, [focuses = focuses_] { return focuses->read(); }, [this] {
            const auto digest = focuses_->read() ? focuses_->read()->digest : std::nullopt;
            // A new digest means the draft was made against other focuses, so it is dropped and
            // the fresh seed shows. With the same digest, reseed() still runs but the learner's
            // edits stay.
            if (digest != lastDigest_) {
                lastDigest_ = digest;
                draft_.reset();
            }
            reseed();
        });
        // The saving state affects which buttons are enabled but not the seed, so drawing again is
        // enough.
        onPartChanged(focuses_.data(), this, [focuses = focuses_] { return focuses->saving(); }, [this] { render(); });
    }
    reseed();
}

// Looks the focus up afresh on each call and returns a copy, so callers see the latest read. The
// result is empty for a new focus, without a model, before anything is read, or when the id is no
// longer listed; render() then shows the sheet as a new focus.
std::optional<StudyFocus> FocusEditorSheet::editingFocus() const
{
    if (!target_.focusId || !focuses_ || !focuses_->read())
        return std::nullopt;
    for (const StudyFocus& focus : focuses_->read()->focuses)
        if (focus.id == *target_.focusId)
            return focus;
    return std::nullopt;
}

// The learner's draft comes first, then the seed.
FocusEditorDraft FocusEditorSheet::workingDraft() const
{
    if (draft_)
        return *draft_;
    if (seed_)
        return *seed_;
    // Covers a call that comes before the first reseed(), for instance through the binding of the
    // order control, when there are no groups or sources to seed from yet.
    return FocusEditorModel::seed(editingFocus(), target_, {}, {});
}

// Rebuilds all that derives from the focuses read and the section phase, then draws. draft_ is
// left alone, so sections that finish loading don't wipe out what was already typed. groups_ must
// be set before seed_, which is built from it.
void FocusEditorSheet::reseed()
{
    const QList<StudyFocusSource> sources =
        focuses_ && focuses_->read() ? focuses_->read()->sources : QList<StudyFocusSource>();
    const QList<CoverageUnitsFile> files = phase_.isLoaded() ? phase_.files : QList<CoverageUnitsFile>();
    std::tie(groups_, outOfPlan_) = FocusEditorModel::groupsInPlan(SectionMapGroup::groups(files, fileNames_), sources);
    maps_.clear();
    for (const CoverageUnitsFile& file : files) {
        // When a file hash comes twice, the map of its first entry is kept.
        if (maps_.contains(file.fileHash))
            continue;
        BookMapInput input;
        input.files = {file};
        input.scope = BookMapScope::file(file.fileHash);
        maps_.insert(file.fileHash, BookMapModel::build(input));
    }
    seed_ = FocusEditorModel::seed(editingFocus(), target_, groups_, sources);
    render();
}

// The one way into draft_. The change gets a copy of the working draft, so the first edit starts
// from the seed and later ones build on the edits before.
void FocusEditorSheet::edit(const std::function<FocusEditorDraft(FocusEditorDraft)>& change)
{
    const FocusEditorDraft changed = change(workingDraft());
    // An empty draft_ never equals a value, so the first edit is stored even when it changes
    // nothing. From then on draft_ hides later seeds until a changed digest drops it.
    if (draft_ == changed)
        return;
    draft_ = changed;
    render();
}

void FocusEditorSheet::setTitle(const QString& title)
{
    edit([&](FocusEditorDraft draft) {
        draft.title = FocusEditorModel::clampTitle(title);
        return draft;
    });
}

void FocusEditorSheet::setFinishByOn(bool on)
{
    edit([&](FocusEditorDraft draft) {
        const auto editing = editingFocus();
        if (!on)
            draft.finishBy.reset();
        else if (!draft.finishBy)
            draft.finishBy = editing && editing->finishBy ? *editing->finishBy : FocusEditorModel::defaultFinishBy(calendar_);
        return draft;
    });
}

void FocusEditorSheet::setFinishBy(const QDate& day)
{
    edit([&](FocusEditorDraft draft) {
        // Writes the day key with leading zeros, so 3 March 2025 becomes 2025-03-03, the form that
        // planDate() reads back in render().
        draft.finishBy = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
        return draft;
    });
}

void FocusEditorSheet::setOrder(StudyFocusOrder order)
{
    edit([&](FocusEditorDraft draft) {
        draft.order = order;
        return draft;
    });
}

// Finds the group by hash at the time of the click, since reseed() may have replaced groups_ since
// the row was made. A hash that is no longer listed does nothing.
void FocusEditorSheet::toggleFile(const QString& fileHash)
{
    for (const SectionMapGroup& group : groups_)
        if (group.fileHash == fileHash)
            return edit([&](FocusEditorDraft draft) { return FocusEditorModel::togglingFile(std::move(draft), group); });
}

// Which files are open is part of the draft, so just opening one creates draft_, and a changed
// digest drops that state along with the edits.
void FocusEditorSheet::toggleOpen(const QString& fileHash)
{
    edit([&](FocusEditorDraft draft) { return FocusEditorModel::togglingOpen(std::move(draft), fileHash); });
}

void FocusEditorSheet::pickSections(const QString& fileHash, const QSet<QString>& picked)
{
    for (const SectionMapGroup& group : groups_)
        if (group.fileHash == fileHash)
            return edit([&](FocusEditorDraft draft) {
                return FocusEditorModel::pickingSections(std::move(draft), group, picked);
            });
}

void FocusEditorSheet::setPhase(SectionMapViewModel::Phase phase)
{
    // An equal phase is ignored, which spares building all the book maps again.
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    reseed();
}

void FocusEditorSheet::commit()
{
    if (!focuses_)
        return;
    const auto editing = editingFocus();
    const QList<StudyFocus> focuses = focuses_->read() ? focuses_->read()->focuses : QList<StudyFocus>();
    const QList<StudyFocusSource> sources = focuses_->read() ? focuses_->read()->sources : QList<StudyFocusSource>();
    const FocusEditorModel::Write write = FocusEditorModel::inputs(workingDraft(), editing, focuses, groups_, sources);
    // A failing check ends here with its text on the sheet, and nothing is sent to save().
    if (const auto code = FocusEditorModel::saveCheck(write, editing, calendar_)) {
        error_ = FocusesViewModel::errorText(code);
        render();
        return;
    }
    // Takes the last attempt's message away before the new save starts.
    error_.reset();
    render();
    // The outcome may arrive after the sheet is gone, so the callback holds a QPointer and does
    // nothing once it is null.
    focuses_->save(write.inputs, [sheet = QPointer<FocusEditorSheet>(this)](const FocusSaveOutcome& outcome) {
        if (sheet)
            sheet->handleOutcome(outcome);
    });
}

void FocusEditorSheet::remove()
{
    const auto editing = editingFocus();
    if (!editing || !focuses_)
        return;
    // Removing is also a save, of the list that removing() builds. read() needs no check of its
    // own here, because editingFocus() finds a focus only when there is a read.
    focuses_->save(FocusEditorModel::removing(editing->id, focuses_->read()->focuses),
                   [sheet = QPointer<FocusEditorSheet>(this)](const FocusSaveOutcome& outcome) {
                       if (sheet)
                           sheet->handleOutcome(outcome);
                   });
}

void FocusEditorSheet::handleOutcome(const FocusSaveOutcome& outcome)
{
    switch (outcome.outcome) {
    case FocusSaveOutcome::Case::saved:
        // Sent before dismiss(), while the sheet is certain to be still there for its listeners.
        emit saved();
        dismiss();
        return;
    case FocusSaveOutcome::Case::failed:
        error_ = outcome.message;
        render();
        return;
    case FocusSaveOutcome::Case::busy:
        // Leaves the sheet open as it was, with no message and the draft kept.
        return;
    }
}

// Brings every widget in line with the draft and the flags. It can run at any time and as often as
// needed, so a handler changes state and calls it, and doesn't set widgets itself.
void FocusEditorSheet::render()
{
    rendering_ = true;
    const FocusEditorDraft draft = workingDraft();
    const bool editing = editingFocus().has_value();
    const bool saving = focuses_ && focuses_->saving();
    setSheetTitle(editing ? focusTr("Edit focus", "Title of the sheet that edits a focus")
                          : focusTr("New focus", "Title of the sheet that creates a focus"));
    // setText() moves the cursor to the end, so it's skipped when the text already matches;
    // otherwise typing in the middle of a name would throw the cursor out of place.
    if (title_->text() != draft.title)
        title_->setText(draft.title);
    finishByToggle_->setChecked(draft.finishBy.has_value());
    date_->setVisible(draft.finishBy.has_value());
    if (draft.finishBy)
        date_->setDate(planDate(*draft.finishBy, calendar_.timeZone, date_->minimumDate()));
    order_->refresh();
    // While the sections load, groups_ has no files from which commit() could build the focus's
    // members, so Save waits for them.
    save_->setEnabled(!saving && phase_.phase != SectionMapViewModel::Phase::Case::loading);
    removeButton_->setVisible(editing && !confirmingRemove_);
    removeButton_->setEnabled(!saving);
    confirmRow_->setVisible(editing && confirmingRemove_);
    outOfPlanLine_->setVisible(outOfPlan_ > 0);
    if (chooseFiles_)
        chooseFiles_->setVisible(outOfPlan_ > 0);
    outOfPlanLine_->setText(countedText("Focus", "%Ln file isn't in your plan, so it can't be part of a focus.",
                                        "%Ln files aren't in your plan, so they can't be part of a focus.", outOfPlan_,
                                        "Under the focus checklist: files kept out of the study plan are not listed"));
    errorLine_->setVisible(error_.has_value());
    errorLine_->setText(error_.value_or(QString()));

    renderChecklist(draft);
    rendering_ = false;
}

void FocusEditorSheet::makeChecklistStates(QWidget* checklist)
{
    loadingRow_ = new QWidget(checklist);
    loadingRow_->setObjectName(QStringLiteral("focus.editor.loading"));
    auto* layout = new QHBoxLayout(loadingRow_);
    auto* progress = new QProgressBar(loadingRow_);
    // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(48);
    layout->addWidget(progress);
    layout->addWidget(new QLabel(focusTr("Loading your files and sections…", "The focus checklist while the subject's sections load"),
                                 loadingRow_));
    unavailableRow_ = footnoteLabel(focusTr("Your files and sections couldn't load. Close this and try again.",
                                            "The focus checklist when the subject's sections could not be read"),
                                    QStringLiteral("focus.editor.unavailable"), checklist);
    checklist_->addWidget(loadingRow_);
    checklist_->addWidget(unavailableRow_);
    fileRows_ = new SorvelKeyedBox(Qt::Vertical, checklist);
    // The last file that goes leaves the keyboard on the order above the list.
    fileRows_->setEmptyStop(order_);
    checklist_->addWidget(fileRows_);
}

void FocusEditorSheet::renderChecklist(const FocusEditorDraft& draft)
{
    // Rows keyed by file: a change sets its values on the row it touches, and only the rows of
    // files that came or went are made or taken away, so the keyboard stays on the row it was on.
    const bool loaded = phase_.phase == SectionMapViewModel::Phase::Case::loaded;
    loadingRow_->setVisible(phase_.phase == SectionMapViewModel::Phase::Case::loading);
    unavailableRow_->setVisible(phase_.phase == SectionMapViewModel::Phase::Case::unavailable);
    // Outside the loaded phase the list gets no rows at all, so the loading or unavailable line
    // stands alone.
    const QList<SectionMapGroup> shown = loaded ? groups_ : QList<SectionMapGroup>{};
    fileRows_->setRows(
        shown, [](const SectionMapGroup& group) { return group.fileHash; },
        [&](const SectionMapGroup& group) {
            auto* row = new FocusChecklistRow(group.fileHash);
            // Captures the hash and not the group, because the row outlives the groups_ it was
            // made from.
            connect(row->file, &QAbstractButton::clicked, this, [this, hash = group.fileHash] { toggleFile(hash); });
            showFile(row, group, draft);
            return row;
        },
        [&](FocusChecklistRow& row, const SectionMapGroup& group) { showFile(&row, group, draft); });
}

void FocusEditorSheet::showFile(FocusChecklistRow* row, const SectionMapGroup& group, const FocusEditorDraft& draft)
{
    const auto check = FocusEditorModel::fileCheck(group, draft.selected);
    QString name = group.title;
    // The number is the file's place in fileOrder counted from 1: with B then A picked, A is at
    // index 1 and reads "2." before its title. A file with nothing selected gets no number, even
    // if it still has a place.
    const qsizetype place = draft.fileOrder.indexOf(group.fileHash);
    if (draft.order == StudyFocusOrder::listed && check != FocusEditorModel::FileCheck::empty && place >= 0)
        name = focusTr("%1. %2", "A file in a focus picked in order: its place, then its name")
                   .arg(QString::number(place + 1), group.title);
    row->file->setText(checkSymbol(check) + QStringLiteral("  ") + name);
    row->file->setAccessibleDescription(checkWord(check));
    const bool open = draft.openFiles.contains(group.fileHash);
    // The arrow to a file's sections comes once it has two sections or more.
    if (group.tiles.size() >= 2 && !row->sections) {
        row->sections = new SorvelButton(QString(), sectionsLook(), row->line);
        row->sections->setObjectName(QStringLiteral("focus.editor.sections.") + group.fileHash);
        connect(row->sections, &QAbstractButton::clicked, this, [this, hash = group.fileHash] { toggleOpen(hash); });
        row->line->layout()->addWidget(row->sections);
    }
    if (row->sections) {
        // New section data can leave a file with fewer than two sections; its arrow is then hidden
        // and comes back if the sections do.
        row->sections->setVisible(group.tiles.size() >= 2);
        row->sections->setSymbol(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
        row->sections->setAccessibleName(
            focusTr("Pick sections of %1", "Accessible name of the button that opens a file's sections").arg(group.title));
        row->sections->setAccessibleDescription(open ? focusTr("Expanded") : focusTr("Collapsed"));
    }
    if (open && maps_.contains(group.fileHash)) {
        // draft.selected covers all the files, so it is narrowed to this file's sections before it
        // goes to the browser.
        QSet<QString> picked;
        for (const CoverageUnit& tile : group.tiles)
            if (draft.selected.contains(tile.id))
                picked.insert(tile.id);
        SorvelBookMapPick pick{SorvelBookMapPick::Granularity::section, picked,
                               [this, hash = group.fileHash](const QSet<QString>& ids) {
                                   // After the browser's own signal returns.
                                   QMetaObject::invokeMethod(
                                       this, [this, hash, ids] { pickSections(hash, ids); }, Qt::QueuedConnection);
                               },
                               false};
        // A file's browser lives while the file is open, so its search and chip stay while
        // sections are picked.
        if (row->browser) {
            // Picking sections leaves the map the same, so it is handed over again only when
            // reseed() built a different one.
            if (!(row->browser->map() == maps_.value(group.fileHash)))
                row->browser->setMap(maps_.value(group.fileHash));
            row->browser->setPick(pick);
        } else {
            row->browser = new SorvelBookMapBrowser(maps_.value(group.fileHash), SorvelBookMapMode::pick,
                                                    QStringLiteral("focus.") + group.fileHash, calendar_.timeZone, pick, {}, row);
            row->browser->setContentsMargins(24, 0, 0, 0);
            // The browser sits inside the sheet's own scroll area, which does the scrolling for
            // it.
            row->browser->setScrollsItself(false);
            // Index 1 is right after the file's line and before the divider.
            row->column->insertWidget(1, row->browser);
            // Shown now, not at the layout's next turn.
            if (row->isVisible())
                row->browser->show();
        }
    } else if (row->browser) {
        // Closed: the keyboard inside its sections goes to the arrow that closed them.
        KeyboardConventions::KeyboardBefore(row->browser).handTo(row->sections ? row->sections : row->file);
        // Comes after the keyboard has been handed on, since a widget that goes away while focused
        // would leave Qt to choose where the focus lands.
        discardWidget(row->browser);
        // Cleared by hand so that opening the file again makes a new browser, even if the old one
        // is not destroyed at once.
        row->browser = nullptr;
    }
}

} // namespace sorvel

#include "moc_FocusEditorSheet.cpp"
