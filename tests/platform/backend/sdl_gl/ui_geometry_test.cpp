#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/sdl_gl/UiGeometry.h"

namespace gw::gl {
namespace {

float fanArea(const FillShape& s) {
    float area = 0;
    for (std::size_t i = 0; i + 1 < s.rim.size(); ++i) {
        const Vec2 a = s.rim[i] - s.pivot, b = s.rim[i + 1] - s.pivot;
        area += 0.5f * std::abs(a.x * b.y - a.y * b.x);
    }
    return area;
}

bool inside(PixelRect r, Vec2 p) {
    return p.x >= r.x - 1e-3f && p.x <= r.x + r.width + 1e-3f && p.y >= r.y - 1e-3f &&
           p.y <= r.y + r.height + 1e-3f;
}

TEST(CanvasMapping, FitsTheCanvasUniformlyAndCentresIt) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 offset;
    } cases[] = {
        {{1280, 720}, 1, {0, 0}},
        {{640, 360}, 0.5f, {0, 0}},
        {{1920, 720}, 1, {320, 0}},  // wide: bars left and right
        {{1280, 1024}, 1, {0, 152}}, // tall: bars above and below
    };
    for (const Case& c : cases) {
        const CanvasMapping m = CanvasMapping::fit({1280, 720}, c.screen);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(m.offset.y, c.offset.y);
        const Vec2 back = m.toCanvas(m.toScreen(Vec2{100, 200}));
        EXPECT_NEAR(back.x, 100, 1e-3f);
        EXPECT_NEAR(back.y, 200, 1e-3f);
    }
    // A minimised window (size 0) must not divide by zero.
    const CanvasMapping none = CanvasMapping::fit({1280, 720}, {0, 0});
    EXPECT_EQ(none.scale, 1);
}

TEST(FillShape, CoversTheFilledShareOfTheRectangle) {
    const PixelRect wide{10, 20, 200, 100};
    const PixelRect square{0, 0, 100, 100};
    struct Case {
        PixelRect rect;
        FillMethod method;
        float amount;
        float share; ///< of the rectangle's area
    } cases[] = {
        {wide, FillMethod::None, 0.2f, 1},
        {wide, FillMethod::Horizontal, 0.25f, 0.25f},
        {wide, FillMethod::Vertical, 0.7f, 0.7f},
        {wide, FillMethod::Radial360, 0.25f, 0.25f}, // top-right quarter
        {wide, FillMethod::Radial360, 0.5f, 0.5f},   // the right half
        {wide, FillMethod::Radial360, 0.75f, 0.75f},
        {wide, FillMethod::Radial360, 1, 1},
        {wide, FillMethod::Radial180, 0.5f, 0.5f}, // the left half, up to straight up
        {wide, FillMethod::Radial180, 1, 1},
        {square, FillMethod::Radial90, 0.5f, 0.5f}, // up to the diagonal
        {square, FillMethod::Radial90, 1, 1},
        {wide, FillMethod::Horizontal, 0, 0},
        {wide, FillMethod::Radial360, -3, 0}, // clamped
        {wide, FillMethod::Vertical, 7, 1},
        {wide, FillMethod::Horizontal, NAN, 0},
    };
    FillShape shape;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.amount);
        fillShape(c.rect, c.method, c.amount, shape);
        EXPECT_NEAR(fanArea(shape), c.share * c.rect.width * c.rect.height,
                    0.01f * c.rect.width * c.rect.height);
        for (Vec2 p : shape.rim)
            EXPECT_TRUE(inside(c.rect, p));
    }
}

TEST(FillShape, FillsStartWhereTheToolkitStartsThem) {
    const PixelRect r{0, 0, 100, 50};
    FillShape s;
    fillShape(r, FillMethod::Horizontal, 0.3f, s);
    for (Vec2 p : s.rim)
        EXPECT_LE(p.x, 30.001f); // from the left
    fillShape(r, FillMethod::Vertical, 0.2f, s);
    EXPECT_FLOAT_EQ(s.pivot.y, 40); // from the bottom (y down)
    fillShape(r, FillMethod::Radial360, 0.1f, s);
    EXPECT_EQ(s.pivot, (Vec2{50, 25}));
    EXPECT_NEAR(s.rim.front().x, 50, 1e-3f); // straight up first ...
    EXPECT_NEAR(s.rim.front().y, 0, 1e-3f);
    EXPECT_GT(s.rim.back().x, 50); // ... then clockwise, to the right
    fillShape(r, FillMethod::Radial180, 0.1f, s);
    EXPECT_EQ(s.pivot, (Vec2{50, 50}));
    EXPECT_NEAR(s.rim.front().x, 0, 1e-3f); // from the left
    fillShape(r, FillMethod::Radial90, 0.1f, s);
    EXPECT_EQ(s.pivot, (Vec2{0, 50}));
}

TEST(NineSlice, KeepsTheCornersAndStretchesTheRest) {
    const float none[4] = {0, 0, 0, 0}, border[4] = {10, 10, 20, 10};
    std::vector<SpritePatch> out;
    // No border: the sprite whole over the rectangle.
    nineSlice({5, 5, 200, 50}, {0.5f, 0}, {1, 0.5f}, {64, 64}, none, 1, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(out[0].screen.width, 200);

    // Nine pieces covering the rectangle; the corners keep border x scale, their atlas part the border.
    nineSlice({0, 0, 200, 80}, {0, 0}, {0.5f, 0.5f}, {64, 64}, border, 2, out);
    ASSERT_EQ(out.size(), 9u);
    float area = 0;
    for (const SpritePatch& p : out)
        area += p.screen.width * p.screen.height;
    EXPECT_FLOAT_EQ(area, 200 * 80);
    EXPECT_FLOAT_EQ(out[0].screen.width, 20);         // top left: 10 px at scale 2
    EXPECT_FLOAT_EQ(out[2].screen.width, 40);         // top right: 20 px
    EXPECT_FLOAT_EQ(out[4].screen.width, 140);        // the middle takes the rest
    EXPECT_FLOAT_EQ(out[0].uv1.x, 10.0f / 64 * 0.5f); // the corner's atlas part
    EXPECT_FLOAT_EQ(out[2].uv0.x, 0.5f - 20.0f / 64 * 0.5f);
    EXPECT_FLOAT_EQ(out[8].uv1.y, 0.5f);

    // Narrower than its borders: they shrink together, the middle column vanishes.
    nineSlice({0, 0, 15, 80}, {0, 0}, {1, 1}, {64, 64}, border, 1, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FLOAT_EQ(out[0].screen.width, 5);
    EXPECT_FLOAT_EQ(out[1].screen.width, 10);

    nineSlice({0, 0, 0, 80}, {0, 0}, {1, 1}, {64, 64}, border, 1, out);
    EXPECT_TRUE(out.empty());
}

TEST(SpriteFit, KeepsProportionsCentredAndMapsPointsToTheAtlas) {
    const PixelRect wide = fitInside({0, 0, 220, 90}, {96, 96});
    EXPECT_FLOAT_EQ(wide.width, 90);
    EXPECT_FLOAT_EQ(wide.x, 65);
    const PixelRect tall = fitInside({0, 0, 100, 300}, {200, 100});
    EXPECT_FLOAT_EQ(tall.height, 50);
    EXPECT_FLOAT_EQ(tall.y, 125);

    const Vec2 uv = uvAt({10, 10, 100, 50}, {0.5f, 0.25f}, {1, 0.75f}, {60, 35});
    EXPECT_FLOAT_EQ(uv.x, 0.75f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f);
}

} // namespace
} // namespace gw::gl
