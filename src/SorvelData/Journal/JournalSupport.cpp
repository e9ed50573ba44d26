#include "SorvelData/Journal/JournalSupport.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelStorage/FileStore.h"

#include <QFileInfo>

namespace sorvel::journal {

QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

bool moveAside(const FileStore& files, const QString& path, const Clock& clock, const QString& event,
               const QString& reason)
{
    // A journal's file name leaves room for a temporary file's 42 extra bytes; this suffix takes at
    // most as many.
    const QString stem =
        path + QStringLiteral(".unreadable-") + clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    QString aside = stem;
    for (int n = 2; files.exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    try {
        files.rename(path, aside);
    } catch (const Error& error) {
        Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("moveFailed"), error.description()}});
        return false;
    }
    Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
    return true;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<QList<std::pair<qsizetype, qsizetype>>> arrayElements(const QByteArray& bytes)
{
    const char* text = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    auto skipSpace = [&] {
        while (at < size && isSpace(text[at]))
            ++at;
    };
    skipSpace();
    if (at == size || text[at] != '[')
        return std::nullopt;
    ++at;
    QList<std::pair<qsizetype, qsizetype>> elements;
    skipSpace();
    if (at < size && text[at] == ']') {
        ++at;
        skipSpace();
        return at == size ? std::optional(elements) : std::nullopt;
    }
    for (;;) {
        skipSpace();
        const qsizetype begin = at;
        int depth = 0;
        bool inString = false;
        // The element ends at the first "," or "]" outside strings and nested values.
        for (; at < size; ++at) {
            const char c = text[at];
            if (inString) {
                if (c == '\\')
                    ++at;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        if (at >= size || inString || depth != 0)
            return std::nullopt;
        qsizetype end = at;
        while (end > begin && isSpace(text[end - 1]))
            --end;
        if (end == begin)
            return std::nullopt;
        elements.append({begin, end});
        if (text[at++] == ']')
            break;
    }
    skipSpace();
    return at == size ? std::optional(elements) : std::nullopt;
}

} // namespace sorvel::journal
