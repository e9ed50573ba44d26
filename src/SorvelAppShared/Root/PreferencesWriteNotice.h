#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class SorvelCallout;

// The strip over the window's screens that says the learner's settings are not being kept: shown
// from the first failed write of a preferences file (a full disk, a profile that cannot be written)
// until every file that failed has been written again. The setting stays in force for this run;
// the strip says it will not be there at the next start.
class PreferencesWriteNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* objectName = "app.preferencesNotWritten";

    explicit PreferencesWriteNotice(QWidget* parent = nullptr);

    // The sentence the strip shows.
    static QString sentence();

private:
    void heard(const QString& filePath, bool written);

    std::shared_ptr<const std::function<void(const QString&, bool)>> observation_;
    QSet<QString> failing_;
    SorvelCallout* callout_;
};

} // namespace sorvel
