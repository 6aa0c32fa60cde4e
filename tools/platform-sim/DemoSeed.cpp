/*
 * Builds the JSON seed that the simulated platform starts from: one app, two seller logins, 410
 * orders, ten offers, six carriers and an update version string. One Sequence is passed through
 * Buyers, Line and the order loop, so every value depends on the exact order of the draws. Adding
 * or moving a single call to Below shifts every value drawn after it. Products feeds both the
 * order entries and the offer list, and Line builds one entry of an order. The returned JsonPtr
 * owns the whole tree.
 */
#include "DemoSeed.h"

#include <cstdint>
#include <vector>

namespace sim {
namespace {

// A fixed pseudo-random sequence, so the demo shop looks the same every run.
class Sequence {
  public:
    // One linear congruential step modulo 2^32, where unsigned overflow wraps. It returns the top
    // 24 bits, because the low bits of such a generator repeat with short periods.
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Gives a value in [0, n). n must be positive, since n == 0 would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  private:
    // Every Sequence starts from this same value, and MakeDemoSeed creates exactly one, so each
    // call makes the same draws in the same order.
    uint32_t state_ = 20131201;
};

// One catalogue entry: an integer price copied into order entries, and one spec dimension whose
// values an entry picks from.
struct Product {
    const char* title;
    int price_fen;
    const char* spec_name;
    std::vector<const char*> specs;
};

// Built on the first call and shared afterwards. Its order matters because Line picks a product by
// an index drawn from the sequence.
const std::vector<Product>& Products() {
    static const std::vector<Product> products = {
        {"A1203 韩版宽松圆领毛衣女", 5800, "颜色", {"米白", "燕麦", "雾霾蓝"}},
        {"A1207 加厚羊羔绒外套", 12800, "颜色", {"卡其", "黑色"}},
        {"B2210 高腰阔腿牛仔裤", 6900, "尺码", {"S", "M", "L", "XL"}},
        {"B2215 直筒休闲西装裤", 7500, "尺码", {"M", "L", "XL"}},
        {"2024秋冬新款针织开衫 K8821", 8800, "颜色", {"酒红", "墨绿", "杏色"}},
        {"纯棉打底衫长袖T恤 T3301", 2900, "颜色", {"白色", "黑色", "灰色"}},
        {"C5501 法式碎花连衣裙", 9900, "尺码", {"S", "M", "L"}},
        {"D7702 真皮短靴女", 15900, "尺码", {"36", "37", "38", "39"}},
        {"E0901 羊毛围巾", 3900, "颜色", {"驼色", "格纹"}},
        {"F1101 儿童加绒卫衣", 4500, "尺码", {"110", "120", "130", "140"}},
    };
    return products;
}

// Recipient fields copied into every order placed by this buyer; member is the buyer id the order
// shows.
struct Buyer {
    std::string member;
    std::string name;
    std::string mobile;
    std::string phone;
    std::string area;
    std::string post;
};

// Makes 80 buyers, buyer1000 to buyer1079. The area index is drawn first and used for both the
// street and the postcode, so each buyer's post matches its area. Mobile is "13" followed by
// 800000000 plus a draw below 99999999, which gives 11 digits starting 138. About one buyer in
// four also gets a landline, and its number is drawn only then, so the number of draws per buyer
// varies.
std::vector<Buyer> Buyers(Sequence& random) {
    static const char* surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军"};
    static const char* areas[] = {"浙江省 杭州市 西湖区 文三路", "广东省 广州市 天河区 体育西路",
                                  "江苏省 苏州市 姑苏区 观前街", "上海 上海市 浦东新区 世纪大道",
                                  "北京 北京市 朝阳区 建国路",   "四川省 成都市 武侯区 人民南路",
                                  "湖北省 武汉市 洪山区 珞喻路", "山东省 青岛市 市南区 香港中路"};
    static const char* posts[] = {"310012", "510620", "215000", "200120",
                                  "100022", "610041", "430074", "266071"};
    std::vector<Buyer> buyers;
    for (int i = 0; i < 80; ++i) {
        const int area = random.Below(8);
        Buyer buyer;
        buyer.member = "buyer" + std::to_string(1000 + i);
        buyer.name = std::string(surnames[random.Below(10)]) + given[random.Below(12)];
        buyer.mobile = "13" + std::to_string(800000000 + random.Below(99999999));
        buyer.phone = random.Below(4) == 0 ? "0571-8" + std::to_string(1000000 + random.Below(8999999)) : "";
        // A house number from 1 to 300 follows the street.
        buyer.area = std::string(areas[area]) + std::to_string(1 + random.Below(300)) + "号";
        buyer.post = posts[area];
        buyers.push_back(buyer);
    }
    return buyers;
}

// One order entry for a random product. Its status is copied from the order, quantity is 1 to 3,
// about one entry in five has a 500 discount, and it has one spec value and a picture URL on this
// server's port. Pictures are named by id % 97, so at most 97 distinct picture paths occur. The
// caller owns the returned object.
json_object* Line(Sequence& random, int64_t id, const std::string& status, int port) {
    const Product& product =
        Products()[static_cast<size_t>(random.Below(static_cast<int>(Products().size())))];
    json_object* line = json_object_new_object();
    json_object_object_add(line, "id", json_object_new_int64(id));
    Set(line, "entryStatus", status);
    json_object_object_add(line, "price", json_object_new_int64(product.price_fen));
    json_object_object_add(line, "quantity", json_object_new_int(1 + random.Below(3)));
    json_object_object_add(line, "entryDiscount", json_object_new_int64(random.Below(5) == 0 ? 500 : 0));
    Set(line, "productName", product.title);
    json_object* pictures = json_object_new_array();
    json_object_array_add(
        pictures, json_object_new_string(("http://127.0.0.1:" + std::to_string(port) + "/pictures/product" +
                                          std::to_string(id % 97) + ".png")
                                             .c_str()));
    json_object_object_add(line, "productPic", pictures);
    json_object* spec = json_object_new_object();
    Set(spec, "specName", product.spec_name);
    Set(spec, "specValue",
        product.specs[static_cast<size_t>(random.Below(static_cast<int>(product.specs.size())))]);
    json_object* specs = json_object_new_array();
    json_object_array_add(specs, spec);
    json_object_object_add(line, "specInfo", specs);
    return line;
}

}  // namespace

JsonPtr MakeDemoSeed(int port) {
    Sequence random;
    JsonPtr seed(json_object_new_object());
    const std::string seller_member = "b2b-2201234567";

    json_object* apps = json_object_new_array();
    json_object* app = json_object_new_object();
    Set(app, "appKey", "1000000");
    Set(app, "appSecret", "test123");
    Set(app, "redirectUri", "http://127.0.0.1:" + std::to_string(port) + "/oauth");
    json_object_array_add(apps, app);
    json_object_object_add(seed.get(), "apps", apps);

    json_object* sellers = json_object_new_array();
    json_object* seller = json_object_new_object();
    Set(seller, "loginId", "demo_seller");
    Set(seller, "password", "demo123");
    Set(seller, "memberId", seller_member);
    Set(seller, "uid", "2201234567");
    Set(seller, "aliId", "8801234567");
    Set(seller, "appKey", "1000000");
    Set(seller, "refreshToken", "demo-refresh-token");
    // Only this seller carries appKey and refreshToken, so SimState pre-issues its refresh token
    // at start. The factory login below has neither and must be authorized through the login
    // pages.
    json_object_array_add(sellers, seller);
    // The seller's second shop (a factory shop beside the trading one): added in 店铺管理 by its login.
    const std::string factory_member = "b2b-2207654321";
    json_object* factory = json_object_new_object();
    Set(factory, "loginId", "demo_factory");
    Set(factory, "password", "demo123");
    Set(factory, "memberId", factory_member);
    Set(factory, "uid", "2207654321");
    Set(factory, "aliId", "8807654321");
    json_object_array_add(sellers, factory);
    json_object_object_add(seed.get(), "sellers", sellers);

    // Buyers are drawn before any order, so their draws come first in the sequence.
    const std::vector<Buyer> buyers = Buyers(random);
    json_object* orders = json_object_new_array();
    // Shared by both shops so that entry ids stay unique across all orders; each order takes 1 to
    // 3 of them.
    int64_t line_id = 2301500000001;
    // count orders of one shop over the last 60 days, numbered from first_id.
    const auto add_orders = [&](const std::string& seller_member, int count, int64_t first_id) {
        int64_t order_id = first_id;
        for (int i = 0; i < count; ++i) {
            // A few buyers order again, to the same address, within a day.
            const Buyer& buyer = buyers[static_cast<size_t>(i % 9 == 4 ? (i - 1) % 80 : random.Below(80))];
            // Orders are spread evenly back over 60 days (86400 minutes), newest last, plus up to
            // 599 minutes of jitter. The i % 9 == 4 orders get 37 minutes taken off and no jitter.
            // Example with count 320: i = 4 gives 86400 * 316 / 320 - 37 = 85283 minutes, which is
            // 59 days and status success. i = 319 gives 270 - 37 = 233 minutes, which is 0 days
            // and status waitsellersend. The product stays under 2^31 for these counts.
            const int minutes_ago = i % 9 == 4 ? 60 * 24 * 60 * (count - i) / count - 37
                                               : 60 * 24 * 60 * (count - i) / count + random.Below(600);
            const int days_ago = minutes_ago / (60 * 24);
            // The age picks the stage: under 4 days the order awaits shipment, under 15 it is with
            // the buyer's delivery, and older ones are completed.
            std::string status = days_ago < 4    ? "waitsellersend"
                                 : days_ago < 15 ? "waitbuyerreceive"
                                                 : "success";
            std::string refund;
            // About one order in 25 has a refund. Recent ones stay awaiting shipment with the
            // refund pending; older ones are cancelled with the refund done.
            if (random.Below(25) == 0) {
                status = days_ago < 10 ? "waitsellersend" : "cancel";
                refund = days_ago < 10 ? "waitselleragree" : "refundsuccess";
            }
            json_object* order = json_object_new_object();
            json_object_object_add(order, "id", json_object_new_int64(order_id++));
            Set(order, "sellerMemberId", seller_member);
            Set(order, "status", status);
            Set(order, "buyerMemberId", buyer.member);
            Set(order, "toFullName", buyer.name);
            Set(order, "toMobile", buyer.mobile);
            if (!buyer.phone.empty()) Set(order, "toPhone", buyer.phone);
            Set(order, "toArea", buyer.area);
            Set(order, "toPost", buyer.post);
            // The payment time is stored as minutes before now, not as a date.
            json_object_object_add(order, "paidMinutesAgo", json_object_new_int(minutes_ago));
            json_object* entries = json_object_new_array();
            // Three orders in four have one entry; the rest have 2 or 3.
            const int lines = 1 + (random.Below(4) == 0 ? 1 + random.Below(2) : 0);
            int64_t sum = 0;
            for (int l = 0; l < lines; ++l) {
                json_object* line = Line(random, line_id++, status, port);
                // Each entry adds price * quantity - discount. Example: 5800 * 2 - 500 = 11100;
                // with carriage 800 the sumPayment becomes 11900.
                sum += json_object_get_int64(Member(line, "price")) *
                           json_object_get_int(Member(line, "quantity")) -
                       json_object_get_int64(Member(line, "entryDiscount"));
                json_object_array_add(entries, line);
            }
            json_object_object_add(order, "orderEntries", entries);
            // Carriage is free on about one order in three; otherwise it is 800.
            const int64_t carriage = random.Below(3) == 0 ? 0 : 800;
            json_object_object_add(order, "carriage", json_object_new_int64(carriage));
            json_object_object_add(order, "sumPayment", json_object_new_int64(sum + carriage));
            if (random.Below(4) == 0)
                Set(order, "buyerFeedback", random.Below(2) ? "请尽快发货，谢谢！" : "不要放发票，送人的");
            // buyerPhone is set even when it is empty, unlike toPhone above.
            Set(order, "buyerMobile", buyer.mobile);
            Set(order, "buyerPhone", buyer.phone);
            if (!refund.empty()) Set(order, "refundStatus", refund);
            // remarks is always present, possibly empty. About one order in six gets a remark
            // under the shop's own member id.
            json_object* remarks = json_object_new_array();
            if (random.Below(6) == 0) {
                json_object* remark = json_object_new_object();
                Set(remark, "remark", "老客户，送小礼品");
                Set(remark, "memberId", seller_member);
                json_object_array_add(remarks, remark);
            }
            json_object_object_add(order, "remarks", remarks);
            json_object_array_add(orders, order);
        }
    };
    // The trading shop gets 320 orders and the factory 90, in separate id ranges. The same random
    // sequence carries on from the first call into the second.
    add_orders(seller_member, 320, 2301000000001);
    add_orders(factory_member, 90, 2302000000001);
    json_object_object_add(seed.get(), "orders", orders);

    // Offers carry only a subject, with empty feature and image lists.
    json_object* products = json_object_new_array();
    for (const Product& product : Products()) {
        json_object* offer = json_object_new_object();
        Set(offer, "subject", product.title);
        json_object_object_add(offer, "productFeatureList", json_object_new_array());
        json_object_object_add(offer, "imageList", json_object_new_array());
        json_object_array_add(products, offer);
    }
    json_object_object_add(seed.get(), "products", products);

    json_object* carriers = json_object_new_array();
    const char* names[][3] = {{"1", "圆通速递", "YTO"},   {"2", "中通快递", "ZTO"}, {"3", "申通快递", "STO"},
                              {"4", "韵达快递", "YUNDA"}, {"7", "顺丰速运", "SF"},  {"8", "其他", "OTHER"}};
    for (const auto& name : names) {
        json_object* carrier = json_object_new_object();
        Set(carrier, "id", name[0]);
        Set(carrier, "companyName", name[1]);
        Set(carrier, "companyNo", name[2]);
        // The phone text is built from the carrier id.
        Set(carrier, "companyPhone", "95" + std::string(name[0]) + "311");
        json_object_array_add(carriers, carrier);
    }
    json_object_object_add(seed.get(), "carriers", carriers);
    // SimState::UpdateVersion returns this value, and uses the same text as its fallback.
    Set(seed.get(), "updateVersion", "1.00.00(1005)");
    return seed;
}

}  // namespace sim
