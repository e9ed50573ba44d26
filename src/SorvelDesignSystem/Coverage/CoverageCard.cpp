/*
 * Shows a card summing up a daily study time preview, with a button that opens a sheet to change
 * it. copy() turns the loaded preview into wording, and showPreview puts that into the widgets, at
 * construction and whenever setPreview brings something different. The sheet hands its result to
 * the host's onDone; the host's answer and the closing of the sheet can come in either order, and
 * a shared record lets onSaved run after both. Two static functions remember, for a given set,
 * that the card was shown, in the preferences and in the repository.
 */
#include "SorvelDesignSystem/Coverage/CoverageCard.h"


#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

// What one opening of the sheet owes the host: whether it saved, and the host's actions.
struct SheetOutcome {
    // True from a successful save until onSaved is about to run for it.
    bool saved = false;
    std::function<void()> onSaved;
};

} // namespace

CoverageCard::CoverageCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("coverage.card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    texts_ = new QWidget(this);
    auto* textColumn = new QVBoxLayout(texts_);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(10);
    title_ = new ThemedText(QString(), [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                            C::textPrimary(), texts_);
    title_->setObjectName(QStringLiteral("coverage.card.title"));
    textColumn->addWidget(title_);
    detail_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), texts_);
    detail_->setObjectName(QStringLiteral("coverage.card.detail"));
    textColumn->addWidget(detail_);
    top->addWidget(texts_, 1);
    // The button exists only when the host can act on it, which is why its click handler calls
    // onDismiss without a check.
    if (inputs_.onDismiss) {
        auto* dismiss = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = T::TextStyle::caption2;
            look.weight = T::Weight::bold;
            look.labelColor = C::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        }, this);
        dismiss->setSymbol(QStringLiteral("xmark"));
        dismiss->setObjectName(QStringLiteral("coverage.card.dismiss"));
        dismiss->setAccessibleName(coverageTr("Dismiss daily study time card"));
        connect(dismiss, &QAbstractButton::clicked, this, [this] { inputs_.onDismiss(); });
        top->addWidget(dismiss, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    // The texts were made empty; this fills them and adds the action button if the preview has
    // one.
    showPreview();
}

void CoverageCard::setPreview(CoveragePreviewRequest request, CoveragePreviewLoaded loaded)
{
    // Repeating the same request and preview changes nothing, so a host may pass them on without
    // comparing them first.
    if (inputs_.request == request && inputs_.loaded == loaded)
        return;
    inputs_.request = std::move(request);
    inputs_.loaded = std::move(loaded);
    showPreview();
}

void CoverageCard::showPreview()
{
    const CoverageCopy::Card card = copy();
    title_->setText(card.title);
    detail_->setText(card.detail);
    // Set on each pass, so a card that was critical returns to the quiet colour with the next
    // preview that is not.
    detail_->setColor(card.critical ? C::dangerText() : C::textSecondary());
    // Half strength while the host waits for a preview of what it asks now.
    setDrawnLook(texts_, inputs_.loaded.request == inputs_.request ? 1.0 : 0.5);
    // The button is made the first time a preview has one, and hidden while a later one has none.
    if (card.action && !action_) {
        action_ = new SorvelButton(*card.action, SorvelSecondaryButtonStyle{}, this);
        action_->setObjectName(QStringLiteral("coverage.card.action"));
        action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        action_->setContentsMargins(0, 4, 0, 0);
        connect(action_, &QAbstractButton::clicked, this, &CoverageCard::openSheet);
        layout()->addWidget(action_);
    }
    if (action_)
        action_->setVisible(card.action.has_value());
    if (card.action) {
        action_->setText(*card.action);
        // Once hours are set, and outside onboarding, the button is announced by what it does
        // rather than by its visible label.
        action_->setAccessibleName(inputs_.onboarding || !inputs_.loaded.request.hours ? *card.action
                                                                                       : coverageTr("Change daily study time"));
    }
}

CoverageCopy::Card CoverageCard::copy() const
{
    // Uses the hours the loaded preview was made for, not those of the current request, so the
    // wording does not pair an old preview with new hours. While the two requests differ,
    // showPreview dims the texts instead.
    return CoverageCopy::card(inputs_.loaded.ready, inputs_.loaded.request.hours, inputs_.onboarding);
}

QWidget* CoverageCard::sheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

void CoverageCard::openSheet()
{
    // A second click while a sheet is held opens no other.
    if (sheet_)
        return;
    // Shared by the callbacks below. They capture this record and a copy of onDone rather than the
    // card, so a save that finishes late does not reach into a card that may be gone.
    auto outcome = std::make_shared<SheetOutcome>();
    outcome->onSaved = inputs_.onSaved;
    DailyStudyTimeSheet::Inputs in;
    // The sheet starts from the request and preview as they stand now; setPreview does not pass
    // later ones on to it.
    in.request = inputs_.request;
    in.loaded = inputs_.loaded;
    in.repository = inputs_.repository;
    in.partsOnly = inputs_.onboarding;
    in.startsOnParts = copy().opensParts;
    in.clock = inputs_.clock;
    in.deviceTimeZone = inputs_.deviceTimeZone;
    const auto closed = std::make_shared<bool>(false);
    in.onDone = [onDone = inputs_.onDone, outcome, closed](std::optional<double> hours,
                                                           std::optional<QList<OnboardingPageRange>> parts,
                                                           DailyStudyTimeSheet::SaveDone done) {
        // Without a host handler the sheet is told there was no failure, but saved stays false and
        // onSaved does not run.
        if (!onDone)
            return done(std::nullopt);
        onDone(hours, std::move(parts), [outcome, closed, done](std::optional<QString> failure) {
            if (!failure)
                outcome->saved = true;
            // If this closes the sheet, the closing callback runs onSaved and clears saved, so the
            // check below finds nothing left to do. If the sheet was closed earlier, that callback
            // found saved still false, and the check below runs onSaved instead.
            done(failure);
            // Cancel closed the sheet while the save ran: it has gone already.
            if (*closed && outcome->saved && outcome->onSaved) {
                // Cleared before the call, so that one save is not reported twice should onSaved
                // lead back here.
                outcome->saved = false;
                outcome->onSaved();
            }
        });
    };
    sheet_ = DailyStudyTimeSheet::present(this, std::move(in), [outcome, closed] {
        *closed = true;
        if (!outcome->saved)
            return;
        outcome->saved = false;
        if (outcome->onSaved)
            outcome->onSaved();
    });
}

void CoverageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), 14), C::surfaceMuted().current());
}

bool CoverageCard::hasBeenShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences)
{
    // A local mark settles the question without asking the repository.
    if (preferences.boolValue(PreferenceKey{preferenceKey(setId)}))
        return true;
    try {
        return repository.guideMarks().contains(guideKey(setId));
    } catch (const CancellationError&) {
        // A cancelled read is no answer either way, so it goes on to the caller instead of
        // counting as shown below.
        throw;
    } catch (...) {
        // When the marks cannot be read the card counts as shown: it may be missed once, but it
        // does not come back to a learner who has already seen it.
        return true;
    }
}

void CoverageCard::markShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences)
{
    // Written first, as this mark alone makes hasBeenShown return true, whatever becomes of the
    // one in the repository.
    preferences.setBool(PreferenceKey{preferenceKey(setId)}, true);
    bestEffort("coverageCard.guideMark.add", [&] { repository.addGuideMarks({guideKey(setId)}); });
}

} // namespace sorvel
