#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/union/union_menu_layer.h"
#include "pages/union/union_view_model.h"

#include <QPointer>

// The union screens: the stored layouts, the open layout with its controls and
// menus, the parameter or play-list page of one of its displays, and the tutorial.
// Which one shows follows the view model's page type.
class UnionPage : public CommonWidget<UnionViewModel> {
public:
    // Keys of the children kept across rebuilds of the same view.
    static inline const QString guideVideoKey = QStringLiteral("unionGuideVideo");
    static inline const QString cellPageKey = QStringLiteral("unionCellPage");

    explicit UnionPage(QWidget* parent = nullptr);

    UnionMenuLayer* menuLayer() const { return _menus; }

protected:
    QWidget* build() override;

private:
    QWidget* buildView(UnionPageType type);
    QWidget* _buildUnionAddWidget();
    QWidget* _buildUnionMainWidget();
    QWidget* _buildGuideWidget();

    QPointer<UnionMenuLayer> _menus;
};
