/*
 * Starts a program with its standard streams on pipes, then feeds it input, gathers its output and
 * collects its exit status. A caller either steps through a dialogue with write, waitForOutput and
 * takeLine, or hands everything to communicate, which serves all the pipes in one poll loop.
 * Output gathers in a buffer that lines are taken from. A descriptor of -1 marks a closed stream
 * throughout, and the stored exit status marks a child that has been reaped, after which it is
 * neither signalled nor waited for again.
 */
#include "support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sorvel::testing {

namespace {

// With O_CLOEXEC the original descriptors vanish at the exec, while the copies dup2 makes on the
// standard streams stay open because dup2 does not carry the flag over.
void makePipe(int fds[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

// Reads what is there; false at the end of the stream or on an error.
bool drain(int fd, QByteArray& into)
{
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, got);
        return true;
    }
    // An interrupted or not yet ready read is not the end: the caller keeps the descriptor open
    // and polls again.
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

} // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, Options options)
{
    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // These pointers lead into the byte arrays of storage, so storage must stay alive and
    // unchanged until the exec.
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(options.workingDirectory);

    // The error pipe stays at -1 unless errors are captured; the child then keeps the error stream
    // it inherited.
    int in[2], out[2], err[2] = {-1, -1}, status[2];
    makePipe(in);
    makePipe(out);
    if (options.captureErrors)
        makePipe(err);
    makePipe(status);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (err[1] >= 0)
            ::dup2(err[1], STDERR_FILENO);
        if (!directory.isEmpty() && ::chdir(directory.constData()) != 0) {
            // Saved first, since the write that follows may change errno itself.
            const int code = errno;
            (void)!::write(status[1], &code, sizeof code);
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        const int code = errno;
        (void)!::write(status[1], &code, sizeof code);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent must drop its copies of the child's ends: while it held a write end itself, a
    // read from that pipe would never see the end of the stream.
    if (err[1] >= 0)
        ::close(err[1]);
    ::close(status[1]);
    input_ = in[1];
    outputFd_ = out[0];
    errorFd_ = err[0];
    if (pid_ < 0) {
        ::close(status[0]);
        throw std::runtime_error("fork failed");
    }
    // The status pipe closes at the exec; a number on it is the child's errno before it gave up.
    int code = 0;
    ssize_t got;
    do
        got = ::read(status[0], &code, sizeof code);
    while (got < 0 && errno == EINTR);
    ::close(status[0]);
    // A whole int means that chdir or execv failed; zero bytes mean that the exec closed the pipe.
    // The failed child is already exiting, so the blocking reap is short and leaves no zombie.
    if (got == ssize_t(sizeof code)) {
        reap(true);
        throw std::runtime_error("cannot start " + program.toStdString() + ": " + std::strerror(code));
    }
    // A child that ends early must not take the test down with it when the test writes to it.
    ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess()
{
    // Killing comes before the blocking reap, which could otherwise wait forever for a child that
    // is still running.
    if (!status_) {
        kill();
        reap(true);
    }
    closeFd(input_);
    closeFd(outputFd_);
    closeFd(errorFd_);
}

// Resetting to -1 makes a second close harmless, even if the system has given the old number to
// another file.
void ChildProcess::closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Loops because a pipe may take only part of the bytes at once. After closeInput it does nothing.
void ChildProcess::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (input_ >= 0 && done < bytes.size()) {
        const ssize_t wrote = ::write(input_, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // With SIGPIPE ignored, a reader that has gone shows up here as a failed write instead of
        // ending the test.
        if (wrote < 0)
            throw std::runtime_error("the child process stopped reading its input");
        done += wrote;
    }
}

void ChildProcess::closeInput() { closeFd(input_); }

bool ChildProcess::waitForOutput(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // One deadline covers the repeated polls, so interruptions by signals do not extend the wait.
    while (outputFd_ >= 0) {
        pollfd watched{outputFd_, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (!drain(outputFd_, output_)) {
            closeFd(outputFd_);
            return false;
        }
        return true;
    }
    return false;
}

std::optional<QByteArray> ChildProcess::takeLine()
{
    // An unfinished last line stays in the buffer until its newline arrives.
    const qsizetype end = output_.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArray line = output_.left(end);
    output_.remove(0, end + 1);
    return line;
}

bool ChildProcess::communicate(const QByteArray& input, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    qsizetype written = 0;
    if (input.isEmpty())
        closeInput();
    else
        ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK); // never block while the child writes
    // Writing and reading take turns here because a child blocked on a full output pipe stops
    // reading its input; writing all the input first could then leave both sides waiting for each
    // other.
    while (outputFd_ >= 0 || errorFd_ >= 0 || input_ >= 0) {
        std::vector<pollfd> watched;
        if (input_ >= 0)
            watched.push_back({input_, POLLOUT, 0});
        if (outputFd_ >= 0)
            watched.push_back({outputFd_, POLLIN, 0});
        if (errorFd_ >= 0)
            watched.push_back({errorFd_, POLLIN, 0});
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Both a timeout and a failing poll end the child. Reaping it here lets the destructor
        // skip its own kill and wait.
        if (ready <= 0) {
            kill();
            reap(true);
            return false;
        }
        for (const pollfd& entry : watched) {
            if (!entry.revents)
                continue;
            // A closed member is -1 and matches no entry, since only open descriptors were put in
            // the list.
            if (entry.fd == input_) {
                const ssize_t wrote = ::write(input_, input.constData() + written,
                                              size_t(std::min<qsizetype>(input.size() - written, 65536)));
                if (wrote > 0)
                    written += wrote;
                // A child may end without reading all its input; that only closes the input, and
                // its output is still collected.
                if ((wrote < 0 && errno != EINTR && errno != EAGAIN) || written == input.size())
                    closeInput();
            } else if (entry.fd == outputFd_ && !drain(outputFd_, output_)) {
                closeFd(outputFd_);
            } else if (entry.fd == errorFd_ && !drain(errorFd_, errors_)) {
                closeFd(errorFd_);
            }
        }
    }
    // Streams can close before the process ends, so the exit is awaited with what is left of the
    // same deadline.
    return waitForExit(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // Polls every 2 ms, and tries to reap before looking at the deadline, so even a zero timeout
    // notices a child that has already ended.
    while (!reap(false)) {
        if (deadline.hasExpired())
            return false;
        ::usleep(2000);
    }
    return true;
}

void ChildProcess::kill()
{
    // Once the child is reaped its process id may belong to another process, so it must not be
    // signalled any more.
    if (pid_ > 0 && !status_)
        ::kill(pid_, SIGKILL);
}

bool ChildProcess::succeeded() const { return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0; }

bool ChildProcess::reap(bool block)
{
    if (status_)
        return true;
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    // A failed waitpid is stored as -1, which ends the waiting; WIFEXITED is false for it, so it
    // does not count as success. A result of 0 means still running and stores nothing.
    if (done == pid_ || done < 0)
        status_ = done == pid_ ? status : -1;
    return status_.has_value();
}

} // namespace sorvel::testing
