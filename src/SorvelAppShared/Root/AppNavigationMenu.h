#pragma once

#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class LibraryListView;
class SessionScope;
class SorvelButton;
class SorvelKeyedBox;
class SorvelSegmentedControl;
struct PlannerHomeSubjectSummary;

// What the learner asked the navigation menu for.
struct AppNavigationAction {
    enum class Kind { subject, file, dashboard, newSubject, chatSettings, settings, signOut };

    Kind kind = Kind::dashboard;
    // The set id of a `subject` or `file` action.
    QString subjectId{};
    // What a `file` action opens in the subject.
    std::optional<SubjectTabPayload> payload{};

    static AppNavigationAction subject(const QString& id) { return {Kind::subject, id, std::nullopt}; }
    static AppNavigationAction file(const QString& id, SubjectTabPayload payload) { return {Kind::file, id, std::move(payload)}; }
    static AppNavigationAction of(Kind kind) { return {kind, QString(), std::nullopt}; }

    bool operator==(const AppNavigationAction& other) const
    {
        const bool inSubject = kind == Kind::subject || kind == Kind::file;
        return kind == other.kind && (!inSubject || (subjectId == other.subjectId && payload == other.payload));
    }
};

// The sidebar of the signed-in window: the dashboard, the learner's subjects with today's progress,
// a new subject, the subject library (folders, subjects and their files), the chat and account
// settings, the theme picker and sign-out. It navigates nowhere itself: each entry reports its
// action, and the owner says what is current. It lists the subjects of the session's planner-home
// store (the ones the dashboard lists), each with its "N / M today" as the store tells it, and reads
// the store when it first shows unless a screen did; the library loads itself. A selected entry has the accent colour and the dynamic property "selected".
class AppNavigationMenu : public QWidget {
    Q_OBJECT
public:
    using OnAction = std::function<void(const AppNavigationAction& action)>;

    AppNavigationMenu(SessionScope* scope, OnAction onAction, QWidget* parent = nullptr);

    void setCurrentSubjectId(const std::optional<QString>& id);
    void setSettingsSelected(bool selected);
    const std::optional<QString>& currentSubjectId() const { return currentSubjectId_; }
    // The subjects changed: the library reads them again.
    void reloadLibrary();
    LibraryListView* library() const { return library_; }
    bool isSettingsSelected() const { return settingsSelected_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    SorvelButton* addEntry(QVBoxLayout* layout, const QString& title, const QString& symbol, const QString& name,
                           AppNavigationAction action, bool danger = false);
    SorvelButton* makeSubjectRow(const PlannerHomeSubjectSummary& subject);
    static void fillSubjectRow(SorvelButton* button, const PlannerHomeSubjectSummary& subject);
    void rebuildSubjects();
    void refreshSelection();

    QPointer<SessionScope> scope_;
    OnAction onAction_;
    std::optional<QString> currentSubjectId_;
    bool settingsSelected_ = false;
    bool shown_ = false;

    SorvelButton* dashboard_ = nullptr;
    SorvelButton* accountSettings_ = nullptr;
    SorvelKeyedBox* subjectRows_ = nullptr;
    SorvelSegmentedControl* theme_ = nullptr;
    LibraryListView* library_ = nullptr;
};

} // namespace sorvel
