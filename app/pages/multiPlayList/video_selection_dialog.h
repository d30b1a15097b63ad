#pragma once
#include <QWidget>
#include <memory>

class PlayListEditor;
class VideoSelection;

// The display's library videos to tick; "sure" appends the ticked ones to the
// editor's rows in the order they were ticked.
class VideoSelectionDialog : public QWidget {
public:
    VideoSelectionDialog(std::shared_ptr<VideoSelection> selection, std::shared_ptr<PlayListEditor> editor,
                         QWidget* parent = nullptr);

    const std::shared_ptr<VideoSelection>& selection() const { return _selection; }
    static QSize designSize() { return QSize(600, 500); }

private:
    QWidget* buildRow(int row);
    QWidget* tick(int row);
    void sure();

    std::shared_ptr<VideoSelection> _selection;
    std::shared_ptr<PlayListEditor> _editor;
};
