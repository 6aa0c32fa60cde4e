/*
 * Steps through the banner ads with a 1-based tag: Start sets tag 1, Tick advances it, and Current
 * and ClickLink read the ad under the tag, returning nothing when the tag is outside the list.
 */
#include "account/BannerRotation.h"

namespace oa {

std::optional<BannerAd> BannerRotation::Current() const {
    // Tag 0, the value before Start, and any tag beyond the list both give no ad.
    if (tag_ < 1 || tag_ > ads_.size()) return std::nullopt;
    return ads_[tag_ - 1];
}

std::optional<BannerAd> BannerRotation::Start() {
    tag_ = 1;
    return Current();
}

std::optional<BannerAd> BannerRotation::Tick() {
    if (ads_.isEmpty()) return std::nullopt;
    constexpr int kLastRotating = 5;
    // With 7 ads, tags run 1 to 5 and wrap to 1; with 3 ads, tag 3 wraps to 1; with 1 ad, the tag
    // stays 1.
    tag_ = (tag_ != kLastRotating && tag_ + 1 <= ads_.size()) ? tag_ + 1 : 1;
    return Current();
}

std::optional<QString> BannerRotation::ClickLink() const {
    const std::optional<BannerAd> ad = Current();
    if (!ad) return std::nullopt;
    return ad->link_url;
}

}  // namespace oa
