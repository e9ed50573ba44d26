#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace sorvel {

// Base of every error the system throws. Callers that only need a sentence use description();
// callers that branch catch the concrete type and read its case and payload.
class Error : public std::exception {
public:
    explicit Error(QString description = {});
    ~Error() override;

    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override;

protected:
    void setDescription(QString description);

private:
    QString description_;
    QByteArray utf8_;
};

// A value could not be decoded. The coding path ("plan.tasks[3].kind") is built while the
// exception unwinds through the decoding helpers, so nested decoders only know their own keys.
class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, QString debugDescription, QString codingPath = {});

    static DecodingError typeMismatch(const QString& expected);
    static DecodingError valueNotFound(const QString& expected);
    static DecodingError keyNotFound(const QString& key);
    static DecodingError dataCorrupted(const QString& debugDescription);

    Kind kind() const noexcept { return kind_; }
    const QString& codingPath() const noexcept { return codingPath_; }
    const QString& debugDescription() const noexcept { return debugDescription_; }

    // Prefix the path with an object key or an array index of the enclosing container.
    DecodingError& prependKey(const QString& key);
    DecodingError& prependIndex(qsizetype index);

private:
    void refresh();

    Kind kind_;
    QString debugDescription_;
    QString codingPath_;
};

// A value could not be written: JSON has no form for it (NaN or an infinity). Nothing is sent or
// written when encoding fails, so a reader never meets a silent null in its place.
class EncodingError : public Error {
public:
    explicit EncodingError(QString debugDescription);
};

// The running task was cancelled; thrown by checkCancellation() and by every cancellable wait.
class CancellationError : public Error {
public:
    CancellationError();
};

// The text of a failure for logs: the description of our own errors, what() of others.
QString errorDescription(const std::exception& error);
QString errorDescription(const std::exception_ptr& error);

// Calls `inspect` with the failure when it is a std::exception (every error of ours is), to read
// details off it; nothing for no failure or a foreign one. What `inspect` throws passes through.
template <class Inspect>
void inspectError(const std::exception_ptr& error, Inspect&& inspect)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        inspect(failure);
    } catch (...) {
        // A foreign type carries nothing to read.
    }
}

// Whether the failure is an E (or derives from one); false for no failure.
template <class E>
bool isError(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace sorvel
