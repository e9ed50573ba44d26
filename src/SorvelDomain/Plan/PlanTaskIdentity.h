#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel {

// The forms under which one task id travels: trimmed, and percent-decoded up to three times over,
// since links, journals and replies may encode an id once or more. Each form is kept in canonical
// composition, so canonically equivalent texts are one key; letter case counts.
class PlanTaskIdentityKeys {
public:
    bool isEmpty() const { return forms_.isEmpty(); }
    qsizetype size() const { return forms_.size(); }
    bool contains(QStringView form) const;
    const QList<QString>& forms() const { return forms_; }

    // Adds a form unless it is there already.
    void insert(const QString& form);
    void unite(const PlanTaskIdentityKeys& other);

private:
    QList<QString> forms_;
};

// Two task ids, or a task and an id, name the same task when their keys share a form. Task ids are
// never compared as plain strings.
namespace PlanTaskIdentity {

// The keys of one id: none for an absent or blank text.
PlanTaskIdentityKeys parse(const std::optional<QString>& text);

// True when either set is empty or they share no form: empty keys match nothing.
bool isDisjoint(const PlanTaskIdentityKeys& a, const PlanTaskIdentityKeys& b);

bool idsMatch(const QString& a, const QString& b);

} // namespace PlanTaskIdentity

} // namespace sorvel
