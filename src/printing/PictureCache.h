#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace oa {

class HttpClient;

// Product pictures kept in a folder, one file per address, so a picture is fetched once however often it is
// printed. Only what reads as a picture is kept: an error page never stands in for one.
class PictureCache {
  public:
    explicit PictureCache(QString folder) : folder_(std::move(folder)) {}

    // The picture of each address, from the folder or fetched with at most `parallelism` requests at once;
    // an empty one for an address that is empty, cannot be fetched or is no picture. progress(done, total)
    // follows the fetches.
    QList<QByteArray> Pictures(HttpClient& http, const QStringList& addresses, int parallelism,
                               const std::function<void(int done, int total)>& progress = {});

    // How many addresses the last call had to fetch.
    int LastRequests() const { return last_requests_; }
    QString FileOf(const QString& address) const;

  private:
    QString folder_;
    int last_requests_ = 0;
};

}  // namespace oa
