/*
 * Derives each resizable part's geometry from the window size using fixed pixel offsets. For
 * example, a 1024×768 window with a 200-pixel banner gives banner_left 804, order group 1012×350,
 * tabs 1000×312, lists 994×286 and detail tabs top 415.
 */
#include "gui/app/MainLayout.h"

namespace oa {

MainLayout ComputeMainLayout(QSize window, int banner_width) {
    MainLayout layout{};
    layout.banner_left = window.width() - banner_width - 20;
    layout.order_group = QSize(window.width() - 12, window.height() - 418);
    layout.order_tabs = QSize(layout.order_group.width() - 12, layout.order_group.height() - 38);
    layout.order_list = QSize(layout.order_tabs.width() - 6, layout.order_tabs.height() - 26);
    layout.detail_tabs_top = window.height() - 353;
    layout.detail_tabs_width = window.width() - 12;
    layout.detail_list_width = layout.detail_tabs_width - 6;
    return layout;
}

}  // namespace oa
