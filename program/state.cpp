// The shared state: the menu pictures' index ranges, and the element a file's number goes to.

#include "program/state.h"

#include "frontend/menu_pictures.h"

namespace orv {

namespace {

// The element ranges of the menu pictures, as menufont.ary fills them.
ImageArray MenuMark(int i) {
  return ImageArray{menu_pictures::kMarkFirst[i], menu_pictures::MarkLast(i)};
}
ImageArray MenuItem(int i) {
  return ImageArray{menu_pictures::kItemFirst[i], menu_pictures::ItemLast(i)};
}

}  // namespace

SharedState::SharedState(Machine& m)
    : machine(m),
      MenuMarkImage{MenuMark(0), MenuMark(1), MenuMark(2), MenuMark(3)},
      MenuItemImage{MenuItem(0), MenuItem(1), MenuItem(2), MenuItem(3)} {}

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
