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

// The same record in another owner-only file (an added shop's authorisation, kept in its seller's folder),
// with the refresh token, which for a seller's own shop lives on the account server.
struct ShopGrant {
    QString access_token;
    QString refresh_token;
    QString member_id;
    QDateTime time;  // long past when there is none
};
ShopGrant ShopToken(const QString& file, const QString& shop);
bool SaveShopGrant(const QString& file, const QString& shop, const ShopGrant& grant);
bool SaveShopToken(const QString& file, const QString& shop, const QString& access_token,
                   const QString& member_id, const QDateTime& time);

}  // namespace accounts_file
}  // namespace oa
