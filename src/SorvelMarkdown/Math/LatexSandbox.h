#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

namespace sorvel {

// Typesets formulas with the system's TeX (latex, then dvipng) in child processes that may only
// read and write inside a fresh private temporary folder, with no shell escape, a wall-clock limit,
// a CPU-time limit and an address-space limit. One run typesets a batch; any error fails the
// whole batch.
class LatexSandbox {
public:
    struct Limits {
        std::chrono::milliseconds wallTime{15000}; // per child process
        std::chrono::seconds cpuTime{10};
        quint64 addressSpaceBytes = 512ull << 20;
        quint64 fileSizeBytes = 32ull << 20;
    };

    struct Formula {
        QString source; // already rewritten, without delimiters
        bool display = false;
    };

    struct Settings {
        double fontSize = 17;       // points; one TeX point is drawn as fontSize / 10 device-independent pixels
        QColor color = Qt::black;   // opacity is multiplied into the alpha afterwards
        qreal devicePixelRatio = 1;
    };

    struct Image {
        QImage image;       // its device pixel ratio is set, so its device-independent size is in points
        double descent = 0; // points below the baseline
    };

    LatexSandbox();
    explicit LatexSandbox(Limits limits);

    // One image per formula in order, or nothing when the run failed (a formula TeX rejects, a
    // limit reached, the tools missing). `error` receives a short reason without formula text.
    std::optional<std::vector<Image>> typeset(const std::vector<Formula>& formulas, const Settings& settings,
                                              QString* error = nullptr) const;

    // True when the source must not share a run: it could leave math mode, end the document or
    // change definitions that later formulas of the same run would see.
    static bool needsOwnRun(const QString& source);

    // Where the temporary folders are made; tests point this at a folder they watch.
    void setTemporaryRoot(const QString& path) { temporaryRoot_ = path; }
    // Once the flag is set, a running child is killed within a tenth of a second and its run fails.
    void setAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }

    static bool toolsAvailable();

private:
    Limits limits_;
    QString temporaryRoot_;
    const std::atomic<bool>* abort_ = nullptr;
};

} // namespace sorvel
