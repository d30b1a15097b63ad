#pragma once
#include "common/mvvm/base_view_model.h"
#include "model/device_info.h"
#include "tasks/union_data_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class UnionViewModel;

// The union editor's working values: nothing of the open layout changes before a
// save. A search it started still stores its result after the dialog has closed.
class UnionEditorViewModel : public ViewModelBase {
public:
    static inline const QString rowColumnId = QStringLiteral("RowColumn");
    static inline const QString selectedHeightId = QStringLiteral("SelectedHeight");
    static inline const QString selectedDeviceId = QStringLiteral("SelectedDevice");
    static inline const QString netDeviceListId = QStringLiteral("NetDeviceList");
    static inline const QString searchingId = QStringLiteral("SearchingDevice");
    static inline const QString hostChoiceId = QStringLiteral("HostChoice");

    // What the grid shows for the present rows and columns.
    enum class GridState { empty, tooLarge, drawn };

    // A new layout, or with isEdit a copy of the open layout of `owner`.
    UnionEditorViewModel(std::shared_ptr<UnionViewModel> owner, bool isEdit);

    bool isEdit() const { return _isEdit; }
    QString name;
    qint64 rows = 0;
    qint64 columns = 0;
    bool heightFlag = false;
    QList<UnionCell> assignments;
    std::optional<DeviceInfo> selectedDevice;
    int hostChoice = 0;  // index into assignments
    bool searching = false;

    void setName(const QString& text) { name = text; }
    // An empty text keeps the value; a text that is no whole number too, with a toast.
    void setRowsText(const QString& text);
    void setColumnsText(const QString& text);
    void setHeightFlag(bool on);
    GridState gridState() const;

    // The known displays, the list to pick from.
    const QList<DeviceInfo>& netDeviceList() const;
    void selectDevice(const DeviceInfo& device);
    bool isSelected(const DeviceInfo& device) const;
    // Puts the selected display at `position` and clears the selection; nothing while
    // no display is selected.
    void assign(const UnionPosition& position);
    void unassign(const UnionPosition& position);
    const DeviceInfo* deviceAt(const UnionPosition& position) const;
    bool isTop(const UnionPosition& position) const;

    // Renews the known displays from a network search; a press while one runs does nothing.
    void searchNetDevice();

    // The translation key of the first check a save fails, or nothing.
    std::optional<QString> saveRefusal() const;
    // Shows the refusal as a toast; true when the save may go on to the host choice.
    bool checkSave() const;
    // The names the host choice offers (one per assignment, in order).
    QStringList hostNames() const;
    QString hostChoiceName() const;
    // The first assignment whose display has that name.
    void chooseHost(const QString& name);
    // Writes the layout with the host choice and hands it to the union screen. False
    // (with a toast) when it could not be written.
    bool save();

    // The working values as a layout (the host choice as host).
    UnionDataModel layout() const;

private:
    void setSide(qint64& side, const QString& text);
    void warnTooLarge() const;

    std::shared_ptr<UnionViewModel> _owner;
    bool _isEdit;
    QString _formerPath;
};
