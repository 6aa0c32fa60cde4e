#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace oa {

// One banner ad of the account server: the picture shown and the page a click opens.
struct BannerAd {
    QString picture_url;
    QString link_url;
};

// Which banner ad the main window shows. The tag counts ads from 1; only the first five take part in
// the rotation. With no ads nothing is shown and ticks and clicks do nothing.
class BannerRotation {
  public:
    explicit BannerRotation(QList<BannerAd> ads = {}) : ads_(std::move(ads)) {}

    // Main window creation: tag 1, the first ad.
    std::optional<BannerAd> Start();
    // Timer tick: the next ad, or back to the first after the fifth or the last.
    std::optional<BannerAd> Tick();
    // The link of the ad under the current tag.
    std::optional<QString> ClickLink() const;
    int Tag() const { return tag_; }

  private:
    std::optional<BannerAd> Current() const;
    QList<BannerAd> ads_;
    int tag_ = 0;
};

}  // namespace oa
