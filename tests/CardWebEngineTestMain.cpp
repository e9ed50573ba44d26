/*
 * Runs GoogleTest for tests that need widgets and the card web engine. The engine's preparation
 * comes before QApplication is constructed, and plural forms and the deferred-deletion helper are
 * set up before the first test runs.
 */
#include "SorvelFeatureFlashcards/CardWebEngineTesting.h"
#include "SorvelDomain/Foundation/PluralForms.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widgets need a platform even when the tests are only listed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    sorvel::testing::prepareCardWebEngineForTests();
    QApplication app(argc, argv);
    sorvel::installPluralForms();
    ::testing::InitGoogleTest(&argc, argv);
    sorvel::testing::deleteWhatEachTestLeavesForLater();
    return RUN_ALL_TESTS();
}
