/*
 * Keeps a strip of fixed height in which up to two callouts, success then critical, share one row.
 * show() rebuilds the row when a sentence changes, and the height is measured from a sample
 * callout, so it does not depend on what is showing.
 */
#include "SorvelFeatureSettings/Views/SettingsMessages.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QHBoxLayout>
#include <memory>

namespace sorvel {

namespace {

// A callout on one line: its sentence cut short with an ellipsis where the strip is too narrow.
SorvelCallout* oneLineCallout(const QString& text, SorvelCalloutTone tone)
{
    auto* callout = new SorvelCallout(text, std::nullopt, std::nullopt, tone);
    // With wrapping off a line would ask for its whole text's width; a minimum of 1 lets the
    // layout narrow it.
    for (ThemedText* line : callout->findChildren<ThemedText*>()) {
        line->setWrap(false);
        line->setMinimumWidth(1);
    }
    callout->setToolTip(text);
    return callout;
}

} // namespace

SettingsMessages::SettingsMessages(QString prefix, QWidget* parent)
    : QWidget(parent), prefix_(std::move(prefix)), row_(new QHBoxLayout(this))
{
    setObjectName(prefix_ + QStringLiteral(".messages"));
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChange(this, [this] { keepHeight(); });
}

void SettingsMessages::setMargins(const QMargins& margins)
{
    row_->setContentsMargins(margins);
    keepHeight();
}

void SettingsMessages::keepHeight()
{
    const std::unique_ptr<SorvelCallout> probe(oneLineCallout(QStringLiteral("M"), SorvelCalloutTone::success));
    const QMargins margins = row_->contentsMargins();
    setFixedHeight(probe->sizeHint().height() + margins.top() + margins.bottom());
}

void SettingsMessages::show(const std::optional<QString>& status, const std::optional<QString>& error)
{
    // Without shownOnce_ a first call with no sentences would look like a repeat, since both
    // remembered values start empty.
    if (shownOnce_ && status == shownStatus_ && error == shownError_)
        return;
    shownOnce_ = true;
    shownStatus_ = status;
    shownError_ = error;
    // takeAt() only takes the item out of the layout, so the widget and the item are each deleted
    // here.
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto add = [this](const QString& text, SorvelCalloutTone tone, const char* suffix) {
        SorvelCallout* callout = oneLineCallout(text, tone);
        callout->setObjectName(prefix_ + QLatin1String(suffix));
        row_->addWidget(callout, 1, Qt::AlignVCenter);
        callout->show();
    };
    if (status)
        add(*status, SorvelCalloutTone::success, ".status");
    if (error)
        add(*error, SorvelCalloutTone::critical, ".error");
}

} // namespace sorvel
