#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/home/home_view_model.h"

#include <QPointer>
#include <functional>
#include <memory>

class ExpandedTileController;
class VideoPlay;

// The one top-level screen: splash video, menu, version and powered-by line on the
// left; the page of the current jump on the right, built anew at every redraw.
class HomePage : public CommonWidget<HomeViewModel> {
public:
    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    // Builds the right pane's page for a jump: a new page (and so a new view model)
    // every time.
    using RightPageBuilder = std::function<QWidget*(const PageJumpType& jump)>;
    static QWidget* buildRightPage(const PageJumpType& jump);
    // Replaces the builder of one page type (pages that come later, tests).
    static void setRightPageBuilder(RightPageType type, RightPageBuilder builder);
    static void resetRightPageBuilders();

    ExpandedTileController* singleControlController() const { return _singleControl.get(); }
    // The splash video, held across redraws under this key.
    static inline const QString splashVideoKey = QStringLiteral("splashVideo");
    VideoPlay* splashVideo() const;

protected:
    void initState() override;
    void didChangeDependencies(QWidget* context) override;
    QWidget* build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildMenu();

    std::shared_ptr<ExpandedTileController> _singleControl;
    std::shared_ptr<void> _passwordPrompt;  // the device link asks for passwords here
    std::shared_ptr<void> _userMessages;    // lower layers' messages become toasts here
    QPointer<QWidget> _watchedWindow;
};
