// Placeholder: rendering is being written.
#include "platform/render.h"

#include "platform/display.h"

namespace orv {

RgbImage RenderScreen(const Display&, bool) { return RgbImage{320, 200, std::vector<uint8_t>(320 * 200 * 3)}; }
std::string TextScreenAsUtf8(const Display&) { return ""; }
bool WritePng(const std::string&, const RgbImage&) { return false; }

}  // namespace orv
