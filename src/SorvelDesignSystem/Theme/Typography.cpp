/*
 * Turns a text style, design and weight, or a ready-made token, into a QFont. Such requests meet
 * in faceFont, which first runs registerFonts, then looks up the family recorded for the face and
 * scales the size by the user's text setting. Registration fills a process-wide table once, and
 * only after the application object exists; until then a default family name is used. The same
 * folder search also feeds the web part, which embeds font files in CSS.
 */
#include "SorvelDesignSystem/Theme/Typography.h"

#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace sorvel::Theme::Typography {

namespace {

// The two locks have different jobs: `registering` is held for a whole registration pass, so one
// thread does the work while others wait, and `mutex` guards `families` for a single read or
// insert. `done` lets later registerFonts calls return without locking.
struct Registry {
    std::atomic<bool> done{false};
    std::mutex registering;
    std::mutex mutex;
    QHash<QString, QString> families; // face -> family as the font file names it
};

Registry& registry()
{
    // Never deleted, so fonts can still be requested while other static objects are destroyed at
    // exit.
    static Registry* shared = new Registry;
    return *shared;
}

// Reads the weight from the end of the face name. The hyphen belongs to each test, so
// "Manrope-SemiBold" does not match "-Bold"; a name with none of these endings gets Normal.
QFont::Weight qtWeight(const QString& face)
{
    if (face.endsWith(QLatin1String("-ExtraBold")))
        return QFont::ExtraBold;
    if (face.endsWith(QLatin1String("-SemiBold")))
        return QFont::DemiBold;
    if (face.endsWith(QLatin1String("-Bold")))
        return QFont::Bold;
    if (face.endsWith(QLatin1String("-Medium")))
        return QFont::Medium;
    return QFont::Normal;
}

// Prefers the name recorded at registration; a face without an entry gets the usual family name,
// so Qt still has something to match against installed fonts.
QString familyOf(const QString& face)
{
    {
        Registry& shared = registry();
        std::lock_guard lock(shared.mutex);
        const auto it = shared.families.constFind(face);
        if (it != shared.families.constEnd())
            return *it;
    }
    return face.startsWith(QLatin1String("JetBrainsMono")) ? QStringLiteral("JetBrains Mono") : QStringLiteral("Manrope");
}

FontToken token(const char* face, qreal size, TextStyle relativeTo)
{
    return {QString::fromLatin1(face), size, relativeTo};
}

} // namespace

const QStringList& faceNames()
{
    static const QStringList names{QStringLiteral("Manrope-Regular"),       QStringLiteral("Manrope-Medium"),
                                   QStringLiteral("Manrope-SemiBold"),      QStringLiteral("Manrope-Bold"),
                                   QStringLiteral("Manrope-ExtraBold"),     QStringLiteral("JetBrainsMono-Regular"),
                                   QStringLiteral("JetBrainsMono-Medium"),  QStringLiteral("JetBrainsMono-SemiBold"),
                                   QStringLiteral("JetBrainsMono-Bold")};
    return names;
}

// The tokens below repeat their sizes as literals, so a change here reaches font() and
// platformFont() but not the tokens.
qreal sizeFor(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 34;
    case TextStyle::title: return 28;
    case TextStyle::title2: return 22;
    case TextStyle::title3: return 20;
    case TextStyle::headline: return 17;
    case TextStyle::subheadline: return 15;
    case TextStyle::body: return 17;
    case TextStyle::callout: return 16;
    case TextStyle::footnote: return 13;
    case TextStyle::caption: return 12;
    case TextStyle::caption2: return 11;
    }
    return 17;
}

QString faceName(Design design, Weight weight)
{
    const QString family = design == Design::monospaced ? QStringLiteral("JetBrainsMono") : QStringLiteral("Manrope");
    QString suffix;
    switch (weight) {
    case Weight::bold:
    case Weight::heavy:
    case Weight::black: suffix = QStringLiteral("Bold"); break;
    case Weight::semibold: suffix = QStringLiteral("SemiBold"); break;
    case Weight::medium: suffix = QStringLiteral("Medium"); break;
    // Weights below medium share the regular file, so a light monospaced font gives
    // "JetBrainsMono-Regular". ExtraBold cannot be reached from here; hero() names that face
    // directly.
    default: suffix = QStringLiteral("Regular"); break;
    }
    return family + QLatin1Char('-') + suffix;
}

