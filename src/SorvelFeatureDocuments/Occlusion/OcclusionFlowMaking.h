#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionSaveWork.h"

#include <QHash>
#include <chrono>
#include <functional>

namespace sorvel {

// Making a run's figures into flashcards or a quiz: the card style and the product (remembered in
// the preferences), the saves with replace and undo (never cancelled: each runs to its end), the
// toast that tells and undoes them, and the leave that waits for every save in flight.
class OcclusionFlowMaking : public OcclusionFlowPart {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds toastLifetime{6};

    explicit OcclusionFlowMaking(const OcclusionFlowContext& context);
    ~OcclusionFlowMaking() override;

    OcclusionMode mode() const { return mode_; }
    OcclusionProduct product() const { return product_; }
    const std::optional<OcclusionToast>& toast() const { return toast_; }
    qint64 madeCount() const;
    OcclusionLeaveSummary leaveSummary() const;

    // Written to the preferences on every call, also with the same value.
    void setMode(OcclusionMode mode);
    void setProduct(OcclusionProduct product);
    void dismissToast();
    // The toast `id` came on screen: its time runs from now (once; a failure's toast has none).
    void toastShown(const QUuid& id);
    // The keyboard is on the toast (its Undo, its Dismiss): it stays past its time until the
    // keyboard leaves it.
    void holdToast(bool held);
    // The toast's time ran out while the keyboard was on it: it goes when the keyboard leaves.
    bool toastOverdue() const { return toastHold_.overdue(); }
    // How one make ended: the make toast's words for what it made, or that it failed (the figure's
    // title), or neither when no make started (nothing to make, or a save already in flight).
    struct MakeEnd {
        std::optional<QString> made;
        bool failed = false;
        QString title;
    };
    using MakeEnded = std::function<void(const MakeEnd&)>;
    // The make toast's words for a make of `count` cards or questions (`quiz`) from the figure
    // `title`, or of one made again.
    static QString madeText(const OcclusionSaveReceipt& receipt, bool madeAgain, const QString& title);
    // `advance`: after a first make of the board's figure, the next open figure goes on the board.
    // `ended` runs once, on the GUI thread, as the make ends, whether or not the model still lives.
    void make(const QString& figureId, bool advance, MakeEnded ended = {});
    void undoMake();
    // Waits for every save in flight, then answers whether the run may close: true when every
    // failed save is among `acceptedFailures` (the toast goes), else false with the stage on done.
    // `done` runs on the GUI thread, never after the model is gone.
    void finishSaving(const QSet<QString>& acceptedFailures, std::function<void(bool)> done);

private:
    void finishSave(const QString& figureId, const OcclusionSaveWork::Outcome& outcome,
                    const std::optional<OcclusionSaveWork::EarlierMake>& earlier, const QString& title, bool advance);
    void finishUndo(const OcclusionToast& toast, const OcclusionSaveWork::Outcome& outcome);
    void finishMake(const QString& figureId, const OcclusionSaveReceipt& receipt,
                    const std::optional<OcclusionSaveWork::EarlierMake>& earlier, const QString& title, bool advance);
    void showToast(OcclusionToast toast);
    void showUndoFailure(const OcclusionToast& toast, const OcclusionSaveReceipt& receipt);
    OcclusionToast newToast(QString text, QString figureId) const;
    void saveEnded(const QString& figureId);
    void continueFinishSaving();

    OcclusionMode mode_ = OcclusionMode::hideAllGuessOne;
    OcclusionProduct product_ = OcclusionProduct::flashcards;
    std::optional<OcclusionToast> toast_;
    TaskHandle toastTask_;
    ExpiryHold toastHold_;
    // The last save or undo of each figure; never cancelled.
    QHash<QString, TaskHandle> saveTasks_;
    struct PendingLeave {
        QSet<QString> acceptedFailures;
        std::function<void(bool)> done;
    };
    std::optional<PendingLeave> pendingLeave_;
};

} // namespace sorvel
