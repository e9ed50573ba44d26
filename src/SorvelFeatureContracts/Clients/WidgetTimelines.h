#pragma once

#include <QString>

namespace sorvel {

// Asks the desktop's widget host to read a widget's stored data again after it changed. The desktop
// has no widget host, so the base asks nothing; a platform that grows one overrides it.
class WidgetTimelines {
public:
    virtual ~WidgetTimelines() = default;
    virtual void reloadTimelines(const QString& kind) { (void)kind; }
};

} // namespace sorvel