// Reads the text size on each call, so a font made earlier keeps its old size until it is
// requested again.
QFont faceFont(const QString& face, qreal size, TextStyle relativeTo, double maximumScale)
{
    registerFonts();
    Q_UNUSED(relativeTo) // every style scales in the same proportion here
    const double scale = std::min(textScale(ThemeEnvironment::shared().textSize()), maximumScale);
    QFont font;
    font.setFamilies({familyOf(face)});
    font.setStyleHint(face.startsWith(QLatin1String("JetBrainsMono")) ? QFont::Monospace : QFont::SansSerif);
    font.setWeight(qtWeight(face));
    // Qt wants a whole pixel size above zero. Size 17 at scale 1.2 is 20.4 and becomes 20; with a
    // maximumScale of 1.1 it is 18.7 and becomes 19.
    font.setPixelSize(std::max(1, int(std::lround(size * scale))));
    return font;
}

QFont font(TextStyle style, Design design, Weight weight) { return faceFont(faceName(design, weight), sizeFor(style), style); }

QFont platformFont(TextStyle style)
{
    return faceFont(QStringLiteral("Manrope-Regular"), sizeFor(style), style);
}

// Each token is built on its first call and then shared; C++ makes that thread-safe for local
// statics. It stores the unscaled size and no QFont, so FontToken::font() follows the current text
// size. The weight is the token's own: headline() is SemiBold, while font(TextStyle::headline)
// defaults to Regular.
const FontToken& largeTitle() { static const FontToken t = token("Manrope-Bold", 34, TextStyle::largeTitle); return t; }
const FontToken& title2Bold() { static const FontToken t = token("Manrope-Bold", 22, TextStyle::title2); return t; }
const FontToken& title() { static const FontToken t = token("Manrope-Regular", 28, TextStyle::title); return t; }
const FontToken& title2() { static const FontToken t = token("Manrope-Regular", 22, TextStyle::title2); return t; }
const FontToken& title3() { static const FontToken t = token("Manrope-Regular", 20, TextStyle::title3); return t; }
const FontToken& headline() { static const FontToken t = token("Manrope-SemiBold", 17, TextStyle::headline); return t; }
const FontToken& subheadline() { static const FontToken t = token("Manrope-Regular", 15, TextStyle::subheadline); return t; }
const FontToken& body() { static const FontToken t = token("Manrope-Regular", 17, TextStyle::body); return t; }
const FontToken& callout() { static const FontToken t = token("Manrope-Regular", 16, TextStyle::callout); return t; }
const FontToken& footnote() { static const FontToken t = token("Manrope-Regular", 13, TextStyle::footnote); return t; }
const FontToken& caption() { static const FontToken t = token("Manrope-Regular", 12, TextStyle::caption); return t; }
const FontToken& caption2() { static const FontToken t = token("Manrope-Regular", 11, TextStyle::caption2); return t; }
const FontToken& code() { static const FontToken t = token("JetBrainsMono-Regular", 13, TextStyle::footnote); return t; }
const FontToken& titleSemibold() { static const FontToken t = token("Manrope-SemiBold", 28, TextStyle::title); return t; }
const FontToken& display32() { static const FontToken t = token("Manrope-Regular", 32, TextStyle::largeTitle); return t; }
const FontToken& display48() { static const FontToken t = token("Manrope-Regular", 48, TextStyle::largeTitle); return t; }
const FontToken& display64() { static const FontToken t = token("Manrope-Regular", 64, TextStyle::largeTitle); return t; }
const FontToken& hero() { static const FontToken t = token("Manrope-ExtraBold", 60, TextStyle::largeTitle); return t; }

namespace {

// Serves both the search and the test in registerFonts that tells a system file from one beside
// the program.
const QStringList& systemFontDirectories()
{
    static const QStringList directories{QStringLiteral("/usr/share/fonts/truetype/manrope"),
                                         QStringLiteral("/usr/share/fonts/truetype/jetbrains-mono")};
    return directories;
}

QString defaultFamily(const QString& face)
{
    return face.startsWith(QLatin1String("JetBrainsMono")) ? QStringLiteral("JetBrains Mono") : QStringLiteral("Manrope");
}

} // namespace

