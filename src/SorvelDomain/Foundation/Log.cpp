/*
 * Writes each event as one line of text to a Qt logging category picked from the caller's source
 * path. info and error both go through write, which finds the category, stops if that level is
 * off, and only then builds the line. The category table is shared between threads under a mutex,
 * while the verbose flag is a separate atomic that decides whether attribute values are written
 * out or masked.
 */
#include "SorvelDomain/Foundation/Log.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QLoggingCategory>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace sorvel {

namespace {

constexpr char rootCategory[] = "app.sorvel.desktop.app";

// One category object per name for the life of the process (a category keeps a pointer to its
// name), and the category of each source file already seen, by the file name's own pointer.
class Categories {
public:
    // Keyed by the pointer, not the characters, so `file` must keep its address and text for the
    // life of the process, as a __builtin_FILE literal does. Two pointers with equal text get an
    // entry each but reach the same category through the name.
    const QLoggingCategory& of(const char* file)
    {
        std::lock_guard lock(mutex_);
        if (const auto known = byFile_.constFind(file); known != byFile_.cend())
            return *known.value();
        std::unique_ptr<Named>& named = byName_[Log::categoryName(file).toStdString()];
        if (!named)
            named = std::make_unique<Named>(Log::categoryName(file));
        byFile_.insert(file, &named->category);
        // The reference stays good after the lock is released, since entries are never removed and
        // each Named stays at its own heap address.
        return named->category;
    }

private:
    // `name` must stay declared before `category`: members are built in that order, and the
    // category is given a pointer into `name`.
    struct Named {
        explicit Named(QByteArray text) : name(std::move(text)), category(name.constData()) {}
        const QByteArray name;
        const QLoggingCategory category;
    };
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Named>> byName_;
    QHash<const char*, const QLoggingCategory*> byFile_;
};

Categories& categories()
{
    static Categories* const shared = new Categories; // never destroyed: events may come from exit handlers
    return *shared;
}

// Relaxed access is enough because no other data is published through this flag.
std::atomic<bool> gVerbose{false};

bool needsQuoting(const QString& text)
{
    // Quoted so that an empty value shows as key="" rather than as nothing after the sign.
    if (text.isEmpty())
        return true;
    // By code point: a format character above U+FFFF (the invisible tag letters) counts too.
    for (qsizetype i = 0; i < text.size(); i += text::codePointLength(text, i)) {
        const char32_t c = text::codePointAt(text, i);
        if (c <= 0x20 || c == U'=' || c == U'"' || c == U'\\' || c == 0x7F || QChar::isSpace(c) ||
            text::isControlOrFormat(c) || c == 0x2028 || c == 0x2029)
            return true;
    }
    return false;
}

QString escaped(const QString& text)
{
    if (!needsQuoting(text))
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    // Goes by UTF-16 unit: both halves of a surrogate pair fall to the default case and are copied
    // unchanged, so the pair stays whole.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (u < 0x20 || u == 0x7F || c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 ||
                u == 0x85)
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString Log::formatMetadata(const Attributes& attributes)
{
    QStringList parts;
    parts.reserve(attributes.size());
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        parts.append(escaped(it.key()) + u'=' + escaped(it.value()));
    return parts.join(u' ');
}

QString Log::formatRedacted(const Attributes& attributes)
{
    QStringList parts;
    parts.reserve(attributes.size());
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        parts.append(escaped(it.key()) + QStringLiteral("=<private>"));
    return parts.join(u' ');
}

// "/x/src/SorvelDomain/Foundation/Log.cpp" leaves "Domain/Foundation/Log.cpp" after the marker,
// giving "app.sorvel.desktop.app.domain". A null path counts as empty and gives the root category.
QByteArray Log::categoryName(const char* sourceFile)
{
    const QByteArrayView file(sourceFile ? sourceFile : "");
    constexpr QByteArrayView marker("src/Sorvel");
    // The last occurrence counts, so a parent directory that also holds the marker does not name
    // the module.
    const qsizetype at = file.lastIndexOf(marker);
    if (at < 0 || (at > 0 && file[at - 1] != '/'))
        return rootCategory;
    const QByteArrayView rest = file.sliced(at + marker.size());
    const qsizetype slash = rest.indexOf('/');
    // No slash means a file directly in src, and a slash at 0 means an empty module name.
    if (slash <= 0)
        return rootCategory;
    return QByteArray(rootCategory) + '.' + rest.first(slash).toByteArray().toLower();
}

void Log::info(const QString& event, const Attributes& attributes, const char* sourceFile)
{
    // `sourceFile` is handed on because write's default argument would name this file, not the
    // caller's.
    write(event, attributes, Level::info, sourceFile);
}

void Log::error(const QString& event, const Attributes& attributes, const char* sourceFile)
{
    write(event, attributes, Level::error, sourceFile);
}

void Log::write(const QString& event, const Attributes& attributes, Level level, const char* sourceFile)
{
    const QLoggingCategory& category = categories().of(sourceFile);
    // Checked before any formatting, so a disabled event costs only the category lookup.
    const bool enabled = level == Level::error ? category.isCriticalEnabled() : category.isInfoEnabled();
    if (!enabled)
        return;
    // Event names are ours, but escape them too so a caller passing outside text cannot add lines.
    QString line = escaped(event);
    if (!attributes.isEmpty())
        line += u' ' + (isVerbose() ? formatMetadata(attributes) : formatRedacted(attributes));
    // noquote keeps QDebug from quoting and escaping the finished line a second time.
    if (level == Level::error)
        qCCritical(category).noquote() << line;
    else
        qCInfo(category).noquote() << line;
}

void Log::setVerbose(bool verbose) { gVerbose.store(verbose, std::memory_order_relaxed); }

bool Log::isVerbose() { return gVerbose.load(std::memory_order_relaxed); }

} // namespace sorvel
