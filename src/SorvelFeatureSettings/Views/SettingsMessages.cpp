#include "SorvelFeatureSettings/Views/SettingsMessages.h"

#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

SettingsMessages::SettingsMessages(QString prefix, QWidget* parent)
    : QWidget(parent), prefix_(std::move(prefix)), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
}

void SettingsMessages::show(const std::optional<QString>& status, const std::optional<QString>& error)
{
    if (shownOnce_ && status == shownStatus_ && error == shownError_)
        return;
    shownOnce_ = true;
    shownStatus_ = status;
    shownError_ = error;
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto add = [this](const QString& text, SorvelCalloutTone tone, const char* suffix) {
        auto* callout = new SorvelCallout(text, std::nullopt, std::nullopt, tone);
        callout->setObjectName(prefix_ + QLatin1String(suffix));
        column_->addWidget(callout);
    };
    if (status)
        add(*status, SorvelCalloutTone::success, ".status");
    if (error)
        add(*error, SorvelCalloutTone::critical, ".error");
    setVisible(status || error);
    if (status || error)
        revealOnceLaidOut();
}

// The callouts stand at the top of a long scrolling screen, while the button that led to them is
// often far below: the screen scrolls up to them, once the new callouts have their size.
void SettingsMessages::revealOnceLaidOut()
{
    postCall(this, [self = QPointer<SettingsMessages>(this)] {
        if (!self || !self->isVisible())
            return;
        for (QWidget* ancestor = self->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
                scroll->ensureWidgetVisible(self, 0, 0);
                return;
            }
    });
}

} // namespace sorvel
