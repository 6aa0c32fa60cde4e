#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// Outside addresses the program talks to. They are settings (section "服务地址" of the global
// "配置文件/默认设置.ini"), so a deployment points them at the real hosts and the demo at the simulator.
struct Endpoints {
    QString update_folder;  // the vendor's update folder, ending in "/update/"

    static Endpoints Load(const RunDirectory& run_dir);
};

}  // namespace oa
