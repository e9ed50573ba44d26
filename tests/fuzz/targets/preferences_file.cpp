// The preferences file loader over any file content: loading never fails (an unreadable file is set
// aside and the preferences start empty), whatever it loads is written back and loads again
// unchanged, and entries it cannot read are written back as they were.
#include "FuzzSupport.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelStorage/FileStore.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // The file lives in memory: no file system call per input.
    const auto files = std::make_shared<MemoryFileStore>();
    const QString path = QStringLiteral("/preferences.json");
    files->write(path, fuzz::bytes(data, size));

    PreferencesFile::Dictionary loaded;
    {
        PreferencesFile defaults(path, files);
        loaded = defaults.dictionaryRepresentation();
        if (files->exists(path + QStringLiteral(".corrupt"))) {
            FUZZ_CHECK(loaded.isEmpty() && !files->exists(path));
            return 0;
        }
        // Any change writes every value back.
        const QString probe = QStringLiteral("fuzz.probe");
        defaults.set(probe, PreferenceValue::boolean(true));
        defaults.remove(probe);
        FUZZ_CHECK(defaults.lastWriteSucceeded());
    }
    // What this release cannot read goes back as it came.
    const QJsonObject before = json::parse(fuzz::bytes(data, size))->toObject();
    const QJsonObject after = json::parse(*files->read(path))->toObject();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!PreferenceValue::fromFileJson(it.value()))
            FUZZ_CHECK(after.value(it.key()) == it.value());
    FUZZ_CHECK(PreferencesFile(path, files).dictionaryRepresentation() == loaded);
    return 0;
}
