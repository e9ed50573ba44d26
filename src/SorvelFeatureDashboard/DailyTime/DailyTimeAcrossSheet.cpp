/*
 * Builds the sheet for the daily study time and keeps it in step with its form. The first show
 * starts the read, and every `changed` from the form leads to `render`, which sets what is visible
 * and enabled. The time control writes to the form through bindings, and Save goes through the
 * form's `save`, which on success runs `onSaved_` and then closes the sheet. The sheet parents the
 * form while it lives and releases it in its destructor, so the callbacks that may run later hold
 * weak pointers.
 */
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossSheet.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

DailyTimeAcrossSheet::DailyTimeAcrossSheet(DailyTimeAcrossForm* form, std::function<void()> onSaved, QWidget* parent)
    : SorvelFormSheet(localized("Daily time across subjects"), localized("Save"), new QWidget, parent), form_(form),
      onSaved_(std::move(onSaved))
{
    setObjectName(QStringLiteral("dashboard.todayBudget"));
    // A time picked and not saved: a way out asks first, as Escape does.
    new UnsavedWork(this, [this] { return hasUnsavedEdits(); });
    // As tall as the form, so the dashboard under it stays in sight around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form_->setParent(this);
    cancelButton()->setObjectName(QStringLiteral("dashboard.todayBudget.cancel"));
    confirmButton()->setObjectName(QStringLiteral("dashboard.todayBudget.save"));
    connect(this, &SorvelFormSheet::confirmed, this, &DailyTimeAcrossSheet::save);

    QWidget* body = scrollArea()->widget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new ThemedText(localized("Today lists this much first. Each subject keeps its own pace to its exam."),
                                     [] { return T::subheadline().font(); }, C::textSecondary(), body));

    // Shown only after a failed read, together with the time field, so a time can be picked and
    // saved without the account's value.
    loadFailed_ = new QWidget(body);
    auto* failedRow = new QHBoxLayout(loadFailed_);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(10);
    auto* failedText = new ThemedText(localized("Couldn't load your daily time. Pick one or try again."),
                                      [] { return T::footnote().font(); }, C::textSecondary(), loadFailed_);
    failedText->setObjectName(QStringLiteral("dashboard.todayBudget.loadFailed"));
    failedRow->addWidget(failedText, 1);
    auto* retry = new SorvelButton(localized("Try again"), SorvelSecondaryButtonStyle{}, loadFailed_);
    retry->setObjectName(QStringLiteral("dashboard.todayBudget.retry"));
    // `load` puts the form back to loading, so `render` swaps this row and the field for the
    // indicator until the read ends. A time already picked is kept.
    connect(retry, &QAbstractButton::clicked, this, [this] { form_->load(); });
    failedRow->addWidget(retry);
    column->addWidget(loadFailed_);

    loading_ = new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary(), body);
    loading_->setObjectName(QStringLiteral("dashboard.todayBudget.loading"));
    loading_->setAccessibleName(localized("Loading…"));
    loading_->setMinimumHeight(44);
    column->addWidget(loading_);

    field_ = new QWidget(body);
    field_->setObjectName(QStringLiteral("dashboard.todayBudget.field"));
    auto* fieldColumn = new QVBoxLayout(field_);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(10);
    // The bindings don't keep the form alive: once it is gone they answer no time and a closed
    // custom part, and edits are ignored.
    const QPointer<DailyTimeAcrossForm> model(form_);
    control_ = new DailyStudyTimeControl(
        Binding<std::optional<double>>{[model] { return model ? model->hours() : std::nullopt; },
                                       [model](const std::optional<double>& hours) {
                                           if (model)
                                               model->setHours(hours);
                                       }},
        Binding<bool>{[model] { return model && model->customOpen(); },
                      [model](const bool& open) {
                          if (model)
                              model->setCustomOpen(open);
                      }},
        field_);
    control_->setObjectName(QStringLiteral("dashboard.todayBudget.time"));
    fieldColumn->addWidget(control_);
    // The sheet is opened to pick a time: the keyboard lands on the time chosen, once it is read.
    control_->picker()->markLanding();
    column->addWidget(field_);

    saveFailed_ = new ThemedText(localized("Couldn't save your daily time. Try again."), [] { return T::footnote().font(); },
                                 C::dangerText(), body);
    saveFailed_->setObjectName(QStringLiteral("dashboard.todayBudget.saveFailed"));
    // Its line is kept: the sheet rests on the window's bottom edge, and a line that came would
    // raise its top, Save with it.
    QSizePolicy kept = saveFailed_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    saveFailed_->setSizePolicy(kept);
    column->addWidget(saveFailed_);
    column->addStretch(1);

    // Connected last because `render` touches every part made above. The direct call sets the
    // first state, as the form signals nothing until something changes in it.
    connect(form_, &DailyTimeAcrossForm::changed, this, &DailyTimeAcrossSheet::render);
    render();
}

