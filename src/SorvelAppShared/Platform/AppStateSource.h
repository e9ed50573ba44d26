#pragma once

#include <QObject>

namespace sorvel {

// Whether the application is in front: the scene phase the root views and view models react to.
enum class ScenePhase { active, inactive, background };

// The one source of the application's scene phase. phaseChanged() follows every change.
class AppStateSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ScenePhase phase() const = 0;

signals:
    void phaseChanged(sorvel::ScenePhase phase);
};

// The phase of the running application from Qt's application state: active, inactive, and hidden
// or suspended as background.
class ApplicationStateSource final : public AppStateSource {
    Q_OBJECT
public:
    explicit ApplicationStateSource(QObject* parent = nullptr);
    ScenePhase phase() const override { return phase_; }

    static ScenePhase phaseOf(Qt::ApplicationState state);

private:
    ScenePhase phase_;
};

// A phase the caller sets (tests).
class ManualAppStateSource final : public AppStateSource {
    Q_OBJECT
public:
    explicit ManualAppStateSource(ScenePhase phase = ScenePhase::active, QObject* parent = nullptr)
        : AppStateSource(parent), phase_(phase)
    {
    }
    ScenePhase phase() const override { return phase_; }
    void setPhase(ScenePhase phase);

private:
    ScenePhase phase_;
};

} // namespace sorvel
