/*
 * Draws the UI over the finished frame through Dear ImGui: widgets, immediate GUI labels,
 * crosshair, console, debug labels and frame rate. init must succeed before handle or draw does
 * anything, which ready_ records. SDL events go through handle; draw then opens an ImGui frame,
 * fills the background list with the game's UI and the foreground list with debug text, and
 * renders both. Widgets pass from canvas units to window points by CanvasMapping and take their
 * shapes from UiGeometry. The scratch vectors items_, patches_, fill_ and polygon_ are reused
 * between calls, and only the console's lines are guarded by a mutex.
 */
#include "platform/backend/sdl_gl/UiOverlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/backend/sdl_gl/GlSprites.h"
#include "platform/backend/sdl_gl/InputRouter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/math/MathUtil.h"
#include "platform/render/DebugLabels.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace gw::gl {

namespace {

// Rasterised once this large; smaller texts are scaled down from it.
constexpr float kTextFontPixels = 56;
// 64 MiB: the limit is checked before any memory is reserved for the file.
constexpr std::uintmax_t kLargestFontFile = 64u << 20;

// The font file's bytes in memory ImGui may own, or empty with the reason. Checked here because the
// atlas asserts on what it cannot read rather than saying why.
std::vector<char> readFontFile(const std::string& path, std::string& problem) {
    std::vector<char> bytes;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    // `error` must be tested first: is_regular_file writes to the same variable, and `size` means
    // nothing when file_size failed.
    if (error || !in || !std::filesystem::is_regular_file(path, error)) {
        problem = "cannot be read";
        return bytes;
    }
    // The lower limit also guarantees that the four signature bytes read below exist.
    if (size < 12 || size > kLargestFontFile) {
        problem = size < 12 ? "is too short for a font" : "is too large for a font";
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // TrueType outlines start 00 01 00 00 or "true"; anything else (a collection, OpenType CFF, not a
    // font at all) the atlas cannot take.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool trueType =
        (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || std::memcmp(b, "true", 4) == 0;
    // A read that comes up short, say because the file shrank after its size was taken, leaves
    // `in` failed. The bytes are cleared then, since the caller takes an empty result as the
    // failure sign.
    if (!in || !trueType) {
        problem = in ? "is not a TrueType font" : "cannot be read";
        bytes.clear();
    }
    return bytes;
}

// Clamps each channel, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. `alpha`
// scales only the colour's own alpha.
ImU32 toColor(Color c, float alpha = 1) {
    auto byte = [](float v) { return static_cast<int>(math::clamp(v, 0, 1) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

// Channel by channel, alpha included, so white with alpha 1 leaves the other colour unchanged.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

} // namespace

UiOverlay::~UiOverlay() {
    // Without a successful init there is nothing to undo, as a failing init destroys its context
    // itself. Otherwise both backends go before the ImGui context they are attached to, and the GL
    // context must still be current for the renderer to delete its objects.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Sets up the context, then the fonts, then the backends. A bad font file only costs a warning,
// whereas a backend that does not start makes init return false and leaves ready_ unset.
bool UiOverlay::init(SDL_Window* window, SDL_GLContext context, const std::string& fontFile) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written beside the game
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Added first so that it is Fonts[0], the fallback for texts and the font of ImGui's own
    // windows.
    io.Fonts->AddFontDefault();
    std::string problem;
    const std::vector<char> bytes = readFontFile(fontFile, problem);
    if (!bytes.empty()) {
        // The atlas frees the bytes it owns with ImGui's allocator.
        void* owned = IM_ALLOC(bytes.size());
        std::memcpy(owned, bytes.data(), bytes.size());
        textFont_ = io.Fonts->AddFontFromMemoryTTF(owned, static_cast<int>(bytes.size()), kTextFontPixels);
        // Building the atlas here brings a font failure to light while it can still be replaced,
        // not in the first frame.
        if (!textFont_ || !io.Fonts->Build()) {
            problem = "has no glyphs the atlas can use";
            // Clear drops the built-in font along with the bad one, so it has to be added again,
            // and textFont_ would point at a font that is gone.
            io.Fonts->Clear();
            io.Fonts->AddFontDefault();
            textFont_ = nullptr;
        }
    }
    // Reached with no font either when the file was refused, with the reason from readFontFile, or
    // when the atlas could not use it.
    if (!textFont_) {
        Log::warning("overlay: the UI font " + fontFile + " " + problem + "; texts use the built-in font");
        textFont_ = io.Fonts->Fonts[0];
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Log::error("overlay: Dear ImGui could not start on this window; no UI is drawn");
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

// ImGui sees each event first; true then tells the caller that the overlay wants it for itself.
// Key and text events follow the keyboard flag, buttons and wheel the mouse flag. Mouse motion and
// other events return false, so the game gets them too.
bool UiOverlay::handle(const SDL_Event& event) {
    if (!ready_) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    // ImGui works out the capture flags in NewFrame, so they describe the last frame begun, not
    // this event.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    default:
        return false;
    }
}

void UiOverlay::addConsoleLine(std::string_view line) {
    // drawConsole reads the lines under the same mutex, so lines may be added from other threads.
    std::lock_guard lock(linesMutex_);
    lines_.emplace_back(line);
    // The oldest lines go first, which bounds the memory a long session's log can take.
    while (lines_.size() > kConsoleLines)
        lines_.pop_front();
    scrollToEnd_ = true;
}

// Word-wrapped inside the rectangle's width, each line placed by the alignment; overflow runs past the
// bottom as it would in the toolkit.
void UiOverlay::drawText(ImDrawList& dl, PixelRect r, std::string_view text, float size, unsigned color,
                         TextAlignment alignment, bool backing) {
    // Also keeps the scale and line height below positive. The text is then walked twice: once to
    // count lines, as middle and bottom alignment need the total height, and once to draw them.
    if (text.empty() || size <= 0) return;
    ImFont* font = textFont_;
    const float scale = size / font->FontSize;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const float lineHeight = size * 1.15f;
    int lineCount = 0;
    for (const char* s = begin; s < end; ++lineCount) {
        const char* wrap = font->CalcWordWrapPositionA(scale, s, end, std::max(r.width, 1.0f));
        // Takes at least one byte per line, or a width too small for a character would loop for
        // ever.
        if (wrap == s) wrap = s + 1;
        s = wrap;
        // Blanks at a break belong to neither line. The skip ends after one newline, so the second
        // of two in a row is left for the next pass.
        while (s < end && (*s == ' ' || *s == '\n')) {
            const bool newline = *s == '\n';
            ++s;
            if (newline) break;
        }
    }
    // Relies on the enumerators running row by row, three to a row: value 5 gives column 2 and row
    // 1, that is right and middle.
    const int column = static_cast<int>(alignment) % 3; // left, centre, right
    const int row = static_cast<int>(alignment) / 3;    // top, middle, bottom
    // Three lines at size 20 are 23 each, 69 together; in a rectangle 100 high the middle row
    // starts 15.5 below its top.
    const float total = lineHeight * static_cast<float>(lineCount);
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - total) * 0.5f : r.y + r.height - total;
    for (const char* s = begin; s < end;) {
        // Must break exactly as the counting loop above does, or the block would be placed for a
        // different number of lines.
        const char* wrap = font->CalcWordWrapPositionA(scale, s, end, std::max(r.width, 1.0f));
        if (wrap == s) wrap = s + 1;
        const char* lineEnd = wrap;
        // Trailing blanks are left out of the measured width, so centred and right-aligned lines
        // are placed by their visible text.
        while (lineEnd > s && (lineEnd[-1] == ' ' || lineEnd[-1] == '\n'))
            --lineEnd;
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0, s, lineEnd).x;
        const float x = column == 0   ? r.x
                        : column == 1 ? r.x + (r.width - width) * 0.5f
                                      : r.x + r.width - width;
        // Each line gets its own dark box, a little wider than its text; lines holding only blanks
        // get none.
        if (backing && lineEnd > s) {
            const float pad = size * 0.15f;
            dl.AddRectFilled({x - pad, y - pad * 0.5f}, {x + width + pad, y + lineHeight},
                             IM_COL32(0, 0, 0, 230));
        }
        dl.AddText(font, size, {x, y}, color, s, lineEnd);
        y += lineHeight;
        s = wrap;
        while (s < end && (*s == ' ' || *s == '\n')) {
            const bool newline = *s == '\n';
            ++s;
            if (newline) break;
        }
    }
}

// Fan triangles without anti-aliased edges, so neighbours meet without seams.
void UiOverlay::drawFill(ImDrawList& dl, const FillShape& shape, unsigned color) {
    // One triangle needs two rim points besides the pivot. fillShape leaves the rim empty for an
    // amount of 0.
    if (shape.rim.size() < 2) return;
    // The vertices all sample the font atlas's white pixel, so the plain colour shows. This needs
    // the font texture to be the bound one, which is why drawSprite pops its own.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const int triangles = static_cast<int>(shape.rim.size()) - 1;
    // PrimReserve sets aside exactly what the loop must write: each PrimVtx adds one vertex and
    // one index. A whole rectangle has three rim points, so two triangles and 6 of each.
    dl.PrimReserve(triangles * 3, triangles * 3);
    for (int i = 0; i < triangles; ++i) {
        dl.PrimVtx(im(shape.pivot), uv, color);
        dl.PrimVtx(im(shape.rim[static_cast<std::size_t>(i)]), uv, color);
        dl.PrimVtx(im(shape.rim[static_cast<std::size_t>(i) + 1]), uv, color);
    }
}

// The caller must have checked that sprites_ is set. Aspect fitting comes first, so that the
// slices or the partial fill work on the fitted rectangle.
void UiOverlay::drawSprite(ImDrawList& dl, const Image& image, PixelRect r, float scale, unsigned color) {
    const SpriteView& sprite = sprites_->find(image.shownSprite());
    if (image.preserveAspect()) r = fitInside(r, sprite.size);
    dl.PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(sprite.texture)));
    // An amount of 1 or more takes the sliced path whatever the fill method. The partial path
    // stretches the picture over the whole rectangle and does not use the borders.
    const bool whole = image.fillMethod() == FillMethod::None || image.fillAmount() >= 1;
    if (whole) {
        nineSlice(r, sprite.uv0, sprite.uv1, sprite.size, sprite.border, scale, patches_);
        // Six indices and four vertices for each rectangle: nine patches reserve 54 and 36.
        // Patches without area were left out by nineSlice, so the count is read from the vector.
        dl.PrimReserve(static_cast<int>(patches_.size()) * 6, static_cast<int>(patches_.size()) * 4);
        for (const SpritePatch& p : patches_)
            dl.PrimRectUV({p.screen.x, p.screen.y},
                          {p.screen.x + p.screen.width, p.screen.y + p.screen.height}, im(p.uv0), im(p.uv1),
                          color);
    } else {
        // A part filled: the fan of the shown part, its picture where the whole one would have it.
        fillShape(r, image.fillMethod(), image.fillAmount(), fill_);
        // An empty rim gives -1 here, which the test below turns into drawing nothing.
        const int triangles = static_cast<int>(fill_.rim.size()) - 1;
        if (triangles > 0) {
            dl.PrimReserve(triangles * 3, triangles * 3);
            const auto vertex = [&](Vec2 p) {
                dl.PrimVtx(im(p), im(uvAt(r, sprite.uv0, sprite.uv1, p)), color);
            };
            for (int i = 0; i < triangles; ++i) {
                vertex(fill_.pivot);
                vertex(fill_.rim[static_cast<std::size_t>(i)]);
                vertex(fill_.rim[static_cast<std::size_t>(i) + 1]);
            }
        }
    }
    dl.PopTextureID();
}

// Draws the items in the order collectDrawItems gives, so later ones cover earlier ones. An item
// is drawn as an image, as shapes or as text, tested in that order.
void UiOverlay::drawWidgets(Engine& engine, ImDrawList& dl, const OverlayFrame& frame) {
    UiSystem* ui = engine.findSystem<UiSystem>();
    if (!ui) return;
    ui->collectDrawItems(items_);
    const Button* hovered = frame.input ? frame.input->hoveredButton() : nullptr;
    for (const UiDrawItem& item : items_) {
        // Worked out for each item, since canvases may differ in reference resolution; an item
        // without a canvas uses the default one.
        const CanvasMapping map = CanvasMapping::fit(
            item.canvas ? item.canvas->referenceResolution() : Canvas::kDefaultResolution, frame.windowSize);
        const PixelRect r = map.toScreen(item.rect);
        if (item.image) {
            Color c = item.image->color();
            // A button's own image shows its state: dimmed when it cannot be pressed, lighter under the
            // mouse.
            if (const Button* b = item.image->object().getComponent<Button>()) {
                // The disabled look wins over the hover look. Hovering lifts a channel of 0.5 to
                // 0.5 * 1.2 + 0.05 = 0.65 and stops at 1; the added 0.05 makes even black change
                // visibly.
                if (!b->interactable())
                    c = times(c, {0.78f, 0.78f, 0.78f, 0.5f});
                else if (b == hovered)
                    c = {std::min(1.0f, c.r * 1.2f + 0.05f), std::min(1.0f, c.g * 1.2f + 0.05f),
                         std::min(1.0f, c.b * 1.2f + 0.05f), c.a};
            }
            if (c.a <= 0) continue;
            if (sprites_ && !item.image->shownSprite().empty()) {
                drawSprite(dl, *item.image, r, map.scale, toColor(c));
                continue;
            }
            // Without a sprite the image is a flat coloured area, cut by the same fill method and
            // amount.
            fillShape(r, item.image->fillMethod(), item.image->fillAmount(), fill_);
            drawFill(dl, fill_, toColor(c));
            // The keyboard and pad focus: a bright frame round the button.
            if (const Button* focus = ui->focusTarget();
                focus && focus->canPress() && &item.image->object() == &focus->object()) {
                const float pad = 4 * map.scale;
                dl.AddRect({r.x - pad, r.y - pad}, {r.x + r.width + pad, r.y + r.height + pad},
                           IM_COL32(255, 255, 255, 240), 4 * map.scale, 0, 3 * map.scale);
            }
        } else if (item.shapes) {
            drawShapes(dl, *item.shapes, r);
        } else if (item.text) {
            // High contrast keeps the text's alpha, so a faded-out text stays hidden.
            const Color tc = item.text->color();
            // High contrast turns the text white over the dark backing. The alpha test keeps that
            // backing from appearing behind text that is itself invisible.
            const bool contrast = ui->highContrast() && tc.a > 0;
            drawText(dl, r, item.text->text(),
                     static_cast<float>(item.text->fontSize()) * map.scale * item.scale * ui->textScale(),
                     toColor(contrast ? Color{1, 1, 1, tc.a} : tc), item.text->alignment(), contrast);
        }
    }
}

// Command rectangles are taken as window points as they stand, without a canvas mapping; only the
// font size follows the user's text scale.
void UiOverlay::drawGuiLabels(const UiSystem& ui, ImDrawList& dl) {
    for (const GuiCommand& c : ui.gui().commands()) {
        const ImVec2 a{c.rect.x, c.rect.y}, b{c.rect.x + c.rect.width, c.rect.y + c.rect.height};
        // The background's content only decides whether a box is drawn; the box's colour is the
        // tint, which also multiplies the text colour.
        if (!c.background.empty()) dl.AddRectFilled(a, b, toColor(c.tint));
        const Color tc = times(c.textColor, c.tint);
        const bool contrast = ui.highContrast() && tc.a > 0;
        drawText(dl, c.rect, c.text, static_cast<float>(c.fontSize) * ui.textScale(),
                 toColor(contrast ? Color{1, 1, 1, tc.a} : tc), c.alignment, contrast);
    }
}

// Maps view box coordinates onto the rectangle, stretching each axis on its own, and draws the
// shapes in their stored order. The view box must have a width and height other than zero, as both
// are divisors.
void UiOverlay::drawShapes(ImDrawList& dl, const Shapes& shapes, PixelRect r) {
    const Vec2 box = shapes.viewBox();
    const float sx = r.width / box.x, sy = r.height / box.y;
    const auto at = [&](Vec2 p) { return ImVec2{r.x + p.x * sx, r.y + p.y * sy}; };
    // Radii and line widths take the smaller scale, so circles stay round. A 100x100 view box in a
    // 200x300 rectangle has scales 2 and 3, and a radius of 10 becomes 20.
    const float stroke = std::min(sx, sy);
    // `true` intersects with the clip already in force, so shapes cannot draw outside an enclosing
    // clip. PopClipRect must match this on the way out.
    dl.PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
    for (const Shapes::Shape& shape : shapes.shapes()) {
        const auto points = shapes.pointsOf(shape);
        const ImU32 color = toColor(shape.color);
        switch (shape.kind) {
        case Shapes::Kind::Polygon:
            polygon_.clear();
            for (Vec2 p : points) {
                const ImVec2 q = at(p);
                polygon_.push_back({q.x, q.y});
            }
            // The cast below hands the stored points over as ImVec2, so a change in either type's
            // size has to stop the build.
            static_assert(sizeof(Vec2) == sizeof(ImVec2));
            dl.AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(polygon_.data()),
                                   static_cast<int>(polygon_.size()), color);
            break;
        case Shapes::Kind::Line:
            // A line needs two stored points; circles and rings use just the first as their
            // centre.
            dl.AddLine(at(points[0]), at(points[1]), color, shape.width * stroke);
            break;
        case Shapes::Kind::Circle:
            dl.AddCircleFilled(at(points[0]), shape.radius * stroke, color);
            break;
        case Shapes::Kind::Ring:
            // A segment count of 0 lets ImGui choose one to suit the radius.
            dl.AddCircle(at(points[0]), shape.radius * stroke, color, 0, shape.width * stroke);
            break;
        }
    }
    dl.PopClipRect();
}

void UiOverlay::drawCrosshair(ImDrawList& dl, const OverlayFrame& frame) {
    const ImVec2 c{frame.windowSize.x * 0.5f, frame.windowSize.y * 0.5f};
    const float gap = 5 * frame.canvas.scale, len = 11 * frame.canvas.scale;
    const ImVec2 dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int pass = 0; pass < 2; ++pass)
        for (ImVec2 d : dirs)
            dl.AddLine({c.x + d.x * gap, c.y + d.y * gap}, {c.x + d.x * (gap + len), c.y + d.y * (gap + len)},
                       pass == 0 ? IM_COL32(0, 0, 0, 160) : IM_COL32(255, 255, 255, 230),
                       pass == 0 ? 4.0f : 2.0f);
}

