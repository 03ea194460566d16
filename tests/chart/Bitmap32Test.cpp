#include "chart/Bitmap32.h"

#include <set>

#include <gtest/gtest.h>

namespace {

constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kWhite = 0xFFFFFFFF;
constexpr TColor32 kHalfWhite = 0x80FFFFFF; // over black: 0xFF808080
constexpr TColor32 kHalfGrey = 0xFF808080;

class Bitmap : public testing::Test {
protected:
  void SetUp() override {
    B.SetSize(20, 10);
    B.Clear(kBlack);
  }
  // The set pixels (not black), as "x,y".
  std::set<std::pair<int, int>> Lit() const {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x)
        if (B.Pixel(x, y) != kBlack) lit.insert({x, y});
    return lit;
  }
  TBitmap32 B;
};

using Pixels = std::set<std::pair<int, int>>;

TEST_F(Bitmap, SpansIncludeBothEndsAndClip) {
  B.HorzLineTS(5, 2, 3, kHalfWhite); // ends in either order
  EXPECT_EQ(Lit(), (Pixels{{3, 2}, {4, 2}, {5, 2}}));
  EXPECT_EQ(B.Pixel(4, 2), kHalfGrey);
  B.Clear(kBlack);
  B.VertLineTS(19, 8, 30, kWhite); // clipped at the bottom
  B.HorzLineTS(-5, 0, 1, kWhite);  // clipped at the left
  B.HorzLineTS(0, -1, 5, kWhite);  // off the image
  EXPECT_EQ(Lit(), (Pixels{{19, 8}, {19, 9}, {0, 0}, {1, 0}}));
}

