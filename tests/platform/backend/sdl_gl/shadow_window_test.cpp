#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/backend/sdl_gl/ShadowWindow.h"

namespace gw::gl {
namespace {

// The window's texture as the grid texel each of its texels holds, drawn as the renderer draws it:
// each exposed rectangle through stored(). After every move each grid texel of the window must be
// where stored() says, drawn since it came into the window, and nothing drawn that was still held.
TEST(ShadowWindow, AMovedWindowDrawsOnlyWhatItNewlyCoversAndFindsEveryTexelItHolds) {
    constexpr int n = 8;
    ShadowWindow window(n);
    std::vector<std::pair<int, int>> texture(n * n, {1 << 20, 1 << 20});
    struct Move {
        int x, y;
        int drawn; ///< texels drawn by the move
    };
    const Move moves[] = {
        {-3, 5, n * n},         // the first holds nothing yet
        {-1, 5, 2 * n},         // two columns on
        {-1, 2, 3 * n},         // three rows back
        {2, 4, 3 * n + 2 * 5},  // both ways: three columns, then two rows over the five columns shared
        {-13, -20, n * n},      // far off: all of it again
        {-12, -21, n + n - 1},  // one column on and one row back
        {-12, -21, 0},          // where it was
        {-12 - n, -21, n * n}}; // a whole side on: nothing of the old square is left
    for (const Move& move : moves) {
        const TexelRect before = window.rect();
        const bool held = window.holding();
        std::vector<TexelRect> exposed;
        window.moveTo(move.x, move.y, exposed);
        int drawn = 0;
        for (const TexelRect& r : exposed) {
            std::vector<ShadowWindow::Stored> parts;
            window.stored(r, parts);
            for (const ShadowWindow::Stored& s : parts) {
                ASSERT_GE(s.x, 0);
                ASSERT_GE(s.y, 0);
                ASSERT_LE(s.x + s.grid.width, n);
                ASSERT_LE(s.y + s.grid.height, n);
                for (int j = 0; j < s.grid.height; ++j)
                    for (int i = 0; i < s.grid.width; ++i) {
                        const std::pair<int, int> at{s.grid.x + i, s.grid.y + j};
                        ASSERT_TRUE(window.holds({at.first, at.second, 1, 1}));
                        const bool wasHeld = held && at.first >= before.x && at.first < before.x + n &&
                                             at.second >= before.y && at.second < before.y + n;
                        EXPECT_FALSE(wasHeld) << "redrew " << at.first << "," << at.second;
                        texture[(s.y + j) * n + s.x + i] = at;
                        ++drawn;
                    }
            }
        }
        const std::string where =
            "after the move to " + std::to_string(move.x) + "," + std::to_string(move.y);
        EXPECT_EQ(drawn, move.drawn) << where;
        // The whole window read back through stored(): each texel where its grid texel is.
        std::vector<ShadowWindow::Stored> parts;
        window.stored(window.rect(), parts);
        int read = 0;
        for (const ShadowWindow::Stored& s : parts)
            for (int j = 0; j < s.grid.height; ++j)
                for (int i = 0; i < s.grid.width; ++i, ++read)
                    ASSERT_EQ(texture[(s.y + j) * n + s.x + i], std::make_pair(s.grid.x + i, s.grid.y + j))
                        << where;
        EXPECT_EQ(read, n * n) << where;
    }
}

TEST(ShadowWindow, ARectangleOverTheTexturesEdgesComesInFourParts) {
    ShadowWindow window(8);
    std::vector<TexelRect> exposed;
    window.moveTo(4, 0, exposed);
    std::vector<ShadowWindow::Stored> parts;
    window.stored({6, 3, 4, 2}, parts); // over the texture's right edge only
    EXPECT_EQ(parts, (std::vector<ShadowWindow::Stored>{{{6, 3, 2, 2}, 6, 3}, {{8, 3, 2, 2}, 0, 3}}));
    window.moveTo(-4, 3, exposed);
    parts.clear();
    window.stored({-3, 6, 5, 4}, parts); // over both
    EXPECT_EQ(parts,
              (std::vector<ShadowWindow::Stored>{
                  {{-3, 6, 3, 2}, 5, 6}, {{0, 6, 2, 2}, 0, 6}, {{-3, 8, 3, 2}, 5, 0}, {{0, 8, 2, 2}, 0, 0}}));
    EXPECT_FALSE(window.holds({-1, 0, 2, 2}));
    window.forget();
    EXPECT_FALSE(window.holding());
    EXPECT_FALSE(window.holds({0, 0, 1, 1}));
}

} // namespace
} // namespace gw::gl
