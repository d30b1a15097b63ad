#pragma once
#include "common/mvvm/rx.h"
#include "model/play_list_item.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class MultiPlayListViewModel;

// The state of one opening of the edit or the add dialog: the rows of a named list,
// edited locally and written back only by saveChanges, which writes the play-list
// file and uploads it. Its redraws are ids raised on the screen's view model.
class PlayListEditor : public std::enable_shared_from_this<PlayListEditor> {
public:
    enum class Kind { edit, add };

    static inline const QString updatePlayListId = QStringLiteral("UpdatePlayList");  // edit dialog rows
    static inline const QString playListId = QStringLiteral("PlayList");              // add dialog rows
    static inline const QString enableSaveButtonId = QStringLiteral("EnableSaveButton");

    // Edit: the list as read and its name as listed. Add: empty.
    PlayListEditor(std::shared_ptr<MultiPlayListViewModel> owner, Kind kind, QString listName = {},
                   QList<PlayListItem> items = {});

    Kind kind() const { return _kind; }
    // Edit: the name the list is saved and uploaded under (also the title).
    const QString& listName() const { return _listName; }
    const QString& rowsId() const { return _kind == Kind::edit ? updatePlayListId : playListId; }
    MultiPlayListViewModel& owner() const { return *_owner; }
    const std::shared_ptr<MultiPlayListViewModel>& ownerPtr() const { return _owner; }

    Rx<QList<PlayListItem>> playList;
    // Edit dialog: the rows were changed; it only colours "save".
    Rx<bool> enableSaveButton = BoolExtension::listen(false);
    // Add dialog: the name field's text.
    QString name;

    void setPlayList(const QList<PlayListItem>& list);
    void setEnableSaveButton(bool enable);
    void modifyPlayTimes(int row, bool increase);
    void moveUpPlayItem(int row);
    void moveDownPlayItem(int row);
    // Removes the row here only; nothing reaches the display before a save.
    void deleteVideo(int row);
    // Appends the item unless its file name is already a row; false when skipped.
    bool addPlayListItem(const PlayListItem& item);
    void clearAllVideo();
    // The clear button: the add dialog asks first, the edit dialog clears at once.
    void pressClear();
    // Reads the display's library and opens the selection dialog.
    void addVideo();
    // Writes PlayList/<display>/<name> and uploads it as a play-list file.
    void saveChanges();

    // Closes the dialog after a successful upload; set by the dialog.
    std::function<void()> onSaved;

private:
    void _changed(const QList<PlayListItem>& list);
    // The file name to save under, or empty after its message was shown.
    QString _fileName() const;

    std::shared_ptr<MultiPlayListViewModel> _owner;
    Kind _kind;
    QString _listName;
};
