/*
 * Wraps a GDI+ image in a reference-counted holder so that copies of ResourceBitmap share one
 * decoded image, and pairs it with a factor that turns image pixels into logical pixels. Loading
 * goes from a resource id, through OpenResourceStream and GdipLoadImageFromStreamICM, to a new
 * holder that Reset installs after dropping the old reference. Width, Height and DrawImage all
 * convert through the factor. Reduced redraws the image into a bitmap of its logical size, so the
 * copy's factor is 1.
 */
#include "ui/graphics/resource_bitmap.h"

#include <gdiplus.h>

#include <new>

#include "base/scoped_gdi.h"
#include "base/scoped_generic.h"
#include "logging/log_record.h"
#include "ui/graphics/resource_stream.h"
#include "ui/graphics/scale_factor.h"

namespace lite {

namespace gdip = Gdiplus::DllExports;

// The shared image. Allocated from GDI+'s own heap like the image it holds;
// the count is atomic because copies may be dropped on other threads.
struct SharedImage {
  LONG references;
  Gdiplus::GpImage* image;
};

namespace {

struct GraphicsTraits {
  static Gdiplus::GpGraphics* InvalidValue() { return nullptr; }
  static bool IsValid(Gdiplus::GpGraphics* graphics) { return graphics != nullptr; }
  static void Free(Gdiplus::GpGraphics* graphics) { gdip::GdipDeleteGraphics(graphics); }
};
using ScopedGraphics = ScopedGeneric<Gdiplus::GpGraphics*, GraphicsTraits>;

// Owns |image| from here on; null when the holder cannot be allocated.
SharedImage* NewHolder(Gdiplus::GpImage* image) {
  // The holder comes from GdipAlloc and DropReference frees it with GdipFree; on failure the image
  // is disposed here, so the caller never has to.
  void* memory = gdip::GdipAlloc(sizeof(SharedImage));
  if (!memory) {
    gdip::GdipDisposeImage(image);
    return nullptr;
  }
  // Placement new starts the count at 1: the reference that Reset takes over.
  return new (memory) SharedImage{1, image};
}

void AddReference(SharedImage* holder) {
  if (holder) ::InterlockedIncrement(&holder->references);
}

void DropReference(SharedImage* holder) {
  // Only the call that brings the count to zero disposes the image and frees the holder; the
  // interlocked decrement keeps two threads from both seeing zero.
  if (!holder || ::InterlockedDecrement(&holder->references) != 0) return;
  gdip::GdipDisposeImage(holder->image);
  gdip::GdipFree(holder);
}

}  // namespace

ResourceBitmap::ResourceBitmap(const ResourceBitmap& other)
    : holder_(other.holder_), factor_(other.factor_) {
  AddReference(holder_);
}

ResourceBitmap& ResourceBitmap::operator=(const ResourceBitmap& other) {
  // The new reference is taken before Reset drops the old one, so assigning an object to itself
  // never frees the shared image in between.
  AddReference(other.holder_);
  Reset(other.holder_, other.factor_);
  return *this;
}

ResourceBitmap::~ResourceBitmap() {
  DropReference(holder_);
}

void ResourceBitmap::Reset(SharedImage* holder, double factor) {
  DropReference(holder_);
  holder_ = holder;
  // An empty object always gets factor 1.0, whatever was passed.
  factor_ = holder ? factor : 1.0;
}

bool ResourceBitmap::LoadScaled(int id, int high_resolution_id) {
  // At scale 1.5 with a high-resolution id, the image is loaded with factor 1.5 / 2 = 0.75, which
  // draws twice the pixels at three quarters of their size. At scale 1.0 the normal image is used
  // with factor 1.0.
  if (ScaleFactor() != 1.0 && high_resolution_id != 0) return Load(high_resolution_id, 2);
  return Load(id, 1);
}

// static
ResourceBitmap ResourceBitmap::Scaled(int id, int high_resolution_id) {
  ResourceBitmap picture;
  picture.LoadScaled(id, high_resolution_id);
  return picture;
}

bool ResourceBitmap::Load(int id, int divisor) {
  const ScopedComPtr<IStream> stream = OpenResourceStream(id);
  if (!stream) {
    PLOG(ERROR, "Load") << "Failed to create the resource " << id << " stream";
    return false;
  }
  return Load(stream.get(), ScaleFactor() / divisor);
}

bool ResourceBitmap::Load(IStream* stream, double factor) {
  Gdiplus::GpImage* image = nullptr;
  SharedImage* holder = nullptr;
  // holder stays null both when decoding fails and when NewHolder cannot allocate; either way the
  // current image and factor are kept.
  if (gdip::GdipLoadImageFromStreamICM(stream, &image) == Gdiplus::Ok) holder = NewHolder(image);
  if (!holder) {
    PLOG(ERROR, "Load") << "Failed to load a bitmap";
    return false;
  }
  Reset(holder, factor);
  return true;
}

// static
ResourceBitmap ResourceBitmap::FromBitmapHandle(HBITMAP bitmap) {
  ResourceBitmap result;
  const ScopedBitmap copy(
      static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE)));
  if (!copy) {
    PLOG(ERROR, "ResourceBitmap") << "Failed to construct a ResourceBitmap from HBITMAP";
    return result;
  }
  Gdiplus::GpBitmap* image = nullptr;
  if (gdip::GdipCreateBitmapFromHBITMAP(copy.get(), nullptr, &image) == Gdiplus::Ok) {
    // A null holder from NewHolder leaves result empty.
    result.Reset(NewHolder(image), 1.0);
  }
  return result;
}

