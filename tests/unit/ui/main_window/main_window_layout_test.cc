/*
 * Checks MainWindowLayout's unscaled rectangles for both visual variants. It pins fixed tops and
 * sides for a few layout types and expects empty rectangles for boxes a type leaves out. For all
 * eight types it checks that no piece leaves the 728 by 400 area or overlaps another.
 * LayoutTypeFor is checked as a sum of bits, and the logo and progress bar against the sizes of
 * their images.
 */
#include "ui/main_window/main_window_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lite {
namespace {

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// An all-zero rectangle is how the layout marks a piece it does not show, and the tests below rely
// on that.
bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The three flags are worth 1, 2 and 4 in argument order, so (false, true, true) gives 2 + 4 = 6.
TEST(LayoutTypeForTest, SumOfTheShownBoxes) {
  EXPECT_EQ(LayoutTypeFor(false, false, false), 0);
  EXPECT_EQ(LayoutTypeFor(true, true, false), 3);
  EXPECT_EQ(LayoutTypeFor(false, true, true), 6);
  EXPECT_EQ(LayoutTypeFor(true, true, true), 7);
}

// The places that are fixed for these layouts.
TEST(MainWindowLayoutTest, FixedPlaces) {
  for (VisualVariant variant : {VisualVariant::kA, VisualVariant::kB}) {
    const MainWindowLayout none(0, variant);
    EXPECT_TRUE(IsEmpty(none.DefaultCheckBoxRect()));
    EXPECT_TRUE(IsEmpty(none.StatisticsCheckBoxRect()));
    EXPECT_TRUE(IsEmpty(none.MirraCheckBoxRect()));

    // Type 6 has no default box, and its two boxes sit one pixel higher than in type 7: 279 and
    // 309 against 280 and 310.
    const MainWindowLayout six(6, variant);
    EXPECT_EQ(six.MirraCheckBoxRect().top, 279);
    EXPECT_EQ(six.StatisticsCheckBoxRect().top, 309);
    EXPECT_TRUE(IsEmpty(six.DefaultCheckBoxRect()));

    const MainWindowLayout seven(7, variant);
    EXPECT_EQ(seven.TitleRect().top, 152);
    EXPECT_EQ(seven.DefaultCheckBoxRect().top, 250);
    EXPECT_EQ(seven.MirraCheckBoxRect().top, 280);
    EXPECT_EQ(seven.StatisticsCheckBoxRect().top, 310);

    // In type 3 the two boxes share one row at top 305, with statistics on the left from 60 to 308
    // and default on the right from 314 to 537, leaving a 6-pixel gap.
    const MainWindowLayout three(3, variant);
    const RECT default_box = three.DefaultCheckBoxRect();
    const RECT statistics = three.StatisticsCheckBoxRect();
    EXPECT_EQ(default_box.left, 314);
    EXPECT_EQ(default_box.right, 537);
    EXPECT_EQ(statistics.left, 60);
    EXPECT_EQ(statistics.right, 308);
    EXPECT_EQ(default_box.top, 305);
    EXPECT_EQ(statistics.top, 305);
  }
}

// The comparisons are strict, so rectangles that only share an edge, such as a.right == b.left, do
// not count as overlapping.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every layout keeps its pieces inside the window and apart from each
// other: the statistics box as tall as a two-line label (margin 4 + 2 lines
// of 14), the others' one-line labels under the box's 16 pixels, and the
// privacy link one line under the statistics box.
TEST(MainWindowLayoutTest, PiecesStayApartInEveryLayout) {
  constexpr int kTwoLineBoxHeight = 32, kOneLineBoxHeight = 26, kLinkHeight = 14, kLinkWidth = 120;
  // Types 0 to 7 cover every combination of the three box bits.
  for (int type = 0; type < 8; ++type) {
    for (VisualVariant variant : {VisualVariant::kA, VisualVariant::kB}) {
      SCOPED_TRACE("type " + std::to_string(type) +
                   (variant == VisualVariant::kA ? " variant A" : " variant B"));
      const MainWindowLayout layout(type, variant);
      struct Piece {
        const char* name;
        RECT rect;
      };
      std::vector<Piece> pieces = {{"title", layout.TitleRect()},
                                   {"logo", layout.LogoRect()},
                                   {"licence", layout.LicenceNoteRect()},
                                   {"install", layout.InstallButtonRect()},
                                   {"close", layout.CloseButtonRect()}};
      const struct {
        const char* name;
        RECT rect;
        int bit;
      } boxes[] = {{"default", layout.DefaultCheckBoxRect(), kDefaultBox},
                   {"statistics", layout.StatisticsCheckBoxRect(), kStatisticsBox},
                   {"mirra", layout.MirraCheckBoxRect(), kMirraBox}};
      for (const auto& box : boxes) {
        // A box's rectangle must be empty exactly when its bit is missing from the type.
        EXPECT_EQ(IsEmpty(box.rect), !(type & box.bit)) << box.name;
        if (IsEmpty(box.rect)) continue;
        // The measured height replaces the layout's own bottom. For type 7, statistics at top 310
        // ends at 342 and the privacy line then runs from 342 to 356.
        RECT measured = box.rect;
        measured.bottom =
            measured.top + (box.bit == kStatisticsBox ? kTwoLineBoxHeight : kOneLineBoxHeight);
        pieces.push_back({box.name, measured});
        if (box.bit == kStatisticsBox) {
          // Only the left edge comes from the layout; the link's width and height are the fixed
          // 120 and 14.
          const int left = 4 + layout.PrivacyLinkRect().left;
          pieces.push_back({"privacy", {left, measured.bottom, left + kLinkWidth,
                                        measured.bottom + kLinkHeight}});
        }
      }
      for (size_t i = 0; i < pieces.size(); ++i) {
        const RECT& r = pieces[i].rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 728 && r.bottom <= 400)
            << pieces[i].name << Text(r);
        // Starting j at i + 1 checks each pair once and never compares a piece with itself.
        for (size_t j = i + 1; j < pieces.size(); ++j) {
          EXPECT_FALSE(Overlap(r, pieces[j].rect))
              << pieces[i].name << Text(r) << " and " << pieces[j].name
              << Text(pieces[j].rect);
        }
      }
    }
  }
}

