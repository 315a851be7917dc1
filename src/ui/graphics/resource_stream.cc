/*
 * Copies an RT_RCDATA resource of the executable into movable global memory and wraps it in an
 * IStream that owns that memory.
 */
#include "ui/graphics/resource_stream.h"

#include <cstring>
#include <string_view>

#include "base/resource_util.h"

namespace lite {

ScopedComPtr<IStream> OpenResourceStream(int id) {
  const std::string_view bytes =
      FindResourceBytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), RT_RCDATA);
  // An absent or empty resource gives no stream.
  if (bytes.empty()) return ScopedComPtr<IStream>();
  ScopedHGlobal block(::GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  void* data = block ? ::GlobalLock(block.get()) : nullptr;
  if (!data) return ScopedComPtr<IStream>();
  std::memcpy(data, bytes.data(), bytes.size());
  ::GlobalUnlock(block.get());
  ScopedComPtr<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(block.get(), TRUE, stream.receive()))) {
    return ScopedComPtr<IStream>();
  }
  // Released only once the stream exists with delete-on-release set; on any earlier failure
  // ScopedHGlobal frees the block.
  block.release();  // the stream frees it now
  return stream;
}

}  // namespace lite
