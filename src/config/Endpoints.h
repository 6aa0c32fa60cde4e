#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// Outside addresses and network settings. They are settings (section "服务地址" of the global
// "配置文件/默认设置.ini"), so a deployment keeps the real hosts and the demo and tests point them at the
// simulated platform.
struct Endpoints {
    QString gateway;  // open-API gateway, scheme included: calls carrying tokens or secrets go over https
    QString waybill_gateway;   // the carriers' e-waybill service, its whole address (…/router/rest)
    QString trade_web;         // seller web pages: order page and memo endpoint
    QString work_bench;        // the seller work-bench page opened for the platform login
    QString ip_echo;           // a page that shows the caller's public IP
    QString fallback_ip;       // used when the IP page cannot be read
    QString update_folder;     // the vendor's update folder, ending in "/update/"
    QString web_site;          // the vendor's web site, ending in "/"
    QString support_account;   // the vendor's support account on the platform's messenger
    int timeout_ms = 30000;    // no network call waits longer than this without progress
    int deadline_ms = 120000;  // nor longer than this in all, however slowly data comes
    qint64 max_answer_bytes = 64 * 1024 * 1024;  // nor takes an answer larger than this

    static Endpoints Defaults();
    static Endpoints Load(const RunDirectory& run_dir);
    bool Save(const RunDirectory& run_dir) const;
};

}  // namespace oa
