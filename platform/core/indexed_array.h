#pragma once
// Arrays with their own inclusive index range, as the program declares them.

#include <cstdint>
#include <vector>

#include "platform/core/errors.h"

namespace orv {

template <typename T>
class IndexedArray {
 public:
  IndexedArray(int first, int last) { Resize(first, last); }

  // Allocates the range afresh, zero-filled; the old contents are not kept.
  void Resize(int first, int last) {
    first_ = first;
    last_ = last;
    data_.assign(last >= first ? last - first + 1 : 0, T{});
  }

  int First() const { return first_; }
  int Last() const { return last_; }
  int Size() const { return static_cast<int>(data_.size()); }
  bool Contains(int i) const { return i >= first_ && i <= last_; }

  // An index outside the range is error 9 (subscript out of range).
  T& operator[](int i) {
    if (!Contains(i)) Fail(kSubscriptOutOfRange);
    return data_[i - first_];
  }
  const T& operator[](int i) const {
    if (!Contains(i)) Fail(kSubscriptOutOfRange);
    return data_[i - first_];
  }

 private:
  int first_ = 0;
  int last_ = -1;
  std::vector<T> data_;
};

// An image array: 16-bit words holding images in the get/put layout
// (width x 8, height, then the pixel bytes two to a word, low byte first).
using ImageArray = IndexedArray<int16_t>;

}  // namespace orv
