// Per-frame UI costs: one GUI pass of 30 labels, the draw list and a pointer hit test over a menu of
// 10 panels x 10 buttons (each with an image and a text), 100 minimap markers; plus the console's
// `ui` line over the same menu. Counts heap allocations per frame once warm (should be 0).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/CountingAllocator.h"

namespace {

// Keeps the engine and the menu scene alive together; ui points into engine and must not be used
// after this struct is gone.
struct Menu {
    gw::Engine engine{1};
    gw::UiSystem* ui = nullptr;

    Menu() {
        gw::Scene& scene = engine.startEmptyScene("Menu");
        gw::Object& root = scene.createObject("Canvas");
        root.addComponent<gw::Canvas>();
        for (int p = 0; p < 10; ++p) {
            gw::Object& panel = scene.createObject("Panel" + std::to_string(p), root);
            panel.addComponent<gw::RectLayout>().stretch();
            panel.addComponent<gw::Image>();
            for (int b = 0; b < 10; ++b) {
                gw::Object& button = scene.createObject(std::to_string(b + 1), panel);
                auto& layout = button.addComponent<gw::RectLayout>();
                // Anchors and pivot all sit at the same corner, so the anchored position is that
                // corner's offset. Steps of 100 by 50 against a size of 90 by 40 leave gaps of 10,
                // and no two buttons overlap.
                layout.setAnchors({0, 0}, {0, 0});
                layout.setPivot({0, 0});
                layout.setAnchoredPosition({float(100 + b * 100), float(100 + p * 50)});
                layout.setSize({90, 40});
                button.addComponent<gw::Image>();
                button.addComponent<gw::Button>();
                scene.createObject("Label", button).addComponent<gw::Text>().setText("Level");
            }
        }
        ui = &engine.system<gw::UiSystem>();
    }
};

void guiPass30Labels(benchmark::State& state) {
    gw::GuiDrawList gui;
    gw::GuiStyle style;
    style.background = "fade";
    // Built once outside the loop, so making the text does not count as an allocation of the pass.
    const std::string counters = "12 12 11 12";
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        gui.beginPass({1280, 720});
        for (int i = 0; i < 20; ++i) {
            // The depth cycles through -1, 0 and 1, so the labels arrive out of depth order: 7 at
            // -1, 7 at 0 and 6 at 1.
            gui.setDepth(i % 3 - 1);
            gui.label({0, 0, 100, 20}, counters, &style);
        }
        // These 10 bring the pass to 30 labels; they give no rectangle, so the layout has to place
        // them.
        for (int i = 0; i < 10; ++i)
            gui.layoutLabel(counters);
        benchmark::DoNotOptimize(gui.commands().data());
        meter.tick();
    }
    state.counters["allocs_per_pass"] = meter.perIteration();
}
BENCHMARK(guiPass30Labels)->Unit(benchmark::kMicrosecond);

void drawList100Buttons(benchmark::State& state) {
    Menu menu;
    // Kept across iterations so that its capacity is reused; a vector made inside the loop would
    // allocate in every frame.
    std::vector<gw::UiDrawItem> items;
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        menu.ui->collectDrawItems(items);
        benchmark::DoNotOptimize(items.data());
        meter.tick();
    }
    state.counters["items"] = double(items.size());
    state.counters["allocs_per_frame"] = meter.perIteration();
}
BENCHMARK(drawList100Buttons)->Unit(benchmark::kMicrosecond);

void pointerHit100Buttons(benchmark::State& state) {
    Menu menu;
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        // In the layout's own units this point falls in the button with b = 4 and p = 4, which
        // spans 500 to 590 by 300 to 340.
        benchmark::DoNotOptimize(menu.ui->buttonAt(555, 321));
        meter.tick();
    }
    state.counters["allocs_per_query"] = meter.perIteration();
}
BENCHMARK(pointerHit100Buttons)->Unit(benchmark::kMicrosecond);

void describe100Buttons(benchmark::State& state) {
    Menu menu;
    // Written in the loop and read by the counter afterwards, so the result of describe() is used.
    // There is no allocation meter here: only the time and the length of the text are reported.
    std::size_t length = 0;
    for (auto _ : state)
        length = menu.ui->describe().size();
    state.counters["bytes"] = double(length);
}
BENCHMARK(describe100Buttons)->Unit(benchmark::kMicrosecond);

void minimap100Markers(benchmark::State& state) {
    gw::Engine engine{1};
    gw::Scene& scene = engine.startEmptyScene("City");
    scene.createObject("Player").addComponent<gw::MinimapItem>(gw::MinimapItemKind::Player);
    // With the player these make 100 items. Every ninth one is an objective, from i = 0 to i = 90,
    // which gives 11 objectives and 88 enemies.
    for (int i = 0; i < 99; ++i) {
        gw::Object& o = scene.createObject("Npc");
        // A grid of 10 by 10 less one, from -70 to 65 on both axes: i = 23 stands at x = -25, z =
        // -40.
        o.transform().setPosition({float(i % 10) * 15 - 70, 0, float(i / 10) * 15 - 70});
        o.addComponent<gw::MinimapItem>(i % 9 == 0 ? gw::MinimapItemKind::Objective
                                                   : gw::MinimapItemKind::Enemy);
    }
    auto& minimap = engine.system<gw::MinimapSystem>();
    std::vector<gw::MinimapMark> marks;
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        minimap.collect(marks);
        benchmark::DoNotOptimize(marks.data());
        meter.tick();
    }
    // Counts what the last collect() put in the list, which shows how many of the 100 items the
    // timing really covered.
    state.counters["marks"] = double(marks.size());
    state.counters["allocs_per_frame"] = meter.perIteration();
}
BENCHMARK(minimap100Markers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
