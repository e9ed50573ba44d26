/*
 * Represents a colour as a shared, immutable node and works out its components on request. Copies
 * of a colour share the node, which is what `isSameObject` compares. Derived colours point to
 * their source node, so resolving walks that chain down to a fixed or adaptive colour and applies
 * the opacity factors on the way back.
 */
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

namespace sorvel {

// `source` is set just for derived nodes, whose own colour and opacity fields stay unused; a fixed
// node stores the same values in both variants.
struct ThemeColor::Data {
    enum class Kind { fixed, adaptive, derived } kind = Kind::fixed;
    quint32 light = 0;
    quint32 dark = 0;
    float lightOpacity = 0;
    float darkOpacity = 0;
    std::shared_ptr<const Data> source; // derived
    double factor = 1;
};

namespace {

ThemeColor::Components components(quint32 hex, float opacity)
{
    // 0xFF8000 becomes red 1, green 128 / 255 = 0.502 and blue 0.
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f, opacity};
}

ThemeColor::Components resolveData(const ThemeColor::Data& data, Theme::ColorScheme scheme)
{
    using Kind = ThemeColor::Data::Kind;
    switch (data.kind) {
    case Kind::fixed: return components(data.light, data.lightOpacity);
    case Kind::adaptive:
        // Dark only for the dark scheme; every other appearance takes the light variant.
        return scheme == Theme::ColorScheme::dark ? components(data.dark, data.darkOpacity)
                                                  : components(data.light, data.lightOpacity);
    case Kind::derived: {
        // Factors multiply along the chain: white at 0.5 and again at 0.5 ends at opacity 0.25.
        ThemeColor::Components source = resolveData(*data.source, scheme);
        source.opacity = float(double(source.opacity) * data.factor);
        return source;
    }
    }
    return {};
}

} // namespace

ThemeColor::ThemeColor() : ThemeColor(fromHex(0, 0)) {}

ThemeColor ThemeColor::fromHex(quint32 hex, double opacity)
{
    auto data = std::make_shared<Data>();
    data->light = data->dark = hex & 0xFFFFFF;
    data->lightOpacity = data->darkOpacity = float(opacity);
    return ThemeColor(std::move(data));
}

ThemeColor ThemeColor::adaptive(quint32 light, quint32 dark, double opacity) { return adaptive(light, dark, opacity, opacity); }

ThemeColor ThemeColor::adaptive(quint32 light, quint32 dark, double lightOpacity, double darkOpacity)
{
    auto data = std::make_shared<Data>();
    data->kind = Data::Kind::adaptive;
    data->light = light & 0xFFFFFF;
    data->dark = dark & 0xFFFFFF;
    data->lightOpacity = float(lightOpacity);
    data->darkOpacity = float(darkOpacity);
    return ThemeColor(std::move(data));
}

ThemeColor ThemeColor::black() { return fromHex(0x000000); }
ThemeColor ThemeColor::white() { return fromHex(0xFFFFFF); }

ThemeColor ThemeColor::opacity(double factor) const
{
    auto data = std::make_shared<Data>();
    data->kind = Data::Kind::derived;
    // Links to the node and not to a resolved value, so a faded adaptive colour still switches
    // with the scheme; sharing ownership keeps the source alive.
    data->source = d_;
    data->factor = factor;
    return ThemeColor(std::move(data));
}

ThemeColor::Components ThemeColor::resolvedComponents(Theme::ColorScheme scheme) const { return resolveData(*d_, scheme); }

QColor ThemeColor::resolve(Theme::ColorScheme scheme) const
{
    const Components c = resolvedComponents(scheme);
    // Clamped at this last step only: opacity 0.8 with factor 1.5 is 1.2 in the components and 1
    // here, while a further factor of 0.5 would still give 0.6.
    return QColor::fromRgbF(c.red, c.green, c.blue, std::clamp(c.opacity, 0.0f, 1.0f));
}

QColor ThemeColor::current() const { return resolve(ThemeEnvironment::shared().colorScheme()); }

} // namespace sorvel
