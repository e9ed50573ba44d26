/*
 * Implements the exception types and turns a caught failure into a sentence. Error holds its
 * description both as QString and as UTF-8, and a DecodingError rebuilds that description from its
 * kind, path and detail each time an enclosing container adds to the path.
 */
#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

Error::Error(QString description) { setDescription(std::move(description)); }

Error::~Error() = default;

const char* Error::what() const noexcept { return utf8_.constData(); }

// Both forms must change together: what() is noexcept and hands out a pointer into utf8_, so it
// cannot convert on demand. The pointer holds until the next call of this method.
void Error::setDescription(QString description)
{
    description_ = std::move(description);
    utf8_ = description_.toUtf8();
}

namespace {
QString kindName(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::typeMismatch: return QStringLiteral("type mismatch");
    case DecodingError::Kind::valueNotFound: return QStringLiteral("value not found");
    case DecodingError::Kind::keyNotFound: return QStringLiteral("key not found");
    case DecodingError::Kind::dataCorrupted: return QStringLiteral("data corrupted");
    }
    return {};
}
} // namespace

DecodingError::DecodingError(Kind kind, QString debugDescription, QString codingPath)
    : kind_(kind), debugDescription_(std::move(debugDescription)), codingPath_(std::move(codingPath))
{
    refresh();
}

DecodingError DecodingError::typeMismatch(const QString& expected)
{
    return {Kind::typeMismatch, QStringLiteral("Expected %1").arg(expected)};
}

DecodingError DecodingError::valueNotFound(const QString& expected)
{
    return {Kind::valueNotFound, QStringLiteral("Expected %1 but found null").arg(expected)};
}

DecodingError DecodingError::keyNotFound(const QString& key)
{
    // The path names the missing key itself, so whoever throws this must not prepend the same key
    // again.
    return DecodingError{Kind::keyNotFound, QStringLiteral("No value for key \"%1\"").arg(key)}.prependKey(key);
}

DecodingError DecodingError::dataCorrupted(const QString& debugDescription)
{
    return {Kind::dataCorrupted, debugDescription};
}

DecodingError& DecodingError::prependKey(const QString& key)
{
    // A dot goes between two keys but not before an index: "tasks" before "[3].kind" gives
    // "tasks[3].kind", and "plan" before that gives "plan.tasks[3].kind".
    if (codingPath_.isEmpty())
        codingPath_ = key;
    else if (codingPath_.startsWith(u'['))
        codingPath_ = key + codingPath_;
    else
        codingPath_ = key + u'.' + codingPath_;
    refresh();
    return *this;
}

DecodingError& DecodingError::prependIndex(qsizetype index)
{
    const QString head = QStringLiteral("[%1]").arg(index);
    // Index before index needs no dot, as in "[3][1]"; index before key does, as in "[3].kind".
    if (codingPath_.isEmpty() || codingPath_.startsWith(u'['))
        codingPath_ = head + codingPath_;
    else
        codingPath_ = head + u'.' + codingPath_;
    refresh();
    return *this;
}

void DecodingError::refresh()
{
    const QString where = codingPath_.isEmpty() ? QStringLiteral("<root>") : codingPath_;
    // One arg call fills all three places at once, so a "%1" inside a key or detail is not taken
    // for a placeholder.
    setDescription(QStringLiteral("Decoding failed at %1 (%2): %3").arg(where, kindName(kind_), debugDescription_));
}

CancellationError::CancellationError() : Error(QStringLiteral("The operation was cancelled.")) {}

QString errorDescription(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

QString errorDescription(const std::exception_ptr& error)
{
    try {
        // error must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return errorDescription(failure);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

EncodingError::EncodingError(QString debugDescription) : Error(std::move(debugDescription)) {}

} // namespace sorvel
