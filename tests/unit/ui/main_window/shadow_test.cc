// The two layered shadows. Xvfb composes no alpha, so the windows are
// checked by their place and styles, and the pictures by the pixels of the
// bitmaps they are made from.
#include <gtest/gtest.h>

#include <string>

#include "ui/controls/shadow_window.h"
#include "ui/graphics/resource_bitmap.h"
#include "ui/graphics/scale_factor.h"
#include "ui/main_window/main_window_shadow.h"
#include "ui/ui_test_resources.h"
#include "ui/ui_test_support.h"

namespace lite {
namespace {

// Compares the window's rectangle, as WindowRect reports it, with the expected one through
// EqualRect, so all four edges must match exactly; on a mismatch the message shows the actual
// corners as "left,top - right,bottom".
void ExpectWindowRect(HWND window, const RECT& expected) {
  const RECT actual = WindowRect(window);
  EXPECT_TRUE(::EqualRect(&actual, &expected))
      << actual.left << "," << actual.top << " - " << actual.right << "," << actual.bottom;
}

// Reads the class name into a zero-filled 64-character buffer, so the result is always terminated;
// a longer name would be cut to fit.
std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

TEST(MainWindowShadowTest, DrawsEachPieceIntoItsRectangle) {
  ScopedScaleFactorForTesting scale(1.0);
  // The canvas below is 26 x 18, which is 20 + 2·3 by 12 + 2·3, the size given here plus the third
  // argument on each side.
  auto pieces = MainWindowShadowPieces(20, 12, 3);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Piece i now draws the test resource IDR_TEST_PIECE_FIRST + i, whose colour the checks below
    // expect to be kPieceColours[i].
    pieces[i].image_id = IDR_TEST_PIECE_FIRST + static_cast<int>(i);
  }
  TestCanvas canvas(26, 18);
  DrawShadowPieces(canvas.dc(), pieces);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const RECT& rect = pieces[i].rect;
    // The middle of the piece's rectangle, rounded down by integer division: a rectangle {0, 0, 3,
    // 3} gives (1, 1), which stays inside even a 3-pixel band.
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    SCOPED_TRACE("piece " + std::to_string(i));
    // Every piece but the last is expected opaque in its own colour; only the last one is half
    // transparent.
    if (i + 1 < pieces.size()) {
      EXPECT_TRUE(Near(canvas.Colour(x, y), kPieceColours[i])) << ColourText(canvas.Colour(x, y));
      EXPECT_EQ(canvas.Alpha(x, y), 255);
    } else {
      // Half transparent white over nothing: premultiplied, as a layered
      // window takes it.
      EXPECT_TRUE(Near(canvas.Colour(x, y), RGB(kLastPieceAlpha, kLastPieceAlpha,
                                                kLastPieceAlpha)))
          << ColourText(canvas.Colour(x, y));
      // Alpha may be off by 2 from kLastPieceAlpha to allow for rounding when the bitmap is
      // blended.
      EXPECT_NEAR(canvas.Alpha(x, y), kLastPieceAlpha, 2);
    }
  }
  // The window's own area stays fully transparent.
  for (int y = 6; y < 12; ++y) {
    // Raw gives the whole pixel, so 0 means neither colour nor alpha; the block checked, x 6 to 19
    // and y 6 to 11, lies inside the band of pieces.
    for (int x = 6; x < 20; ++x) EXPECT_EQ(canvas.Raw(x, y), 0u) << x << "," << y;
  }
}

// Same pieces as above, but piece 1 gets an id no test resource has: it must draw nothing while
// the others still draw.
TEST(MainWindowShadowTest, PieceWithoutImageIsLeftOut) {
  ScopedScaleFactorForTesting scale(1.0);
  auto pieces = MainWindowShadowPieces(20, 12, 3);
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].image_id = IDR_TEST_PIECE_FIRST + static_cast<int>(i);
  }
  pieces[1].image_id = 9999;  // the top edge
  TestCanvas canvas(26, 18);
  DrawShadowPieces(canvas.dc(), pieces);
  // (10, 1) lies in the top edge piece, which stays empty; (2, 2) and (23, 2) sit in the pieces on
  // each side of it and keep colours 0 and 2.
  EXPECT_EQ(canvas.Raw(10, 1), 0u);
  EXPECT_TRUE(Near(canvas.Colour(2, 2), kPieceColours[0]));
  EXPECT_TRUE(Near(canvas.Colour(23, 2), kPieceColours[2]));
}

