// orvantis-speaker.wasm: the page's speaker for its AudioWorklet
// (site/orvantis-speaker.js), a module of its own beside the program's.

#include <emscripten.h>

#include <vector>

#include "platform/web/worklet_speaker.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE orv::WorkletSpeaker* orv_speaker_new(int sample_rate) {
  return new orv::WorkletSpeaker(sample_rate);
}

// Room for `count` numbers of forwarded entries, which the worklet fills.
EMSCRIPTEN_KEEPALIVE double* orv_speaker_room(int count) {
  static std::vector<double> room;
  room.resize(static_cast<size_t>(count > 0 ? count : 1));
  return room.data();
}

EMSCRIPTEN_KEEPALIVE void orv_speaker_take(orv::WorkletSpeaker* speaker, int cleared,
                                           const double* entries, int count) {
  speaker->Take(cleared != 0, entries, count);
}

EMSCRIPTEN_KEEPALIVE const float* orv_speaker_render(orv::WorkletSpeaker* speaker, int frames) {
  return speaker->Render(frames);
}

EMSCRIPTEN_KEEPALIVE int orv_speaker_resting(orv::WorkletSpeaker* speaker) {
  return speaker->Resting() ? 1 : 0;
}

}
