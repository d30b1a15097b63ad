#include "pages/union/union_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

UnionPage::UnionPage(QWidget* parent) : CommonWidget<UnionViewModel>(parent) { setObjectName("unionPage"); }

QWidget* UnionPage::build() {
    auto* surface = new QWidget;
    surface->setObjectName("unionSurface");
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setStyleSheet("QWidget#unionSurface{background:#303344;}");
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(ScreenUtil::w(30), ScreenUtil::w(30), ScreenUtil::w(30), ScreenUtil::w(30));
    // Until the union screen's views come: the editor, for a new layout or the last saved one.
    auto vm = viewModelPtr();
    column->addWidget(new ListenWidget(vm, UnionViewModel::currentUnionDataModelId, [vm] {
        auto* row = new QWidget;
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        QPushButton* add = DialogUtil::pillButton(StringExtension::tr("add"), "#329CFF", "unionAddButton");
        QObject::connect(add, &QPushButton::clicked, add, [vm] { vm->addOrEditUnionData(); });
        buttons->addWidget(add);
        if (vm->currentUnionDataModel.value().host) {
            QPushButton* edit = DialogUtil::pillButton(StringExtension::tr("edit"), "#329CFF", "unionEditButton");
            QObject::connect(edit, &QPushButton::clicked, edit, [vm] { vm->addOrEditUnionData(true); });
            buttons->addWidget(edit);
        }
        buttons->addStretch(1);
        return row;
    }));
    column->addStretch(1);
    return surface;
}
