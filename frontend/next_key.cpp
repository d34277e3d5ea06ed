// The front end's wait for a key (frontend/next_key.h).

#include "frontend/next_key.h"

namespace orv {

std::string NextKey(Machine& m) {
  for (;;) {
    std::string key = m.ReadKey();
    if (!key.empty()) return key;
  }
}

}  // namespace orv