DailyTimeAcrossSheet::~DailyTimeAcrossSheet()
{
    // A save under way outlives the sheet, so the learner's new time still reaches the dashboard.
    disconnect(form_, nullptr, this, nullptr);
    // Must run here, while the form is still a child: the base destructor deletes the children,
    // and a running save would go with them. The connection is cut first so that no later
    // `changed` reaches a sheet being destroyed.
    form_->releaseWhenIdle();
}

void DailyTimeAcrossSheet::showEvent(QShowEvent* event)
{
    SorvelFormSheet::showEvent(event);
    // Looked up on show, when the sheet can be inside its host; the constructor runs too early for
    // that. Escape then goes through `leave`, which asks before a pick is lost.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->setEscapeAction([self = QPointer(this)] {
            if (self)
                self->leave();
        });
    // Only the first show reads; hiding the sheet and showing it again keeps the form's state.
    if (!std::exchange(loaded_, true))
        form_->load();
}

// Picking the account's own value is no edit: with 60 saved, a pick of 60 leaves freely and a pick
// of 90 asks first. Until a read has answered with a value, any pick counts as an edit.
bool DailyTimeAcrossSheet::hasUnsavedEdits() const { return form_->picked() && form_->picked() != form_->saved(); }

void DailyTimeAcrossSheet::leave()
{
    // One question at a time, and no leaving during a save, whose result decides whether the sheet
    // closes or stays.
    if (discardQuestion_ || form_->saving())
        return;
    const QPointer<DailyTimeAcrossSheet> self(this);
    // The answer can come after the sheet has gone, so the closing step checks the weak pointer.
    discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("dashboard.todayBudget.discardChanges"), hasUnsavedEdits(), [self] {
        if (self)
            self->dismiss();
    });
}

void DailyTimeAcrossSheet::render()
{
    const DailyTimeAcrossForm::Read read = form_->read();
    loadFailed_->setVisible(read == DailyTimeAcrossForm::Read::failed);
    loading_->setVisible(read == DailyTimeAcrossForm::Read::loading);
    // Hidden only while reading; after a failure the field stays usable beside the retry row.
    field_->setVisible(read != DailyTimeAcrossForm::Read::loading);
    saveFailed_->setVisible(form_->saveFailed());
    confirmButton()->setEnabled(form_->canSave());
    control_->refresh();
    // There is no host yet when the constructor calls this, hence the check. During a save the
    // host is told to refuse interactive dismissal, and the next `changed` after the save lifts
    // that.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->setInteractiveDismissDisabled(form_->saving());
}

void DailyTimeAcrossSheet::save()
{
    const QPointer<DailyTimeAcrossSheet> self(this);
    // `onSaved_` is copied into the callback because the save can end after the sheet is
    // destroyed; the host still hears of the new time then, and only the closing is skipped.
    form_->save([self, onSaved = onSaved_](bool stored) {
        // The sheet stays open with the pick intact. After a failed store the form has already
        // signalled, so the visible error line is up before the same words are announced.
        if (!stored) {
            Announcer::shared().announce(localized("Couldn't save your daily time. Try again."));
            return;
        }
        if (onSaved)
            onSaved();
        // Checked after `onSaved`, since that call runs the host's code and the sheet may be gone
        // when it returns.
        if (self)
            self->dismiss();
    });
}

} // namespace sorvel

#include "moc_DailyTimeAcrossSheet.cpp"
