/*
 * Shows a card that explains how a question-bank file will be used and offers two ways to go on,
 * each a button that reports its mode through the callback in the held inputs. The constructor
 * makes the widgets once, with the explanation and error labels empty, and setInputs fills them.
 * Later calls to setInputs reuse the same widgets and connections, because the buttons look at the
 * held inputs only when clicked.
 */
#include "SorvelFeatureOnboarding/Materials/QuestionBankChoiceCard.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
} // namespace

QuestionBankChoiceCard::QuestionBankChoiceCard(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding.questionBank"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(onboardingLabel(onboardingText("Question bank"), TextStyle::caption, Weight::bold, C::accentText()));
    column->addWidget(onboardingLabel(onboardingText("We'll quiz you on your own questions"), TextStyle::headline, Weight::semibold,
                                      C::textPrimary()));
    explanation_ = onboardingLabel(QString(), TextStyle::footnote, Weight::regular, C::textSecondary(),
                                   QStringLiteral("onboarding.questionBank.explanation"));
    column->addWidget(explanation_);
    // The choice goes to the file asked about when it is made.
    const auto choose = [this](SetFileQuestionBank::Mode mode) {
        return [this, mode] {
            // Calling an empty std::function would throw, so without a callback the click does
            // nothing.
            if (inputs_.choose)
                inputs_.choose(mode, inputs_.fileHash);
        };
    };
    auto* practice = new SorvelButton(onboardingText("Use mine"), SorvelPrimaryButtonStyle{});
    practice->setObjectName(QStringLiteral("onboarding.questionBank.practice"));
    // The card is the connection's context: the handler holds a raw `this` and is disconnected
    // when the card goes.
    connect(practice, &QAbstractButton::clicked, this, choose(SetFileQuestionBank::Mode::verbatim));
    column->addWidget(practice);
    auto* generate = new SorvelButton(onboardingText("New questions"), SorvelSecondaryButtonStyle{});
    generate->setObjectName(QStringLiteral("onboarding.questionBank.generate"));
    connect(generate, &QAbstractButton::clicked, this, choose(SetFileQuestionBank::Mode::generate));
    column->addWidget(generate);
    error_ = onboardingLabel(QString(), TextStyle::footnote, Weight::regular, C::destructive(), QStringLiteral("onboarding.questionBank.error"));
    column->addWidget(error_);
    // Comes last because setInputs writes to explanation_ and error_, which must exist by then.
    setInputs(std::move(inputs));
}

void QuestionBankChoiceCard::setInputs(Inputs inputs)
{
    // From here on only inputs_ is read; the parameter has been moved from.
    inputs_ = std::move(inputs);
    explanation_->setText(explanation(inputs_.fileName, inputs_.questionBank));
    error_->setText(inputs_.saveError.value_or(QString()));
    // The optional decides, not the text: inputs without an error clear and hide the message left
    // by an earlier failed save.
    error_->setVisible(inputs_.saveError.has_value());
}

QString QuestionBankChoiceCard::explanation(const QString& fileName, const SetFileQuestionBank& questionBank)
{
    // The match is case-sensitive, so "None" gets the second wording.
    if (questionBank.answerKey == QStringLiteral("none"))
        return onboardingText("%1 is a question bank. Your plan serves its questions in sets. Your file has no answer key, so we'll suggest answers.")
            .arg(shownInSentence(fileName));
    return onboardingText("%1 is a question bank. Your plan serves its questions in sets, checked against the answers marked in your file; "
                          "we suggest any that are missing.")
        .arg(shownInSentence(fileName));
}

// Paints only the rounded background; the labels and buttons are child widgets that draw
// themselves over it.
void QuestionBankChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), 14), C::surfaceMuted().current());
}

} // namespace sorvel

#include "moc_QuestionBankChoiceCard.cpp"
