#pragma once

#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"
#include "SorvelDomain/Occlusion/OcclusionLabel.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

class ImageOcclusionRepository;

// The server side of one make and of one undo of the occlusion flow. Each runs its calls strictly
// one after another, blocks (run it on the worker pool), logs its failures and answers what became
// of it; the view model applies that to the figure. Nothing here throws.
class OcclusionSaveWork {
public:
    // A figure's make that a new make replaces: its receipt and the labels it was made from.
    struct EarlierMake {
        OcclusionSaveReceipt receipt;
        QList<OcclusionLabel> labels;
        bool operator==(const EarlierMake&) const = default;
    };

    struct Outcome {
        enum class Kind {
            // The new make (save) or the earlier make again (undo): `receipt`.
            made,
            // Undo of a first make: everything is gone.
            removed,
            // What was to be removed could not be: `receipt` is what is still there.
            removalFailed,
            // Creating failed; with an earlier make removed first, it was made again: `receipt`.
            failed,
            // Making the earlier make again failed too.
            restoreFailed,
        };
        Kind kind = Kind::failed;
        std::optional<OcclusionSaveReceipt> receipt;
        // The learner's sentence for a failure.
        QString message;
        bool operator==(const Outcome&) const = default;
    };

    // The sentence of a figure whose earlier make could not be removed.
    static QString removalFailedMessage();

    // Deletes what the receipt made: the quiz, or the cards one by one. Answers the receipt of what
    // is left, nothing when all is gone; a failed quiz deletion throws.
    static std::optional<OcclusionSaveReceipt> removeMade(ImageOcclusionRepository& repository, const QString& setId,
                                                          const OcclusionSaveReceipt& receipt);
    // Makes cards or a quiz from the request; throws what the repository throws.
    static OcclusionSaveReceipt create(ImageOcclusionRepository& repository, const QString& setId,
                                       const OcclusionCreateRequest& request, OcclusionProduct product);

    // A make: the earlier make removed first, then the new one created. When creating fails after
    // the earlier make was removed, the earlier make is made again from its request so the
    // learner's cards are not lost.
    static Outcome save(ImageOcclusionRepository& repository, const QString& setId, const OcclusionCreateRequest& request,
                        OcclusionProduct product, const std::optional<EarlierMake>& earlier);
    // Undo of a make: what it made removed, then the make it replaced (if any) made again.
    static Outcome undo(ImageOcclusionRepository& repository, const QString& setId, const OcclusionSaveReceipt& made,
                        const std::optional<OcclusionSaveReceipt>& previous);
};

} // namespace sorvel
