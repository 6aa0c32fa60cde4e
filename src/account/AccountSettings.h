#pragma once

#include <QString>
#include <QStringList>

namespace oa {

class RunDirectory;

// The account service's fixed values, kept as settings (section "账户" of the global settings file) with
// built-in defaults. Installations sharing one account server must share the mask and the key phrase.
struct AccountSettings {
    quint8 cipher_mask = 0xA5;
    QString key_phrase = QStringLiteral("订单密钥");
    QStringList weak_passwords = {QStringLiteral("123"), QStringLiteral("123456"), QStringLiteral("111111"),
                                  QStringLiteral("666666"), QStringLiteral("qwerty")};
    QString app_type = QStringLiteral("订单助理");

    static AccountSettings Load(const RunDirectory& run_dir);
};

}  // namespace oa
