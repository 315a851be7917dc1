/*
 * Finds one string in the executable's string table for a chosen language. It locates the string's
 * 16-string block with FindResourceExW, then walks the counted strings inside that block.
 */
#include "ui/graphics/resource_strings.h"

#include <windows.h>

namespace lite {
namespace {

// String tables are stored in blocks of 16 counted strings.
bool FindInBlock(HMODULE module, WORD language, int string_id, std::wstring* text) {
  // Block numbers start at 1: string 35 lies in block 3, at index 3.
  const WORD block = static_cast<WORD>(string_id / 16 + 1);
  HRSRC resource = ::FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(block), language);
  if (!resource) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const auto* data = static_cast<const wchar_t*>(loaded ? ::LockResource(loaded) : nullptr);
  if (!data) return false;
  const wchar_t* end = data + ::SizeofResource(module, resource) / sizeof(wchar_t);
  for (int index = 0; index < string_id % 16; ++index) {
    if (data >= end) return false;
    // Each entry is a length word followed by that many characters, with no terminator.
    data += 1 + *data;
  }
  // A zero-length or truncated entry counts as absent, and |text| is left untouched.
  if (data >= end || *data == 0 || data + 1 + *data > end) return false;
  text->assign(data + 1, *data);
  return true;
}

}  // namespace

std::wstring LoadUiString(int string_id, uint32_t language_id) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  std::wstring text;
  FindInBlock(module, static_cast<WORD>(language_id), string_id, &text);
  return text;
}

}  // namespace lite