TEST(MainWindowLayoutTest, LogoRectangleHasTheLogosSize) {
  const RECT a = MainWindowLayout(0, VisualVariant::kA).LogoRect();
  const RECT b = MainWindowLayout(0, VisualVariant::kB).LogoRect();
  // Variant A's logo is 212 by 38 and variant B's is 166 by 28, whatever the layout type.
  EXPECT_EQ(a.right - a.left, 212);
  EXPECT_EQ(a.bottom - a.top, 38);
  EXPECT_EQ(b.right - b.left, 166);
  EXPECT_EQ(b.bottom - b.top, 28);
}

TEST(MainWindowLayoutTest, ProgressScreenPiecesStayApart) {
  // Only type 7 in variant B is checked here.
  const MainWindowLayout layout(7, VisualVariant::kB);
  const RECT bar = layout.ProgressBarRect();
  EXPECT_EQ(bar.right - bar.left, 292);  // the bar's images
  EXPECT_EQ(bar.bottom - bar.top, 4);
  EXPECT_FALSE(Overlap(bar, layout.PercentLabelRect()));
  EXPECT_FALSE(Overlap(bar, layout.QuickStartNoteRect()));
  EXPECT_FALSE(Overlap(layout.PercentLabelRect(), layout.QuickStartNoteRect()));
  // Above the built-in slide's text panel, and right of the logo.
  EXPECT_LE(layout.QuickStartNoteRect().bottom, 126);
  EXPECT_GE(bar.top, layout.LogoRect().bottom);
}

}  // namespace
}  // namespace lite
