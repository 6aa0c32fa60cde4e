#include "gui/shell/Sound.h"

#include <QFile>
#include <QObject>
#include <QVariant>

#include "common/PrivateLibrary.h"

namespace oa {

Sound::Sound(const QString& file, QObject* parent) {
    if (!QFile::exists(file)) return;
    QString why;
    const auto make = reinterpret_cast<NewSoundEffectFunction>(
        ResolvePrivateSymbol(QStringLiteral("sound"), kNewSoundEffectSymbol, &why));
    if (!make) {
        qWarning("sounds are off: %s", qUtf8Printable(why));
        return;
    }
    effect_ = make(file, parent);
}

void Sound::Play(double volume) {
    if (!effect_ || volume <= 0) return;
    effect_->setProperty("volume", volume);
    QMetaObject::invokeMethod(effect_, "play");
}

}  // namespace oa
