#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <concepts>

namespace sorvel::json {

// A reply record that is only ever read (a fromJson and no toJson) decodes like any record, so
// reply-only wire types carry no encoding nobody calls.
template <class T>
concept ReplyRecord = !Record<T> && requires(const QJsonValue& v) {
    { T::fromJson(v) } -> std::same_as<T>;
};

template <ReplyRecord T>
struct Codec<T> {
    static T decode(const QJsonValue& v) { return T::fromJson(v); }
};

} // namespace sorvel::json
