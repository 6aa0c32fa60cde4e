// liboa-sound.so: Qt Multimedia's sound effect behind one exported function.
#include <QSoundEffect>
#include <QUrl>

#include "gui/shell/Sound.h"

extern "C" Q_DECL_EXPORT QObject* OaNewSoundEffect(const QString& file, QObject* parent) {
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl::fromLocalFile(file));
    return effect;
}
