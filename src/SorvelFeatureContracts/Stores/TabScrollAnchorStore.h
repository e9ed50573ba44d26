#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

// The item each subject's list tab ("flashcards", "quizzes") holds as its scroll position, so the
// list returns to it when the tab shows again during this run. Nothing is saved and nothing is
// notified. Used on the GUI thread.
class TabScrollAnchorStore {
public:
    // The process's store, created empty on first use.
    static TabScrollAnchorStore& shared();

    std::optional<QString> anchor(const QString& setId, const QString& tab) const;
    // Nothing removes the anchor.
    void setAnchor(const std::optional<QString>& anchor, const QString& setId, const QString& tab);

private:
    // The set id and the tab word are kept apart, so an id holding "::" cannot reach another set's
    // anchors.
    QHash<std::pair<QString, QString>, QString> anchors_;
};

} // namespace sorvel
