// The folders of src/ form a one-way graph: every `#include` line is read against the table of allowed
// edges: the game's below, the platform's from how its libraries link (CONVENTIONS.md draws both). A folder
// may include its own headers and those of the folders it stands on, directly or through others; nothing may
// include a folder above it. The game folders stand on the platform only through its own headers: never a
// backend, SDL, GL, Bullet, Detour, Recast, SQLite, glTF-reader or Dear ImGui header, and no game header
// hands out the JSON library's types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Edges = std::map<std::string, std::vector<std::string>, std::less<>>;

// The platform's rows come from its libraries: a gw_module(NAME DIR DEPS ...) line of src/CMakeLists.txt
// lets DIR include the folders of the gw_ libraries it links. gw_platform stands for all of them but the
// backends.
void addPlatformRows(const std::string& cmake, Edges& edges) {
    std::map<std::string, std::string> folderOfLibrary{{"gw_platform", "platform"}};
    std::vector<std::pair<std::string, std::vector<std::string>>> modules;
    for (std::size_t at = cmake.find("gw_module("); at != std::string::npos;
         at = cmake.find("gw_module(", at + 1)) {
        std::istringstream words(cmake.substr(at + 10, cmake.find(')', at) - at - 10));
        std::string name, dir, word;
        words >> name >> dir;
        std::vector<std::string> deps;
        while (words >> word)
            if (word.starts_with("gw_")) deps.push_back(word);
        if (!dir.starts_with("platform")) continue;
        folderOfLibrary[name] = dir;
        modules.emplace_back(dir, std::move(deps));
    }
    std::vector<std::string>& platform = edges["platform"];
    for (auto& [dir, deps] : modules) {
        std::vector<std::string>& row = edges[dir];
        for (const std::string& d : deps)
            if (auto it = folderOfLibrary.find(d); it != folderOfLibrary.end()) row.push_back(it->second);
        if (!dir.starts_with("platform/backend/")) platform.push_back(dir);
    }
}

// Each folder with the folders it includes directly; what those include is allowed too.
const Edges& directEdges() {
    static const Edges edges = [] {
        Edges e = {
            // The game, bottom to top.
            {"common", {"platform"}},
            {"ads", {"common"}},
            {"audio", {"common"}},
            {"camera", {"common"}},
            {"npc", {"common"}},
            {"level", {"ads", "audio", "camera", "npc"}},
            {"frontend", {"ads", "audio"}},
            {"scenes", {"level", "frontend"}},
        };
        std::ifstream in(fs::path(GW_SOURCE_DIR) / "src" / "CMakeLists.txt");
        addPlatformRows(std::string(std::istreambuf_iterator<char>(in), {}), e);
        return e;
    }();
    return edges;
}

// Everything `folder` may include: itself and what it stands on, directly or not.
std::set<std::string> reachable(const std::string& folder) {
    std::set<std::string> seen;
    std::vector<std::string> open{folder};
    while (!open.empty()) {
        const std::string f = open.back();
        open.pop_back();
        if (!seen.insert(f).second) continue;
        if (auto it = directEdges().find(f); it != directEdges().end())
            open.insert(open.end(), it->second.begin(), it->second.end());
    }
    return seen;
}

// A folder's row in the table: a detail/ subfolder belongs to the folder it sits in.
std::string moduleOf(std::string folder) {
    if (folder.ends_with("/detail")) folder.resize(folder.size() - 7);
    return folder;
}

// The folder a quoted include names: "platform/kits/shooter/Weapon.h" -> "platform/kits/shooter".
std::string folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : moduleOf(std::string(path.substr(0, slash)));
}

bool isGameFolder(std::string_view folder) { return !folder.starts_with("platform"); }

// Libraries only the platform's own sources may see.
constexpr std::string_view kBackendOnly[] = {
    "SDL",      "GL/",         "epoxy/",           "imgui",           "stb_",        "tiny_gltf",
    "btBullet", "btCollision", "BulletCollision/", "BulletDynamics/", "LinearMath/", "Detour",
    "Recast",   "sqlite3"};

