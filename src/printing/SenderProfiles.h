#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

class RunDirectory;

// One sender profile: the section of "发件人信息.ini" named after the sender, its twelve keys.
struct SenderProfile {
    QString name;  // the section name; key 姓名 repeats it
    QString province;
    QString city;
    QString district;
    QString company;
    QString street;
    QString postcode;
    QString phone;
    QString mobile;
    QString origin;
    QString custom1;
    QString custom2;
    QString custom3;
};

// The user's sender profiles ("发件人信息.ini") and which one is the default (user settings "默认发件人" /
// "姓名", a position from 0). A name the file could not read back as itself ("[", "]", "=", a leading ";") is
// refused rather than stored: it would become another profile's section.
class SenderProfiles {
  public:
    SenderProfiles(const RunDirectory& run_dir, const QString& user);

    QStringList Names() const;  // in file order
    SenderProfile Read(const QString& name) const;
    // "确定": writes the profile (its name first) and makes the position the list had before it the
    // default. False when the name is empty or one the file cannot hold.
    bool Save(const SenderProfile& profile);
    bool Remove(const QString& name);
    int DefaultPosition() const;  // absent: 0
    // The default profile, or none when the position is past the list.
    QString DefaultName() const;

    static bool IsUsableName(const QString& name) { return IsIniSafeName(name); }

  private:
    QString path_;
    RunDirectory run_dir_;
    QString user_;
};

// The sender parameters of each shop printing under a profile of its own, by shop key: what a run across
// shops puts on that shop's waybills instead of the run's sender.
QHash<QString, QList<QPair<QString, QString>>> ShopSenderParameters(const RunDirectory& run_dir,
                                                                    const QString& user);

// The nine lines of the sender text, joined by "\r\n".
QString SenderText(const SenderProfile& profile);
// The thirteen template parameters of a sender, 发件人姓名 to 发件人自定义3.
QList<QPair<QString, QString>> SenderParameters(const SenderProfile& profile);

}  // namespace oa
