#pragma once
// Where the main menu's pictures lie in menufont.ary: the highlighted
// picture of each of the four entries, then the plain ones, one after the
// other without gaps. Each picture's image array has the range of element
// numbers that its words fill, and its image starts at the range's first
// element. The shared arrays, the loading, the menu, the asset maker and
// the tests take the numbers from here.

namespace orv::menu_pictures {

inline constexpr int kEntries = 4;
// Entry n (1 to 4) at index n - 1.
inline constexpr int kMarkFirst[kEntries] = {0, 2432, 4172, 5886};
inline constexpr int kItemFirst[kEntries] = {8188, 10710, 12529, 14429};
// The last element of the file, that of the plain picture of entry 4.
inline constexpr int kLastElement = 16937;

// Each range ends just before the next one begins.
constexpr int MarkLast(int i) {
  return i + 1 < kEntries ? kMarkFirst[i + 1] - 1 : kItemFirst[0] - 1;
}
constexpr int ItemLast(int i) {
  return i + 1 < kEntries ? kItemFirst[i + 1] - 1 : kLastElement;
}

// The words of each picture's range, which its image must fill exactly.
constexpr int MarkWords(int i) { return MarkLast(i) - kMarkFirst[i] + 1; }
constexpr int ItemWords(int i) { return ItemLast(i) - kItemFirst[i] + 1; }

static_assert(kMarkFirst[0] == 0, "the file's first element is element 0");

}  // namespace orv::menu_pictures
