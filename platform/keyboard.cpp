// Placeholder: the keyboard is being written.
#include "platform/keyboard.h"

namespace orv {

Keyboard::Keyboard() {}
void Keyboard::Press(uint8_t, bool, std::optional<uint8_t>, Nanos) {}
void Keyboard::Release(uint8_t, bool) {}
void Keyboard::ReleaseAll() {}
void Keyboard::Update(Nanos) {}
// With kForever as the answer, a caller that takes the earlier of this and its own deadline keeps
// its own.
Nanos Keyboard::NextRepeat() const { return kForever; }
// Both times are in Nanos and are kept as given, without a range check.
void Keyboard::SetTypematic(Nanos d, Nanos i) { typematic_delay_ = d; typematic_interval_ = i; }
std::string Keyboard::ReadKey() { return ""; }
std::optional<char> Keyboard::ReadCharacter() { return std::nullopt; }
bool Keyboard::HasKey() const { return false; }
void Keyboard::DefineKey(int, int, int) {}
void Keyboard::SetHandler(int, std::function<void()>) {}
void Keyboard::EnableKey(int) {}
void Keyboard::DisableKey(int) {}
void Keyboard::HoldKey(int) {}
void Keyboard::QueueMarkedSlots() {}
int Keyboard::TakeEvent() { return 0; }
void Keyboard::BeginHandler(int) {}
void Keyboard::EndHandler(int) {}
// The function is static because a reference to it is returned and must outlive the call. It holds
// an empty lambda, as calling a std::function without a target throws std::bad_function_call.
const std::function<void()>& Keyboard::Handler(int) const { static std::function<void()> f = [] {}; return f; }

}  // namespace orv
