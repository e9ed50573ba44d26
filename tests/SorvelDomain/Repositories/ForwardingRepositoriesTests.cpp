#include "support/SourceTree.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

// A forwarding base (and the tests' recording repository and table of calls) names every operation
// of its port, those with a default body too, which the compiler cannot tell: an operation added to
// a port with a default body and forwarded nowhere would answer the port's default in every
// decorator instead of the inner repository's own answer.
namespace forwarding_repositories_tests {

QString read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without comments, so a word in one is not taken for code.
    return QString::fromUtf8(file.readAll()).remove(QRegularExpression(QStringLiteral("//[^\n]*")));
}

// The body of `class name ... { ... }` in `source`; empty when there is none.
QString classBody(const QString& source, const QString& name)
{
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("class %1\\b[^;{]*\\{").arg(name)).match(source);
    if (!head.hasMatch())
        return {};
    qsizetype depth = 1;
    qsizetype i = head.capturedEnd();
    for (; i < source.size() && depth > 0; ++i)
        depth += source.at(i) == u'{' ? 1 : source.at(i) == u'}' ? -1 : 0;
    return source.mid(head.capturedEnd(), i - head.capturedEnd());
}

// How many operations of each name the declarations of `body` hold that `declares` picks out.
QMap<QString, int> operations(const QString& body, const std::function<bool(const QString&)>& declares)
{
    QMap<QString, int> names;
    static const QRegularExpression name(QStringLiteral("(~?\\w+)\\s*\\("));
    for (const QString& statement : body.split(u';')) {
        const QString declaration = statement.simplified();
        if (!declares(declaration))
            continue;
        const qsizetype afterVirtual = declaration.indexOf(QLatin1String("virtual "));
        const QString operation = name.match(afterVirtual < 0 ? declaration : declaration.mid(afterVirtual + 8)).captured(1);
        if (!operation.isEmpty() && !operation.startsWith(u'~'))
            ++names[operation];
    }
    return names;
}

bool isVirtual(const QString& declaration) { return declaration.contains(QLatin1String("virtual ")); }
bool isOverride(const QString& declaration) { return declaration.endsWith(QLatin1String("override")); }

struct Port {
    QString name;
    QMap<QString, int> operations;
};

// Each port some class of `source` derives from as `prefix<Port>`, with the operations that class
// overrides.
QList<std::pair<Port, QMap<QString, int>>> derivedClasses(const QString& source, const QString& prefix)
{
    const QString repositories = sorvel::testing::sourceTreeDirectory() + QStringLiteral("/SorvelDomain/Repositories");
    QList<std::pair<Port, QMap<QString, int>>> classes;
    QRegularExpressionMatchIterator each =
        QRegularExpression(QStringLiteral("class (%1(\\w+)) : public (\\w+)").arg(prefix)).globalMatch(source);
    while (each.hasNext()) {
        const QRegularExpressionMatch match = each.next();
        const QString port = match.captured(3);
        QString portBody;
        for (const QString& header : QDir(repositories).entryList({QStringLiteral("*.h")}))
            if (portBody.isEmpty() && !header.startsWith(QLatin1String("Forwarding")))
                portBody = classBody(read(repositories + u'/' + header), port);
        EXPECT_FALSE(portBody.isEmpty()) << "no port " << port.toStdString();
        classes.append({Port{port, operations(portBody, isVirtual)}, operations(classBody(source, match.captured(1)), isOverride)});
    }
    return classes;
}

TEST(ForwardingRepositories, EachForwardsEveryOperationOfItsPort)
{
    const QString repositories = sorvel::testing::sourceTreeDirectory() + QStringLiteral("/SorvelDomain/Repositories");
    qsizetype ports = 0;
    for (const QString& header : QDir(repositories).entryList({QStringLiteral("Forwarding*Repository.h")}))
        for (const auto& [port, forwarded] : derivedClasses(read(repositories + u'/' + header), QStringLiteral("Forwarding"))) {
            SCOPED_TRACE(port.name.toStdString());
            ++ports;
            EXPECT_FALSE(port.operations.isEmpty());
            EXPECT_EQ(forwarded, port.operations);
        }
    EXPECT_GE(ports, 21) << "the forwarding bases were found";
}

// The recordings and tables the decorators' tests run.
TEST(ForwardingRepositories, TheTestsRecordAndCallEveryOperationOfEachPort)
{
    const QString support = sorvel::testing::sourceTreeDirectory() + QStringLiteral("/../tests/support/");
    const QString recordings = read(support + QStringLiteral("RecordingRepositories.h"));
    const QString tables = read(support + QStringLiteral("RecordingRepositories.cpp"));
    ASSERT_FALSE(recordings.isEmpty());
    qsizetype ports = 0;
    for (const auto& [port, recorded] : derivedClasses(recordings, QStringLiteral("CallRecording"))) {
        SCOPED_TRACE(port.name.toStdString());
        ++ports;
        EXPECT_EQ(recorded, port.operations) << "recorded";
        // The port's table, from its definition to the end of the function.
        const QString table =
            tables.section(QStringLiteral("everyCallOf%1()").arg(port.name), 1).section(QStringLiteral("\n}\n"), 0, 0);
        EXPECT_FALSE(table.isEmpty()) << "no table";
        QMap<QString, int> called;
        QRegularExpressionMatchIterator labels =
            QRegularExpression(QStringLiteral("QStringLiteral\\(\"(\\w+)(#\\d+)?\"\\)")).globalMatch(table);
        while (labels.hasNext())
            ++called[labels.next().captured(1)];
        EXPECT_EQ(called, port.operations) << "called";
    }
    EXPECT_GE(ports, 21) << "the recordings were found";
}

} // namespace forwarding_repositories_tests
