#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;
class SorvelButton;
class SymbolView;
class ThemedText;
class MarkStrip;

// The strip over the review that shows every figure of the run side by side: how much was made
// and how far reading has come, then per figure a capsule per label, a status mark and its page.
// The figure on the board is emphasised; an entry opens its figure when the figure can be opened.
class OcclusionRailView : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionRailView(OcclusionFlowViewModel* viewModel, QWidget* parent = nullptr);

    // "7 questions made" or "7 cards made".
    static QString madeText(qint64 count, OcclusionProduct product);
    // The first figure being read ("Reading p. 4 · 12 s"), else "Waiting to read", else the
    // stopped figures ("2 figures not read"), else "All 5 figures read".
    static QString progressText(const OcclusionReviewSession& session, const QDateTime& now);

private:
    // One figure's entry, made once and kept while the figure is listed.
    struct Entry {
        SorvelButton* button = nullptr;
        MarkStrip* strip = nullptr;
        SymbolView* symbol = nullptr;
        QWidget* spinner = nullptr;
        ThemedText* page = nullptr;
    };

    void renderEntries();
    void refreshHeader();
    Entry entry(const OcclusionReviewFigure& figure);
    void refreshEntry(const Entry& entry, const OcclusionReviewFigure& figure, bool current);

    OcclusionFlowViewModel* viewModel_;
    ThemedText* made_ = nullptr;
    ThemedText* progress_ = nullptr;
    QBoxLayout* entryRow_ = nullptr;
    QList<QString> order_;
    QHash<QString, Entry> entries_;
    // What takes the keyboard from an entry that goes.
    QPointer<QWidget> successor_;
};

} // namespace sorvel
