#pragma once

#include <QList>
#include <QString>

namespace sorvel {

// Displayable URLs for the media references inside card HTML. Never fails; may block, so never
// call it on the GUI thread.
class FlashcardMediaRepository {
public:
    virtual ~FlashcardMediaRepository() = default;

    // The HTML with its media references replaced by displayable URLs; unchanged when they cannot be had.
    virtual QString hydrateHTML(const QString& setId, const QString& html) = 0;
    // Warms the lookup ahead of display. Default: nothing.
    virtual void prewarm(const QString& setId, const QList<QString>& htmls);
};

} // namespace sorvel
