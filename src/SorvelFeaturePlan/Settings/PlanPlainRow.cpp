/*
 * Builds the look for rows that act as one large button, leaving the font to the row's content and
 * the padding to the caller.
 */
#include "SorvelFeaturePlan/Settings/PlanPlainRow.h"

#include "SorvelDesignSystem/Theme/Colors.h"

namespace sorvel {

SorvelButton::LookSource planPlainRowLook(const QMarginsF& padding)
{
    return [padding](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        look.minimumSize = QSizeF(0, 44);
        look.padding = padding;
        look.labelColor = Theme::Colors::textPrimary();
        return look;
    };
}

} // namespace sorvel
