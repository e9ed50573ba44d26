/*
 * Keeps one button for each kind of footer action and shows the ones the attempt's current state
 * calls for. refresh() gets the wanted buttons from QuizAttemptLooks::footerButtons, copies each
 * description into the one its button draws from, and rebuilds the lists of what is shown. Clicks
 * all pass through trigger(), which hands them to the model's answers or navigation and does not
 * refresh the row, so the owner has to do that when the state changes. shown_ and widgets_ are
 * parallel lists: the same index means the same button in both.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizFooterControls.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "moc_QuizFooterControls.cpp"

#include <QApplication>
#include <QHBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Button = QuizAttemptLooks::FooterButton;
using Kind = Button::Kind;
using Tone = Button::Tone;

// Disabled buttons are drawn at this opacity; the label draws every colour itself.
constexpr double disabledOpacity = 0.42;

// Works out the look from the description and the enabled state alone. Disabling fades the label,
// fill and outline but not the shadow. The outline's own opacity is multiplied in: a disabled soft
// button gets 0.35 × 0.42 = 0.147.
ButtonLook footerLook(const Button& spec, bool enabled)
{
    const double opacity = enabled ? 1.0 : disabledOpacity;
    ButtonLook look;
    look.textStyle = spec.expands ? Theme::Typography::TextStyle::callout : Theme::Typography::TextStyle::subheadline;
    look.weight = Theme::Typography::Weight::semibold;
    look.labelColor = (spec.tone == Tone::primary ? Colors::onAccent()
                       : spec.tone == Tone::soft  ? Colors::accentText()
                                                  : Colors::textPrimary())
                          .opacity(opacity);
    look.padding = QMarginsF(spec.expands ? 24 : 16, 0, spec.expands ? 24 : 16, 0);
    look.minimumSize = QSizeF(0, 48);
    look.expands = spec.expands;
    look.maximumLines = 1;
    look.shape = SorvelShape::roundedRect(12);
    look.fill = (spec.tone == Tone::primary ? Colors::tint()
                 : spec.tone == Tone::soft  ? Colors::tint().opacity(0.15)
                                            : Colors::surface().opacity(0.82))
                    .opacity(opacity);
    if (spec.tone == Tone::soft)
        look.outline = Colors::tint().opacity(0.35 * opacity);
    look.shadow = spec.tone == Tone::primary ? Theme::Elevation::accentGlow() : Theme::Elevation::low();
    look.hitsShapeOnly = true;
    return look;
}

// Every kind in the order it stands in the row, whatever the phase shows of them.
constexpr Kind rowOrder[] = {Kind::previous, Kind::unsure, Kind::sure, Kind::skip, Kind::done, Kind::next, Kind::finish};

} // namespace

// Creates the buttons in the order of rowOrder, which fixes their places in the layout for good;
// later refreshes never move them.
QuizFooterControls::QuizFooterControls(QuizAttemptViewModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("quiz.footer"));
    // Its last button stands at the trailing edge, where the floating launcher would lie over it.
    sorvelFloatingOverlayAnchor(this);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    // One button per kind, made once: a phase shows some of them, each updated in place.
    for (const Kind kind : rowOrder) {
        // The description is shared between the look function and all_. Writing through the
        // pointer in refresh() therefore changes what the button draws, with no need to replace
        // its look.
        auto spec = std::make_shared<Button>(Button{.kind = kind});
        auto* button = new SorvelButton(QString(), [spec](const SorvelButton& self) { return footerLook(*spec, self.isEnabled()); });
        button->setObjectName(objectNameOf(kind));
        // Hidden explicitly, since a child widget would otherwise appear along with its parent;
        // refresh() shows the ones that are wanted.
        button->hide();
        connect(button, &QAbstractButton::clicked, this, [this, kind] { trigger(kind); });
        row_->addWidget(button);
        all_.append({spec, button});
    }
    refresh();
}

QString QuizFooterControls::objectNameOf(Kind kind)
{
    switch (kind) {
    case Kind::previous: return QStringLiteral("quiz.footer.previous");
    case Kind::unsure: return QStringLiteral("quiz.footer.unsure");
    case Kind::sure: return QStringLiteral("quiz.footer.sure");
    case Kind::skip: return QStringLiteral("quiz.footer.skip");
    case Kind::next: return QStringLiteral("quiz.footer.next");
    case Kind::finish: return QStringLiteral("quiz.footer.finish");
    case Kind::done: return QStringLiteral("quiz.footer.done");
    }
    // Reached only by a value outside the listed kinds. As the switch has no default, compilers
    // can warn when a new kind is added without a name.
    return QString();
}

// Finds only buttons that are shown now. A kind the current state leaves out gives null, although
// its hidden button still exists.
SorvelButton* QuizFooterControls::button(Kind kind) const
{
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].kind == kind)
            return widgets_[i];
    return nullptr;
}

// Walks all_ and not the list from footerButtons, so shown_ and widgets_ follow the order on
// screen even if that list is ordered differently.
void QuizFooterControls::refresh()
{
    if (!model_)
        return;
    const QList<Button> next = QuizAttemptLooks::footerButtons(*model_);
    shown_.clear();
    widgets_.clear();
    // The buttons that come show before those that go hide, so the keyboard on one that goes has
    // where to go.
    QList<SorvelButton*> going;
    for (const auto& [spec, button] : std::as_const(all_)) {
        const auto it = std::find_if(next.cbegin(), next.cend(), [kind = spec->kind](const Button& b) { return b.kind == kind; });
        if (it == next.cend()) {
            going.append(button);
            continue;
        }
        *spec = *it;
        shown_.append(*it);
        widgets_.append(button);
        // A button with an icon shows just the symbol, so its text is cleared. Both are set every
        // time because the same button may have had the other form before.
        button->setText(it->icon ? QString() : it->title);
        button->setSymbol(it->icon.value_or(QString()));
        // An icon button is named by its title, and the two submit buttons get a name that says
        // what they do. For the rest the name is cleared, which removes an earlier one and lets Qt
        // fall back on the visible text.
        if (it->icon)
            button->setAccessibleName(it->title);
        else if (it->kind == Kind::unsure || it->kind == Kind::sure)
            button->setAccessibleName(it->kind == Kind::sure ? QuizViews::text("Submit answer, sure")
                                                             : QuizViews::text("Submit answer, unsure"));
        else
            button->setAccessibleName(QString());
        button->setEnabled(it->enabled);
        button->setSizePolicy(it->expands ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_->setStretchFactor(button, it->expands ? 1 : 0);
        button->updateGeometry();
        button->update();
        button->show();
    }
    for (SorvelButton* button : std::as_const(going))
        button->hide();
}

// Prefers the wide, enabled button in the primary tone and otherwise takes the first enabled one
// from the left. If Next is disabled and Previous is enabled, the answer is Previous; with nothing
// enabled it is null.
SorvelButton* QuizFooterControls::mainButton() const
{
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].expands && shown_[i].enabled && shown_[i].tone == Tone::primary)
            return widgets_[i];
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].enabled)
            return widgets_[i];
    return nullptr;
}

// Follows the visual order and includes disabled buttons, so a caller that needs usable ones has
// to check.
QList<QWidget*> QuizFooterControls::keyboardOrder() const
{
    return {widgets_.cbegin(), widgets_.cend()};
}

// Next and Finish make the same call, so what happens after the last question is decided by the
// model and not by which of the two was clicked.
void QuizFooterControls::trigger(Kind kind)
{
    if (!model_)
        return;
    switch (kind) {
    case Kind::previous: model_->answers().goToPreviousQuestion(); break;
    case Kind::unsure: model_->answers().submitAnswer(QuizAnswerConfidence::unsure); break;
    case Kind::sure: model_->answers().submitAnswer(QuizAnswerConfidence::sure); break;
    case Kind::skip: model_->answers().skipQuestion(); break;
    case Kind::next:
    case Kind::finish: model_->answers().goToNextQuestion(); break;
    case Kind::done: model_->navigation().finishReview(); break;
    }
}

} // namespace sorvel

