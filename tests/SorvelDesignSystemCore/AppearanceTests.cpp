#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(AppearanceTest, StoredValuesReadExactlyElseSystem)
{
    using Theme::Appearance;
    const struct {
        std::optional<QString> stored;
        Appearance appearance;
    } cases[] = {
        {QStringLiteral("dark"), Appearance::dark},   {QStringLiteral("light"), Appearance::light},
        {QStringLiteral("system"), Appearance::system}, {QStringLiteral("Dark"), Appearance::system},
        {QStringLiteral(" dark"), Appearance::system}, {QStringLiteral(""), Appearance::system},
        {std::nullopt, Appearance::system},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Theme::appearanceFromStored(c.stored), c.appearance) << c.stored.value_or("<absent>").toStdString();

    EXPECT_EQ(Theme::colorScheme(Appearance::system), std::nullopt);
    EXPECT_EQ(Theme::colorScheme(Appearance::light), Theme::ColorScheme::light);
    EXPECT_EQ(Theme::colorScheme(Appearance::dark), Theme::ColorScheme::dark);
    EXPECT_EQ(Theme::qHash(Appearance::dark, 7), qHash(QStringLiteral("dark"), 7));
}

TEST(AppearanceTest, SettingWritesTheRawValueAndTellsEveryReader)
{
    QTemporaryDir directory;
    auto preference = std::make_shared<UserDefaultsStore>(PreferencesFile::open(directory.filePath("prefs.json")));
    const PreferenceKey key{QStringLiteral("sorvel.appearance")};
    preference->setString(key, QStringLiteral("nonsense"));
    AppearanceSetting& setting = AppearanceSetting::shared();
    int changes = 0;
    QObject context;
    QObject::connect(&setting, &AppearanceSetting::changed, &context, [&] { ++changes; });

    setting.setSource(preference);
    EXPECT_EQ(setting.appearance(), Theme::Appearance::system);
    setting.setAppearance(Theme::Appearance::dark);
    EXPECT_EQ(preference->string(key), QStringLiteral("dark"));
    EXPECT_EQ(setting.appearance(), Theme::Appearance::dark);
    EXPECT_EQ(changes, 1);

    preference->setString(key, QStringLiteral("light")); // written by someone else
    setting.reload();
    EXPECT_EQ(setting.appearance(), Theme::Appearance::light);
    EXPECT_EQ(changes, 2);

    setting.setAppearance(Theme::Appearance::system);
    setting.setSource(nullptr);
}

} // namespace
} // namespace sorvel
