#pragma once

#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;

// The learning objectives the server writes for one uploaded PDF, section by section: a summary
// (status line, sections processed, objectives so far), one row per section in page order (the
// first eight until "Show all"), each opening its objectives and a button to the section's first
// page. Rows join title and pages with a dotted leader once the card is 520 px wide.
class UploadChapterMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int leaderWidth = 520;
    static constexpr qsizetype collapsedSections = 8;

    struct Inputs {
        UploadObjectivePreview preview{};
        // Only its detail and failed flag are shown.
        MaterialPreparationStatus headline{};
        bool fileReady = false;
        // Opens the PDF at a 0-based page; no open buttons when absent.
        std::function<void(qint64 pageIndex)> openPages{};
    };

    explicit UploadChapterMapView(Inputs inputs, QWidget* parent = nullptr);

    // A newer preview of the same compilation: open sections and "Show all" stay.
    void setPreview(const UploadObjectivePreview& preview, const MaterialPreparationStatus& headline, bool fileReady);
    bool fitsLeaders() const { return fitsLeaders_; }
    const QSet<QString>& expanded() const { return expanded_; }
    void toggleSection(const QString& id);

    // "Page 5", "Pages 12–18".
    static QString pagesLabel(const UploadObjectivePreview::Section& section);
    // "page 5", "pages 12 to 18".
    static QString spokenPages(const UploadObjectivePreview::Section& section);
    static QString spokenStatus(const UploadObjectivePreview::Section& section);
    // "Just written: …" naming the sections that left processing since the previous preview of the
    // same compilation; nothing otherwise.
    static std::optional<QString> landedAnnouncement(const std::optional<UploadObjectivePreview>& previous,
                                                     const UploadObjectivePreview& current);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widths of the table's columns, shared by its head and every row so that each column
    // starts at one x down the table, whatever a row's number, pages or state say.
    struct Columns {
        int mark = 0;
        int number = 0;
        int pages = 0;
        int objectives = 0;
        int chevron = 0;
        QString key() const;
    };
    Columns columnsFor(const QList<UploadObjectivePreview::Section>& shown) const;
    void render();
    QWidget* sectionRow(const UploadObjectivePreview::Section& section, qsizetype position, const Columns& columns);
    QWidget* sectionDetail(const UploadObjectivePreview::Section& section, qsizetype position);

    Inputs in_;
    QSet<QString> expanded_;
    bool showAll_ = false;
    bool fitsLeaders_ = false;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    // The card's parts, keyed by what each shows: a section opened, or a newer preview landing
    // objectives, leaves the others, and the keyboard on them, where they are.
    struct Part;
    SorvelKeyedBox* parts_ = nullptr;
};

} // namespace sorvel
