#pragma once
#include "model/device_info.h"
#include "utils/zyr_file_util.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The known network displays: "NetDeviceList.txt" in the NetDevice folder, one
// "name,address" line per display. Home reads it at start; the connect screen and
// the union editor write it after a search and the connect screen after a login.
// A display's stored address is the one the program trusts for its name: a search
// does not move it, only a login there does.
namespace KnownDisplays {

inline const QString fileName = QStringLiteral("NetDeviceList.txt");
QString path();

// LF, CR LF or CR line ends; lines without an address or a name are skipped, fields
// after the second ignored, names that break the display-name rule left out (logged).
QList<DeviceInfo> parse(const QString& text);
// "name,address\n" per display, leaving out every display whose name breaks the
// display-name rule or whose address could not be one comma-separated field.
QString text(const QList<DeviceInfo>& list);

// The file's displays; none when there is no file.
QList<DeviceInfo> read();
// Writes `list`. When nothing of it can be written (an empty list, only names that
// break the rule) the old file stays as it is: ok, with nothing written.
FileWriteResult save(const QList<DeviceInfo>& list);

// The address stored for `name`.
std::optional<QString> storedAddress(const QString& name, const QList<DeviceInfo>& known);
// The list to keep after a search found `found` (in its order): a known name keeps
// its stored address, whatever address answered with it.
QList<DeviceInfo> afterSearch(const QList<DeviceInfo>& found, const QList<DeviceInfo>& known);
// The list to keep after `name` logged in at `address`: the name at that address,
// added at the end when it is new.
QList<DeviceInfo> afterLogin(const QString& name, const QString& address, const QList<DeviceInfo>& known);
// After a search: `found` becomes the run's list of found displays (what the
// pickers offer, at the addresses that answered) and afterSearch() of the file's list
// is saved.
FileWriteResult rememberSearch(const QList<DeviceInfo>& found);
// Saves afterLogin() of the file's list.
FileWriteResult rememberLogin(const QString& name, const QString& address);

// Which of `addresses` the program trusts for `name`: the file's stored address,
// else the first with a password kept for that name and address; "" when none.
// Answers exactly once, never at once.
void trustedAddress(const QString& name, const QStringList& addresses, std::function<void(const QString&)> done);

// Of `moves` (names at the addresses they answered from, away from where they are
// kept), the ones at an address the program trusts for the name; each other one is
// logged. Answers exactly once, never at once.
void trustedOf(const QList<DeviceInfo>& moves, std::function<void(const QList<DeviceInfo>& trusted)> done);

}  // namespace KnownDisplays
