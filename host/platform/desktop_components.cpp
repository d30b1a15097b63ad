/*
 * Implements the window, file dialog, screen, locale and version interfaces with Qt. The window
 * and dialog classes hold guarded pointers to widgets they do not own. Showing the window and
 * picking files both return at once and report later from the event loop through a callback.
 */
#include "desktop_components.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

DesktopWindowManager::DesktopWindowManager(QMainWindow* window) : _window(window) {}

// Turning it off acts on a full-screen window alone, so a maximised one stays maximised.
void DesktopWindowManager::setFullScreen(bool on) {
    if (!_window) return;
    if (on) _window->showFullScreen();
    else if (_window->isFullScreen()) _window->showNormal();
}

// The work runs on the next pass of the event loop, with its own copies of the options and the
// guarded pointer. If the window is gone by then, nothing is shown and ready is not called.
void DesktopWindowManager::waitUntilReadyToShow(const WindowOptions& o, std::function<void()> ready) {
    QPointer<QMainWindow> w = _window;
    QTimer::singleShot(0, [w, o, ready] {
        if (!w) return;
        w->setWindowTitle(o.title);
        if (o.transparentBackground) w->setAttribute(Qt::WA_TranslucentBackground, false);
        w->setMinimumSize(o.minimumSize);
        w->setMaximumSize(o.maximumSize);
        w->resize(o.size);
        if (o.center) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                // With an available area of 1920x1040 at 0,0 the centre is 959,519, so an 800x600
                // window goes to 559,219.
                w->move(area.center() - QPoint(o.size.width() / 2, o.size.height() / 2));
            }
        }
        w->show();
        w->raise();
        w->activateWindow();
        w->setFocus();
        if (ready) ready();
    });
}

QWidget* DesktopWindowManager::window() const { return _window; }

void DesktopWindowManager::setContent(QWidget* root) {
    // The main window takes ownership of root and deletes the central widget it replaces.
    if (_window) _window->setCentralWidget(root);
}

void DesktopFilePicker::pickFiles(bool allowMultiple, const QString& title, PickFileType type,
                                  std::function<void(QList<PickedFile>)> done) {
    auto* dialog = new QFileDialog(_parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (type == PickFileType::video)
        dialog->setNameFilter(QStringLiteral("Videos (*.mp4 *.mov *.avi *.mkv *.wmv *.flv *.webm *.rmvb)"));
    // Cancelling the dialog ends here too and hands over an empty list.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        QList<PickedFile> files;
        if (result == QDialog::Accepted) {
            for (const QString& path : dialog->selectedFiles()) {
                const QFileInfo info(path);
                files.append({info.fileName(), info.absoluteFilePath(), info.size()});
            }
        }
        done(files);
    });
    dialog->open();
}

QSize DesktopScreenInformation::primaryScreenSize() const {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the result is an invalid size (-1 by -1), not 0 by 0.
    return s ? s->size() : QSize();
}

QString DesktopDeviceLocale::locale() const { return QLocale::system().name(); }
QString DesktopPackageInformation::version() const { return QApplication::applicationVersion(); }
