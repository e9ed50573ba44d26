#include "SorvelDomain/Foundation/Log.h"

#include <QLoggingCategory>
#include <atomic>

namespace sorvel {

namespace {

Q_LOGGING_CATEGORY(sorvelAppLog, "app.sorvel.desktop.app")

std::atomic<bool> gVerbose{false};

bool needsQuoting(const QString& text)
{
    if (text.isEmpty())
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == u'=' || u == u'"' || u == u'\\' || u == 0x7F || c.isSpace() ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            u == 0x2028 || u == 0x2029)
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

void Log::info(const QString& event, const Attributes& attributes) { write(event, attributes, Level::info); }

void Log::error(const QString& event, const Attributes& attributes) { write(event, attributes, Level::error); }

void Log::write(const QString& event, const Attributes& attributes, Level level)
{
    const QLoggingCategory& category = sorvelAppLog();
    const bool enabled = level == Level::error ? category.isCriticalEnabled() : category.isInfoEnabled();
    if (!enabled)
        return;
    // Event names are ours, but escape them too so a caller passing outside text cannot add lines.
    QString line = escaped(event);
    if (!attributes.isEmpty())
        line += u' ' + (isVerbose() ? formatMetadata(attributes) : formatRedacted(attributes));
    if (level == Level::error)
        qCCritical(category).noquote() << line;
    else
        qCInfo(category).noquote() << line;
}

void Log::setVerbose(bool verbose) { gVerbose.store(verbose, std::memory_order_relaxed); }

bool Log::isVerbose() { return gVerbose.load(std::memory_order_relaxed); }

} // namespace sorvel
