#pragma once

#include <QString>
#include <QStringList>

namespace oa {

// A name that can stand as one folder or file name below the run directory: not empty, no separator,
// not "." or "..", no control character. User names and template names are outside input.
bool IsSafePathComponent(const QString& name);

// The folder holding "配置文件/", "快递模板/" and "用户/", and the catalogue of every file in it.
class RunDirectory {
  public:
    RunDirectory() = default;
    explicit RunDirectory(QString root);

    const QString& Root() const { return root_; }
    QString Path(const QString& relative) const;

    QString ConfigDir() const;          // 配置文件/
    QString AccountsIni() const;        // 配置文件/配置文件.ini: one section per remembered account
    QString GlobalSettingsIni() const;  // 配置文件/默认设置.ini
    QString UpdateIni() const;          // 配置文件/软件升级.ini
    QString UnsentPrintsFile() const;   // 配置文件/未送出的打印.txt
    QString ServerIni() const;          // 配置文件/服务器.ini
    QString WaybillNumberIni() const;   // 配置文件/快递单.ini
    QString TemplateDatabase() const;   // 配置文件/Database.db
    QString DeliveryNotePlainTemplate() const;    // 配置文件/发货单 - 无图.grf
    QString DeliveryNotePictureTemplate() const;  // 配置文件/发货单 - 有图.grf
    QString PickingListTemplate() const;          // 配置文件/拿货单.grf
    QString IconFile() const;                     // 配置文件/图标/orderassistant.png
    QString AboutPicture() const;                 // 配置文件/图标/about.png
    QString WaybillBaseTemplate() const;          // 配置文件/快递单模板.grf
    // 配置文件/电子面单 <size>.grf, the electronic waybill's label of that size ("76x130", "100x180"); empty
    // for another size.
    QString LabelTemplate(const QString& size) const;

    QString WaybillTemplateDir() const;                  // 快递模板/
    QString WaybillTemplate(const QString& name) const;  // 快递模板/<name>.grf; empty for an unsafe name
    QString CarrierIni() const;                          // 快递模板/快递公司.ini
    QString WaybillTemplateIni() const;                  // 快递模板/快递模板.ini

    QString UsersDir() const;  // 用户/
    // 用户/<user>/ with a trailing separator; empty for a name that is not a safe folder name.
    QString UserFolder(const QString& user) const;
    QString UserDatabase(const QString& user) const;     // <UserFolder>Database.db
    QString UserSettingsIni(const QString& user) const;  // <UserFolder>默认设置.ini
    QString SenderIni(const QString& user) const;        // <UserFolder>发件人信息.ini
    QString ShortNameIni(const QString& user) const;     // <UserFolder>宝贝简称.ini
    // <UserFolder>店铺授权.ini: the authorisations of the seller's added shops, owner-only.
    QString ShopTokenIni(const QString& user) const;

    QString ShipmentLog() const;                   // Log.txt
    QString RefundLog(const QString& user) const;  // Log-<user>.txt; empty for an unsafe name

  private:
    QString InUserFolder(const QString& user, const QString& file) const;
    QString root_;
};

// Where the program's shipped files ("配置文件/", "快递模板/") are: beside the executable in a build
// tree, else the installed data folder.
QString ShareDirectory(const QString& executable_dir);

// Lays the shipped files into root: a missing one is copied, a copy nobody changed follows a newer shipped
// version, a changed one is kept; newer_shipped gets each changed template (its path below root) whose
// shipped version is newer, once per version. False when something could not be laid in.
bool SeedRunDirectory(const QString& root, const QString& share_dir, QStringList* newer_shipped = nullptr);

// The run directory for this process: "--root DIR" when given; else the executable's folder when it is
// writable and holds "配置文件/"; else a per-user data folder. The shipped files are laid in
// (SeedRunDirectory). Returns an empty root and sets error when no folder can be used.
RunDirectory ChooseRunDirectory(const QStringList& arguments, const QString& executable_dir,
                                const QString& user_data_dir, QString* error,
                                QStringList* newer_shipped = nullptr);

}  // namespace oa
