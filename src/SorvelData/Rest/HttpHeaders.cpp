/*
 * Packs header fields back to back into one buffer and finds them again by stepping from size to
 * size. Both appends get their room from grow, which writes the sizes the iterator relies on and
 * counts the field. Lookups scan from the front, so their cost grows with the head.
 */
#include "SorvelData/Rest/HttpHeaders.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>

namespace sorvel {

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Records are packed without padding, so a size can sit at an unaligned address; memcpy may read
// it there.
quint32 sizeAt(const char* at)
{
    quint32 size = 0;
    std::memcpy(&size, at, sizeof size);
    return size;
}

} // namespace

HttpHeaders::Field HttpHeaders::Iterator::operator*() const
{
    const quint32 nameSize = sizeAt(at_);
    const quint32 valueSize = sizeAt(at_ + 4);
    const char* name = at_ + headSize;
    return {QByteArrayView(name, nameSize), QByteArrayView(name + nameSize, valueSize)};
}

HttpHeaders::Iterator& HttpHeaders::Iterator::operator++()
{
    // "Host" with the value "a.io" takes 8 + 4 + 4 = 16 bytes, which leads to the next record or
    // to end().
    at_ += headSize + sizeAt(at_) + sizeAt(at_ + 4);
    return *this;
}

// Returns where the name starts. The caller must fill all the bytes asked for, since resize leaves
// them uninitialised, and must drop older pointers and views, since the buffer may move.
char* HttpHeaders::grow(qsizetype nameSize, qsizetype valueSize)
{
    const qsizetype at = bytes_.size();
    bytes_.resize(at + qsizetype(headSize) + nameSize + valueSize);
    char* out = bytes_.data() + at;
    const auto sizes = std::array{quint32(nameSize), quint32(valueSize)};
    std::memcpy(out, sizes.data(), headSize);
    ++count_;
    return out + headSize;
}

void HttpHeaders::append(QByteArrayView name, QByteArrayView value)
{
    char* out = grow(name.size(), value.size());
    // An empty view may have no data at all, which memcpy may not be handed.
    if (!name.isEmpty())
        std::memcpy(out, name.data(), size_t(name.size()));
    if (!value.isEmpty())
        std::memcpy(out + name.size(), value.data(), size_t(value.size()));
}

void HttpHeaders::append(QByteArrayView name, QByteArrayView prefix, QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype room = encoder.requiredSpace(text.size());
    // An offset, not a pointer, because it has to outlast grow.
    const qsizetype at = bytes_.size();
    char* out = grow(name.size(), prefix.size() + room);
    if (!name.isEmpty())
        std::memcpy(out, name.data(), size_t(name.size()));
    out += name.size();
    if (!prefix.isEmpty())
        std::memcpy(out, prefix.data(), size_t(prefix.size()));
    out += prefix.size();
    // The encoder returns the end of what it wrote: "é" counts 2 bytes here, however much room was
    // reserved.
    const qsizetype valueSize = prefix.size() + (encoder.appendToBuffer(out, text) - out);
    // The encoder asked for the most a text of that length may take; the field keeps what it took.
    const auto sizes = std::array{quint32(name.size()), quint32(valueSize)};
    std::memcpy(bytes_.data() + at, sizes.data(), headSize);
    bytes_.truncate(at + qsizetype(headSize) + name.size() + valueSize);
}

void HttpHeaders::set(QByteArrayView name, QByteArrayView value)
{
    if (contains(name)) {
        HttpHeaders kept;
        // Enough for the final append too: at least one record with a name of the same length is
        // left out.
        kept.bytes_.reserve(bytes_.size() + value.size());
        for (const Field field : *this) {
            if (!sameName(field.name, name))
                kept.append(field.name, field.value);
        }
        *this = std::move(kept);
    }
    append(name, value);
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    return std::any_of(begin(), end(), [&](const Field& field) { return sameName(field.name, name); });
}

std::optional<QByteArray> HttpHeaders::combinedValue(QByteArrayView name) const
{
    std::optional<QByteArray> combined;
    for (const Field field : *this) {
        if (!sameName(field.name, name))
            continue;
        // Tests for an earlier field, not for a non-empty value: an empty line followed by "b"
        // gives ", b".
        if (combined)
            combined->append(", ").append(field.value);
        else
            combined = field.value.toByteArray();
    }
    return combined;
}

} // namespace sorvel