TEST_F(Bitmap, RectanglesExcludeTheirRightAndBottomEdges) {
  B.FillRectTS(2, 3, 4, 5, kHalfWhite);
  EXPECT_EQ(Lit(), (Pixels{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(B.Pixel(3, 4), kHalfGrey);
  B.FillRectTS(2, 3, 4, 5, kHalfWhite); // blended twice
  EXPECT_EQ(B.Pixel(2, 3), BlendReg(kHalfWhite, kHalfGrey));

  B.Clear(kBlack);
  B.FillRectS(18, 8, 40, 40, 0x80FF0000); // opaque: the word itself, alpha included
  EXPECT_EQ(Lit(), (Pixels{{18, 8}, {19, 8}, {18, 9}, {19, 9}}));
  EXPECT_EQ(B.Pixel(19, 9), 0x80FF0000u);
}

TEST_F(Bitmap, FrameOutlinesTheRectangleOnceEach) {
  B.FrameRectTS(1, 1, 5, 4, kHalfWhite);
  // Columns 1 ... 4, rows 1 ... 3; corners blended once.
  EXPECT_EQ(
      Lit(),
      (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 2}, {4, 2}}));
  for (const auto& [x, y] : Lit())
    EXPECT_EQ(B.Pixel(x, y), kHalfGrey) << x << "," << y;
}

TEST_F(Bitmap, DrawToCopiesOrBlendsWithTheMasterAlpha) {
  TBitmap32 top;
  top.SetSize(20, 10);
  top.Clear(kWhite);
  top.SetPixelT(0, 0, 0xFF0000FF);
  top.DrawTo(B);
  EXPECT_EQ(B.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(B.Pixel(7, 7), kWhite);

  B.Clear(kBlack);
  top.DrawMode = TDrawMode::dmBlend;
  top.MasterAlpha = 128;
  top.DrawTo(B);
  EXPECT_EQ(B.Pixel(7, 7), kHalfGrey);
  top.DrawTo(B); // again: half of what was there remains
  EXPECT_EQ(B.Pixel(7, 7), BlendRegEx(kWhite, kHalfGrey, 128));
  // Offset and clipped.
  B.Clear(kBlack);
  top.DrawMode = TDrawMode::dmOpaque;
  top.DrawTo(B, 18, 9);
  EXPECT_EQ(Lit(), (Pixels{{18, 9}, {19, 9}}));
}

TEST_F(Bitmap, UpdatesGroupChangeNotices) {
  int changes = 0;
  B.OnChange = [&] { ++changes; };
  B.BeginUpdate();
  B.BeginUpdate();
  B.Changed();
  B.Changed();
  B.EndUpdate();
  EXPECT_EQ(changes, 0);
  B.EndUpdate();
  EXPECT_EQ(changes, 1);
  B.EndUpdate(); // unbalanced: harmless
  B.Changed();
  EXPECT_EQ(changes, 2);
}

TEST_F(Bitmap, AntiAliasedLinesLieOnPixelCentres) {
  // A horizontal line along row 4 lights row 4 and leaves its neighbours.
  B.LineXS(2 << 16, 4 << 16, 15 << 16, 4 << 16, kWhite);
  for (int x = 4; x < 14; ++x) {
    EXPECT_GT(B.Pixel(x, 4) & 0xFF, 0xF0u) << x;
    EXPECT_EQ(B.Pixel(x, 3), kBlack) << x;
    EXPECT_EQ(B.Pixel(x, 5), kBlack) << x;
  }
  // Half way between rows 6 and 7: both half lit.
  B.Clear(kBlack);
  B.LineXS(2 << 16, (6 << 16) + 32768, 15 << 16, (6 << 16) + 32768, kWhite);
  for (int x = 4; x < 14; ++x) {
    EXPECT_NEAR(static_cast<int>(B.Pixel(x, 6) & 0xFF), 128, 20) << x;
    EXPECT_NEAR(static_cast<int>(B.Pixel(x, 7) & 0xFF), 128, 20) << x;
  }
  // Clipped, not wrapped, beyond the bitmap.
  B.Clear(kBlack);
  B.LineXS(-100 << 16, 1 << 16, 100 << 16, 1 << 16, kWhite);
  EXPECT_GT(B.Pixel(0, 1) & 0xFF, 0xF0u);
  EXPECT_GT(B.Pixel(19, 1) & 0xFF, 0xF0u);
  EXPECT_EQ(B.Pixel(0, 2), kBlack);
}

TEST_F(Bitmap, SteepLinesAndJoints) {
  // A vertical line on column 5 lights that column only, fully inside.
  B.LineXS(5 << 16, 1 << 16, 5 << 16, 8 << 16, kWhite);
  for (int y = 2; y < 8; ++y)
    EXPECT_EQ(B.Pixel(5, y), kWhite) << y;
  for (const auto& [x, y] : Lit())
    EXPECT_EQ(x, 5) << y;
  // Two segments meeting at (8, 4): each gives the joint half its coverage.
  B.Clear(kBlack);
  B.LineXS(2 << 16, 4 << 16, 8 << 16, 4 << 16, kWhite);
  B.LineXS(8 << 16, 4 << 16, 15 << 16, 4 << 16, kWhite);
  const TColor32 half = BlendReg(kHalfWhite, kBlack);
  EXPECT_EQ(B.Pixel(8, 4), BlendReg(kHalfWhite, half));
  EXPECT_EQ(B.Pixel(2, 4), half);
  EXPECT_EQ(B.Pixel(7, 4), kWhite);
  // A 45-degree line through pixel centres: one full pixel per column.
  B.Clear(kBlack);
  B.LineXS(1 << 16, 1 << 16, 7 << 16, 7 << 16, kWhite);
  for (int i = 2; i < 7; ++i)
    EXPECT_EQ(B.Pixel(i, i), kWhite) << i;
  EXPECT_EQ(Lit().size(), 7u);
}

TEST(BitmapText, PlainAndAntiAliasedGlyphsInTheirCell) {
  TBitmap32 b;
  b.SetSize(120, 40);
  TFont font;
  font.Height = 16;
  font.Color = 0x00FFFFFF; // white, as a desktop colour
  b.SetFont(font);
  const int w = b.TextWidth("Hello"), h = b.TextHeight("Hello");
  EXPECT_GT(w, 20);
  EXPECT_LT(w, 80);
  EXPECT_GE(h, 16);
  EXPECT_LT(h, 30);
  EXPECT_GT(b.TextWidth("Hello, world"), w);

  // Ink only inside the cell at (10, 5); plain text has no partial pixels.
  auto inkOutsideAndLevels = [&](std::set<uint32_t>& Levels) {
    int outside = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const uint32_t v = b.Pixel(x, y) & 0xFF;
        if (v == 0) continue;
        Levels.insert(v);
        if (x < 10 || x >= 10 + w + 2 || y < 5 || y >= 5 + h) ++outside;
      }
    return outside;
  };
  b.Clear(0xFF000000);
  b.Textout(10, 5, "Hello");
  std::set<uint32_t> plain;
  EXPECT_EQ(inkOutsideAndLevels(plain), 0);
  EXPECT_EQ(plain, (std::set<uint32_t>{0xFF}));

  b.Clear(0xFF000000);
  b.RenderText(10, 5, "Hello", 2, 0xFFFFFFFF);
  std::set<uint32_t> smooth;
  EXPECT_EQ(inkOutsideAndLevels(smooth), 0);
  EXPECT_GT(smooth.size(), 4u) << "anti-aliased edges have intermediate levels";

  // The colour's alpha is honoured: half-transparent ink never reaches full.
  b.Clear(0xFF000000);
  b.RenderText(10, 5, "Hello", 2, 0x80FFFFFF);
  std::set<uint32_t> faint;
  inkOutsideAndLevels(faint);
  ASSERT_FALSE(faint.empty());
  EXPECT_LE(*faint.rbegin(), 0x81u);
}

} // namespace
