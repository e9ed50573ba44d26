#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Helpers of the fuzz targets (tests/fuzz/targets). A target checks properties with FUZZ_CHECK; a
// failed check prints the condition and aborts, which libFuzzer and the replay driver both report
// as a finding.
namespace sorvel::fuzz {

// Once per process, from the first input: Qt's messages go nowhere, so decoders that log do not
// flood the fuzzer's output.
void setUp();

QByteArray bytes(const uint8_t* data, size_t size);

// A folder of the process's own for a target whose decoder reads real files, removed at exit: in
// memory (/dev/shm) where the system has it, so no input waits for a disk.
const QString& scratchFolder();

// The bytes as UTF-16 code units, low byte first (an odd last byte is dropped): any text, lone
// surrogates included.
QString utf16(const uint8_t* data, size_t size);

[[noreturn]] void fail(const char* condition, const char* file, int line);

// Whether a record written as compact JSON reads back equal: what the client decoded it can also
// store and send. A record that cannot be written (a number JSON cannot carry) fails too.
template <class Record>
bool survivesJson(const Record& record)
{
    try {
        return json::decodeBytes<Record>(json::toCompactJson(json::encode(record))) == record;
    } catch (const Error&) {
        return false;
    }
}

} // namespace sorvel::fuzz

#define FUZZ_CHECK(condition) ((condition) ? void(0) : ::sorvel::fuzz::fail(#condition, __FILE__, __LINE__))
