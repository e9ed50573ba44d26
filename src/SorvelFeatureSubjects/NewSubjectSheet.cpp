#include "SorvelFeatureSubjects/NewSubjectSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

NewSubjectSheet::NewSubjectSheet(std::function<void(const FlashcardSet& subject)> onCreated,
                                 std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent)
    : QDialog(parent), onCreated_(std::move(onCreated)), onOpenExisting_(std::move(onOpenExisting))
{
    setObjectName(QStringLiteral("newSubject.sheet"));
    setWindowTitle(QCoreApplication::translate("NewSubject", "New subject"));
    auto* cancel = new SorvelButton(QCoreApplication::translate("NewSubject", "Cancel"), SorvelGhostButtonStyle{});
    cancel->setObjectName(QStringLiteral("newSubject.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("NewSubject", "New subject"), std::nullopt,
                                           QStringLiteral("plus"), {cancel}));
    resize(560, 480);
}

} // namespace sorvel
