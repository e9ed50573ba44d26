#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel::Theme {

enum class ColorScheme { light, dark };

// The learner's choice of look: follow the desktop, or force light or dark.
enum class Appearance { system, light, dark };
SORVEL_ENUM_STRINGS(Appearance, {Appearance::system, "system"}, {Appearance::light, "light"},
                    {Appearance::dark, "dark"})

// The preference key the choice is stored under, as its raw value.
inline QString appearanceStorageKey() { return QStringLiteral("sorvel.appearance"); }

// The scheme to force on the windows; nothing for `system` (the desktop decides).
std::optional<ColorScheme> colorScheme(Appearance appearance);

// A stored value read as an appearance: anything but the three raw values is `system`.
Appearance appearanceFromStored(const std::optional<QString>& stored);

// An appearance hashes like its raw value.
inline size_t qHash(Appearance appearance, size_t seed = 0) { return ::qHash(toRaw(appearance), seed); }

} // namespace sorvel::Theme

namespace sorvel {

class PreferencesStore;

// The one appearance setting of the process: every reader and writer goes through it, so a change
// made by the menu is seen at once by the windows.
class AppearanceSetting : public QObject {
    Q_OBJECT
public:
    static AppearanceSetting& shared();

    // Where the choice is kept: the raw value under "sorvel.appearance". The app shell hands in the
    // standard preferences; until then the choice lives in memory.
    void setSource(std::shared_ptr<PreferencesStore> preferences);
    Theme::Appearance appearance() const;
    void setAppearance(Theme::Appearance appearance);
    // The store was changed by someone else: read it again and tell the readers.
    void reload();

signals:
    void changed();

private:
    AppearanceSetting() = default;

    std::shared_ptr<PreferencesStore> source_;
    Theme::Appearance appearance_ = Theme::Appearance::system;
};

} // namespace sorvel
