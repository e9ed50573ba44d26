/*
 * Loads the embedded catalogue into a translator and installs it in the application.
 */
#include "SorvelDomain/Foundation/PluralForms.h"

#include <QCoreApplication>
#include <QTranslator>

namespace sorvel {

bool installPluralForms()
{
    // The static keeps a failure too: after a failed load, later calls return false without trying
    // again.
    static QTranslator* const forms = [] {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral(":/translations/PluralForms_en.qm"))) {
            delete translator;
            return static_cast<QTranslator*>(nullptr);
        }
        QCoreApplication::installTranslator(translator);
        return translator;
    }();
    return forms != nullptr;
}

} // namespace sorvel