void UiOverlay::drawConsole() {
    ImGui::SetNextWindowSize({720, 360}, ImGuiCond_FirstUseEver);
    // Clear of the HUD's pause button and clock at the top.
    ImGui::SetNextWindowPos({120, 110}, ImGuiCond_FirstUseEver);
    // ImGui wants End even when Begin returns false for a collapsed or hidden window.
    if (!ImGui::Begin("Console", &consoleOpen_)) {
        ImGui::End();
        return;
    }
    // Kept free under the scrollback for the input line; the negative child height means "all but
    // this much".
    const float reserve = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("##scrollback", {0, -reserve}, true);
    {
        // Held for this block only: addConsoleLine below takes the same mutex, and so may a
        // command that prints.
        std::lock_guard lock(linesMutex_);
        for (const std::string& line : lines_)
            ImGui::TextUnformatted(line.data(), line.data() + line.size());
        // Jumps to the end only after a new line has arrived, so otherwise the user can scroll
        // back undisturbed.
        if (scrollToEnd_) ImGui::SetScrollHereY(1.0f);
        scrollToEnd_ = false;
    }
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-1);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    // True only in the frame Enter is pressed, so a command runs once.
    if (ImGui::InputText("##command", inputLine_, sizeof inputLine_, ImGuiInputTextFlags_EnterReturnsTrue)) {
        const std::string_view line(inputLine_);
        if (!line.empty()) {
            addConsoleLine(std::string("> ") + inputLine_);
            // `line` is a view of inputLine_, so the buffer may be cleared only after the command
            // has run.
            if (execute_) execute_(line);
        }
        inputLine_[0] = '\0';
        // Enter takes the focus from the field; -1 gives it back to the widget just submitted,
        // ready for the next command.
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::End();
}

