/*
 * Reduces a task id to the set of forms it may travel under and matches two ids by a shared form.
 */
#include "SorvelDomain/Plan/PlanTaskIdentity.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

// The trimmed text and at most three decodings of it.
constexpr int maximumForms = 4;

} // namespace

// Compares code units as they are, so the caller must pass text already in canonical composition.
bool PlanTaskIdentityKeys::contains(QStringView form) const
{
    for (const QString& own : forms_)
        if (own == form)
            return true;
    return false;
}

void PlanTaskIdentityKeys::insert(const QString& form)
{
    QString composed = form.normalized(QString::NormalizationForm_C);
    if (!contains(composed))
        forms_.append(std::move(composed));
}

// The other set's forms were composed on insertion, so they are not normalized again.
void PlanTaskIdentityKeys::unite(const PlanTaskIdentityKeys& other)
{
    for (const QString& form : other.forms_)
        if (!contains(form))
            forms_.append(form);
}

PlanTaskIdentityKeys PlanTaskIdentity::parse(const std::optional<QString>& text)
{
    PlanTaskIdentityKeys keys;
    if (!text)
        return keys;
    // For example, "a%2520b" yields "a%2520b", "a%20b" and "a b", then stops for lack of a percent
    // sign. "%20" yields only itself, since its decoding trims to nothing.
    QString current = text::trimmed(*text);
    for (int added = 1; !current.isEmpty(); ++added) {
        keys.insert(current);
        if (added == maximumForms || !current.contains(u'%'))
            break;
        // A leading byte order mark is content here, not a marker to drop.
        const auto decoded = text::percentDecoded(current, text::InitialByteOrderMark::kept);
        // Undecodable text ends the search but keeps the forms found so far.
        if (!decoded)
            break;
        QString next = text::trimmed(*decoded);
        if (next == current)
            break;
        current = std::move(next);
    }
    return keys;
}

bool PlanTaskIdentity::isDisjoint(const PlanTaskIdentityKeys& a, const PlanTaskIdentityKeys& b)
{
    for (const QString& form : a.forms())
        if (b.contains(form))
            return false;
    return true;
}

bool PlanTaskIdentity::idsMatch(const QString& a, const QString& b)
{
    return !isDisjoint(parse(a), parse(b));
}

} // namespace sorvel
