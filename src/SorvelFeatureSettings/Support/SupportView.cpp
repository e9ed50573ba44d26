#include "SorvelFeatureSettings/Support/SupportView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

SupportView::SupportView(SupportViewModel& viewModel, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
{
    new SupportHostRegistration(viewModel, this);
    setObjectName(QStringLiteral("support"));
    const QString title = QCoreApplication::translate("Support", "Support");
    setWindowTitle(title);
    auto* done = new SorvelButton(QCoreApplication::translate("Support", "Done"), SorvelPrimaryButtonStyle{});
    done->setObjectName(QStringLiteral("support.done"));
    connect(done, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(title, std::nullopt, QStringLiteral("bubble.right"), {done}));
}

} // namespace sorvel
