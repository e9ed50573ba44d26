#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QString>

namespace sorvel {

// An error told apart by an error domain and a code within it, with a sentence for the user as its
// description.
class CodedError : public Error {
public:
    CodedError(QString domain, qint64 code, QString description)
        : Error(std::move(description)), domain_(std::move(domain)), code_(code)
    {
    }

    const QString& domain() const { return domain_; }
    qint64 code() const { return code_; }

private:
    QString domain_;
    qint64 code_;
};

} // namespace sorvel
