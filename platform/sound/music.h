#pragma once
// The music-string reader: a string of play commands becomes notes and
// rests, while its other commands change the music state as they go by.

#include <functional>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace orv {

// One note or rest as a music string asks for it.
struct MusicNote {
  int frequency = 0;  // Hz; 0 for a rest
  int length = 4;     // 1 whole, 2 half, 4 quarter ... 64
  int dots = 0;
};

// Reads `music` from left to right, applying its commands to `state` and
// handing each note or rest to `play` as soon as it is read. A faulty
// command raises run-time error 5; what came before it has been handed on.
void ReadMusic(const std::string& music, MusicState& state,
               const std::function<void(const MusicNote&)>& play);

// The frequency of `semitone` (0 = C ... 11 = B) in `octave` (0-6).
int NoteFrequency(int octave, int semitone);

// What a note or rest puts in the queue under the current tempo and
// articulation: a tone and maybe a gap, or one rest; nothing when its
// length rounds to 0. Error 5 when the dots make it too long.
struct QueuedPart {
  SoundKind kind;
  int frequency;
  int ticks;
};
std::vector<QueuedPart> NoteParts(const MusicNote& note, const MusicState& state);

}  // namespace orv
