#pragma once
#include <QWidget>
#include <memory>

class VideoLibrary;

// The display's video library: delete one video, delete all, add through the upload
// flow. It keeps one opening's state while it is open.
class VideoLibraryDialog : public QWidget {
public:
    explicit VideoLibraryDialog(std::shared_ptr<VideoLibrary> library, QWidget* parent = nullptr);

    const std::shared_ptr<VideoLibrary>& library() const { return _library; }
    static QSize designSize() { return QSize(650, 500); }

private:
    QWidget* buildRow(int row);

    std::shared_ptr<VideoLibrary> _library;
};
