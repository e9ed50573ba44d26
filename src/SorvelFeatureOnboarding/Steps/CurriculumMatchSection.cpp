/*
 * Shows the curriculum found for an onboarding draft, with candidates to confirm or reject, and
 * writes the outcome into that draft. search() and confirm() mark the section as resolving, call
 * the repository in a task and store the reply even if the section has gone by then; errors end in
 * failed(). State changes go through refresh(), which queues a single render(). That builds a
 * keyed list of parts from the draft, resolving_ and error_, and hides the section when the list
 * is empty.
 */
#include "SorvelFeatureOnboarding/Steps/CurriculumMatchSection.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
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

// Only the first schedule counts. Without one, search() does nothing, while confirm() sends the
// candidate's display name instead.
std::optional<QString> scheduleSubject(const OnboardingDraft& draft)
{
    if (draft.courseSchedules.isEmpty())
        return std::nullopt;
    return draft.courseSchedules.first().subjectName;
}

// The button is made without a parent; the layout the caller adds it to gives it one.
SorvelButton* plainButton(const QString& title, const QString& name)
{
    auto* button = new SorvelButton(title, SorvelTextButtonStyle{});
    button->setObjectName(name);
    return button;
}
// A part of the section with a button that is off while a curriculum is being set.
class ButtonPart final : public QWidget {
public:
    // Null until the part's maker has run its `fill` step, so `fill` must not use it.
    SorvelButton* button = nullptr;
};

// One part of the section, keyed by what it shows.
struct Part {
    // Identifies the part from one render to the next. Whatever the part displays has to be in the
    // key, or a kept widget would go on showing old content.
    QString key;
    std::function<QWidget*()> make;
};

} // namespace

