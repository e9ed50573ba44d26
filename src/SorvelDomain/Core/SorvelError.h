#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QString>
#include <optional>

namespace sorvel {

// The general error of the domain. Consumers branch on the case and build their own text.
class SorvelError : public Error {
public:
    enum class Case { notConfigured, validation, network, unknown, unauthorized };

    // The operation has no implementation behind the interface that was called; names the
    // operation as an endpoint-like path ("plan/structure") or a short label.
    static SorvelError notConfigured(const QString& service);
    // The same, with the sentence the learner reads for it in place of the general one: what this
    // session does not do (and what to do instead). Asking again meets it again.
    static SorvelError notConfigured(const QString& service, const QString& sentence);
    // Input rejected before any network call; the reason is a sentence for the user.
    static SorvelError validation(const QString& reason);
    static SorvelError network(std::optional<QString> underlyingDescription = std::nullopt);
    static SorvelError unknown(std::optional<QString> underlyingDescription = std::nullopt);
    // No bearer token could be had, or the server refused it a second time.
    static SorvelError unauthorized();

    Case errorCase() const { return case_; }
    // notConfigured: the service; validation: the reason; empty otherwise.
    const QString& text() const { return text_; }
    const std::optional<QString>& underlyingDescription() const { return underlying_; }
    // notConfigured: the learner's sentence, when one was given.
    const std::optional<QString>& sentence() const { return sentence_; }

private:
    SorvelError(Case errorCase, QString text, std::optional<QString> underlying);

    Case case_;
    QString text_;
    std::optional<QString> underlying_;
    std::optional<QString> sentence_;
};

} // namespace sorvel
