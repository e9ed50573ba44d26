#pragma once

#include <QtGlobal>
#include <functional>

namespace sorvel {

// Reports an upload's progress: body bytes sent so far and expected in total.
using UploadProgressHandler = std::function<void(qint64 sent, qint64 expected)>;

} // namespace sorvel
