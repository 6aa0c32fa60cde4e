#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace oa {

class RunDirectory;

// "配置文件/配置文件.ini": one section per user who authorised the program on this computer, holding the
// grant (用户名, uid, aliId), the access token, its time and the member id. Its owner's alone. Its keys are
// spelled here alone.
namespace accounts_file {

struct StoredToken {
    QString access_token;
    QDateTime time;  // long past when there is none
};
StoredToken Token(const RunDirectory& run_dir, const QString& user);
// A new authorisation: the grant and its token, stamped `now`.
bool SaveGrant(const RunDirectory& run_dir, const QString& user, const QString& uid, const QString& ali_id,
               const QString& access_token, const QDateTime& now);
// A renewed token with the member id it came with.
bool SaveToken(const RunDirectory& run_dir, const QString& user, const QString& access_token,
               const QString& member_id, const QDateTime& time);
QStringList Users(const RunDirectory& run_dir);

}  // namespace accounts_file
}  // namespace oa
