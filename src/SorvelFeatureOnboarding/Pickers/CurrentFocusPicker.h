#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

class QDateEdit;
class QVBoxLayout;

namespace sorvel {

class OnboardingChoiceCard;
class SorvelButton;
class SorvelKeyedBox;
class SymbolView;
class ThemedText;
struct SetFile;

// "What are you working on now?": the whole book in the planner's order, or the files and chapters
// the learner is on, with an optional day to finish them by (from today's study day to the
// earliest exam ahead). It edits only the draft's current focus; nothing at all shows without a
// file to offer.
class CurrentFocusPicker : public QWidget {
    Q_OBJECT
public:
    explicit CurrentFocusPicker(OnboardingStepContext context, QWidget* parent = nullptr);

    // The preview (its files only) and the subject's files the choices come from.
    void setSources(std::optional<OnboardingPlanPreview::Ready> preview, QList<SetFile> library);
    void refresh();

    // From today's study day to the earliest exam on or after it (no end without one).
    static std::pair<QDate, std::optional<QDate>> finishByRange(const OnboardingDraft& draft, const QDateTime& now,
                                                                const QTimeZone& zone);
    // The finish-by day shown: a stored one outside the range shows as none.
    static std::optional<QDate> finishByDate(const OnboardingDraft& draft, const QDateTime& now, const QTimeZone& zone);
    // "pp 4–9", one-based; "pp 4" for one page.
    static QString pageRangeText(const OnboardingPlanPreview::Part& part);

    QList<OnboardingChoiceCard*> rows() const;
    QWidget* sheet() const;

private:
    void build();
    void render();
    void toggle(const OnboardingFocusMember& member);
    void setFinishBy(std::optional<QDate> day);
    void openSheet();

    OnboardingStepContext context_;
    std::optional<OnboardingPlanPreview::Ready> preview_;
    QList<SetFile> library_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    OnboardingChoiceCard* whole_ = nullptr;
    SymbolView* wholeMark_ = nullptr;
    SorvelKeyedBox* list_ = nullptr;
    QWidget* finish_ = nullptr;
    ThemedText* chooseHeading_ = nullptr;
    SorvelButton* choose_ = nullptr;
    QWidget* dateRow_ = nullptr;
    QDateEdit* date_ = nullptr;
    bool renderQueued_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
