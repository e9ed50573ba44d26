#pragma once

#include "SorvelData/Rest/HttpHeaders.h"

#include <QByteArray>
#include <QUrl>

namespace sorvel {

// An HTTP reply: the head and the whole body.
struct HttpReply {
    QUrl url;
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
};

} // namespace sorvel
