#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"

#include <QDialog>
#include <QVBoxLayout>

namespace sorvel {

QDialog* makeSorvelSheet(QWidget* parent, const QString& objectName, const QString& title, QWidget* content)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    return sheet;
}

} // namespace sorvel
