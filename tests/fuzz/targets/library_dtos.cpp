// The library replies over any JSON: the records documented as never failing do not fail on any
// value, the others fail only with DecodingError, and what they read holds the promised defaults.
#include "FuzzSupport.h"

#include "SorvelData/Wire/LibraryDTOs.h"

#include <cmath>

using namespace sorvel;

namespace {

template <class Record>
std::optional<Record> read(const QJsonValue& value)
{
    try {
        return Record::fromJson(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void checkFolder(const LibraryFolder& folder)
{
    FUZZ_CHECK(!folder.id.isEmpty() && std::isfinite(folder.order));
    FUZZ_CHECK(!folder.parentId || !folder.parentId->isEmpty());
}

void checkLibrary(const LibraryState& state)
{
    FUZZ_CHECK(state.maxDepth >= 1);
    for (const LibraryFolder& folder : state.folders)
        checkFolder(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;

    // Never failing: these may throw nothing at all.
    const WriteDTO write = WriteDTO::fromJson(*value);
    if (write.reply.library)
        checkLibrary(*write.reply.library);
    for (const LibraryPlacement& placement : write.reply.placements)
        FUZZ_CHECK(std::isfinite(placement.order));
    const MoveCardDTO card = MoveCardDTO::fromJson(*value);
    const MoveDecisionDTO decision = MoveDecisionDTO::fromJson(*value);
    (void)card;
    (void)decision;
    for (const UndoableSubjectMove& move : UndoableMovesDTO::fromJson(*value).moves)
        FUZZ_CHECK(!move.proposalId.isEmpty() && !move.sourceSetId.isEmpty() && !move.targetSetId.isEmpty()
                   && !move.kind.isEmpty());

    if (const auto library = read<LibraryDTO>(*value)) {
        FUZZ_CHECK(value->isObject());
        checkLibrary(library->state);
    }
    if (const auto folder = read<FolderDTO>(*value))
        checkFolder(folder->folder);
    (void)read<PlacementDTO>(*value);
    (void)read<MoveRefusalDTO>(*value);
    return 0;
}
