#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace sorvel::testing {

// A Node.js program of tests/peers (reference implementations the tests compare with). The peers'
// packages are installed by scripts/test (`npm ci`).
class NodePeer {
public:
    explicit NodePeer(QString script);
    // The full path of a program of tests/peers.
    static QString scriptPath(const QString& script);

    // Why the peer cannot run here (no node, packages not installed), or nothing.
    std::optional<QString> unavailableReason(const QString& package) const;
    // Runs the program with `input` on its standard input and returns its standard output. Throws
    // std::runtime_error with the program's error output when it fails or outlasts `timeout`.
    QByteArray run(const QByteArray& input, const QStringList& arguments = {},
                   std::chrono::milliseconds timeout = std::chrono::minutes(2)) const;

private:
    QString script_;
};

// For a test: true when running under CI, where a peer that cannot run is a failure rather than a
// reason to skip.
bool peersRequired();

} // namespace sorvel::testing
