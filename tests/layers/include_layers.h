#pragma once
// The layer rule of app/README.md as code: which folder may include which.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace layers {

// Higher includes lower, never the other way.
inline std::optional<int> layerOf(const QString& path) {
    struct Row {
        const char* prefix;
        int layer;
    };
    // Longest prefix first.
    static const Row rows[] = {
        {"common/utils/", 0}, {"model/", 0}, {"config/", 0}, {"platform/", 0},
        {"common/", 1},       {"utils/", 1}, {"widget/", 1},
        {"socket/", 2},       {"device/", 3}, {"transcode/", 3},
        {"mvvm/", 4},         {"tasks/", 5},  {"pages/", 6},
        {"main.cpp", 7},      {"main.h", 7},
    };
    for (const Row& row : rows) {
        if (path.startsWith(QLatin1String(row.prefix))) return row.layer;
    }
    return std::nullopt;
}

// View models and models of the screens.
inline bool isViewModelFile(const QString& path) {
    const QString base = QFileInfo(path).completeBaseName();
    return path.startsWith(QLatin1String("pages/")) && (base.endsWith(QLatin1String("_view_model")) ||
                                                        base.endsWith(QLatin1String("_model")));
}
// Pages and the widgets of a screen, by the suffix of their name. A screen's dialogs
// are not among them: view models open dialogs through the dialog service.
inline bool isScreenWidgetFile(const QString& path) {
    const QString base = QFileInfo(path).completeBaseName();
    for (const char* suffix : {"_page", "_controls", "_widget", "_view"}) {
        if (base.endsWith(QLatin1String(suffix))) return true;
    }
    return false;
}

// The screen a file of pages/ belongs to: its folder right under pages/.
inline QString screenOf(const QString& path) {
    if (!path.startsWith(QLatin1String("pages/"))) return QString();
    return path.section(QLatin1Char('/'), 1, 1);
}
// What a screen shows of itself to others: its page and its view model.
inline bool isPageOrViewModelFile(const QString& path) {
    const QString base = QFileInfo(path).completeBaseName();
    return base.endsWith(QLatin1String("_page")) || base.endsWith(QLatin1String("_view_model"));
}
// The containers: pages that show another screen's page inside their own, each with
// the pages it hosts ("*": every screen's page).
inline bool hostsPage(const QString& file, const QString& included) {
    struct Container {
        const char* file;
        QStringList hosted;
    };
    static const Container containers[] = {
        {"pages/home/home_page.cpp", {QStringLiteral("*")}},  // Home's right pane
        {"pages/union/union_page.cpp",  // one display's pages inside the union screen
         {QStringLiteral("pages/playList/play_list_page.h"), QStringLiteral("pages/paramsConfig/params_config_page.h")}},
        {"pages/playList/play_list_page.cpp",  // the named lists in place of the table
         {QStringLiteral("pages/multiPlayList/multi_play_list_page.h")}},
    };
    if (!QFileInfo(included).completeBaseName().endsWith(QLatin1String("_page"))) return false;
    for (const Container& c : containers) {
        if (file != QLatin1String(c.file)) continue;
        return c.hosted.contains(QStringLiteral("*")) || c.hosted.contains(included);
    }
    return false;
}

// Toasts are the screens' way of telling the user; the layers between the framework
// and the screens tell through the user-message seam (common/utils/user_messages.h).
inline bool isToastBelowTheScreens(int ownLayer, const QString& target) {
    return ownLayer >= 2 && ownLayer <= 4 && target == QLatin1String("utils/toast_util.h");
}

// The files of the core library (AppCore), as app/core_files.txt lists them: folders
// (ending in "/") and single files. Every other file of app/ is in App, above it.
struct CoreFiles {
    QStringList folders;
    QStringList files;
    bool contains(const QString& path) const {
        if (files.contains(path)) return true;
        for (const QString& folder : folders) {
            if (path.startsWith(folder)) return true;
        }
        return false;
    }
    bool isEmpty() const { return folders.isEmpty() && files.isEmpty(); }
};

inline CoreFiles readCoreFiles(const QString& listFile) {
    CoreFiles core;
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return core;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        (line.endsWith(QLatin1Char('/')) ? core.folders : core.files).append(line);
    }
    return core;
}

struct Violation {
    QString file;      // relative to the root
    QString included;  // as resolved, relative to the root
    QString why;
};

// Every quoted include of the sources under `root` that breaks the rule. An include is
// read from the root ("device/holo_device.h") or, when that names no file and the
// path has no folder of the rule, next to the including file; other paths (outside
// libraries) are not the rule's concern. A file of `core` includes files of `core` only.
inline QList<Violation> check(const QString& root, const CoreFiles& core = {}) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    const QDir base(root);
    QList<Violation> out;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = base.relativeFilePath(it.next());
        const std::optional<int> own = layerOf(file);
        if (!own) {
            out.append({file, QString(), QStringLiteral("its folder is not in the layer rule")});
            continue;
        }
        QFile f(base.filePath(file));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch()) continue;
            QString target = QDir::cleanPath(m.captured(1));
            if (!layerOf(target)) {
                const QString beside = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') + target);
                if (!QFileInfo::exists(base.filePath(beside))) continue;
                target = beside;
            }
            const std::optional<int> theirs = layerOf(target);
            if (!theirs) continue;
            if (*theirs > *own) {
                out.append({file, target, QStringLiteral("a lower layer includes a higher one")});
            } else if (isToastBelowTheScreens(*own, target)) {
                out.append({file, target, QStringLiteral("a toast below the screens")});
            } else if (core.contains(file) && !core.contains(target)) {
                out.append({file, target, QStringLiteral("a file of the core library includes one of App")});
            } else if (isViewModelFile(file) && target.startsWith(QLatin1String("pages/")) &&
                       isScreenWidgetFile(target)) {
                out.append({file, target, QStringLiteral("a view model includes a page or widget")});
            } else if (!isViewModelFile(file) && isPageOrViewModelFile(target) && !screenOf(file).isEmpty() &&
                       !screenOf(target).isEmpty() && screenOf(file) != screenOf(target) &&
                       !hostsPage(file, target)) {
                out.append({file, target, QStringLiteral("a page includes another screen's page or view model")});
            }
        }
    }
    return out;
}

inline QString describe(const QList<Violation>& violations) {
    QStringList lines;
    for (const Violation& v : violations) lines.append(v.file + " -> " + v.included + ": " + v.why);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace layers
