#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/paramsConfig/params_config_view_model.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>

class HoloDevice;
// The parameters screen of one display: a header with the display's name, reboot and
// refresh, then the display's settings in collapsible sections. A screen that embeds
// the page (the union screen) gives `onBack`, and the header gets a back arrow that
// calls it.
//
// The page draws and forwards to its view model. The controls follow the view
// model's state ids in place, so a report that arrives while the user drags a slider
// or types in a field leaves the gesture alone; open sections, the scroll position
// and the angle dial's animation are kept by the page's holder across its rebuilds.
class ParamsConfigPage : public CommonWidget<ParamsConfigViewModel> {
public:
    ParamsConfigPage(std::shared_ptr<HoloDevice> device, std::function<void()> onBack = {}, QWidget* parent = nullptr);

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    bool embedded() const { return bool(_onBack); }

    // The title keys of the sections a display shows, top to bottom. The tile of key k
    // is named "section_" + k.
    static QStringList sectionKeys(bool isAndroidDevice, bool isSupport4G);
    // Period of one turn of the rotation preview when the page opens.
    static constexpr int previewStartPeriodMs = 200;
    // The dial moves to a new angle over this long.
    static constexpr int dialDurationMs = 2000;

protected:
    void initState() override;
    QWidget* build() override;

private:
    // Which displays show a section.
    enum class Shown { always, androidOnly, mobileDataOnly };
    struct Section {
        const char* key;
        QPixmap (*icon)(int, const QColor&);
        QWidget* (ParamsConfigPage::*build)();
        Shown shown;
    };
    // Top to bottom.
    static const QList<Section>& sections();
    static bool isShown(const Section& s, bool isAndroidDevice, bool isSupport4G);

    QWidget* _buildHeader();
    QWidget* _buildSections();

    QWidget* _buildDeviceInfo();
    QWidget* _buildLight();
    QWidget* _buildVolume();
    QWidget* _buildControl();
    QWidget* _buildTimingOpenOff();
    QWidget* _buildScreenXY();
    QWidget* _buildNetSetting();
    QWidget* _build4GSpot();
    QWidget* _buildRotateSpeedAndPlayGap();
    QWidget* _buildBluetooth();
    QWidget* _buildMask();

    // The brightness and volume panels: a label and a marked slider that sends every change.
    QWidget* _sendingSlider(const QString& key, const QString& id, DisplaySettings::Id setting,
                            Rx<int> ParamsConfigViewModel::*value, void (ParamsConfigViewModel::*setter)(int, bool));

    std::shared_ptr<HoloDevice> _device;
    std::function<void()> _onBack;
};
