#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelListRow;
class ThemedText;

// The heading of a subject's documents: "Documents", the number of files when known, and
// "Upload PDFs" beside the title, or under it when the width is too narrow.
class DocumentsHeader : public QWidget {
    Q_OBJECT
public:
    DocumentsHeader(std::optional<qint64> fileCount, std::function<void()> onUpload, QWidget* parent = nullptr);
    // Shown in place: the button holding the keyboard stays.
    void setFileCount(std::optional<qint64> fileCount);

private:
    ThemedText* count_ = nullptr;
};

// "Add study materials" with a hint of the caller's and an upload button: the invitation of the
// documents card and of the home's upload preparation.
class AddStudyMaterialsPrompt : public QWidget {
    Q_OBJECT
public:
    AddStudyMaterialsPrompt(QWidget* hint, const QString& buttonIdentifier, std::function<void()> onUpload,
                            QWidget* parent = nullptr);
};

// The card shown for a subject without files: the prompt to upload PDFs.
class DocumentsAddMaterialsCard : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsAddMaterialsCard(std::function<void()> onUpload, QWidget* parent = nullptr);
};

// The row that opens the subject's book map, with the number of sections when there is one.
class DocumentsAllSectionsRow : public QWidget {
    Q_OBJECT
public:
    DocumentsAllSectionsRow(std::optional<qint64> sectionCount, std::function<void()> onOpen, QWidget* parent = nullptr);
    void setSectionCount(std::optional<qint64> sectionCount);

private:
    SorvelListRow* row_ = nullptr;
};

} // namespace sorvel
