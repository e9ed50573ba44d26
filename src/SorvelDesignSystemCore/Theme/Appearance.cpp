/*
 * Maps the stored appearance to a colour scheme and keeps the process's current choice in step
 * with the preferences store. Setting a choice writes it to the store, while reload reads it back;
 * both signal only when the value in memory changes.
 */
#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include "SorvelDomain/Core/PreferencesStore.h"

namespace sorvel::Theme {

std::optional<ColorScheme> colorScheme(Appearance appearance)
{
    switch (appearance) {
    case Appearance::light: return ColorScheme::light;
    case Appearance::dark: return ColorScheme::dark;
    case Appearance::system: break;
    }
    return std::nullopt;
}

Appearance appearanceFromStored(const std::optional<QString>& stored)
{
    if (!stored)
        return Appearance::system;
    return fromRaw<Appearance>(*stored).value_or(Appearance::system);
}

} // namespace sorvel::Theme

namespace sorvel {

AppearanceSetting& AppearanceSetting::shared()
{
    // Never deleted, so no destructor runs at exit while something still uses it.
    static AppearanceSetting* setting = new AppearanceSetting; // lives as long as the process
    return *setting;
}

void AppearanceSetting::setSource(std::shared_ptr<PreferencesStore> source)
{
    source_ = std::move(source);
    // The stored value replaces a choice made earlier in memory.
    reload();
}

Theme::Appearance AppearanceSetting::appearance() const { return appearance_; }

void AppearanceSetting::setAppearance(Theme::Appearance appearance)
{
    // Written even when the value in memory is already the same, as the store may hold another.
    if (source_)
        source_->setString(PreferenceKey{Theme::appearanceStorageKey()}, toRaw(appearance));
    if (appearance_ == appearance)
        return;
    // Assigned before the signal, so a slot that calls appearance() reads the new value.
    appearance_ = appearance;
    emit changed();
}

void AppearanceSetting::reload()
{
    if (!source_)
        return;
    const Theme::Appearance next = Theme::appearanceFromStored(source_->string(PreferenceKey{Theme::appearanceStorageKey()}));
    if (next == appearance_)
        return;
    appearance_ = next;
    emit changed();
}

} // namespace sorvel
