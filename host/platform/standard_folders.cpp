#include "standard_folders.h"

#include <QStandardPaths>

namespace {
// ORVANTA_DATA_DIR puts all of the program's files in one folder (tests, a portable run).
QString overrideRoot() { return qEnvironmentVariable("ORVANTA_DATA_DIR"); }
}  // namespace

QString DesktopStandardFolders::applicationSupport() const {
    if (const QString root = overrideRoot(); !root.isEmpty()) return root + "/support";
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DesktopStandardFolders::documents() const {
    if (const QString root = overrideRoot(); !root.isEmpty()) return root + "/documents";
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
