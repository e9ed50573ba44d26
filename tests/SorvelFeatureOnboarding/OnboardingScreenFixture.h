#pragma once

#include "OnboardingFlowFixture.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelFeatureOnboarding/OnboardingContainerView.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

namespace sorvel::testing {

// The file dialog's stand-in: counts its openings and answers the files it is given (nothing, as a
// cancelled dialog does, when there are none).
class ChosenFiles final : public UploadFileChooser {
public:
    int openings = 0;
    QList<QUrl> files;
    void choose(QWidget*, UploadSourceKind, Chosen chosen, Failed) override
    {
        ++openings;
        if (!files.isEmpty())
            chosen(files);
    }
};

// Screens over the flow's fakes, offscreen, with the manual clock. A step shown on its own edits
// `draft` here through its binding, counting the writes.
class OnboardingScreenTest : public OnboardingFlowTest {
protected:
    OnboardingScreenTest() { UploadFileChooser::setShared(chooser); }
    ~OnboardingScreenTest() override { UploadFileChooser::setShared(nullptr); }

    OnboardingStepContext context()
    {
        return {.draft = Binding<OnboardingDraft>{[this] { return draft; },
                                                  [this](const OnboardingDraft& value) {
                                                      draft = value;
                                                      ++writes;
                                                  }},
                .clock = clock,
                .zone = QTimeZone::utc()};
    }

    // Shows a screen in a window of its own and lets it settle.
    template <class T>
    T* show(T* widget, QSize size = QSize(720, 900))
    {
        window = std::unique_ptr<QWidget>(widget);
        widget->resize(size);
        widget->show();
        settle();
        return widget;
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (T* found : top->findChildren<T*>(name))
                if (found->isVisible())
                    return found;
        }
        return nullptr;
    }

    // A click on a visible, enabled button of that name; false when there is none.
    bool click(const QString& name)
    {
        auto* button = shown<QAbstractButton>(name);
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        return true;
    }

    // The whole onboarding screen over the model, from the stored draft.
    OnboardingContainerView* host(std::optional<OnboardingDraft> stored = std::nullopt)
    {
        drafts->stored = std::move(stored);
        auto* view = new OnboardingContainerView(
            dependencies, [this](const auto& destination) { completions.append(destination); }, [this] { ++signOuts; },
            OnboardingViewModelServices{.clock = clock, .random = random, .zone = QTimeZone::utc(), .stagingRoot = stagingRoot});
        return show(view, QSize(900, 860));
    }

    int signOuts = 0;
    std::shared_ptr<ChosenFiles> chooser = std::make_shared<ChosenFiles>();
    OnboardingDraft draft;
    int writes = 0;
    std::unique_ptr<QWidget> window;
};

} // namespace sorvel::testing
