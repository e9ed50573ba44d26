#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The inner HTML of the div element of card HTML that carries data-section="<section>" (or the
// same in single quotes; exact and case-sensitive), nested div elements matched, trimmed of white
// space and line breaks. Nothing when the marker, its opening "<div", the ">" ending that tag or
// the matching "</div>" is missing. A plain text scan: any tag whose name begins with "div"
// counts as a div, and a ">" inside an attribute value ends an opening tag.
std::optional<QString> extractDataSectionHTML(const QString& html, const QString& section);

} // namespace sorvel
