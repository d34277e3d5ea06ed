// Placeholder: the speaker is being written.
#include "platform/machine.h"

namespace orv {

void SoundQueue::Clear() {}
void Machine::PlayMusic(const std::string&) { Step(); }
void Machine::PlayTone(double, double) { Step(); }
void Machine::Beep() { Step(); }
void Machine::StopSound() { sound_.Clear(); }

}  // namespace orv
