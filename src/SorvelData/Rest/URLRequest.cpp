/*
 * Sets and finds header fields by scanning ordered lists, ignoring case in names.
 */
#include "SorvelData/Rest/URLRequest.h"

namespace sorvel {

void URLRequest::setValue(const QString& value, const QString& field)
{
    // Removes every match, so setting "accept" after "Accept" leaves a single entry, spelled
    // "accept".
    headerFields.removeIf([&](const auto& entry) { return entry.first.compare(field, Qt::CaseInsensitive) == 0; });
    headerFields.append({field, value});
}

std::optional<QString> URLRequest::value(const QString& field) const
{
    for (const auto& [name, value] : headerFields)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    // Nothing means the field is absent; a field set to empty text gives an empty string instead.
    return std::nullopt;
}

std::optional<QString> HTTPURLResponse::value(const QString& field) const
{
    // Reply names are raw bytes, so the wanted name is converted once before the scan.
    const QByteArray wanted = field.toLatin1();
    for (const auto& [name, value] : headerFields)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    return std::nullopt;
}

} // namespace sorvel
