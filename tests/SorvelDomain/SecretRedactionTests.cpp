/*
 * Runs sentences through redactSecrets and compares the whole output, so the text around a hidden
 * email address is checked as well.
 */
#include "SorvelDomain/Foundation/SecretRedaction.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(SecretRedaction, AddressesInAnyScriptAreHiddenWhole)
{
    // The full stop and the comma after an address stay, so a match ends with the domain. The last
    // row is untouched because no @ in it directly joins a name to a dotted domain.
    const struct {
        QString text;
        QString redacted;
    } cases[] = {
        {QStringLiteral("no account for ada@example.com."), QStringLiteral("no account for <redacted>.")},
        {QStringLiteral("from Lerner.Müller@beispiel.de today"), QStringLiteral("from <redacted> today")},
        {QStringLiteral("user@例え.jp"), QStringLiteral("<redacted>")},
        {QStringLiteral("José.Núñez@correo.es, zoë@ｍail.co.uk"), QStringLiteral("<redacted>, <redacted>")},
        {QStringLiteral("почта: иван@пример.рф"), QStringLiteral("почта: <redacted>")},
        {QStringLiteral("ana@xn--80akhbyknj4f.xn--p1ai"), QStringLiteral("<redacted>")},
        // Not addresses: kept as written.
        {QStringLiteral("Müller @ noon, a@b, size 12@3x"), QStringLiteral("Müller @ noon, a@b, size 12@3x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(c.text), c.redacted) << c.text.toStdString();
}
