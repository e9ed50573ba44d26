#pragma once

#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QList>
#include <QWidget>

namespace sorvel {

class SorvelKeyedBox;

// The generations the server still runs for the learner's files, latest first: one row each with
// the file, the kind of job, a percentage and a bar. Finished jobs are left out; with none left it
// draws nothing.
class GenerationProgressWidget : public QWidget {
    Q_OBJECT
public:
    explicit GenerationProgressWidget(const QList<ProcessingGeneration>& generations, QWidget* parent = nullptr);
    // The jobs as they run now, each row kept while its job runs; hidden once none runs.
    void setGenerations(const QList<ProcessingGeneration>& generations);

    // Unfinished jobs (a positive total not yet reached), started latest first, then greater id.
    static QList<ProcessingGeneration> shown(const QList<ProcessingGeneration>& generations);
    static QString typeTitle(const QString& generationType);
    // "Working..." without a total, else the whole percent done, cut (not rounded), in the locale.
    static QString progressText(const ProcessingGeneration& generation);
    static double progressFraction(const ProcessingGeneration& generation);

private:
    SorvelKeyedBox* rows_ = nullptr;
};

} // namespace sorvel
