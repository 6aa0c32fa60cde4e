#pragma once

#include <QString>
#include <functional>

namespace oa {

class HttpClient;
struct Endpoints;

// The memo text written after a waybill was printed: the memo, five blanks, "已打印：", carrier, waybill.
QString PrintedMemoText(const QString& memo, const QString& carrier, const QString& waybill_number);
// tradeId=…&remarkIcon=…&remark=<every UTF-8 byte of the memo as %XX>
QString MemoRequestBody(const QString& order_number, const QString& flag, const QString& memo);

enum class MemoAnswer { kDone, kNotLoggedIn, kNoAnswer };
// "true" in the answer is done, else "false" asks for the platform login; an answer with neither (no
// network, an error page) is no answer, and the seller must not believe the memo is on the platform.
MemoAnswer ClassifyMemoAnswer(const QString& answer);

inline const QString kMemoLoginNeededText = QStringLiteral(
    "修改卖家备注失败！请在弹出的网页框中登陆阿里账户，\r\n登陆成功后，关闭网页框并重新上传。");

// Changes the seller memo on the platform's seller web pages, authenticated by the login cookies of the
// platform login window (shared cookie jar).
class SellerMemoClient {
  public:
    SellerMemoClient(HttpClient& http, const Endpoints& endpoints);

    QString MemoAddress() const;
    // PlatformMemoUpdate: the answer text.
    QString PlatformMemoUpdate(const QString& order_number, const QString& flag, const QString& memo);

    // The memo step after printing one order: send the printed memo with flag 3; when the platform answers
    // "false", ask the user to log in (ask_login shows the message and brings up the login window) and
    // send the same request once more. Returns the first answer's meaning.
    MemoAnswer UpdateAfterPrint(const QString& order_number, const QString& memo, const QString& carrier,
                                const QString& waybill_number, const std::function<void()>& ask_login);

  private:
    HttpClient& http_;
    const Endpoints& endpoints_;
};

}  // namespace oa
