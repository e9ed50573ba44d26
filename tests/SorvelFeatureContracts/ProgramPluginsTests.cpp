#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

// Where the program looks for its plugins: its build's folder from inside the build, the installed
// folder, a folder beside a copied program, and the build's folder again while it is there.
using namespace sorvel;

TEST(ProgramPluginsTest, AProgramCopiedOutOfItsBuildStillFindsThePluginsOfItsBuild)
{
    const QStringList inBuild = ProgramPlugins::searchedDirectories(QCoreApplication::applicationFilePath());
    ASSERT_EQ(inBuild.size(), 1) << "a program of the build tree loads the build's plugins only";
    const QString buildPlugins = inBuild.first();
    EXPECT_TRUE(QDir(buildPlugins).exists()) << buildPlugins.toStdString();

    EXPECT_EQ(ProgramPlugins::searchedDirectories(QStringLiteral("/opt/sorvel/bin/sorvel")),
              (QStringList{QStringLiteral("/opt/sorvel/lib/sorvel"), QStringLiteral("/opt/sorvel/bin/plugins"), buildPlugins}))
        << "installed, then beside the copy, then the build it came from";
}
