#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>

namespace sorvel::testing {

// A program the tests talk to through its standard input and output (its error output goes to the
// test's). Started with fork and exec rather than QProcess: Qt starts programs with a vfork-style
// clone whose child runs in the parent's memory, which leaves ThreadSanitizer blind to every lock the
// starting thread takes afterwards.
class ChildProcess {
public:
    struct Options {
        QString workingDirectory{};
        // Keeps the error output for `errorOutput` instead of passing it through.
        bool captureErrors = false;
    };

    // Throws std::runtime_error when the program cannot be started.
    ChildProcess(const QString& program, const QStringList& arguments, Options options);
    // Kills the program if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void write(const QByteArray& bytes);
    void closeInput();
    // Waits until more output arrived; false after `timeout` or at the end of the output.
    bool waitForOutput(std::chrono::milliseconds timeout);
    bool hasLine() const { return output_.contains('\n'); }
    // The next whole line of what arrived, without its newline.
    std::optional<QByteArray> takeLine();
    // Writes `input`, closes the input and reads everything until the program ends; false when it
    // outlasts `timeout` (it is killed then).
    bool communicate(const QByteArray& input, std::chrono::milliseconds timeout);
    QByteArray output() const { return output_; }
    QByteArray errorOutput() const { return errors_; }
    // Waits for the program to end; false after `timeout`.
    bool waitForExit(std::chrono::milliseconds timeout);
    void kill();
    // Exit status 0 after a normal end.
    bool succeeded() const;

private:
    bool reap(bool block);
    void closeFd(int& fd);

    pid_t pid_ = -1;
    int input_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    QByteArray output_;
    QByteArray errors_;
    std::optional<int> status_;
};

} // namespace sorvel::testing