TEST(MainWindowShadowTest, PopupAroundTheWindow) {
  struct Case {
    double scale;
    int border;
  };
  // The border grows with the scale factor: 8 at 1.0, 8 × 1.5 = 12 at 1.5.
  for (const Case& c : {Case{1.0, 8}, Case{1.5, 12}}) {
    SCOPED_TRACE(c.scale);
    ScopedScaleFactorForTesting scale(c.scale);
    ScopedWindow window(CreatePopup(RECT{200, 150, 500, 350}));
    ASSERT_TRUE(window);
    const HWND shadow = CreateMainWindowShadow(window.get());
    ASSERT_TRUE(shadow);
    // Owned rather than a child, which lets the shadow lie outside the window's rectangle.
    EXPECT_EQ(::GetWindow(shadow, GW_OWNER), window.get());
    EXPECT_EQ(ClassName(shadow), L"Static");
    // Only drawn: clicks go through it, and it never takes activation.
    const LONG_PTR own = WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
    EXPECT_EQ(::GetWindowLongPtrW(shadow, GWL_EXSTYLE) & own, own);
    const LONG_PTR style = ::GetWindowLongPtrW(shadow, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUPWINDOW | WS_VISIBLE), WS_POPUPWINDOW | WS_VISIBLE);
    // At 1.0 this is {192, 142, 508, 358}: the window's rectangle grown by the border on every
    // side.
    ExpectWindowRect(shadow, RECT{200 - c.border, 150 - c.border, 500 + c.border,
                                  350 + c.border});
    // Owned: it goes with the window.
    window.reset();
    // Windows destroys owned windows with their owner, so resetting the popup must take the shadow
    // with it.
    EXPECT_FALSE(::IsWindow(shadow));
  }
}

// The shadow comes once the window shows: the keyboard must stay with the
// window (Alt+F4 on the shadow would close the shadow alone).
TEST(MainWindowShadowTest, LeavesTheShownWindowActive) {
  ScopedScaleFactorForTesting scale(1.0);
  ScopedWindow window(CreatePopup(RECT{200, 150, 500, 350}, WS_VISIBLE));
  ASSERT_TRUE(window);
  ::SetActiveWindow(window.get());
  // Checked first, so a failure below can only come from the shadow taking activation or focus.
  ASSERT_EQ(::GetActiveWindow(), window.get());
  const HWND shadow = CreateMainWindowShadow(window.get());
  ASSERT_TRUE(shadow);
  // The shadow shows at once, yet activation and keyboard focus both stay with the window.
  EXPECT_TRUE(::IsWindowVisible(shadow));
  EXPECT_EQ(::GetActiveWindow(), window.get());
  EXPECT_EQ(::GetFocus(), window.get());
}

// Image and canvas are both 20 x 12, so each pixel outside the cleared area must come from the
// same place in the image, e.g. (4, 3) gives RGB(40, 60, 128).
TEST(ShadowWindowTest, ImageFromTheCornersWithTheDialogCleared) {
  ScopedScaleFactorForTesting scale(1.0);
  ResourceBitmap image;  // 20 x 12, pixel (x, y) is RGB(10x, 20y, 128)
  ASSERT_TRUE(image.Load(IDR_TEST_POSITIONS, 1));
  const RECT inner = {3, 2, 16, 9};
  TestCanvas canvas(20, 12);
  ShadowWindow::DrawShadowImage(canvas.dc(), image, SIZE{20, 12}, inner);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // The cleared area stops one short of inner's right and bottom: with {3, 2, 16, 9} it is x 3
      // to 14 and y 2 to 7, while column 15 and row 8 keep the image.
      const bool cleared = x >= inner.left && x < inner.right - 1 && y >= inner.top &&
                           y < inner.bottom - 1;
      if (cleared) {
        EXPECT_EQ(canvas.Raw(x, y), 0u);
      } else {
        EXPECT_EQ(canvas.Colour(x, y), RGB(10 * x, 20 * y, 128));
        EXPECT_EQ(canvas.Alpha(x, y), 255);
      }
    }
  }
}

