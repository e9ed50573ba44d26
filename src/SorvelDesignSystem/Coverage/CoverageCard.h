#pragma once

#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Coverage/DailyStudyTimeSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>


namespace sorvel {

class OnboardingRepository;
class PreferencesStore;
class SorvelButton;
class ThemedText;

// Whether the subject's material is covered before the exam at the daily time in effect, in a
// title and a detail, with one button that opens the daily study time sheet (or, in onboarding,
// its leave-parts-out page). The card holds its sheet, so a host keeps the card and sets a newer
// preview on it; the open sheet, with the learner's ticks, stays over it.
class CoverageCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // What the host wants the preview for now, and the latest one it has.
        CoveragePreviewRequest request{};
        CoveragePreviewLoaded loaded{};
        std::shared_ptr<OnboardingRepository> repository{};
        bool onboarding = false;
        DailyStudyTimeSheet::Save onDone{};
        std::function<void()> onDismiss{};
        // After the sheet has closed following a successful save, once.
        std::function<void()> onSaved{};
        std::shared_ptr<Clock> clock{};
        std::function<QTimeZone()> deviceTimeZone{};
    };

    explicit CoverageCard(Inputs inputs, QWidget* parent = nullptr);

    CoverageCopy::Card copy() const;
    const CoveragePreviewRequest& request() const { return inputs_.request; }
    const CoveragePreviewLoaded& loaded() const { return inputs_.loaded; }
    // What the host asks now and the latest preview it has, shown in place.
    void setPreview(CoveragePreviewRequest request, CoveragePreviewLoaded loaded);
    // The open sheet, while there is one.
    QWidget* sheet() const;
    void openSheet();

    // "coverageCardShown.<set>" in the preferences, else the account's guide mark
    // "coverageCard:<set>". Blocks; a failed read of the marks counts as shown, so a card is never
    // pressed on a learner because the server could not answer.
    static bool hasBeenShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences);
    // Sets the preference first, so the card stays seen on this device when the server call fails,
    // then records the guide mark (its failure is dropped). Blocks.
    static void markShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences);

    static QString preferenceKey(const QString& setId) { return QStringLiteral("coverageCardShown.") + setId; }
    static QString guideKey(const QString& setId) { return QStringLiteral("coverageCard:") + setId; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPreview();

    Inputs inputs_;
    QWidget* texts_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* detail_ = nullptr;
    SorvelButton* action_ = nullptr;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
