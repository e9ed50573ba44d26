#pragma once

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace sorvel::testing {

// The file dialog open now, once it shows; none after `timeout`.
inline QFileDialog* openFileDialog(std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QFileDialog* found = nullptr;
    processEventsUntil(
        [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        timeout);
    return found;
}

// Takes `paths` in the file dialog open now as a learner does in Qt's own dialog (the one the
// offscreen platform shows): types them, quoted, into its file name field and clicks its accept
// button. False when no dialog opened, it is not Qt's own, or its accept button stays disabled.
inline bool takeFilesInOpenDialog(const QStringList& paths)
{
    QFileDialog* dialog = openFileDialog();
    if (!dialog)
        return false;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!name || !buttons)
        return false;
    QStringList quoted;
    for (const QString& path : paths)
        quoted << QLatin1Char('"') + path + QLatin1Char('"');
    // The dialog drops what a partly typed name selected only while its field has the focus.
    QApplication::setActiveWindow(dialog);
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, quoted.join(QLatin1Char(' ')));
    QPushButton* accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                                          : QDialogButtonBox::Save);
    if (!accept || !accept->isEnabled())
        return false;
    QTest::mouseClick(accept, Qt::LeftButton);
    return !dialog->isVisible();
}

// Closes the file dialog open now with its Cancel button; false when none is open.
inline bool cancelOpenDialog()
{
    QFileDialog* dialog = openFileDialog();
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (!cancel)
        return false;
    QTest::mouseClick(cancel, Qt::LeftButton);
    return true;
}

} // namespace sorvel::testing