void UiOverlay::drawFps(const OverlayFrame& frame) {
    // A running average, 95% old and 5% new, keeps the figure readable: 20 ms followed by a 40 ms
    // frame gives 21 ms. The first frame is taken whole, and frames of no length are left out.
    if (frame.frameSeconds > 0)
        smoothedFrame_ =
            smoothedFrame_ <= 0 ? frame.frameSeconds : smoothedFrame_ * 0.95f + frame.frameSeconds * 0.05f;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f FPS  %.2f ms", smoothedFrame_ > 0 ? 1.0f / smoothedFrame_ : 0.0f,
                  smoothedFrame_ * 1000.0f);
    // The bottom-left corner: the HUD keeps its pause button at the top left.
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text);
    const float top = frame.windowSize.y - size.y - 10;
    dl.AddRectFilled({4, top - 3}, {12 + size.x, top + size.y + 3}, IM_COL32(0, 0, 0, 170));
    dl.AddText({8, top}, IM_COL32(120, 255, 120, 255), text);
}

// Shows each label in a list down the left side and, when its point lies in front of the camera,
// at that point as well. The list thus still names labels that are out of view. frame.labels must
// not be null; draw checks it.
void UiOverlay::drawDebugLabels(const OverlayFrame& frame) {
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const float lineHeight = ImGui::GetTextLineHeight();
    // Below the HUD's pause button.
    ImVec2 at{8, 110 * frame.canvas.scale};
    for (const DebugLabel& label : frame.labels->labels()) {
        const char* begin = label.text.data();
        const char* end = begin + label.text.size();
        const ImU32 color = toColor(label.color);
        const ImVec2 size = ImGui::CalcTextSize(begin, end);
        Vec2 p;
        if (frame.hasView && worldToWindow(frame.viewProjection, label.position, frame.windowSize, p)) {
            // Centred over the point with its bottom edge on it, so the text does not cover what
            // it marks.
            const ImVec2 topLeft{p.x - size.x / 2, p.y - size.y};
            dl.AddRectFilled({topLeft.x - 3, topLeft.y - 2}, {topLeft.x + size.x + 3, topLeft.y + size.y + 2},
                             IM_COL32(0, 0, 0, 150));
            dl.AddText(topLeft, color, begin, end);
        }
        dl.AddRectFilled({at.x - 4, at.y - 1}, {at.x + size.x + 4, at.y + lineHeight + 1},
                         IM_COL32(0, 0, 0, 170));
        dl.AddText(at, color, begin, end);
        at.y += lineHeight + 2;
    }
}

// Runs one whole ImGui frame, so it is called once per rendered frame with the GL context current.
void UiOverlay::draw(Engine& engine, const OverlayFrame& frame) {
    if (!ready_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend takes SDL's sizes, which can be a full-screen size never granted: draw to the real one.
    ImGuiIO& io = ImGui::GetIO();
    // Has to come after the SDL backend's NewFrame, which writes these fields, and before
    // ImGui::NewFrame, which reads them.
    io.DisplaySize = im(frame.windowSize);
    io.DisplayFramebufferScale = {frame.pixelsPerPoint, frame.pixelsPerPoint};
    ImGui::NewFrame();
    // The background list lies behind ImGui's windows, so the console covers the widgets; debug
    // labels and the frame rate use the foreground list and stay on top. Within the list order
    // decides: widgets cover the crosshair, and GUI labels cover both.
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    if (frame.gameplay) drawCrosshair(dl, frame);
    drawWidgets(engine, dl, frame);
    if (const UiSystem* ui = engine.findSystem<UiSystem>()) drawGuiLabels(*ui, dl);
    if (consoleOpen_) drawConsole();
    if (frame.labels && frame.labels->shown()) drawDebugLabels(frame);
    if (fpsShown_) drawFps(frame);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace gw::gl
