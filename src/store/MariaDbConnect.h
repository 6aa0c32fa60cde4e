#pragma once

#include <QString>

#include "config/ServerProfiles.h"

struct st_mysql;

namespace oa {

// A connection to a MariaDB server as a profile names it (libmariadb): utf8mb4, timeouts so a silent
// server cannot hang a window, and with TLS the server's certificate checked against the CA and the host.
// nullptr and the server's message on failure; the caller closes it with mysql_close.
// A failure as a seller reads it: what happened in Chinese, the server's own words after it in brackets
// (kept whole: a deadlock is told apart from them, and a technician reads them).
QString MariaDbErrorText(unsigned error_code, const char* message);

st_mysql* ConnectMariaDb(const ServerProfile& profile, QString* error, unsigned read_timeout_seconds = 15,
                         unsigned long client_flags = 0);

}  // namespace oa