// Why a file in `folder` may not have this include line; empty when it may. `angled`: <...>.
std::string violation(const std::string& folder, std::string_view include, bool angled, bool header) {
    if (angled) {
        if (!isGameFolder(folder)) return {};
        for (std::string_view lib : kBackendOnly)
            if (include.starts_with(lib)) return "game code includes a backend library header";
        if (header && include.starts_with("nlohmann/"))
            return "a game header hands out the JSON library's types (hand out text)";
        return {};
    }
    const std::string target = folderOf(include);
    if (target.empty()) return "include paths start at src/ (folder/File.h)";
    if (reachable(folder).count(target) != 0) return {};
    if (directEdges().count(target) == 0) return "no such folder in the table: " + target;
    return folder + " may not include " + target;
}

struct Found {
    std::string file;
    std::string include;
    std::string why;
};

std::vector<Found> treeViolations(const fs::path& src) {
    std::vector<Found> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
        const std::string folder = moduleOf(fs::relative(p.parent_path(), src).generic_string());
        std::ifstream in(p);
        std::string line;
        while (std::getline(in, line)) {
            std::string_view l(line);
            if (!l.starts_with("#include ")) continue;
            l.remove_prefix(9);
            if (l.size() < 2) continue;
            const bool angled = l.front() == '<';
            const std::size_t end = l.find(angled ? '>' : '"', 1);
            if (end == std::string_view::npos) continue;
            const std::string_view include = l.substr(1, end - 1);
            if (std::string why = violation(folder, include, angled, p.extension() == ".h"); !why.empty())
                out.push_back({fs::relative(p, src).generic_string(), std::string(include), why});
        }
    }
    return out;
}

TEST(IncludeGraphTest, RulesAllowDownwardEdgesOnly) {
    struct Case {
        const char* folder;
        const char* include;
        bool angled, header, allowed;
    };
    const Case cases[] = {
        {"level", "level/Timer.h", false, true, true},
        {"level", "npc/AI.h", false, false, true},
        {"level", "common/ProgressKeys.h", false, false, true},
        {"scenes", "common/ComfortKeys.h", false, false, true},             // through level or frontend
        {"level", "platform/kits/shooter/Weapon.h", false, true, true},     // through the platform
        {"npc", "camera/CameraControl.h", false, false, false},             // siblings
        {"camera", "frontend/ComfortSettingsPanel.h", false, false, false}, // upwards
        {"ads", "level/GamePlaymanager.h", false, false, false},
        {"common", "level/LevelsManager.h", false, false, false},
        {"level", "scenes/CityLayout.h", false, false, false},
        {"level", "platform/backend/headless/HeadlessRunner.h", false, false, false},
        {"platform/core", "level/Timer.h", false, false, false},
        {"platform/core", "platform/physics/Physics.h", false, false, false},
        {"platform/kits/shooter", "platform/kits/touch/TouchAxes.h", false, true, true},
        {"platform/kits/touch", "platform/kits/shooter/Weapon.h", false, true, false},
        {"platform/backend/sdl_gl", "platform/kits/shooter/Weapon.h", false, false, true},
        {"level", "SDL2/SDL.h", true, false, false},
        {"npc", "btBulletCollisionCommon.h", true, false, false},
        {"npc", "DetourNavMesh.h", true, false, false},
        {"frontend", "sqlite3.h", true, false, false},
        {"npc", "nlohmann/json.hpp", true, true, false},
        {"npc", "nlohmann/json.hpp", true, false, true}, // a source may build its line with it
        {"platform/physics", "btBulletCollisionCommon.h", true, false, true},
        {"level", "vector", true, true, true},
        {"level", "Timer.h", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(violation(c.folder, c.include, c.angled, c.header).empty(), c.allowed)
            << c.folder << " includes " << c.include;
}

TEST(IncludeGraphTest, TheSourceTreeKeepsTheRules) {
    const fs::path src = fs::path(GW_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    for (const Found& f : treeViolations(src))
        ADD_FAILURE() << f.file << ": #include " << f.include << ": " << f.why;
    // Every folder with sources has its row, so a new one cannot slip past the table.
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        const std::string folder = moduleOf(fs::relative(entry.path().parent_path(), src).generic_string());
        EXPECT_EQ(directEdges().count(folder), 1u) << "no row for " << folder;
    }
}

} // namespace
