/*
 * Turns a plan snapshot into at most one piece of news and draws that news as a card.
 * PlanUpdateNotice::make picks the news and words it through missedDaysMessage and
 * paceChangeSentence, reading nothing but the snapshot. PlanUpdateCard builds its child widgets
 * once, in the constructor, from the notice it is given, so different news needs a new card.
 * Clicks leave through the two callbacks; the card neither hides itself nor remembers a dismissal.
 * paintEvent draws only the tinted background under the children and relies on the sizes set in
 * the constructor.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanUpdateNotice.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;

// Gives no sentence when either effort is missing or both are equal, and the caller then falls
// back to a text without a direction. 20 before and 30 after reads as "went up", 30 and 20 as
// "went down".
std::optional<QString> PlanUpdateNotice::paceChangeSentence(std::optional<qint64> before, std::optional<qint64> after)
{
    if (!before || !after || *before == *after)
        return std::nullopt;
    return *before < *after ? tr("Your daily pace went up.") : tr("Your daily pace went down.");
}

QString PlanUpdateNotice::missedDaysMessage(const SubjectPlanSnapshot::PaceDriftImpact& impact)
{
    const int days = int(impact.missedStudyDays);
    // translate() fills %Ln with the count first and leaves %1 for arg(), so the pace sentence
    // arrives already translated.
    if (const auto sentence =
            paceChangeSentence(impact.requiredEffortPerStudyDayBefore, impact.requiredEffortPerStudyDayAfter))
        return QCoreApplication::translate("Plan", "You missed %Ln study days. %1", nullptr, pluralCount(days)).arg(*sentence);
    return QCoreApplication::translate("Plan", "You missed %Ln study days. Today's plan picks up from the latest progress.", nullptr, pluralCount(days));
}

// The branches return early, so a snapshot with both missed days and a phase change tells only of
// the missed days.
std::optional<PlanUpdateNotice> PlanUpdateNotice::make(const SubjectPlanSnapshot& snapshot)
{
    // A pace drift without missed days falls through, so that a phase or scope change can still be
    // told.
    if (const auto& pace = snapshot.paceDriftImpact; pace && pace->missedStudyDays > 0) {
        // Without a last activity date the plan's own date goes into the id, which then changes
        // with the plan's day. The count is in the id too: going from 2 to 3 missed days makes new
        // news of it.
        const QString day = pace->lastActivityDate.value_or(snapshot.date);
        return PlanUpdateNotice{QStringLiteral("pace-%1-%2").arg(day, QString::number(pace->missedStudyDays)),
                                tr("Plan updated"), missedDaysMessage(*pace),
                                tr("Adjust pace", "Pace notice action button")};
    }
    if (const auto& phase = snapshot.phaseTransition) {
        // Only the review phase gets the review wording; any other value takes the reading texts.
        const bool review = phase->currentPhase.value == SubjectPlanPhaseCase::review;
        // An unknown phase keeps the server's word in the id, so news of it stays its own.
        const QString word = phase->currentPhase.value == SubjectPlanPhaseCase::unknown ? phase->currentPhase.raw
                                                                                        : toRaw(phase->currentPhase.value);
        // The test below is for a missing count, not for zero: 0 days still takes the wording with
        // a number.
        QString message;
        if (!phase->daysUntilExam)
            message = review ? tr("The plan shifted into review based on your schedule.")
                             : tr("The plan shifted into reading based on your schedule.");
        else
            message = review ? QCoreApplication::translate("Plan", "The plan shifted into review with %Ln days until the exam.", nullptr, pluralCount(*phase->daysUntilExam))
                             : QCoreApplication::translate("Plan", "The plan shifted into reading with %Ln days until the exam.", nullptr, pluralCount(*phase->daysUntilExam));
        // The day count stays out of the id, so a dismissed phase notice does not return just
        // because the exam is a day closer.
        return PlanUpdateNotice{QStringLiteral("phase-%1-%2").arg(phase->transitionDate, word),
                                review ? tr("Review mode started") : tr("Reading phase started"), message, std::nullopt};
    }
    // The id holds the new label only. The two-argument arg() fills both places in one pass, so a
    // "%2" inside the previous label is left as text.
    if (const auto& scope = snapshot.scopeTransition)
        return PlanUpdateNotice{QStringLiteral("scope-") + scope->currentScopeLabel, tr("Assessment scope updated"),
                                tr("The plan moved from %1 to %2.").arg(scope->previousScopeLabel, scope->currentScopeLabel),
                                std::nullopt};
    return std::nullopt;
}

// The parameter is moved into notice_ before the body runs, so the body must read notice_ and not
// the emptied parameter.
PlanUpdateCard::PlanUpdateCard(PlanUpdateNotice notice, std::function<void()> onAdjustPace,
                               std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), notice_(std::move(notice))
{
    setObjectName(QStringLiteral("plan.updateCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);

    auto* icon = new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"),
                                [] { return Theme::Typography::font(TextStyle::callout, Design::default_, Weight::semibold); }, C::warning());
    // paintEvent repeats this size and the 16-point margins as plain numbers; change them together
    // or the circle leaves the icon.
    icon->setFixedSize(30, 30);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ThemedText(notice_.title, [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::semibold); },
                                 C::textPrimary());
    title->setObjectName(QStringLiteral("plan.updateCard.title"));
    texts->addWidget(title);
    auto* message = new ThemedText(notice_.message, [] { return footnote().font(); }, C::textSecondary());
    message->setObjectName(QStringLiteral("plan.updateCard.message"));
    texts->addWidget(message);
    // make() gives an action title to pace news only, so action_ stays null for phase and scope
    // news and callers of actionButton() must allow for that.
    if (notice_.actionTitle) {
        action_ = new SorvelButton(*notice_.actionTitle, SorvelTextButtonStyle{});
        action_->setObjectName(QStringLiteral("plan.updateCard.action"));
        connect(action_, &QAbstractButton::clicked, this, [onAdjustPace = std::move(onAdjustPace)] {
            if (onAdjustPace)
                onAdjustPace();
        });
        texts->addSpacing(2);
        texts->addWidget(action_, 0, Qt::AlignLeft);
    }
    // Adding the nested layout makes the card the parent of the texts and the action button, which
    // had none until here.
    row->addLayout(texts, 1);

    dismiss_ = new SorvelButton(QString(), SorvelTextButtonStyle{});
    dismiss_->setSymbol(QStringLiteral("xmark"));
    dismiss_->setObjectName(QStringLiteral("plan.updateCard.dismiss"));
    // The button has a symbol and no title, so this name is what a screen reader can announce.
    dismiss_->setAccessibleName(tr("Dismiss plan update"));
    dismiss_->setFixedSize(24, 24);
    connect(dismiss_, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    row->addWidget(dismiss_, 0, Qt::AlignTop);
}

void PlanUpdateCard::paintEvent(QPaintEvent*)
{
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    const qreal opacity = tintOpacity(scheme == Theme::ColorScheme::dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.25 is half the 0.5 pen, so the outline's outer edge meets the widget's edge
    // instead of being cut off.
    const QPainterPath card = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 14);
    painter.fillPath(card, C::highlight().opacity(opacity).resolve(scheme));
    painter.strokePath(card, QPen(C::highlight().resolve(scheme), 0.5));
    // The icon's circle sits behind the 30-point icon frame at the card's leading edge.
    painter.setPen(Qt::NoPen);
    // The circle lies over the card's own tint and the two layers add up: with an opaque
    // highlight, 0.12 twice covers about 0.23.
    painter.setBrush(C::highlight().opacity(opacity).resolve(scheme));
    painter.drawEllipse(QRectF(16, 16, 30, 30));
}

} // namespace sorvel

#include "moc_PlanUpdateNotice.cpp"
