#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SessionScope;
class SorvelButton;
class SorvelSegmentedControl;
struct PlannerHomeSubjectSummary;

// What the learner asked the navigation menu for.
struct AppNavigationAction {
    enum class Kind { subject, dashboard, newSubject, chatSettings, settings, signOut };

    Kind kind = Kind::dashboard;
    // The set id of a `subject` action.
    QString subjectId{};

    static AppNavigationAction subject(const QString& id) { return {Kind::subject, id}; }
    static AppNavigationAction of(Kind kind) { return {kind, QString()}; }

    bool operator==(const AppNavigationAction& other) const
    {
        return kind == other.kind && (kind != Kind::subject || subjectId == other.subjectId);
    }
};

// The sidebar of the signed-in window: the dashboard, the learner's subjects with today's progress,
// a new subject, the chat and account settings, the theme picker and sign-out. It navigates nowhere
// itself: each entry reports its action, and the owner says what is current. It lists the scope's
// planner-home subjects as they are and loads nothing. A selected entry has the accent colour and the
// dynamic property "selected".
class AppNavigationMenu : public QWidget {
    Q_OBJECT
public:
    using OnAction = std::function<void(const AppNavigationAction& action)>;

    AppNavigationMenu(SessionScope* scope, OnAction onAction, QWidget* parent = nullptr);

    void setCurrentSubjectId(const std::optional<QString>& id);
    void setSettingsSelected(bool selected);
    const std::optional<QString>& currentSubjectId() const { return currentSubjectId_; }
    bool isSettingsSelected() const { return settingsSelected_; }

private:
    SorvelButton* addEntry(QVBoxLayout* layout, const QString& title, const QString& symbol, const QString& name,
                           AppNavigationAction action, bool danger = false);
    QWidget* makeSubjectRow(const PlannerHomeSubjectSummary& subject);
    void rebuildSubjects();
    void refreshSelection();

    QPointer<SessionScope> scope_;
    OnAction onAction_;
    std::optional<QString> currentSubjectId_;
    bool settingsSelected_ = false;

    SorvelButton* dashboard_ = nullptr;
    SorvelButton* accountSettings_ = nullptr;
    QVBoxLayout* subjectRows_ = nullptr;
    QList<std::pair<QString, SorvelButton*>> subjectButtons_;
    SorvelSegmentedControl* theme_ = nullptr;
};

} // namespace sorvel
