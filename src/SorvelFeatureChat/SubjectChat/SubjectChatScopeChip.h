#pragma once

#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"

#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace sorvel {

class SorvelButton;
class SymbolView;
class ThemedText;

// The capsule that says what a subject chat answers from (the subject, its pinned file, a folder
// around it or all subjects) and opens the "Chat about" menu to change it.
class SubjectChatScopeChip final : public QWidget {
    Q_OBJECT
public:
    struct State {
        ChatScope scope;
        std::optional<ChatAttachment> pinned;
        QString subjectName;
        QList<SubjectChatFile> files;
        QList<ChatScope> folders;
    };
    struct Actions {
        std::function<void(const std::optional<SubjectChatFile>&)> selectSubjectOrFile;
        std::function<void(const ChatScope&)> selectFolder;
        std::function<void()> selectAllSubjects;
    };

    SubjectChatScopeChip(std::function<State()> state, Actions actions, QWidget* parent = nullptr);

    // Reads the state again.
    void refresh();
    // The menu as it would open now; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    SorvelButton* button() const { return button_; }
    QString title() const;

    static std::optional<QString> pinnedFileHash(const State& state);
    static QString chipSymbol(const State& state);
    static QString chipTitle(const State& state);
    static constexpr int maximumWidth = 240;

private:
    void openMenu();

    std::function<State()> state_;
    Actions actions_;
    SorvelButton* button_;
    SymbolView* symbol_;
    ThemedText* title_;
};

} // namespace sorvel
