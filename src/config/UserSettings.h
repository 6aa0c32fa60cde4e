#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <utility>

#include "config/EwaybillConfig.h"
#include "config/IniFile.h"

namespace oa {

class RunDirectory;

// Where a user's orders live: the SQLite file in the user's folder (the default), or a MariaDB database named
// by a profile of 服务器.ini, which several packing stations share.
struct StoreChoice {
    bool shared = false;
    QString profile_name;
};

// 用户/<name>/默认设置.ini, one user's own settings. This is the only code that reads or writes the file, and
// every key is spelled in UserSettings.cpp. The file holds a password that can be read back, so it is
// written readable by its owner only. A user name that cannot be a folder gives an object that reads
// nothing and saves nowhere.
class UserSettings {
  public:
    UserSettings(const RunDirectory& run_dir, const QString& user);

    bool Save() const;

    // The waybill window: its printer and template position, its last offsets (millimetres as typed), the
    // offsets kept per printer, and the merge mode ("真" or absent, else "假").
    QString WaybillPrinter() const;
    int WaybillTemplatePosition() const;
    void SetWaybillPrinter(const QString& printer, int template_position);
    std::pair<QString, QString> LastOffsets() const;
    void SetLastOffsets(const QString& x, const QString& y);
    std::optional<std::pair<QString, QString>> PrinterOffsets(const QString& printer) const;
    void SetPrinterOffsets(const QString& printer, const QString& x, const QString& y);
    bool MergeWaybills() const;
    void SetMergeWaybills(bool merge);

    // The delivery-note window.
    QString DeliveryNotePrinter() const;
    void SetDeliveryNotePrinter(const QString& printer);
    bool MergeDeliveryNotes() const;
    void SetMergeDeliveryNotes(bool merge);
    bool DeliveryNotePictures() const;
    void SetDeliveryNotePictures(bool pictures);

    StoreChoice Store() const;
    void SetStore(const StoreChoice& choice);

    // The position of the default sender among the sender profiles.
    int DefaultSender() const;
    void SetDefaultSender(int position);
    // The sender profile a shop prints under where it has its own ("店铺发件人", by shop key); empty: the one
    // chosen for the run.
    QString ShopSender(const QString& shop) const;
    QHash<QString, QString> ShopSenders() const;
    // False for a shop key the file could not hold as a key.
    bool SetShopSender(const QString& shop, const QString& profile);

    // The remembered password, in its enciphered form, and whether it is remembered.
    bool RemembersPassword() const;
    QString RememberedPasswordText() const;
    void SetRemembered(bool remember, const QString& enciphered);
    void SetRememberFlag(bool remember);

    // Electronic waybills: section [电子面单] and one section [电子面单-<cp_code>] per carrier.
    EwaybillConfig Ewaybill() const;
    void SetEwaybill(const EwaybillConfig& config);

  private:
    QString path_;
    QString user_;
    IniDocument ini_;
};

}  // namespace oa
