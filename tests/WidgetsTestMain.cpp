// The main of the widget tests: one application for the whole run, on the stack, so that what Qt
// holds for it (the font database above all) is released before the leak check at exit. Files the
// tests leave (the typesetting cache) go to the test folders.
#include "SorvelDomain/Foundation/PluralForms.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widgets need a platform even when the tests are only listed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    sorvel::installPluralForms();
    ::testing::InitGoogleTest(&argc, argv);
    sorvel::testing::deleteWhatEachTestLeavesForLater();
    return RUN_ALL_TESTS();
}
