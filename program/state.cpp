// The shared state: the menu pictures' index ranges, and the element a file's number goes to.

#include "program/state.h"

namespace orv {

namespace {

// The element ranges of the menu pictures, as menufont.ary fills them.
constexpr int kMenuMarkFirst[4] = {0, 2432, 4172, 5886};
constexpr int kMenuMarkLast[4] = {2431, 4171, 5885, 8187};
constexpr int kMenuItemFirst[4] = {8188, 10710, 12529, 14429};
constexpr int kMenuItemLast[4] = {10709, 12528, 14428, 16937};

}  // namespace

SharedState::SharedState(Machine& m)
    : machine(m),
      MenuMarkImage{ImageArray{kMenuMarkFirst[0], kMenuMarkLast[0]},
                    ImageArray{kMenuMarkFirst[1], kMenuMarkLast[1]},
                    ImageArray{kMenuMarkFirst[2], kMenuMarkLast[2]},
                    ImageArray{kMenuMarkFirst[3], kMenuMarkLast[3]}},
      MenuItemImage{ImageArray{kMenuItemFirst[0], kMenuItemLast[0]},
                    ImageArray{kMenuItemFirst[1], kMenuItemLast[1]},
                    ImageArray{kMenuItemFirst[2], kMenuItemLast[2]},
                    ImageArray{kMenuItemFirst[3], kMenuItemLast[3]}} {}

int16_t& MenuFontElement(SharedState& s, int n) {
  for (ImageArray& a : s.MenuMarkImage)
    if (a.Contains(n)) return a[n];
  for (ImageArray& a : s.MenuItemImage)
    if (a.Contains(n)) return a[n];
  Fail(kSubscriptOutOfRange);
}

int16_t& ShipsElement(SharedState& s, int n) {
  for (ImageArray* a : {&s.PlayerImage, &s.Enemy1Image, &s.Enemy2Image})
    if (a->Contains(n)) return (*a)[n];
  Fail(kSubscriptOutOfRange);
}

}  // namespace orv
