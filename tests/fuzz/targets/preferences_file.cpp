// The preferences file loader over any file content: loading never fails (an unreadable file is set
// aside and the preferences start empty), and whatever it loads is written back and loads again
// unchanged.
#include "FuzzSupport.h"

#include "SorvelData/Stores/PreferencesFile.h"

#include <QFile>

using namespace sorvel;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::scratchDirectory() + QStringLiteral("/preferences.json");
    QFile::remove(path + QStringLiteral(".corrupt"));
    writeFile(path, fuzz::bytes(data, size));

    PreferencesFile::Dictionary loaded;
    {
        PreferencesFile defaults(path);
        loaded = defaults.dictionaryRepresentation();
        if (QFile::exists(path + QStringLiteral(".corrupt"))) {
            FUZZ_CHECK(loaded.isEmpty() && !QFile::exists(path));
            return 0;
        }
        // Any change writes every value back.
        const QString probe = QStringLiteral("fuzz.probe");
        defaults.set(probe, PreferenceValue::boolean(true));
        defaults.remove(probe);
        FUZZ_CHECK(defaults.lastWriteSucceeded());
    }
    FUZZ_CHECK(PreferencesFile(path).dictionaryRepresentation() == loaded);
    return 0;
}
