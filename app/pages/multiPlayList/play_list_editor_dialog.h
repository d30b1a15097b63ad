#pragma once
#include <QWidget>
#include <memory>

class PlayListEditor;

// The edit dialog or the add dialog of a named play list, drawn from one opening's
// editor state, which it keeps while it is open.
class PlayListEditorDialog : public QWidget {
public:
    explicit PlayListEditorDialog(std::shared_ptr<PlayListEditor> editor, QWidget* parent = nullptr);

    const std::shared_ptr<PlayListEditor>& editor() const { return _editor; }
    // Box sizes in design units.
    static QSize designSize(bool add) { return add ? QSize(600, 500) : QSize(650, 500); }

private:
    QWidget* buildHeader();
    QWidget* buildRow(int row, int nameWidth);
    QWidget* buildNameField();
    void close();

    std::shared_ptr<PlayListEditor> _editor;
    int _nameWidth = 0;
};
