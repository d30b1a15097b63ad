/*
 * Shows one centred button and links it to the dialog: a tap calls portControl() on the view
 * model, which hands the new control back through the presenter set here.
 */
#include "pages/tool/tool_page.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/tap_area.h"
#include "pages/tool/port_control_dialog.h"

#include <QVBoxLayout>

ToolPage::ToolPage(QWidget* parent) : CommonWidget<ToolViewModel>(parent) { setObjectName("toolPage"); }

void ToolPage::initState() {
    viewModel().presenter = [](const std::shared_ptr<PortControlViewModel>& control) {
        PortControlDialog::show(control);
    };
}

QWidget* ToolPage::build() {
    auto vm = viewModelPtr();
    Panel* page = Theme::surface("toolSurface");
    auto* column = new QVBoxLayout(page);
    // This stretch and the equal one below share the spare height, which keeps the button in the
    // vertical middle.
    column->addStretch(1);
    column->addWidget(Theme::pillButton("portControlButton", StringExtension::tr("portControl"),
                                        [vm] { vm->portControl(); }),
                      0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}
