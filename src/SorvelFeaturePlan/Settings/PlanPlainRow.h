#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include <QMarginsF>

namespace sorvel {

// The look of a row that is one plain button over its whole area: no chrome, the full width
// offered, at least 44 high, the given inset around its content.
SorvelButton::LookSource planPlainRowLook(const QMarginsF& padding = {});

} // namespace sorvel
