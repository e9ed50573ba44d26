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

bool sameKinds(const QList<Button>& a, const QList<Button>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const Button& x, const Button& y) { return x.kind == y.kind && x.title == y.title; });
}

} // namespace

QuizFooterControls::QuizFooterControls(QuizAttemptViewModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("quiz.footer"));
    // Its last button stands at the trailing edge, where the floating launcher would lie over it.
    sorvelFloatingOverlayAnchor(this);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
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
    return QString();
}

SorvelButton* QuizFooterControls::button(Kind kind) const
{
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].kind == kind)
            return widgets_[i];
    return nullptr;
}

void QuizFooterControls::refresh()
{
    if (!model_)
        return;
    const QList<Button> next = QuizAttemptLooks::footerButtons(*model_);
    const QWidget* focused = QApplication::focusWidget();
    const bool inRow = focused && isAncestorOf(focused);
    if (sameKinds(next, shown_)) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            shown_[i] = next[i];
            // Qt moves the focus off a button it disables: the row takes it back when it can.
            if (!next[i].enabled && widgets_[i]->hasFocus())
                reclaimFocus_ = true;
            widgets_[i]->setEnabled(next[i].enabled);
            widgets_[i]->update();
        }
    } else {
        reclaimFocus_ = reclaimFocus_ || inRow;
        QuizViews::clear(row_);
        widgets_.clear();
        shown_ = next;
        for (const Button& spec : next) {
            auto shared = std::make_shared<Button>(spec);
            auto* button = new SorvelButton(spec.icon ? QString() : spec.title, [shared](const SorvelButton& self) {
                return footerLook(*shared, self.isEnabled());
            });
            if (spec.icon) {
                button->setSymbol(*spec.icon);
                button->setAccessibleName(spec.title);
            } else if (spec.kind == Kind::unsure || spec.kind == Kind::sure) {
                button->setAccessibleName(spec.kind == Kind::sure ? QuizViews::text("Submit answer, sure")
                                                                  : QuizViews::text("Submit answer, unsure"));
            }
            button->setObjectName(objectNameOf(spec.kind));
            button->setEnabled(spec.enabled);
            button->setSizePolicy(spec.expands ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
            const Kind kind = spec.kind;
            connect(button, &QAbstractButton::clicked, this, [this, kind] { trigger(kind); });
            row_->addWidget(button, spec.expands ? 1 : 0);
            widgets_.append(button);
        }
    }
    if (!reclaimFocus_)
        return;
    // Never from a field the learner types in.
    const QWidget* now = QApplication::focusWidget();
    if (now && now != focused && now->inherits("QAbstractScrollArea")) {
        reclaimFocus_ = false;
        return;
    }
    SorvelButton* target = mainButton();
    if (!target || !isVisible())
        return;
    reclaimFocus_ = false;
    // A widget takes the focus only once shown, which a new one is only on the next turn.
    target->show();
    target->setFocus(Qt::TabFocusReason);
}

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

QList<QWidget*> QuizFooterControls::keyboardOrder() const
{
    return {widgets_.cbegin(), widgets_.cend()};
}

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

