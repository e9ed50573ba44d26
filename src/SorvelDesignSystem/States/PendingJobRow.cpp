/*
 * Builds the row of a waiting job from one reading of its inputs. Whether an error is present
 * decides the layout: without one, a slightly faded row with a spinner; with one, a full-strength
 * notice with its buttons. The returned widget keeps no link to the inputs, so a job that changes
 * state needs a new row.
 */
#include "SorvelDesignSystem/States/PendingJobRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

QWidget* makePendingJobRow(const PendingJobRowInputs& inputs)
{
    namespace C = Theme::Colors;
    namespace T = Theme::Typography;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (!inputs.error)
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The two lines shift by one: a running job shows doing over label, a failed one shows label
    // over the error text.
    texts->addWidget(new ThemedText(inputs.error ? inputs.label : inputs.doing,
                                    [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
                                    C::textPrimary()));
    auto* detail = new ThemedText(inputs.error ? *inputs.error : inputs.label, [] { return T::caption().font(); },
                                  inputs.error ? C::destructive() : C::textSecondary());
    detail->setObjectName(QStringLiteral("pendingJob.detail"));
    texts->addWidget(detail);
    // The stretch gives the texts the spare width, which puts the buttons at the trailing edge.
    row->addLayout(texts, 1);
    if (inputs.error && inputs.onStartAgain) {
        auto* again = new SorvelButton(QCoreApplication::translate("Generation", "Start again"), SorvelSecondaryButtonStyle{});
        again->setObjectName(QStringLiteral("pendingJob.startAgain"));
        // The callback is copied, because the inputs are a reference that may be gone by the time
        // of the click.
        QObject::connect(again, &QAbstractButton::clicked, again, [start = inputs.onStartAgain] { start(); });
        row->addWidget(again, 0, Qt::AlignVCenter);
    }
    if (inputs.error) {
        auto* dismiss = new SorvelButton(QCoreApplication::translate("Generation", "Dismiss"), SorvelSecondaryButtonStyle{});
        dismiss->setObjectName(QStringLiteral("pendingJob.dismiss"));
        QObject::connect(dismiss, &QAbstractButton::clicked, dismiss, [done = inputs.onDismiss] {
            // Unlike the start callback, checked before its button is made, this one may be empty,
            // and calling an empty std::function throws.
            if (done)
                done();
        });
        row->addWidget(dismiss, 0, Qt::AlignVCenter);
    }
    QWidget* surface = sorvelSurface(content, 16);
    // The name goes on the outermost widget, the one the caller receives.
    surface->setObjectName(inputs.identifier);
    if (!inputs.error) {
        auto* faded = new QGraphicsOpacityEffect(surface);
        faded->setOpacity(0.9);
        // The surface takes ownership of the effect.
        surface->setGraphicsEffect(faded);
    }
    return surface;
}

} // namespace sorvel
