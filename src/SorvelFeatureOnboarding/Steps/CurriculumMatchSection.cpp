#include "SorvelFeatureOnboarding/Steps/CurriculumMatchSection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

std::optional<QString> scheduleSubject(const OnboardingDraft& draft)
{
    if (draft.courseSchedules.isEmpty())
        return std::nullopt;
    return draft.courseSchedules.first().subjectName;
}

SorvelButton* plainButton(const QString& title, const QString& name)
{
    auto* button = new SorvelButton(title, SorvelTextButtonStyle{});
    button->setObjectName(name);
    return button;
}
} // namespace

CurriculumMatchSection::CurriculumMatchSection(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("onboarding.curriculum"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

CurriculumMatchSection::~CurriculumMatchSection()
{
    if (resolving_ && in_.onWorkingChanged)
        in_.onWorkingChanged(false);
}

qint64 CurriculumMatchSection::confidencePercent(double confidence)
{
    if (std::isnan(confidence) || confidence < 0)
        return 0;
    return qint64(std::trunc(std::min(confidence, 1.0) * 100));
}

void CurriculumMatchSection::setResolving(bool resolving)
{
    resolving_ = resolving;
    if (in_.onWorkingChanged)
        in_.onWorkingChanged(resolving);
    refresh();
}

void CurriculumMatchSection::search()
{
    const QString input = scheduleSubject(in_.context.read()).value_or(QString());
    if (input.isEmpty())
        return;
    error_.reset();
    setResolving(true);
    // In no bag: the reply is the draft's and is written whether or not the section still shows;
    // only the section's own state waits for it.
    runTask(
        this,
        [section = QPointer(this), context = in_.context, repository = in_.repository,
         input = text::prefixGraphemes(input, inputLimit)] {
            const OnboardingCurriculumResolution reply = repository->resolveCurriculum(input);
            settle(section, [&](CurriculumMatchSection* shown) {
                context.editOutliving([&](OnboardingDraft& draft) {
                    draft.curriculumInference = reply;
                    if (reply.autoMatch && reply.autoMatch->confidence >= applyConfidence)
                        draft.applyInferredCurriculum(reply.autoMatch->curriculum);
                });
                if (shown)
                    shown->setResolving(false);
            });
        },
        [] {}, [this](const std::exception_ptr& error) { failed(error); });
}

void CurriculumMatchSection::confirm(const OnboardingCurriculumMatch& candidate)
{
    const QString input = scheduleSubject(in_.context.read()).value_or(candidate.curriculum.displayName);
    setResolving(true);
    runTask(
        this,
        [section = QPointer(this), context = in_.context, repository = in_.repository,
         input = text::prefixGraphemes(input, inputLimit), id = candidate.curriculum.id] {
            const OnboardingCurriculum confirmed = repository->confirmCurriculum(input, id);
            settle(section, [&](CurriculumMatchSection* shown) {
                context.editOutliving([&](OnboardingDraft& draft) { draft.applyInferredCurriculum(confirmed); });
                if (!shown)
                    return;
                shown->error_.reset();
                shown->setResolving(false);
            });
        },
        [] {}, [this](const std::exception_ptr& error) { failed(error); });
}

void CurriculumMatchSection::failed(const std::exception_ptr& error)
{
    error_ = FeatureLog::userMessage(error);
    setResolving(false);
}

void CurriculumMatchSection::refresh()
{
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        renderQueued_ = false;
        render();
    });
}

void CurriculumMatchSection::render()
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const OnboardingDraft draft = in_.context.read();
    if (resolving_) {
        auto* row = new QHBoxLayout;
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
        row->addWidget(onboardingLabel(onboardingText("Finding curriculum…"), TextStyle::footnote, Weight::regular, C::textSecondary()), 1);
        column->addLayout(row);
    }
    if (draft.inferredCurriculumDisplayName)
        column->addWidget(onboardingLabel(onboardingText("Curriculum: %1").arg(*draft.inferredCurriculumDisplayName), TextStyle::body,
                                          Weight::regular, C::textPrimary(), QStringLiteral("onboarding.curriculum.name")));
    if (draft.curriculumInference) {
        for (const OnboardingCurriculumMatch& match : draft.curriculumInference->viableMatches()) {
            auto* block = new QWidget;
            block->setObjectName(QStringLiteral("onboarding.curriculum.candidate.") + match.curriculum.id);
            auto* lines = new QVBoxLayout(block);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(8);
            lines->addWidget(onboardingLabel(match.curriculum.displayName, TextStyle::body, Weight::regular, C::textPrimary()));
            lines->addWidget(onboardingLabel(onboardingText("Confidence: %1%").arg(confidencePercent(match.confidence)), TextStyle::caption,
                                             Weight::regular, C::textPrimary(), QStringLiteral("onboarding.curriculum.confidence")));
            auto* confirmButton = plainButton(onboardingText("Confirm"), QStringLiteral("onboarding.curriculum.confirm"));
            confirmButton->setEnabled(!resolving_);
            connect(confirmButton, &QAbstractButton::clicked, this, [this, match] { confirm(match); });
            lines->addWidget(confirmButton, 0, Qt::AlignLeading);
            column->addWidget(block);
        }
        auto* reject = plainButton(onboardingText("Not this"), QStringLiteral("onboarding.curriculum.reject"));
        reject->setEnabled(!resolving_);
        connect(reject, &QAbstractButton::clicked, this, [this] {
            in_.context.edit([](OnboardingDraft& d) { d.applyInferredCurriculum(std::nullopt); });
            in_.context.edit([](OnboardingDraft& d) { d.curriculumInference.reset(); });
            refresh();
        });
        column->addWidget(reject, 0, Qt::AlignLeading);
    }
    if (error_) {
        column->addWidget(onboardingLabel(*error_, TextStyle::footnote, Weight::regular, C::destructive(), QStringLiteral("onboarding.curriculum.error")));
        auto* retry = plainButton(onboardingText("Retry curriculum search"), QStringLiteral("onboarding.curriculum.retry"));
        connect(retry, &QAbstractButton::clicked, this, &CurriculumMatchSection::search);
        column->addWidget(retry, 0, Qt::AlignLeading);
    }
    layout_->addWidget(content_);
    setVisible(column->count() > 0);
}

} // namespace sorvel

#include "moc_CurriculumMatchSection.cpp"
