/*
 * Turns a batch of formulas into images by running latex and then dvipng in a private temporary
 * folder. typeset writes one document with a page per formula, hands both programs to runChild,
 * then pairs dvipng's depth reports and page images with the formulas by position. runChild puts
 * each child under resource limits and kills it on a timeout or when the shared abort flag is set.
 * Any failure ends the whole batch, so a caller first asks needsOwnRun which sources have to be
 * typeset alone.
 */
#include "SorvelMarkdown/Math/LatexSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace sorvel {

namespace {

// The preview package, active for text math, ships each $...$ as a page cropped to its content,
// which is what lets typeset match pages to formulas by order. The document stays at 10pt whatever
// the settings ask for; the size comes only from the resolution given to dvipng.
constexpr char preamble[] = "\\documentclass[10pt]{article}\n"
                            "\\usepackage{amsmath,amssymb}\n"
                            "\\usepackage{lmodern}\n"
                            "\\usepackage[active,tightpage,textmath]{preview}\n"
                            "\\pagestyle{empty}\n"
                            "\\begin{document}\n";

// Only the system's own TeX, whatever the caller's PATH holds.
const QStringList systemDirectories = {QStringLiteral("/usr/bin"), QStringLiteral("/bin")};

// Gives the full path, or an empty string when neither folder holds the program; callers test for
// the empty string.
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, systemDirectories);
}

struct ChildResult {
    bool ok = false;
    QByteArray output;
    QString error;
};

