/*
 * Checks PicturePreloader, which takes resource ids through Add before Start, decodes them on its
 * own thread, and hands each picture out through Take. Take must be given the same pair of ids
 * that Add was given. It yields what ResourceBitmap::LoadScaled yields at the current scale.
 * Anything not decoded is refused, and the caller's bitmap is left as it was.
 */
#include "ui/graphics/picture_preloader.h"

#include <gtest/gtest.h>

#include "ui/graphics/scale_factor.h"
#include "ui/ui_test_resources.h"
#include "ui/ui_test_support.h"

namespace lite {
namespace {

// The picture taken is the one LoadScaled would give on the caller's
// thread, for each scale: the thread chooses the variant the same way.
TEST(PicturePreloaderTest, GivesWhatLoadScaledGives) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    ScopedScaleFactorForTesting scaled(scale);
    PicturePreloader preloader;
    ASSERT_TRUE(preloader.Add(IDR_TEST_NORMAL, IDR_TEST_HIGH_RESOLUTION));
    ASSERT_TRUE(preloader.Add(IDR_TEST_COLUMNS, 0));
    ASSERT_TRUE(preloader.Start());
    // Columns are taken first although added second, so taking in another order than adding is
    // covered.
    for (const int id : {IDR_TEST_COLUMNS, IDR_TEST_NORMAL}) {
      const int high = id == IDR_TEST_NORMAL ? IDR_TEST_HIGH_RESOLUTION : 0;
      ResourceBitmap expected;
      ASSERT_TRUE(expected.LoadScaled(id, high));
      ResourceBitmap taken;
      ASSERT_TRUE(preloader.Take(id, high, &taken));
      EXPECT_DOUBLE_EQ(taken.factor(), expected.factor());
      EXPECT_EQ(taken.Width(), expected.Width());
      EXPECT_EQ(taken.Height(), expected.Height());
      TestCanvas canvas(20, 20);
      taken.DrawImage(canvas.dc(), 0, 0, taken.Width(), taken.Height(), 0, 0, taken.Width(),
                      taken.Height());
      // The normal image's first pixel is red and the high-resolution one's blue, so the colour
      // shows which was decoded. Above scale 1.0 the high-resolution image wins.
      EXPECT_EQ(canvas.Colour(0, 0), id == IDR_TEST_COLUMNS
                                         ? RGB(255, 0, 0)
                                         : (scale == 1.0 ? RGB(255, 0, 0) : RGB(0, 0, 255)));
    }
  }
}

// Whatever was not decoded ahead is refused, and the caller's picture is
// left as it was, for the caller to load.
TEST(PicturePreloaderTest, RefusesWhatItDidNotDecode) {
  ScopedScaleFactorForTesting scaled(1.0);
  ResourceBitmap kept;
  ASSERT_TRUE(kept.LoadScaled(IDR_TEST_COLUMNS, 0));

  PicturePreloader not_started;
  ASSERT_TRUE(not_started.Add(IDR_TEST_NORMAL, 0));
  // Take before Start is refused.
  EXPECT_FALSE(not_started.Take(IDR_TEST_NORMAL, 0, &kept));

  PicturePreloader preloader;
  ASSERT_TRUE(preloader.Add(IDR_TEST_NORMAL, 0));
  ASSERT_TRUE(preloader.Add(IDR_TEST_NOT_AN_IMAGE, 0));
  ASSERT_TRUE(preloader.Start());
  EXPECT_FALSE(preloader.Add(IDR_TEST_POSITIONS, 0)) << "added after the start";
  EXPECT_FALSE(preloader.Take(IDR_TEST_NOT_AN_IMAGE, 0, &kept)) << "undecodable";
  EXPECT_FALSE(preloader.Take(IDR_TEST_NORMAL, IDR_TEST_HIGH_RESOLUTION, &kept))
      << "other ids than those added";
  EXPECT_FALSE(preloader.Take(IDR_TEST_POSITIONS, 0, &kept)) << "never added";
  EXPECT_EQ(kept.Width(), 8);
  EXPECT_EQ(kept.Height(), 2);

  ResourceBitmap taken;
  ASSERT_TRUE(preloader.Take(IDR_TEST_NORMAL, 0, &taken));
  EXPECT_FALSE(preloader.Take(IDR_TEST_NORMAL, 0, &taken)) << "given once";
}

TEST(PicturePreloaderTest, HoldsAFixedNumber) {
  PicturePreloader preloader;
  // The preloader holds kMaxPictures entries. The same id may be added repeatedly, and each
  // addition takes an entry.
  for (size_t i = 0; i < PicturePreloader::kMaxPictures; ++i) {
    EXPECT_TRUE(preloader.Add(IDR_TEST_NORMAL, 0));
  }
  EXPECT_FALSE(preloader.Add(IDR_TEST_NORMAL, 0));
  // Start fails when nothing was added.
  EXPECT_FALSE(PicturePreloader().Start()) << "nothing to decode";
}

}  // namespace
}  // namespace lite
