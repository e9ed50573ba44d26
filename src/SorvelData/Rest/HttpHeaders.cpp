#include "SorvelData/Rest/HttpHeaders.h"

#include <algorithm>

namespace sorvel {

namespace {

bool sameName(const QByteArray& a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void HttpHeaders::set(QByteArrayView name, QByteArray value)
{
    fields_.removeIf([&](const Field& field) { return sameName(field.first, name); });
    fields_.append({name.toByteArray(), std::move(value)});
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    return std::any_of(fields_.begin(), fields_.end(), [&](const Field& field) { return sameName(field.first, name); });
}

std::optional<QByteArray> HttpHeaders::combinedValue(QByteArrayView name) const
{
    std::optional<QByteArray> combined;
    for (const auto& [fieldName, value] : fields_) {
        if (!sameName(fieldName, name))
            continue;
        if (combined)
            *combined += ", " + value;
        else
            combined = value;
    }
    return combined;
}

} // namespace sorvel
