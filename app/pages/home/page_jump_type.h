#pragma once
#include <memory>
#include <optional>

class HoloDevice;

// The pages of Home's right pane.
enum class RightPageType {
    none = 0,           // the logo
    connectDevice = 1,  // ConnectDevicePage
    playList = 2,       // PlayListPage(device, embedded)
    multiPlayList = 3,  // MultiPlayListPage(device, embedded)
    paramsConfig = 4,   // ParamsConfigPage(device, embedded)
    tool = 5,           // ToolPage
    audioSync = 6,      // AudioSyncPage(device)
    union_ = 7,         // UnionPage ("union" is a C++ keyword)
    setting = 8,        // SettingPage
};

// The arguments of the pages of one display: [device, embedded].
struct PageJumpArgs {
    std::shared_ptr<HoloDevice> device;
    bool embedded = false;
};

// Which page the right pane shows, with its arguments.
struct PageJumpType {
    RightPageType type = RightPageType::none;
    std::optional<PageJumpArgs> args;

    PageJumpType() = default;
    explicit PageJumpType(RightPageType t) : type(t) {}
    PageJumpType(RightPageType t, std::shared_ptr<HoloDevice> device, bool embedded = false)
        : type(t), args(PageJumpArgs{std::move(device), embedded}) {}

    std::shared_ptr<HoloDevice> device() const { return args ? args->device : nullptr; }
    bool embedded() const { return args && args->embedded; }
};
