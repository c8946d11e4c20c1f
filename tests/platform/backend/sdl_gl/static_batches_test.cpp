#include <gtest/gtest.h>

#include "platform/backend/sdl_gl/StaticBatches.h"

namespace gw::gl {
namespace {

// Four pieces one after another along x, each of six indices (and three caster indices), the third
// far off.
StaticBatches::Cell row() {
    StaticBatches::Cell cell;
    for (std::uint32_t k = 0; k < 4; ++k)
        cell.pieces.push_back({{static_cast<float>(k == 2 ? 100 : k), 0, 0}, 0.5f, 6 * k, 6, 3 * k, 3});
    return cell;
}

TEST(StaticBatches, PiecesInViewAreDrawnAsFewStretchesNearestFirst) {
    using Range = StaticBatches::IndexRange;
    const StaticBatches::Cell cell = row();
    const auto near = [](Vec3 centre, float) { return centre.x < 50; };
    std::vector<std::uint32_t> pieces;
    StaticBatches::visiblePieces(cell, 0, 4, near, pieces);
    ASSERT_EQ(pieces, (std::vector<std::uint32_t>{0, 1, 3}));
    const auto stretches = [&](bool casters) {
        std::vector<Range> out{{0, 0}}; // another cell's, never joined to
        StaticBatches::join(cell, pieces, casters, out);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::size_t i = 1; i < out.size(); ++i)
            pairs.emplace_back(out[i].first, out[i].count);
        return pairs;
    };
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(stretches(false), (Pairs{{0, 12}, {18, 6}})) << "neighbours joined, the far one's gap kept";
    EXPECT_EQ(stretches(true), (Pairs{{0, 6}, {9, 3}}));
    // Seen from beyond the fourth: it comes first, the first two still one stretch.
    StaticBatches::nearestFirst(cell, pieces, {5, 0, 0});
    ASSERT_EQ(pieces, (std::vector<std::uint32_t>{3, 1, 0}));
    EXPECT_EQ(stretches(false), (Pairs{{18, 6}, {6, 6}, {0, 6}})) << "out of order: not joined";
}

} // namespace
} // namespace gw::gl
