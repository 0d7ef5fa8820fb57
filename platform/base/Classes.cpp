/*
 * Holds TStringList's bounds-checked indexed read, which throws an Exception naming the index
 * instead of reading past the vector.
 */
#include "platform/base/Classes.h"

#include <string>

#include "platform/base/Exception.h"

const AnsiString& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index " + std::to_string(index) + " is out of range");
  return items_[static_cast<size_t>(index)];
}
