/*
 * A Qt plugin that makes one web view per `createSurface` call; its constructor switches Qt Quick
 * to software rendering, so it must run before the first view.
 */
#pragma once

#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"

namespace sorvel {

// Qt WebEngine behind CardWebSurfaces.
class CardWebEnginePlugin : public QObject, public CardWebSurfaces {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SORVEL_CARD_WEB_SURFACES_IID)
    Q_INTERFACES(sorvel::CardWebSurfaces)

public:
    CardWebEnginePlugin();
    // One filter serves all surfaces, so a later call replaces it for existing ones too.
    void setMediaFilter(std::function<bool(const QUrl&)> mayLoad) override;
    CardWebSurface* createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks) override;
};

} // namespace sorvel
