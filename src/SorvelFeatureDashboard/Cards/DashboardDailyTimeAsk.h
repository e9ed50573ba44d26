#pragma once

#include <QWidget>
#include <optional>

namespace sorvel {

class DailyStudyTimeControl;
class DashboardViewModel;
class ThemedText;

// The one-time question for a daily study time across subjects: the time control (1 hour to
// start with), "Not now" and "Save", which hand the answer to the dashboard's model. The card is
// disabled while the answer is sent and says so when saving failed; the model removes it.
class DashboardDailyTimeAsk : public QWidget {
    Q_OBJECT
public:
    explicit DashboardDailyTimeAsk(DashboardViewModel* viewModel, QWidget* parent = nullptr);

    // The minutes "Save" sends: the hours in whole minutes (halves away from zero), 60 for none.
    static qint64 minutesFor(std::optional<double> hours);
    bool isSaving() const { return saving_; }
    bool hasFailed() const { return failed_; }

private:
    void answer(bool dismissed);
    void render();

    DashboardViewModel* viewModel_;
    std::optional<double> hours_ = 1.0;
    bool customOpen_ = false;
    bool saving_ = false;
    bool failed_ = false;
    QWidget* content_ = nullptr;
    DailyStudyTimeControl* control_ = nullptr;
    ThemedText* failure_ = nullptr;
};

} // namespace sorvel
