#pragma once

#include <QString>

namespace sorvel {

// What a picked file's first bytes say before it is queued. A PDF begins with "%PDF-" within its
// first kilobyte and an Anki deck is a zip archive; a file that cannot be read is left for the copy
// or the upload to report.
enum class PickedFileContent { fine, empty, notOfItsKind };

enum class PickedFileKind { pdf, ankiDeck };

PickedFileContent pickedFileContent(const QString& path, PickedFileKind kind);

} // namespace sorvel
