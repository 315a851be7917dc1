/*
 * Builds an off-screen drawing surface. It makes a memory context against a reference context,
 * creates a bitmap for it and selects that bitmap in, remembering the object it replaced. The
 * destructor and TakeBitmap both put that object back, so the bitmap is never freed or handed over
 * while still selected.
 */
#include "ui/graphics/memory_canvas.h"

#include <utility>

namespace lite {

MemoryCanvas::MemoryCanvas(HDC reference, int width, int height, Format format)
    : width_(width), height_(height) {
  // A zero or negative size leaves the canvas invalid, with no context at all.
  if (width <= 0 || height <= 0) return;
  dc_.reset(::CreateCompatibleDC(reference));
  if (!dc_) return;
  if (format == Format::kArgb) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Only kArgb sets pixels_; the other formats leave it null.
    if (bitmap_) pixels_ = static_cast<uint32_t*>(bits);
  } else if (reference) {
    bitmap_.reset(::CreateCompatibleBitmap(reference, width, height));
  } else {
    // Not the new memory context: it holds a one-pixel monochrome bitmap.
    ScopedGetDc screen(nullptr);
    bitmap_.reset(::CreateCompatibleBitmap(screen.get(), width, height));
  }
  // previous_ doubles as the validity flag: it stays null when either the context or the bitmap
  // could not be made.
  if (bitmap_) previous_ = ::SelectObject(dc_.get(), bitmap_.get());
}

MemoryCanvas::~MemoryCanvas() {
  if (previous_) ::SelectObject(dc_.get(), previous_);
}

ScopedBitmap MemoryCanvas::TakeBitmap() {
  if (previous_) ::SelectObject(dc_.get(), previous_);
  previous_ = nullptr;
  pixels_ = nullptr;
  return std::move(bitmap_);
}

}  // namespace lite