// Runs one program to its end and blocks the calling thread meanwhile. The wall time applies to
// each call, so a typeset with two children may take up to twice that. The abort flag may be null,
// which means the run cannot be stopped early.
ChildResult runChild(const QString& program, const QStringList& arguments, const QString& folder,
                     const LatexSandbox::Limits& limits, bool captureOutput, const std::atomic<bool>* abort)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);

    // A clean environment: kpathsea reads these over texmf.cnf. "p" (paranoid) refuses dot files,
    // parent folders and absolute paths outside the output folder, for reading and for writing.
    QProcessEnvironment environment;
    // The environment starts out empty, so TeX variables set for the calling program, such as
    // TEXINPUTS, do not reach the child.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("TEXMFOUTPUT"), folder);
    // The per-user TeX trees point into the run's folder, so the user's own packages and settings
    // are not picked up, and anything cached there goes away with the folder.
    environment.insert(QStringLiteral("TEXMFVAR"), folder + QStringLiteral("/texmf-var"));
    environment.insert(QStringLiteral("TEXMFCONFIG"), folder + QStringLiteral("/texmf-config"));
    environment.insert(QStringLiteral("TEXMFHOME"), folder + QStringLiteral("/texmf-home"));
    environment.insert(QStringLiteral("openin_any"), QStringLiteral("p"));
    environment.insert(QStringLiteral("openout_any"), QStringLiteral("p"));
    environment.insert(QStringLiteral("shell_escape"), QStringLiteral("f"));
    // No font or format generation: those would run helper scripts.
    for (const char* name : {"MKTEXPK", "MKTEXTFM", "MKTEXMF", "MKTEXTEX", "MKTEXFMT", "MKOCP", "MKOFM"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("0"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // TeX's console output is dropped instead of being buffered here; its error is taken from the
    // log file afterwards.
    if (!captureOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    // The limits are copied into plain integers before the fork, so that the child modifier needs
    // no allocation and touches no shared object.
    const rlim_t cpu = rlim_t(limits.cpuTime.count());
    const rlim_t addressSpace = rlim_t(limits.addressSpaceBytes);
    const rlim_t fileSize = rlim_t(limits.fileSizeBytes);
    process.setChildProcessModifier([cpu, addressSpace, fileSize] {
        // Runs in the child between fork and exec: async-signal-safe calls only.
        ::setpgid(0, 0);
        // Passing the soft limit sends SIGXCPU, and the hard limit one second later ends a child
        // that survived it: with the default of 10 seconds, at 10 and 11 seconds of CPU time.
        const rlimit cpuLimit{cpu, cpu + 1};
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        // Allocations beyond this fail inside the child, which then normally ends with an error of
        // its own.
        const rlimit memoryLimit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &memoryLimit);
        // This bounds each file, not their sum. Writing past it raises SIGXFSZ, which by default
        // ends the child and is reported below as a signal.
        const rlimit fileLimit{fileSize, fileSize};
        ::setrlimit(RLIMIT_FSIZE, &fileLimit);
        // SIGXCPU and SIGXFSZ dump core by default; a size of zero keeps a child that hits a limit
        // from leaving one behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });

    process.start();
    if (!process.waitForStarted(int(limits.wallTime.count()))) {
        return {false, {}, QStringLiteral("could not start %1").arg(QFileInfo(program).fileName())};
    }
    // Read while the child is known to have started, because processId() is 0 for a process that
    // is not running, and kill with 0 would signal this program's own group.
    const qint64 pid = process.processId();
    // Waited for in slices, so that an abort is heard while TeX runs.
    QElapsedTimer running;
    running.start();
    const auto aborted = [abort] { return abort && abort->load(); };
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
        // waitForFinished returns false both when its 100 ms pass and when the process has already
        // ended, so the state is checked again before anything is killed.
        if (process.state() == QProcess::NotRunning)
            break;
        if (aborted() || running.elapsed() >= limits.wallTime.count()) {
            // The group leader is still alive here, so its group id cannot have been reused.
            ::kill(-pid_t(pid), SIGKILL);
            // The negative pid above reaches the whole group made by setpgid, helpers included;
            // this call tells QProcess as well. The wait then collects the child before the
            // caller's temporary folder is removed.
            process.kill();
            process.waitForFinished(2000);
            return {false, {}, aborted() ? QStringLiteral("stopped") : QStringLiteral("time limit")};
        }
    }
    // Checked before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, {}, QStringLiteral("ended by a signal (limit reached)")};
    if (process.exitCode() != 0)
        return {false, captureOutput ? process.readAllStandardOutput() : QByteArray(),
                QStringLiteral("exit code %1").arg(process.exitCode())};
    return {true, captureOutput ? process.readAllStandardOutput() : QByteArray(), {}};
}

// The first TeX error line of the log, cut before any quoted name so no formula text leaks.
QString texErrorLine(const QString& logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    while (!log.atEnd()) {
        // Longer lines arrive in pieces of at most 512 bytes, so a huge log line is not loaded
        // whole.
        const QByteArray line = log.readLine(512);
        if (line.startsWith("! ")) {
            QString text = QString::fromLatin1(line).trimmed();
            // For example, "! LaTeX Error: Environment `foo' undefined." is cut just before the
            // backquote.
            const qsizetype quote = text.indexOf(QRegularExpression(QStringLiteral("[`'\"]")));
            if (quote >= 0)
                text.truncate(quote);
            return text.left(60);
        }
    }
    return {};
}

// Scales the alpha of an image by the opacity: 0.5 halves it, 1 or more returns the image as it
// is, and a negative value counts as 0. The result has a device pixel ratio of 1, so typeset sets
// the ratio after this call.
QImage withOpacity(const QImage& image, qreal opacity)
{
    if (opacity >= 1)
        return image;
    QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(std::max<qreal>(opacity, 0));
    painter.drawImage(0, 0, image);
    painter.end();
    return faded;
}

} // namespace

LatexSandbox::LatexSandbox() : LatexSandbox(Limits{}) {}

LatexSandbox::LatexSandbox(Limits limits) : limits_(limits) {}

bool LatexSandbox::toolsAvailable()
{
    return !tool(QStringLiteral("latex")).isEmpty() && !tool(QStringLiteral("dvipng")).isEmpty();
}

// Scans the control words as TeX would split them and looks each up whole, so "\inputs" does not
// match "input". It errs towards a separate run, which costs time but cannot disturb other
// formulas.
bool LatexSandbox::needsOwnRun(const QString& source)
{
    // A dollar sign could close the formula's math mode, and ^^ notation can spell a backslash or
    // a letter that the scan below would not recognise.
    if (source.contains(u'$') || source.contains(QLatin1StringView("^^")))
        return true;
    // Control words that end or leave the formula's group, change global state, reach files or
    // build other control words.
    static const QSet<QString> isolating = {
        QStringLiteral("begin"), QStringLiteral("end"), QStringLiteral("global"), QStringLiteral("gdef"), QStringLiteral("xdef"),
        QStringLiteral("globaldefs"), QStringLiteral("aftergroup"), QStringLiteral("afterassignment"), QStringLiteral("csname"),
        QStringLiteral("catcode"), QStringLiteral("scantokens"), QStringLiteral("makeatletter"), QStringLiteral("fontdimen"),
        QStringLiteral("hyphenchar"), QStringLiteral("skewchar"), QStringLiteral("setcounter"),
        QStringLiteral("addtocounter"), QStringLiteral("stepcounter"), QStringLiteral("refstepcounter"),
        QStringLiteral("newcounter"), QStringLiteral("egroup"), QStringLiteral("endgroup"), QStringLiteral("input"),
        QStringLiteral("include"), QStringLiteral("endinput"), QStringLiteral("openin"), QStringLiteral("openout"),
        QStringLiteral("read"), QStringLiteral("readline"), QStringLiteral("write"), QStringLiteral("immediate"),
        QStringLiteral("special"),
        QStringLiteral("shipout"), QStringLiteral("output"), QStringLiteral("batchmode"), QStringLiteral("nonstopmode"),
        QStringLiteral("scrollmode"), QStringLiteral("errorstopmode"), QStringLiteral("everyeof"),
        QStringLiteral("everymath"), QStringLiteral("everydisplay"), QStringLiteral("everyhbox"), QStringLiteral("everyvbox"),
        QStringLiteral("everypar"), QStringLiteral("everycr"), QStringLiteral("everyjob"),
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] != u'\\')
            continue;
        qsizetype end = i + 1;
        while (end < source.size() && ((source[end] >= u'a' && source[end] <= u'z') || (source[end] >= u'A' && source[end] <= u'Z')))
            ++end;
        if (end == i + 1) {
            // The symbol is skipped together with its backslash, so in "\\input" the second
            // backslash does not start a control word and the letters are plain text.
            ++i; // a control symbol such as "\\" or "\{"
            continue;
        }
        if (isolating.contains(source.sliced(i + 1, end - i - 1)))
            return true;
        // Leaves i on the last letter; the loop's increment then moves to the character after the
        // word.
        i = end - 1;
    }
    return false;
}

