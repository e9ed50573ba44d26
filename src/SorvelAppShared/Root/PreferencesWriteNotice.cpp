/*
 * Turns the outcome of every preferences write into a strip that is visible while at least one
 * file is still unsaved. The constructor builds the strip hidden and subscribes to the writes;
 * each outcome is posted through qApp to heard(), which keeps the failing paths and derives the
 * visibility from them.
 */
#include "SorvelAppShared/Root/PreferencesWriteNotice.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

PreferencesWriteNotice::PreferencesWriteNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    callout_ = new SorvelCallout(sentence(), std::nullopt, QStringLiteral("exclamationmark.triangle.fill"), SorvelCalloutTone::critical);
    column->addWidget(callout_);
    hide();
    // Writes come from any thread; what they say is taken on this one, while the strip lives.
    observation_ = PreferencesFile::observeWrites([notice = QPointer(this)](const QString& filePath, bool written) {
        postCall(qApp, [notice, filePath, written] {
            if (notice)
                notice->heard(filePath, written);
        });
    });
}

QString PreferencesWriteNotice::sentence()
{
    return QCoreApplication::translate("AppRoot", "Sorvel cannot save your settings on this computer: what you change now is "
                                                  "gone when Sorvel starts again. Check that the disk has free space.");
}

void PreferencesWriteNotice::heard(const QString& filePath, bool written)
{
    // The paths form a set, so a file that fails twice counts once: with a and b failing, writing
    // a leaves the strip up until b is written too.
    if (written)
        failing_.remove(filePath);
    else
        failing_.insert(filePath);
    setVisible(!failing_.isEmpty());
}

} // namespace sorvel