CurriculumMatchSection::CurriculumMatchSection(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("onboarding.curriculum"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    parts_ = new SorvelKeyedBox(Qt::Vertical, this);
    parts_->setSpacing(10);
    layout_->addWidget(parts_);
    render();
}

CurriculumMatchSection::~CurriculumMatchSection()
{
    // A reply that arrives after this finds no section on which to call setResolving(false), so
    // the host is told here that the work is over; otherwise it would go on counting the section
    // as busy.
    if (resolving_ && in_.onWorkingChanged)
        in_.onWorkingChanged(false);
}

qint64 CurriculumMatchSection::confidencePercent(double confidence)
{
    // NaN needs its own test because every ordered comparison with it is false. Results stay
    // within 0 to 100 and are cut, not rounded: 0.876 gives 87, 0.999 gives 99, 1.7 gives 100 and
    // -0.2 gives 0.
    if (std::isnan(confidence) || confidence < 0)
        return 0;
    return qint64(std::trunc(std::min(confidence, 1.0) * 100));
}

void CurriculumMatchSection::setResolving(bool resolving)
{
    // Set before the host is called, so a host that reacts at once meets the new state.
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
    // Takes the old message and its retry button away while the new search runs.
    error_.reset();
    setResolving(true);
    // In no bag: the reply is the draft's and is written whether or not the section still shows;
    // only the section's own state waits for it.
    runTask(
        this,
        [section = QPointer(this), context = in_.context, repository = in_.repository,
         input = text::prefixGraphemes(input, inputLimit)] {
            // Works on copies taken when the search began, so editing the subject meanwhile does
            // not change the request.
            const OnboardingCurriculumResolution reply = repository->resolveCurriculum(input);
            // `shown` is null once the section is gone; the draft is written either way.
            settle(section, [&](CurriculumMatchSection* shown) {
                context.editOutliving([&](OnboardingDraft& draft) {
                    draft.curriculumInference = reply;
                    // A confidence equal to applyConfidence is enough. Below it the reply is only
                    // stored, and the learner picks from its candidates.
                    if (reply.autoMatch && reply.autoMatch->confidence >= applyConfidence)
                        draft.applyInferredCurriculum(reply.autoMatch->curriculum);
                });
                // Comes after the draft is written, so the render it queues reads the new result.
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
            // The draft receives the curriculum the repository returns, not the candidate that was
            // pressed.
            const OnboardingCurriculum confirmed = repository->confirmCurriculum(input, id);
            settle(section, [&](CurriculumMatchSection* shown) {
                context.editOutliving([&](OnboardingDraft& draft) { draft.applyInferredCurriculum(confirmed); });
                if (!shown)
                    return;
                // An earlier error stays on display until a confirmation succeeds, whereas
                // search() clears it at the start.
                shown->error_.reset();
                shown->setResolving(false);
            });
        },
        [] {}, [this](const std::exception_ptr& error) { failed(error); });
}

// Shared by search() and confirm(). It leaves the draft alone, and the retry button shown with the
// message starts a search even when a confirmation failed.
void CurriculumMatchSection::failed(const std::exception_ptr& error)
{
    error_ = FeatureLog::userMessage(error);
    setResolving(false);
}

void CurriculumMatchSection::refresh()
{
    // exchange() returns the previous flag, so three calls before the timer fires give one render.
    if (std::exchange(renderQueued_, true))
        return;
    // Waiting for the event loop also means that a button whose click removes its own row, such as
    // the reject button, is not taken away inside its own signal. With `this` as context, the
    // timer does not fire on a destroyed section.
    QTimer::singleShot(0, this, [this] {
        // Cleared before render(), so a refresh() requested during the render queues another
        // instead of being lost.
        renderQueued_ = false;
        render();
    });
}

void CurriculumMatchSection::render()
{
    // The parts keyed by what each shows: a search that ends, a choice or an error leaves the others,
    // and the keyboard on them, where they are.
    QList<Part> parts;
    const auto buttonPart = [this](const QString& title, const QString& name, std::function<void(ButtonPart&)> fill,
                                   std::function<void()> pressed) {
        // Returns a maker and builds nothing yet. It captures by value because the maker outlives
        // this call to the lambda.
        return [this, title, name, fill, pressed]() -> QWidget* {
            auto* part = new ButtonPart;
            auto* lines = new QVBoxLayout(part);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(8);
            // Runs before the button is added, which puts the labels above it.
            if (fill)
                fill(*part);
            part->button = plainButton(title, name);
            // Off while a curriculum is being set; kept parts are turned by the update.
            part->button->setEnabled(!resolving_);
            connect(part->button, &QAbstractButton::clicked, this, pressed);
            lines->addWidget(part->button, 0, Qt::AlignLeading);
            return part;
        };
    };
    // One copy serves the whole render, so the parts agree with each other.
    const OnboardingDraft draft = in_.context.read();
    if (resolving_)
        parts.append({QStringLiteral("resolving"), [] {
                          auto* line = new QWidget;
                          auto* row = new QHBoxLayout(line);
                          row->setContentsMargins(0, 0, 0, 0);
                          row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
                          row->addWidget(onboardingLabel(onboardingText("Finding curriculum…"), TextStyle::footnote, Weight::regular,
                                                         C::textSecondary()),
                                         1);
                          return line;
                      }});
    // The name is part of the key, so a different curriculum gets a new label.
    if (draft.inferredCurriculumDisplayName)
        parts.append({QStringLiteral("name:") + *draft.inferredCurriculumDisplayName, [name = *draft.inferredCurriculumDisplayName] {
                          return onboardingLabel(onboardingText("Curriculum: %1").arg(name), TextStyle::body, Weight::regular, C::textPrimary(),
                                                 QStringLiteral("onboarding.curriculum.name"));
                      }});
    if (draft.curriculumInference) {
        // A candidate with id "x1", name "Physics" and confidence 0.876 gets the key
        // "match:x1|Physics|87". A change to 0.871 shows the same percentage and keeps the row.
        for (const OnboardingCurriculumMatch& match : draft.curriculumInference->viableMatches())
            parts.append({QStringLiteral("match:%1|%2|%3").arg(match.curriculum.id, match.curriculum.displayName).arg(confidencePercent(match.confidence)),
                          buttonPart(
                              onboardingText("Confirm"), QStringLiteral("onboarding.curriculum.confirm"),
                              [match](ButtonPart& block) {
                                  block.setObjectName(QStringLiteral("onboarding.curriculum.candidate.") + match.curriculum.id);
                                  block.layout()->addWidget(onboardingLabel(match.curriculum.displayName, TextStyle::body, Weight::regular, C::textPrimary()));
                                  block.layout()->addWidget(onboardingLabel(onboardingText("Confidence: %1%").arg(confidencePercent(match.confidence)),
                                                                            TextStyle::caption, Weight::regular, C::textPrimary(),
                                                                            QStringLiteral("onboarding.curriculum.confidence")));
                              },
                              [this, match] { confirm(match); })});
        // Offered whenever a reply is stored, even one without viable matches, so that it can be
        // dismissed.
        parts.append({QStringLiteral("reject"), buttonPart(onboardingText("Not this"), QStringLiteral("onboarding.curriculum.reject"), {}, [this] {
                          // Clears the applied curriculum as well as the stored reply, so the
                          // candidates and this button are gone at the next render.
                          in_.context.edit([](OnboardingDraft& d) { d.applyInferredCurriculum(std::nullopt); });
                          in_.context.edit([](OnboardingDraft& d) { d.curriculumInference.reset(); });
                          refresh();
                      })});
    }
    if (error_)
        parts.append({QStringLiteral("error:") + *error_, [this, error = *error_] {
                          auto* block = new QWidget;
                          auto* lines = new QVBoxLayout(block);
                          lines->setContentsMargins(0, 0, 0, 0);
                          lines->setSpacing(10);
                          lines->addWidget(onboardingLabel(error, TextStyle::footnote, Weight::regular, C::destructive(),
                                                           QStringLiteral("onboarding.curriculum.error")));
                          auto* retry = plainButton(onboardingText("Retry curriculum search"), QStringLiteral("onboarding.curriculum.retry"));
                          connect(retry, &QAbstractButton::clicked, this, &CurriculumMatchSection::search);
                          lines->addWidget(retry, 0, Qt::AlignLeading);
                          return block;
                      }});
    // Shown before its parts change, so the keyboard of one that goes can pass to a new one.
    if (!parts.isEmpty())
        show();
    // The update only switches the button, since the rest of what a ButtonPart shows is fixed by
    // its key.
    parts_->setRows(
        parts, [](const Part& part) { return part.key; }, [](const Part& part) { return part.make(); },
        SorvelKeyedPiece::updateByType([this](ButtonPart& part, const Part&) { part.button->setEnabled(!resolving_); }));
    // With nothing to show, the section hides and leaves no gap in the host's layout.
    setVisible(!parts.isEmpty());
}

} // namespace sorvel

#include "moc_CurriculumMatchSection.cpp"