// Does not call needsOwnRun itself: the caller must already have split the batch.
std::optional<std::vector<LatexSandbox::Image>> LatexSandbox::typeset(const std::vector<Formula>& formulas,
                                                                      const Settings& settings,
                                                                      QString* error) const
{
    auto fail = [&](const QString& reason) -> std::optional<std::vector<Image>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // An empty batch succeeds with no images, even where the tools are not installed.
    if (formulas.empty())
        return std::vector<Image>{};
    const QString latex = tool(QStringLiteral("latex"));
    const QString dvipng = tool(QStringLiteral("dvipng"));
    if (latex.isEmpty() || dvipng.isEmpty())
        return fail(QStringLiteral("latex or dvipng is not installed"));

    // Removed with all its files when this function returns, on failure too, so the images must be
    // fully read into memory before then.
    QTemporaryDir folder(temporaryRoot_.isEmpty() ? QDir::tempPath() + QStringLiteral("/sorvel-tex-XXXXXX")
                                                  : temporaryRoot_ + QStringLiteral("/sorvel-tex-XXXXXX"));
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray document(preamble);
    for (const auto& formula : formulas) {
        // The closing "$" stands on a line of its own, so that a trailing backslash or a comment
        // character made from ^^ notation cannot swallow it.
        document += formula.display ? "$\\displaystyle " : "$";
        document += formula.source.toUtf8();
        document += "\n$\n\n";
    }
    document += "\\end{document}\n";
    {
        // The inner scope closes the file, and so flushes it, before latex opens it.
        QFile file(folder.filePath(QStringLiteral("formulas.tex")));
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            return fail(QStringLiteral("could not write the TeX file"));
    }

    // With nonstopmode and halt-on-error, latex ends at the first error instead of asking on the
    // terminal, so one bad formula gives a non-zero exit and no images.
    const auto texRun = runChild(latex,
                                 {QStringLiteral("-no-shell-escape"), QStringLiteral("-halt-on-error"),
                                  QStringLiteral("-interaction=nonstopmode"), QStringLiteral("formulas.tex")},
                                 folder.path(), limits_, false, abort_);
    if (!texRun.ok) {
        const QString texError = texErrorLine(folder.filePath(QStringLiteral("formulas.log")));
        return fail(QStringLiteral("latex: ") + texRun.error + (texError.isEmpty() ? QString() : u' ' + texError));
    }

    // Converted to RGB for dvipng's color argument, which takes no alpha; the alpha is applied to
    // the finished images below.
    const QColor color = settings.color.toRgb();
    // An inch has 72.27 TeX points, so this resolution draws one point as fontSize / 10
    // device-independent pixels. Size 17 at ratio 2 gives 7.227 * 34 = 245.7, rounded to 246.
    const int dpi = std::max(1, qRound(7.227 * settings.fontSize * settings.devicePixelRatio));
    const auto pngRun = runChild(dvipng,
                                 {QStringLiteral("-q"), QStringLiteral("--truecolor"), QStringLiteral("--depth"),
                                  QStringLiteral("-bg"), QStringLiteral("Transparent"), QStringLiteral("-fg"),
                                  QStringLiteral("rgb %1 %2 %3").arg(color.redF()).arg(color.greenF()).arg(color.blueF()),
                                  QStringLiteral("-D"), QString::number(dpi), QStringLiteral("-o"),
                                  QStringLiteral("formula%d.png"), QStringLiteral("formulas.dvi")},
                                 folder.path(), limits_, true, abort_);
    if (!pngRun.ok)
        return fail(QStringLiteral("dvipng: ") + pngRun.error);

    // dvipng's --depth option prints a "depth=" value for each page, in page order, which is why
    // its output is captured.
    std::vector<int> depths;
    static const QRegularExpression depthPattern(QStringLiteral("depth=(-?\\d+)"));
    for (auto it = depthPattern.globalMatch(QString::fromLatin1(pngRun.output)); it.hasNext();)
        depths.push_back(it.next().captured(1).toInt());
    // A formula that yields no page or more than one would shift all later images onto the wrong
    // formulas, so a differing count fails the batch.
    if (depths.size() != formulas.size())
        return fail(QStringLiteral("%1 pages for %2 formulas").arg(depths.size()).arg(formulas.size()));

    std::vector<Image> images;
    images.reserve(formulas.size());
    for (size_t k = 0; k < formulas.size(); ++k) {
        // Page files count from 1 while the vectors count from 0.
        QImage image(folder.filePath(QStringLiteral("formula%1.png").arg(k + 1)));
        if (image.isNull())
            return fail(QStringLiteral("missing page image"));
        image = withOpacity(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), color.alphaF());
        image.setDevicePixelRatio(settings.devicePixelRatio);
        // Depths are in device pixels: 10 at ratio 2 becomes a descent of 5. A negative depth, for
        // content wholly above the baseline, becomes 0.
        images.push_back({std::move(image), std::max(0, depths[k]) / settings.devicePixelRatio});
    }
    return images;
}

} // namespace sorvel