QStringList fontDirectories()
{
    QStringList directories;
    // applicationDirPath needs the application object; without it only the system folders are
    // searched. The program's folders come first, so a copy there wins over an installed one.
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        directories << program + QStringLiteral("/fonts") << program + QStringLiteral("/../share/sorvel/fonts");
    }
    directories << systemFontDirectories();
    return directories;
}

QString fontFile(const QString& face, const QStringList& directories)
{
    for (const QString& directory : directories) {
        const QString path = QDir(directory).filePath(face + QStringLiteral(".ttf"));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

void registerFonts()
{
    Registry& shared = registry();
    // Acquire pairs with the release store at the end, so a thread that sees true also sees the
    // finished table.
    if (shared.done.load(std::memory_order_acquire))
        return;
    // `done` is checked again for threads that waited here while another did the work. Leaving
    // without the application object keeps it false, so a later call tries again.
    std::lock_guard registering(shared.registering);
    // The font database needs the application object; until it exists nothing is registered.
    if (shared.done.load(std::memory_order_relaxed) || !QCoreApplication::instance())
        return;
    const QStringList directories = fontDirectories();
    QHash<QString, bool> known; // family -> the system's font configuration has it
    for (const QString& face : faceNames()) {
        const QString path = fontFile(face, directories);
        if (path.isEmpty())
            continue; // a missing file leaves its face out; the system font stands in
        // A file of the system's font folders is one the system's font configuration already read:
        // its family is there, under the name it has always had, without parsing the file again.
        const QString family = defaultFamily(face);
        // The added slash keeps a folder whose name merely begins the same, such as
        // "manrope-extra", from counting as a system folder.
        const bool system = std::any_of(systemFontDirectories().cbegin(), systemFontDirectories().cend(),
                                        [&](const QString& directory) { return path.startsWith(directory + u'/'); });
        if (system) {
            // One answer per family serves all its faces, so nine faces lead to at most two
            // queries.
            auto found = known.find(family);
            // By its exact name: hasFamily would first resolve the name as an alias through the
            // font configuration, which costs more than the whole check.
            if (found == known.end())
                found = known.insert(family, !QFontDatabase::styles(family).isEmpty());
            if (*found) {
                std::lock_guard lock(shared.mutex);
                shared.families.insert(face, family);
                continue;
            }
        }
        // Also reached for a system file whose family the database does not list. A negative id
        // means Qt could not load the file; the face then stays out of the table and familyOf's
        // default applies.
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        std::lock_guard lock(shared.mutex);
        shared.families.insert(face, families.first());
    }
    // Set even when some faces were missing or failed, so those are not tried again in this
    // process.
    shared.done.store(true, std::memory_order_release);
}

// Walks faceNames() because QHash has no fixed order. It does not start registration, so it
// returns an empty list until a pass has run.
QStringList registeredFaces()
{
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    QStringList faces;
    for (const QString& face : faceNames())
        if (shared.families.contains(face))
            faces << face;
    return faces;
}

QString buildWebFontFaceCSS(const QStringList& directories)
{
    static const struct {
        const char* file;
        const char* family;
        int weight;
    } faces[] = {{"Manrope-Regular", "Manrope", 400},
                 {"Manrope-SemiBold", "Manrope", 600},
                 {"Manrope-Bold", "Manrope", 700},
                 {"JetBrainsMono-Regular", "JetBrains Mono", 400}};
    QStringList rules;
    for (const auto& face : faces) {
        const QString path = fontFile(QString::fromLatin1(face.file), directories);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // The Base64 data goes in last and its alphabet has no percent sign, so arg() cannot take
        // part of it for a placeholder.
        rules << QStringLiteral("@font-face{font-family:'%1';font-weight:%2;src:url(data:font/ttf;base64,%3) format('truetype');}")
                     .arg(QString::fromLatin1(face.family))
                     .arg(face.weight)
                     .arg(QString::fromLatin1(bytes.toBase64()));
    }
    return rules.join(QLatin1Char('\n'));
}

const QString& webFontFaceCSS()
{
    // The folders are those of the first call. Make it after the application object exists, or the
    // program's own folders are left out for good.
    static const QString css = buildWebFontFaceCSS(fontDirectories());
    return css;
}

} // namespace sorvel::Theme::Typography
