#pragma once

#include <QString>

class QObject;

namespace oa {

// A short sound from a .wav file, played through Qt Multimedia in the program's library liboa-sound.so,
// loaded when the first sound is made: a start that plays nothing maps neither Qt Multimedia nor the
// sound server's libraries. Silent when the file or the library is missing.
class Sound {
  public:
    Sound(const QString& file, QObject* parent);
    // volume from 0 (silent, nothing played) to 1.
    void Play(double volume = 1.0);

  private:
    QObject* effect_ = nullptr;  // a QSoundEffect, a child of the parent
};

// What liboa-sound.so exports under kNewSoundEffectSymbol: a QSoundEffect with its source set.
using NewSoundEffectFunction = QObject* (*)(const QString& file, QObject* parent);
inline constexpr char kNewSoundEffectSymbol[] = "OaNewSoundEffect";

}  // namespace oa
