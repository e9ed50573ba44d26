#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"

#include <functional>

namespace sorvel {

class DailyStudyTimeControl;
class DailyTimeAcrossForm;
class SorvelButton;
class ThemedText;

// The sheet that changes the daily study time across subjects: it reads the account's time when it
// first shows, offers the time control (usable also when the read failed), and saves. A save that
// worked calls `onSaved` (also when the sheet was cancelled meanwhile) and closes the sheet; one
// that failed says so and keeps it open. Escape does not close it while a save runs, and asks first
// over a time picked and not saved.
class DailyTimeAcrossSheet : public SorvelFormSheet {
    Q_OBJECT
public:
    // Takes the form.
    DailyTimeAcrossSheet(DailyTimeAcrossForm* form, std::function<void()> onSaved, QWidget* parent = nullptr);
    ~DailyTimeAcrossSheet() override;

    DailyTimeAcrossForm* form() const { return form_; }
    DailyStudyTimeControl* control() const { return control_; }
    // A time picked other than the account's and not saved.
    bool hasUnsavedEdits() const;
    // Escape: with a time not saved it asks first, else the sheet closes.
    void leave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void save();

    DailyTimeAcrossForm* form_;
    std::function<void()> onSaved_;
    QWidget* loadFailed_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* field_ = nullptr;
    DailyStudyTimeControl* control_ = nullptr;
    ThemedText* saveFailed_ = nullptr;
    bool loaded_ = false;
    // Last, so it goes before the parts it asks about.
    SorvelHeldSheet discardQuestion_;
};

} // namespace sorvel
