#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>
#include <optional>


namespace sorvel {

class SorvelKeyedBox;
class ThemedText;

// "Pick Chapter": the PDF's outline chapters, loaded once each time the screen is shown; a
// chapter becomes a chapter attachment of that PDF.
class ChatPdfChapterPickerView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ScopeSelectionDependencies dependencies;
        QString setId;
        SetFile file;
        std::function<void(const ChatAttachment&)> onSelect;
    };

    explicit ChatPdfChapterPickerView(Inputs inputs, QWidget* parent = nullptr);
    ~ChatPdfChapterPickerView() override;

    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<PdfChapter>& chapters() const { return chapters_; }

    // "12–30": the pages joined by an en dash.
    static QString pageRange(const PdfChapter& chapter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void render();

    Inputs inputs_;
    bool loaded_ = false;
    bool loading_ = false;
    std::optional<QString> errorMessage_;
    QList<PdfChapter> chapters_;
    QWidget* loadingLine_;
    ThemedText* error_;
    SorvelKeyedBox* rows_;
    TaskBag tasks_; // last member
};

} // namespace sorvel
