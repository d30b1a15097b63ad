/*
 * Keeps weak pointers to registered objects and deletes those still alive from a post routine that
 * runs as the application object is destroyed.
 */
#include "common/utils/program_end.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <utility>

namespace {
QList<QPointer<QObject>>& pending() {
    static QList<QPointer<QObject>> objects;
    return objects;
}

void deletePending() {
    // The list is emptied first, so a destructor that registers another object cannot change the
    // one being walked.
    const QList<QPointer<QObject>> objects = std::exchange(pending(), {});
    for (const QPointer<QObject>& object : objects) delete object.data();
}
}  // namespace

void ProgramEnd::deleteAtEnd(QObject* object) {
    if (!object || !QCoreApplication::instance()) return;
    static const bool registered = [] {
        qAddPostRoutine(&deletePending);
        return true;
    }();
    Q_UNUSED(registered);
    pending().removeIf([](const QPointer<QObject>& o) { return o.isNull(); });
    pending().append(object);
}
