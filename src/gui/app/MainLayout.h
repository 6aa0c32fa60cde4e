#pragma once

#include <QSize>

namespace oa {

// Geometry of the main window's resizable parts, all in pixels, for a window of the given size.
struct MainLayout {
    int banner_left;        // "图片框1" left
    QSize order_group;      // "分组框1"
    QSize order_tabs;       // "高级选择夹1"
    QSize order_list;       // "超级列表框1" … "超级列表框7"
    int detail_tabs_top;    // "选择夹" top
    int detail_tabs_width;  // "选择夹" width
    int detail_list_width;  // "超级列表框明细" width
};

MainLayout ComputeMainLayout(QSize window, int banner_width);

inline constexpr QSize kMainWindowMinimumSize{900, 720};

}  // namespace oa
