#pragma once
#include "model/bluetooth_device_model.h"
#include "model/device_config_model.h"
#include "model/device_mask_config_model.h"
#include "model/play_list_item.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// How a reply could be read.
enum class ReadStatus {
    ok,          // `value` holds the record
    tooShort,    // shorter than the reader's guard: the display answered too little
    unreadable,  // passes the guard but is cut short, or its text is not valid UTF-8 / JSON
};

template <class T>
struct ReadResult {
    ReadStatus status = ReadStatus::unreadable;
    T value{};

    bool ok() const { return status == ReadStatus::ok; }
    static ReadResult success(T v) { return {ReadStatus::ok, std::move(v)}; }
    static ReadResult tooShort() { return {ReadStatus::tooShort, T{}}; }
    static ReadResult unreadable() { return {ReadStatus::unreadable, T{}}; }
};

// Readers of the display's replies to the read commands. Pure functions of the
// reply bytes; none reads beyond the reply.
namespace ReplyReader {

// 0x0B with 0x0000 (current play list) or 0x0100 + index (a named play list).
ReadResult<QList<PlayListItem>> playList(const QByteArray& reply);
// 0x0B with 0x0300: the display's video library, "name;size" per line.
ReadResult<QList<PlayListItem>> videoList(const QByteArray& reply);
// 0x0B with 0x0200: the names of the named play lists.
ReadResult<QList<MultiPlayListItem>> multiPlayList(const QByteArray& reply);
// 0x0C with 0x0200: index of the named play list in use (byte 4).
ReadResult<int> currentPlayListIndex(const QByteArray& reply);
// 0x0C with 0x0300: name of the play list in use (bytes 5 to the end).
ReadResult<QString> currentPlayListName(const QByteArray& reply);
// 0x0A: the configuration; byte 4 gives the layout level.
ReadResult<DeviceConfigModel> deviceConfig(const QByteArray& reply);
// Bytes a 0x0A reply of `level` must hold (the time texts may need more).
int deviceConfigLength(int level);
// 0x2E: offsets and masks.
ReadResult<DeviceMaskConfigModel> maskConfig(const QByteArray& reply);
// 0x2F: a JSON array of {"name", "address"} from byte 7 on.
ReadResult<QList<BluetoothDeviceModel>> bluetoothList(const QByteArray& reply);

// Text of `bytes` when they are valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

}  // namespace ReplyReader
