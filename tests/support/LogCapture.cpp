#include "support/LogCapture.h"

#include "SorvelDomain/Foundation/Log.h"

#include <QRegularExpression>
#include <mutex>

namespace sorvel::testing {

namespace {

std::mutex gMutex;
QList<LogCapture::Line> gLines;
QStringList gEverything;
QtMessageHandler gPrevious = nullptr;

// Reads back `event key=value key="quoted value"` as the Log facade writes it.
LogCapture::Line parse(const QString& text, bool isError)
{
    LogCapture::Line line{isError, {}, {}};
    static const QRegularExpression token(QStringLiteral(R"re(("(?:[^"\\]|\\.)*"|[^\s"=]+)(?:=("(?:[^"\\]|\\.)*"|\S*))?)re"));
    const auto unquote = [](QString value) {
        if (!value.startsWith(u'"'))
            return value;
        value = value.mid(1, value.size() - 2);
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == u'\\' && i + 1 < value.size()) {
                const QChar next = value.at(++i);
                out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r') : next;
            } else {
                out += value.at(i);
            }
        }
        return out;
    };
    auto matches = token.globalMatch(text);
    bool first = true;
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (first) {
            line.event = unquote(match.captured(1));
            first = false;
        } else {
            line.attributes.insert(unquote(match.captured(1)), unquote(match.captured(2)));
        }
    }
    return line;
}

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard lock(gMutex);
    gEverything.append(message);
    if (!QByteArrayView(context.category ? context.category : "").startsWith("app.sorvel.desktop.app"))
        return;
    gLines.append(parse(message, type == QtCriticalMsg));
}

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(gMutex);
    gLines.clear();
    gEverything.clear();
    gPrevious = qInstallMessageHandler(capture);
    Log::setVerbose(true);
}

LogCapture::~LogCapture()
{
    Log::setVerbose(false);
    std::lock_guard lock(gMutex);
    qInstallMessageHandler(gPrevious);
    gLines.clear();
    gEverything.clear();
}

QList<LogCapture::Line> LogCapture::lines() const
{
    std::lock_guard lock(gMutex);
    return gLines;
}

QList<LogCapture::Line> LogCapture::lines(const QString& event) const
{
    QList<Line> matching;
    for (const Line& line : lines()) {
        if (line.event == event)
            matching.append(line);
    }
    return matching;
}

QStringList LogCapture::everything() const
{
    std::lock_guard lock(gMutex);
    return gEverything;
}

void LogCapture::clear()
{
    std::lock_guard lock(gMutex);
    gLines.clear();
    gEverything.clear();
}

} // namespace sorvel::testing
