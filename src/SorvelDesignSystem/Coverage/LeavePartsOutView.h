#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class CoverageResultView;
class CoverageSaveFailure;
class SorvelButton;
class SorvelKeyedBox;

// The page on which the learner keeps parts of the material in the plan or leaves them out, one
// toggle per part of each file, under the verdict of the preview. It keeps nothing itself: the
// preview and the leave-out list are the daily study time sheet's, and Done runs its save.
class LeavePartsOutView : public QWidget {
    Q_OBJECT
public:
    using Ranges = std::optional<QList<OnboardingPageRange>>;

    struct Inputs {
        Binding<std::optional<CoveragePreviewLoaded>> preview{};
        Binding<Ranges> excludedParts{};
        std::function<std::optional<double>()> hours{};
        std::function<bool()> saving{};
        std::function<std::optional<QString>()> failure{};
        // Reached from the daily time page: the verdict offers "Change" and Back returns there.
        bool changesTime = false;
        std::function<void()> onDone{};
        // Back (when reached from the daily time page) or Cancel (the sheet's only page).
        std::function<void()> onBack{};
        std::function<void()> onCancel{};
    };

    explicit LeavePartsOutView(Inputs inputs, QWidget* parent = nullptr);

    // Reads the bindings again.
    void refresh();
    SorvelButton* doneButton() const { return done_; }

    // The local list while it differs from the one the preview was made for (two absent lists, or
    // an absent preview and an absent list with the same hours, are the same); nothing while the
    // preview is current.
    static std::optional<Ranges> pendingExclusions(const std::optional<CoveragePreviewLoaded>& preview,
                                                   const Ranges& excluded, std::optional<double> hours);
    // A preview listing parts, every one of them left out by the list (or, without one, its flags).
    static bool keepsNone(const std::optional<CoveragePreviewLoaded>& preview, const Ranges& excluded);
    // The list after a toggle: the bound list, else the preview's own left-out parts, without that
    // range (every copy of it), with it appended again when switched off.
    static QList<OnboardingPageRange> settingIncluded(const std::optional<CoveragePreviewLoaded>& preview,
                                                      const Ranges& excluded, const OnboardingPageRange& range, bool on);
    void setIncluded(const QString& fileHash, qint64 firstPage, qint64 lastPage, bool on);

private:
    void render();

    Inputs inputs_;
    CoverageResultView* result_ = nullptr;
    QWidget* resultSurface_ = nullptr;
    CoverageSaveFailure* failure_ = nullptr;
    // One section per file, one line per part, kept across renders by file and part.
    SorvelKeyedBox* files_ = nullptr;
    SorvelButton* done_ = nullptr;
};

} // namespace sorvel