TEST(ShadowWindowTest, SmallerWindowLosesTheImageMiddle) {
  ScopedScaleFactorForTesting scale(1.0);
  ResourceBitmap image;
  ASSERT_TRUE(image.Load(IDR_TEST_POSITIONS, 1));
  TestCanvas canvas(11, 7);
  // An empty inner rectangle clears nothing, so only how the 20 x 12 image is cut down to 11 x 7
  // is checked.
  ShadowWindow::DrawShadowImage(canvas.dc(), image, SIZE{11, 7}, RECT{0, 0, 0, 0});
  // The checks show columns 5 and up reading 9 further right (20 − 11) and rows 3 and up 5 further
  // down (12 − 7): (5, 0) reads (14, 0) and (0, 3) reads (0, 8).
  EXPECT_EQ(canvas.Colour(4, 2), RGB(40, 40, 128));    // top-left from the top-left
  EXPECT_EQ(canvas.Colour(5, 0), RGB(140, 0, 128));    // top-right from x 14
  EXPECT_EQ(canvas.Colour(10, 6), RGB(190, 220, 128)); // bottom-right corner
  EXPECT_EQ(canvas.Colour(0, 3), RGB(0, 160, 128));    // bottom-left from y 8
}

TEST(ShadowWindowTest, LayeredPopupAroundTheDialog) {
  ScopedScaleFactorForTesting scale(1.0);
  // The screen reports 32 bits per pixel here; the last test gives 16 and gets an empty window.
  ScopedScreenBits bits(32);
  ResourceBitmap image;
  ASSERT_TRUE(image.Load(IDR_TEST_POSITIONS, 1));
  ScopedWindow dialog(CreatePopup(RECT{300, 200, 400, 260}));
  HWND shadow = nullptr;
  {
    ShadowWindow window(dialog.get(), image, ShadowMargins{7, 4, 6, 8});
    shadow = window.window();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(::GetWindow(shadow, GW_OWNER), dialog.get());
    EXPECT_EQ(ClassName(shadow), L"Static");
    const LONG_PTR ex_style = ::GetWindowLongPtrW(shadow, GWL_EXSTYLE);
    const LONG_PTR wanted = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    EXPECT_EQ(ex_style & wanted, wanted);
    const LONG_PTR style = ::GetWindowLongPtrW(shadow, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS),
              WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS);
    // The margins act as left, top, right, bottom: {300 − 7, 200 − 4, 400 + 6, 260 + 8}.
    ExpectWindowRect(shadow, RECT{293, 196, 406, 268});
  }
  // The window goes with the object.
  EXPECT_FALSE(::IsWindow(shadow));
}

// At 16 bits per pixel the window is still created, but it gets the empty rectangle {0, 0, 0, 0},
// so it covers nothing on the screen.
TEST(ShadowWindowTest, StaysEmptyWithoutAlphaOnTheScreen) {
  ScopedScaleFactorForTesting scale(1.0);
  ScopedScreenBits bits(16);
  ResourceBitmap image;
  ASSERT_TRUE(image.Load(IDR_TEST_POSITIONS, 1));
  ScopedWindow dialog(CreatePopup(RECT{300, 200, 400, 260}));
  ShadowWindow window(dialog.get(), image, ShadowMargins{7, 4, 6, 8});
  ASSERT_TRUE(::IsWindow(window.window()));
  ExpectWindowRect(window.window(), RECT{0, 0, 0, 0});
}

}  // namespace
}  // namespace lite
