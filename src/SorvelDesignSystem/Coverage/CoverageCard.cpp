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
    bool saved = false;
    std::function<void()> onSaved;
};

} // namespace

CoverageCard::CoverageCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("coverage.card"));
    const CoverageCopy::Card card = copy();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* texts = new QWidget(this);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(10);
    auto* title = new ThemedText(card.title, [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                 C::textPrimary(), texts);
    title->setObjectName(QStringLiteral("coverage.card.title"));
    textColumn->addWidget(title);
    auto* detail = new ThemedText(card.detail, [] { return T::footnote().font(); },
                                  card.critical ? C::dangerText() : C::textSecondary(), texts);
    detail->setObjectName(QStringLiteral("coverage.card.detail"));
    textColumn->addWidget(detail);
    // Half strength while the host waits for a preview of what it asks now.
    setDrawnLook(texts, inputs_.loaded.request == inputs_.request ? 1.0 : 0.5);
    top->addWidget(texts, 1);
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
    if (card.action) {
        auto* action = new SorvelButton(*card.action, SorvelSecondaryButtonStyle{}, this);
        action->setObjectName(QStringLiteral("coverage.card.action"));
        action->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        action->setAccessibleName(inputs_.onboarding || !inputs_.loaded.request.hours ? *card.action
                                                                                      : coverageTr("Change daily study time"));
        action->setContentsMargins(0, 4, 0, 0);
        connect(action, &QAbstractButton::clicked, this, &CoverageCard::openSheet);
        column->addWidget(action);
    }
}

CoverageCopy::Card CoverageCard::copy() const
{
    return CoverageCopy::card(inputs_.loaded.ready, inputs_.loaded.request.hours, inputs_.onboarding);
}

QWidget* CoverageCard::sheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

void CoverageCard::openSheet()
{
    if (sheet_)
        return;
    auto outcome = std::make_shared<SheetOutcome>();
    outcome->onSaved = inputs_.onSaved;
    DailyStudyTimeSheet::Inputs in;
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
        if (!onDone)
            return done(std::nullopt);
        onDone(hours, std::move(parts), [outcome, closed, done](std::optional<QString> failure) {
            if (!failure)
                outcome->saved = true;
            done(failure);
            // Cancel closed the sheet while the save ran: it has gone already.
            if (*closed && outcome->saved && outcome->onSaved) {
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
    if (preferences.boolValue(PreferenceKey{preferenceKey(setId)}))
        return true;
    try {
        return repository.guideMarks().contains(guideKey(setId));
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return true;
    }
}

void CoverageCard::markShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences)
{
    preferences.setBool(PreferenceKey{preferenceKey(setId)}, true);
    bestEffort("coverageCard.guideMark.add", [&] { repository.addGuideMarks({guideKey(setId)}); });
}

} // namespace sorvel