ResourceBitmap ResourceBitmap::Reduced() const {
  // Only an image with more pixels than its logical size (factor below 1) is reduced; otherwise
  // the copy returned shares the same image.
  if (!holder_ || factor_ >= 1.0) return *this;
  const int width = Width();
  const int height = Height();
  // Width and Height are already logical: a 400-pixel-wide image at factor 0.75 gives a bitmap 300
  // pixels wide.
  if (width <= 0 || height <= 0) return *this;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) !=
      Gdiplus::Ok) {
    return *this;
  }
  SharedImage* holder = NewHolder(bitmap);
  // NewHolder has already disposed the new bitmap when it fails.
  if (!holder) return *this;
  ResourceBitmap result;
  // result owns the new bitmap from here, so each early return below frees it when result goes out
  // of scope.
  result.Reset(holder, 1.0);
  // Declared after result, so the graphics context is deleted before the bitmap it draws on.
  ScopedGraphics graphics;
  if (gdip::GdipGetImageGraphicsContext(bitmap, graphics.receive()) != Gdiplus::Ok) return *this;
  gdip::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBicubic);
  gdip::GdipSetPixelOffsetMode(graphics.get(), Gdiplus::PixelOffsetModeHalf);
  UINT source_width = 0, source_height = 0;
  gdip::GdipGetImageWidth(holder_->image, &source_width);
  gdip::GdipGetImageHeight(holder_->image, &source_height);
  // The whole source image is drawn into the whole logical-size bitmap.
  if (gdip::GdipDrawImageRectRectI(graphics.get(), holder_->image, 0, 0, width, height, 0, 0,
                                   static_cast<INT>(source_width),
                                   static_cast<INT>(source_height), Gdiplus::UnitPixel, nullptr,
                                   nullptr, nullptr) != Gdiplus::Ok) {
    return *this;
  }
  return result;
}

int ResourceBitmap::Width() const {
  UINT pixels = 0;
  if (holder_) gdip::GdipGetImageWidth(holder_->image, &pixels);
  // Truncates: 401 pixels at factor 0.75 give 300.
  return static_cast<int>(pixels * factor_);
}

int ResourceBitmap::Height() const {
  UINT pixels = 0;
  if (holder_) gdip::GdipGetImageHeight(holder_->image, &pixels);
  return static_cast<int>(pixels * factor_);
}

void ResourceBitmap::DrawImage(HDC dc, int x, int y, int width, int height, int source_x,
                               int source_y, int source_width, int source_height) const {
  if (!holder_) return;
  ScopedGraphics graphics;
  // Each call makes and deletes its own GDI+ graphics on dc; if that fails, nothing is drawn.
  if (gdip::GdipCreateFromHDC(dc, graphics.receive()) != Gdiplus::Ok) return;
  // Logical source coordinates back to image pixels.
  auto pixels = [this](int logical) { return static_cast<Gdiplus::REAL>(logical / factor_); };
  auto real = [](int value) { return static_cast<Gdiplus::REAL>(value); };
  gdip::GdipDrawImageRectRect(graphics.get(), holder_->image, real(x), real(y), real(width),
                              real(height), pixels(source_x), pixels(source_y),
                              pixels(source_width), pixels(source_height), Gdiplus::UnitPixel,
                              nullptr, nullptr, nullptr);
}

}  // namespace lite
