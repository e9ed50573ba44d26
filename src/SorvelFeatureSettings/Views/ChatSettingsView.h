#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class SettingsMessages;
class SettingsViewModel;
class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;

// The tutor's settings for every chat: its tone (among those the server allows), standing
// instructions within the server's limit, and whether the chat asks before searching the learner's
// files. It owns a settings model of its own; "Done" and Escape close it without saving, asking
// first while the tone or instructions hold changes not saved.
class ChatSettingsView : public QWidget {
    Q_OBJECT
public:
    ChatSettingsView(SettingsFeatureDependencies dependencies, std::function<void()> onDone, QWidget* parent = nullptr);
    ~ChatSettingsView() override;

    SettingsViewModel& viewModel() const { return *viewModel_; }
    static QString toneTitle(const QString& tone);
    // The server's limit on the instructions, in user-perceived characters; 4000 without one.
    qsizetype instructionsLimit() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A tone or instructions changed and not on their way to the server.
    bool holdsUnsavedChanges() const;
    std::optional<TovoProfile> currentProfile() const;
    void render();
    void renderTones();
    void instructionsEdited();
    void leave();

    std::unique_ptr<SettingsViewModel> viewModel_;
    std::function<void()> onDone_;
    TaskHandle fileChoiceLoad_;
    SettingsMessages* messages_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* toneHolder_ = nullptr;
    QWidget* done_ = nullptr;
    SorvelSegmentedControl* tones_ = nullptr;
    QStringList shownTones_;
    QPlainTextEdit* instructions_ = nullptr;
    ThemedText* counter_ = nullptr;
    SorvelButton* save_ = nullptr;
    SorvelButton* discard_ = nullptr;
    QWidget* askRow_ = nullptr;
    QCheckBox* ask_ = nullptr;
    // Last: the question lives on the window and goes first with the view, without an answer.
    SorvelHeldSheet discardQuestion_;
};

} // namespace sorvel
