#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace oa {

class HttpClient;

// Product pictures kept in a folder, one file per address, so a picture is fetched once however often it is
// printed. Only http and https addresses are fetched, and only a picture that decodes whole is kept: an
// error page or a cut-off download never stands in for one. The folder is held under a size bound; the
// pictures used longest ago go first.
class PictureCache {
  public:
    static constexpr qint64 kDefaultBoundBytes = 500LL * 1024 * 1024;

    explicit PictureCache(QString folder, qint64 bound_bytes = kDefaultBoundBytes)
        : folder_(std::move(folder)), bound_bytes_(bound_bytes) {}

    // The picture of each address, from the folder or fetched with at most `parallelism` requests at once
    // (each kept the moment it arrives); an empty one for an address that is empty, not http(s), cannot be
    // fetched or is no picture. progress(done, total) follows the fetches.
    QList<QByteArray> Pictures(HttpClient& http, const QStringList& addresses, int parallelism,
                               const std::function<void(int done, int total)>& progress = {});

    // How many addresses the last call had to fetch.
    int LastRequests() const { return last_requests_; }
    QString FileOf(const QString& address) const;

  private:
    // A cached picture needs no flush to disk: lost, it is fetched again.
    void Keep(const QString& address, const QByteArray& bytes) const;
    void Trim() const;

    QString folder_;
    qint64 bound_bytes_;
    int last_requests_ = 0;
};

}  // namespace oa
