/*
 * Reads a walkable floor from JSON, builds a Detour navigation mesh from it and answers
 * nearest-point and path queries. FromJson reports faulty shapes and leaves them out, and Build
 * relies on that: it triangulates floors and doors without checking their geometry again. Build
 * takes the triangles through Recast's stages, from voxels to polygons, and gives the result to
 * Detour. The queries first snap their points to the mesh with Nearest, and the plane's
 * coordinates pass through ToDetour and FromDetour on the way in and out.
 */
#include "engine/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <type_traits>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

namespace engine {

static_assert(std::is_same_v<dtPolyRef, unsigned int>, "the header keeps polygon references as unsigned int");

using nlohmann::json;

// --- reading ---------------------------------------------------------------------------------

namespace {

// Checks JSON values and collects problems, each with the pointer of the value at fault. With a
// null list the messages are dropped, but faulty values are refused just the same. The static
// geometry helpers also serve Triangulate.
class Reader {
public:
    explicit Reader(std::vector<NavFloorData::Problem>* problems) : problems_(problems) {}

    void Tell(const std::string& pointer, const std::string& message) {
        if (problems_) problems_->push_back({pointer, message});
    }

    // An unknown member is reported without refusing the value around it, so a misspelt key costs
    // a message and not the whole area. `j` must be an object, since key() throws on iterators of
    // other values.
    void OnlyMembers(const json& j, const std::string& at, std::initializer_list<const char*> known, const char* what) {
        for (auto m = j.begin(); m != j.end(); ++m)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return m.key() == k; }))
                Tell(at + "/" + m.key(), std::string("unknown member of ") + what);
    }

    std::optional<glm::vec2> Point(const json& j, const std::string& at) {
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
            const glm::vec2 p{j[0].get<float>(), j[1].get<float>()};
            // A number such as 1e39 is valid JSON but does not fit a float, so the value is tested
            // after the conversion.
            if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
        }
        Tell(at, "expected a point [x, y] in world units, got " + j.dump());
        return std::nullopt;
    }

    // {"name", "rect": [x0, y0, x1, y1]} or {"name", "polygon": [[x, y], ...]}; the members
    // besides the shape's are the caller's (`extra`).
    std::optional<NavFloorData::Shape> Shape(const json& j, const std::string& at, const char* what,
                                             std::initializer_list<const char*> extra, bool convex) {
        if (!j.is_object()) {
            Tell(at, std::string("expected ") + what + " {\"name\", \"rect\" or \"polygon\"}, got " + j.dump());
            return std::nullopt;
        }
        for (auto m = j.begin(); m != j.end(); ++m)
            if (m.key() != "name" && m.key() != "rect" && m.key() != "polygon" &&
                std::none_of(extra.begin(), extra.end(), [&](const char* k) { return m.key() == k; }))
                Tell(at + "/" + m.key(), std::string("unknown member of ") + what);
        NavFloorData::Shape s;
        s.pointer = at;
        if (auto n = j.find("name"); n != j.end()) {
            if (n->is_string())
                s.name = n->get<std::string>();
            else
                Tell(at + "/name", "expected a text, got " + n->dump());
        }
        const bool rect = j.contains("rect"), polygon = j.contains("polygon");
        // Equal flags mean that both shapes are given or neither is.
        if (rect == polygon) {
            Tell(at, std::string(what) + " needs either \"rect\" or \"polygon\"");
            return std::nullopt;
        }
        if (rect) {
            const json& r = j["rect"];
            const bool numbers = r.is_array() && r.size() == 4 &&
                                 std::all_of(r.begin(), r.end(), [](const json& v) { return v.is_number(); });
            // `numbers` is tested first because get<float>() throws on a value that is not a
            // number. The strict comparisons also refuse a rectangle without width or height.
            if (!numbers || !(r[0].get<float>() < r[2].get<float>()) || !(r[1].get<float>() < r[3].get<float>())) {
                Tell(at + "/rect", "expected [left, bottom, right, top] with left < right and bottom < top, got " + r.dump());
                return std::nullopt;
            }
            const float x0 = r[0].get<float>(), y0 = r[1].get<float>(), x1 = r[2].get<float>(), y1 = r[3].get<float>();
            // Anticlockwise from the bottom left: [0, 0, 4, 3] becomes (0,0), (4,0), (4,3), (0,3).
            s.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            return s;
        }
        const json& p = j["polygon"];
        if (!p.is_array() || p.size() < 3) {
            Tell(at + "/polygon", "expected a list of at least three points [x, y], got " + p.dump());
            return std::nullopt;
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            auto pt = Point(p[i], at + "/polygon/" + std::to_string(i));
            if (!pt) return std::nullopt;
            s.points.push_back(*pt);
        }
        if (std::abs(SignedArea(s.points)) < 1e-6f) {
            Tell(at + "/polygon", "the polygon has no area");
            return std::nullopt;
        }
        // Needed even for shapes that must be convex: a five-pointed star drawn in one stroke
        // turns the same way at every corner, so Convex alone would accept it.
        if (!Simple(s.points)) {
            Tell(at + "/polygon", "the polygon crosses itself");
            return std::nullopt;
        }
        if (convex && !Convex(s.points)) {
            Tell(at + "/polygon", std::string(what) + " must be convex: split it into convex parts");
            return std::nullopt;
        }
        return s;
    }

    // Shoelace sum, positive for anticlockwise points with y up. The rectangle (0,0), (4,0),
    // (4,3), (0,3) adds 0 + 0 + 12 + 12 = 24, which is halved to 12.
    static float SignedArea(const std::vector<glm::vec2>& p) {
        float a = 0;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
        return a / 2;
    }
    // Positive when b lies to the left of the line from o to a, negative to the right and zero on
    // it: (0,0), (1,0), (0,1) gives 1.
    static float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
    // All corners must turn the same way, whichever way the polygon winds. Nearly straight corners
    // are skipped, so extra points along an edge do no harm.
    static bool Convex(const std::vector<glm::vec2>& p) {
        int sign = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const float c = Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
            if (std::abs(c) < 1e-9f) continue;
            const int s = c > 0 ? 1 : -1;
            if (sign && s != sign) return false;
            sign = s;
        }
        return true;
    }
    // True only when each segment has its ends strictly on opposite sides of the other. Segments
    // that merely touch or lie on one line give a zero and do not count.
    static bool SegmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
        return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
    }
    // Compares each pair of edges that share no corner, which is why k starts at i + 2. For four
    // points these are the pairs (0,2) and (1,3); (0,3) meets at point 0 and is skipped.
    static bool Simple(const std::vector<glm::vec2>& p) {
        const std::size_t n = p.size();
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = i + 2; k < n; ++k) {
                if (i == 0 && k == n - 1) continue;  // neighbours through the closing edge
                if (SegmentsCross(p[i], p[(i + 1) % n], p[k], p[(k + 1) % n])) return false;
            }
        return true;
    }

private:
    std::vector<NavFloorData::Problem>* problems_;
};

// Starts inverted, so the first point sets both corners, and a box made of no points overlaps
// nothing.
struct Box {
    glm::vec2 min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};
    explicit Box(const std::vector<glm::vec2>& points) {
        for (glm::vec2 p : points) {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
    }
    // Touching counts: a door may end exactly where a floor begins.
    bool Overlaps(const Box& o) const {
        constexpr float slack = 1e-4f;
        return min.x <= o.max.x + slack && o.min.x <= max.x + slack && min.y <= o.max.y + slack &&
               o.min.y <= max.y + slack;
    }
};

}  // namespace

// Reads on after a fault so that one run reports as many problems as it can; the result then holds
// only the parts that passed. Areas have to be read before doors, because a door looks up its two
// names among the areas already accepted.
NavFloorData NavFloorData::FromJson(const json& j, std::vector<Problem>* problems) {
    NavFloorData out;
    Reader r(problems);
    if (!j.is_object()) {
        r.Tell("", "expected a walkable floor {\"areas\": [...], \"doors\": [...], \"links\": [...]}");
        return out;
    }
    r.OnlyMembers(j, "", {"agentRadius", "cellSize", "searchRadius", "areas", "doors", "links"}, "a walkable floor");
    // A missing member keeps the default silently. A value of the wrong type or outside the
    // inclusive range is reported and also leaves the default in place.
    auto number = [&](const char* key, float& into, float low, float high) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number() && it->get<float>() >= low && it->get<float>() <= high)
            into = it->get<float>();
        else
            r.Tell(std::string("/") + key,
                   "expected a number from " + json(low).dump() + " to " + json(high).dump() + ", got " + it->dump());
    };
    number("agentRadius", out.agentRadius, 0.01f, 5.0f);
    number("cellSize", out.cellSize, 0.01f, 1.0f);
    number("searchRadius", out.searchRadius, 0.1f, 100.0f);

    std::set<std::string> areaNames;
    if (auto a = j.find("areas"); a == j.end() || !a->is_array() || a->empty()) {
        r.Tell("/areas", "a walkable floor needs a list of areas, each {\"name\", \"rect\" or \"polygon\", \"obstacles\"}");
    } else {
        for (std::size_t i = 0; i < a->size(); ++i) {
            const std::string at = "/areas/" + std::to_string(i);
            auto floor = r.Shape((*a)[i], at, "an area", {"obstacles"}, false);
            if (!floor) continue;
            if (floor->name.empty()) {
                r.Tell(at, "an area needs a \"name\"");
                continue;
            }
            // The name is taken only once the shape has passed, so the first valid area of that
            // name is kept and later ones are refused.
            if (!areaNames.insert(floor->name).second) {
                r.Tell(at + "/name", "the area \"" + floor->name + "\" is defined twice");
                continue;
            }
            Area area{*floor, {}};
            const Box floorBox(floor->points);
            if (auto o = (*a)[i].find("obstacles"); o != (*a)[i].end()) {
                if (!o->is_array()) r.Tell(at + "/obstacles", "expected a list of obstacles, got " + o->dump());
                for (std::size_t k = 0; o->is_array() && k < o->size(); ++k) {
                    const std::string oat = at + "/obstacles/" + std::to_string(k);
                    // Obstacles must be convex because Build marks them with rcMarkConvexPolyArea.
                    // Floors and doors are triangulated instead, so they may be concave.
                    auto shape = r.Shape((*o)[k], oat, "an obstacle", {}, true);
                    if (!shape) continue;
                    // Usually a footprint drawn in pixels, or in another area's place.
                    if (!Box(shape->points).Overlaps(floorBox)) {
                        r.Tell(oat, "the obstacle is not on the floor of \"" + floor->name + "\"");
                        continue;
                    }
                    area.obstacles.push_back(std::move(*shape));
                }
            }
            out.areas.push_back(std::move(area));
        }
    }

    if (auto d = j.find("doors"); d != j.end()) {
        if (!d->is_array()) r.Tell("/doors", "expected a list of doors, got " + d->dump());
        for (std::size_t i = 0; d->is_array() && i < d->size(); ++i) {
            const std::string at = "/doors/" + std::to_string(i);
            auto shape = r.Shape((*d)[i], at, "a door", {"between"}, false);
            if (!shape) continue;
            // A missing "between" becomes a null value here and fails the test below with the same
            // message as a malformed one.
            const json& between = (*d)[i].value("between", json());
            if (!between.is_array() || between.size() != 2 || !between[0].is_string() || !between[1].is_string()) {
                r.Tell(at + "/between", "a door needs \"between\": the names of the two areas it joins");
                continue;
            }
            Door door{*shape, {between[0].get<std::string>(), between[1].get<std::string>()}};
            bool ok = true;
            // Both names must belong to accepted areas, so a door to a refused area is reported
            // and dropped as well. The reach is judged by bounding boxes, which is coarser than
            // the shapes: a door in the notch of an L-shaped floor passes.
            for (int s = 0; s < 2 && ok; ++s) {
                auto area = std::find_if(out.areas.begin(), out.areas.end(),
                                         [&](const Area& x) { return x.floor.name == door.between[s]; });
                if (area == out.areas.end()) {
                    r.Tell(at + "/between/" + std::to_string(s), "no area \"" + door.between[s] + "\"");
                    ok = false;
                } else if (!Box(door.shape.points).Overlaps(Box(area->floor.points))) {
                    r.Tell(at, "the door does not reach the floor of \"" + door.between[s] + "\"");
                    ok = false;
                }
            }
            if (ok) out.doors.push_back(std::move(door));
        }
    }

    if (auto l = j.find("links"); l != j.end()) {
        if (!l->is_array()) r.Tell("/links", "expected a list of links, got " + l->dump());
        for (std::size_t i = 0; l->is_array() && i < l->size(); ++i) {
            const std::string at = "/links/" + std::to_string(i);
            const json& link = (*l)[i];
            if (!link.is_object() || !link.contains("from") || !link.contains("to")) {
                r.Tell(at, "a link needs \"from\" and \"to\" points, got " + link.dump());
                continue;
            }
            r.OnlyMembers(link, at, {"name", "from", "to", "bidirectional"}, "a link");
            auto from = r.Point(link["from"], at + "/from");
            auto to = r.Point(link["to"], at + "/to");
            if (!from || !to) continue;
            Link out1{link.value("name", std::string()), *from, *to, true, at};
            // A link works both ways unless told otherwise; a value that is not a boolean is
            // reported, and the link stays two-way.
            if (auto b = link.find("bidirectional"); b != link.end()) {
                if (b->is_boolean())
                    out1.bidirectional = b->get<bool>();
                else
                    r.Tell(at + "/bidirectional", "expected true or false, got " + b->dump());
            }
            out.links.push_back(std::move(out1));
        }
    }
    return out;
}

// --- building --------------------------------------------------------------------------------

namespace {

// Detour's space is y up with the floor on x and z: the view's (x, y) is Detour's (x, z).
void ToDetour(glm::vec2 p, float out[3]) {
    out[0] = p.x;
    out[1] = 0;
    out[2] = p.y;
}
glm::vec2 FromDetour(const float p[3]) { return {p[0], p[2]}; }

// Ear clipping: the floors are small polygons a designer draws, so O(n^2) is fine.
std::vector<int> Triangulate(const std::vector<glm::vec2>& points) {
    std::vector<int> idx(points.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    // Clockwise input is reversed, so that in the loop below a positive Cross means a convex
    // corner for either winding.
    if (Reader::SignedArea(points) < 0) std::reverse(idx.begin(), idx.end());
    std::vector<int> tris;
    auto inside = [&](glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        // Points on the edge count as inside, so an ear with another corner touching it is passed
        // over.
        return Reader::Cross(a, b, p) >= 0 && Reader::Cross(b, c, p) >= 0 && Reader::Cross(c, a, p) >= 0;
    };
    std::size_t guard = idx.size() * idx.size() + 8;
    // Each pass cuts off one corner or ends the loop. For the rectangle 0, 1, 2, 3 the first ear
    // is the triangle 3, 0, 1, and the remaining 1, 2, 3 is added after the loop.
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const glm::vec2 a = points[ia], b = points[ib], c = points[ic];
            if (Reader::Cross(a, b, c) <= 0) continue;  // a reflex corner
            bool empty = true;
            for (int k : idx)
                if (k != ia && k != ib && k != ic && inside(points[k], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // collinear leftovers: what is clipped so far is the floor
    }
    if (idx.size() == 3) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    return tris;
}

// The free function is a template argument, so the deleter holds no state, and Recast's objects
// are released on every return from Build.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;

constexpr unsigned short kWalkFlag = 1;
// These size the stack buffers in FindPath and are passed to Detour as limits, so a buffer and its
// limit must change together.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

}  // namespace

// The query keeps a pointer to the mesh. Members are destroyed in reverse order, so the query has
// to stay declared after the mesh.
struct NavMesh::Detour {
    struct MeshFree {
        void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    };
    struct QueryFree {
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    dtQueryFilter filter;
    int polygons = 0;
};

// Defined here because deleting detour_ needs the complete Detour type.
NavMesh::~NavMesh() = default;

// Returns null when no mesh can be made. A link whose end is off the floor is only reported, and
// the mesh is still returned, so a result that is not null does not mean the list of problems is
// empty.
std::shared_ptr<NavMesh> NavMesh::Build(const NavFloorData& data, std::vector<NavFloorData::Problem>* problems) {
    auto tell = [&](const std::string& pointer, const std::string& message) {
        if (problems) problems->push_back({pointer, message});
    };
    if (data.areas.empty()) return nullptr;  // already told by the reader

    // The walkable pieces, as triangles on Detour's plane.
    std::vector<float> verts;
    std::vector<int> tris;
    glm::vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    auto add = [&](const NavFloorData::Shape& s) {
        // Triangulate counts from 0 within its shape, so its indices are shifted by the vertices
        // already stored: after a floor of four points, a door's triangle 3, 0, 1 becomes 7, 4, 5.
        const int base = static_cast<int>(verts.size() / 3);
        for (glm::vec2 p : s.points) {
            float v[3];
            ToDetour(p, v);
            verts.insert(verts.end(), v, v + 3);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int i : Triangulate(s.points)) tris.push_back(base + i);
    };
    for (const auto& a : data.areas) add(a.floor);
    // Doors are laid down as more floor. Where they touch or overlap an area the voxels run
    // together, and this is what joins two areas; the names in `between` play no part here.
    for (const auto& d : data.doors) add(d.shape);

    rcConfig cfg{};
    cfg.cs = data.cellSize;
    cfg.ch = 0.05f;
    cfg.walkableSlopeAngle = 45;
    cfg.walkableHeight = 3;  // in cells: the floor is flat and has nothing over it
    cfg.walkableClimb = 1;
    // Rounded up so the clearance is not less than the agent's radius: 0.3 with cells of 0.25 is
    // 1.2, which becomes 2 cells.
    cfg.walkableRadius = static_cast<int>(std::ceil(data.agentRadius / cfg.cs));
    cfg.maxEdgeLen = 0;
    cfg.maxSimplificationError = 1.5f * cfg.cs;  // world units: edges stay within a cell and a half
    cfg.minRegionArea = 16;                      // cells: specks left between furniture are dropped
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.borderSize = 0;
    // A margin of one radius, so the floor's own edges are eroded like any wall.
    const float margin = data.agentRadius + 2 * cfg.cs;
    cfg.bmin[0] = lo.x - margin;
    // The floor lies at height 0, so the grid reaches one unit below and above it.
    cfg.bmin[1] = -1;
    cfg.bmin[2] = lo.y - margin;
    cfg.bmax[0] = hi.x + margin;
    cfg.bmax[1] = 1;
    cfg.bmax[2] = hi.y + margin;
    // The margin counts on both sides: a floor 10 units wide with radius 0.3 and cells of 0.1
    // spans 10 + 2 * 0.5 = 11 units, about 110 cells.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // A grid this large is a floor authored in pixels, or a cell size far too fine.
    if (static_cast<long long>(cfg.width) * cfg.height > 16'000'000LL) {
        tell("/cellSize", "the floor spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                              " cells: draw it in world units, or make the cells larger");
        return nullptr;
    }

    rcContext ctx(false);
    // Names the first stage that failed. Each stage works on the output of the one before, so the
    // chains below stop there and the name goes into the message.
    const char* failed = nullptr;
    Heightfield hf(rcAllocHeightfield());
    CompactHeightfield chf(rcAllocCompactHeightfield());
    ContourSet cset(rcAllocContourSet());
    PolyMesh pmesh(rcAllocPolyMesh());
    const int ntris = static_cast<int>(tris.size() / 3);
    // Every triangle is marked walkable directly, not by Recast's slope test, so neither the
    // winding of the triangles nor walkableSlopeAngle affects the result.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_WALKABLE_AREA);
    if (!hf || !chf || !cset || !pmesh)
        failed = "out of memory";
    else if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        failed = "the height field";
    else if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                                   ntris, *hf, cfg.walkableClimb))
        failed = "rasterizing the floor";
    else if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        failed = "the compact height field";
    if (!failed) {
        // Furniture first, so the erosion keeps the agent's radius from it as from walls.
        for (const auto& a : data.areas)
            for (const auto& o : a.obstacles) {
                std::vector<float> ov;
                for (glm::vec2 p : o.points) {
                    float v[3];
                    ToDetour(p, v);
                    ov.insert(ov.end(), v, v + 3);
                }
                // The heights -1 to 1 match the grid's own, so the obstacle blocks the floor at
                // whatever cell height the voxels gave it.
                rcMarkConvexPolyArea(&ctx, ov.data(), static_cast<int>(o.points.size()), -1, 1, RC_NULL_AREA, *chf);
            }
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
            failed = "eroding by the agent's radius";
        else if (!rcBuildDistanceField(&ctx, *chf))
            failed = "the distance field";
        else if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            failed = "the regions";
        else if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            failed = "the contours";
        else if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
            failed = "the polygons";
    }
    if (failed) {
        tell("", std::string("the navigation mesh could not be built (") + failed + ")");
        return nullptr;
    }
    // Erosion eats in from both sides, so a strip narrower than about twice the radius disappears.
    // A floor made only of such strips passes every stage and ends up here without polygons.
    if (pmesh->npolys == 0) {
        tell("", "nothing of the floor is wide enough for the agent (agentRadius " + json(data.agentRadius).dump() + ")");
        return nullptr;
    }
    // Recast leaves the flags at zero, and Detour's filter passes only polygons that share a flag
    // with it. Without this step no query would find anything.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Links join the floor within a radius of their ends; the agent's clearance pulls the
    // floor back from where a designer drew it, so the radius allows for that.
    const float linkReach = 2 * data.agentRadius + cfg.cs;
    // Detour joins a link only within a climb of the floor's height, which the voxels round to
    // a cell above the authored plane: the ends are put at the mesh's height.
    const float floorY = pmesh->bmin[1] + static_cast<float>(pmesh->verts[1]) * cfg.ch;
    std::vector<float> linkVerts, linkRad;
    std::vector<unsigned char> linkDir, linkArea;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned int> linkIds;
    // The link arrays run in parallel, with one entry per link except for linkVerts, which takes
    // six floats: both ends as x, y, z. They must grow together, because Detour gets a single
    // count for all of them.
    for (std::size_t i = 0; i < data.links.size(); ++i) {
        const auto& l = data.links[i];
        float a[3], b[3];
        ToDetour(l.from, a);
        ToDetour(l.to, b);
        a[1] = b[1] = floorY;
        linkVerts.insert(linkVerts.end(), a, a + 3);
        linkVerts.insert(linkVerts.end(), b, b + 3);
        linkRad.push_back(linkReach);
        linkDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkArea.push_back(RC_WALKABLE_AREA);
        linkFlags.push_back(kWalkFlag);
        linkIds.push_back(static_cast<unsigned int>(i));
    }

    // The parameters only point into pmesh and the link vectors, which therefore have to live
    // until dtCreateNavMeshData has copied them into navData.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // No detail mesh: the floor is flat, and Detour triangulates the polygons itself.
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRad.data();
    params.offMeshConDir = linkDir.data();
    params.offMeshConAreas = linkArea.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(data.links.size());
    params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = data.agentRadius;
    params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    // Polygons name their vertices by 16-bit index, and 0xffff is reserved to mean no vertex.
    if (pmesh->nverts >= 0xffff || !dtCreateNavMeshData(&params, &navData, &navDataSize)) {
        tell("", "the navigation mesh could not be built (too many vertices: split the floor into files)");
        return nullptr;
    }

    std::shared_ptr<NavMesh> made(new NavMesh());
    // Stored before the link check at the end, since Nearest reads the search radius from data_.
    made->data_ = data;
    made->detour_ = std::make_unique<Detour>();
    Detour& d = *made->detour_;
    d.mesh.reset(dtAllocNavMesh());
    d.query.reset(dtAllocNavMeshQuery());
    // With DT_TILE_FREE_DATA the mesh owns navData once init succeeds and frees it itself; until
    // then it belongs to this function.
    if (!d.mesh || dtStatusFailed(d.mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);  // the mesh did not take it over
        tell("", "the navigation mesh could not be built (Detour refused it)");
        return nullptr;
    }
    // 2048 caps the nodes of one search. A search that runs out of them may stop short of the
    // goal, which FindPath then shows as an incomplete path.
    if (!d.query || dtStatusFailed(d.query->init(d.mesh.get(), 2048))) {
        tell("", "the navigation mesh could not be built (no query)");
        return nullptr;
    }
    d.filter.setIncludeFlags(kWalkFlag);
    d.filter.setExcludeFlags(0);
    // Counts the floor's polygons only, without the ones Detour adds for links.
    d.polygons = pmesh->npolys;

    for (const auto& l : data.links)
        for (int end = 0; end < 2; ++end) {
            // An end may lie off the mesh by up to linkReach, the same radius Detour was given to
            // attach it.
            const glm::vec2 p = end == 0 ? l.from : l.to;
            auto near = made->NearestPoint(p);
            if (!near || glm::distance(*near, p) > linkReach)
                tell(l.pointer + (end == 0 ? "/from" : "/to"), "the link's end is not on the walkable floor");
        }
    return made;
}

int NavMesh::polygonCount() const { return detour_ ? detour_->polygons : 0; }

// Snaps p to the mesh, giving the polygon in ref and the point in out. Both are meaningful only
// when it returns true: they may already be filled in when the distance test refuses them. With a
// radius of 2 the box reaches about 2.8 at its corners, and a hit out there is refused.
bool NavMesh::Nearest(glm::vec2 p, unsigned int& ref, float out[3]) const {
    float at[3];
    ToDetour(p, at);
    const float extents[3] = {data_.searchRadius, 1, data_.searchRadius};
    // Detour reports success even when the box holds no polygon and leaves the reference at 0, so
    // the status and ref are both tested.
    ref = 0;
    if (dtStatusFailed(detour_->query->findNearestPoly(at, extents, &detour_->filter, &ref, out)) || ref == 0)
        return false;
    out[1] = 0;  // only the plane counts
    // The search is a box: keep to the radius, so a corner of it finds nothing either.
    return glm::distance(FromDetour(out), p) <= data_.searchRadius;
}

std::optional<glm::vec2> NavMesh::NearestPoint(glm::vec2 p) const {
    unsigned int ref = 0;
    float out[3];
    if (!Nearest(p, ref, out)) return std::nullopt;
    return FromDetour(out);
}

// Snaps both ends to the mesh, finds the row of polygons between them and pulls a straight line
// through it to get the corners. The path stays empty when an end has no floor within the search
// radius or a Detour call fails.
NavMesh::Path NavMesh::FindPath(glm::vec2 from, glm::vec2 to) const {
    Path path;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!Nearest(from, startRef, start) || !Nearest(to, endRef, end)) return path;
    dtNavMeshQuery& q = *detour_->query;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    if (dtStatusFailed(q.findPath(startRef, endRef, start, end, &detour_->filter, polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return path;
    // Detour also succeeds when the goal cannot be reached and then gives the way to the polygon
    // nearest to it, so only the last polygon tells whether the path arrives.
    path.complete = polys[npolys - 1] == endRef;
    float target[3] = {end[0], end[1], end[2]};
    if (!path.complete) {
        // The nearest reachable point: on the last polygon the search got to.
        if (dtStatusFailed(q.closestPointOnPoly(polys[npolys - 1], end, target, nullptr))) return path;
        target[1] = 0;
    }
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int count = 0;
    if (dtStatusFailed(q.findStraightPath(start, target, polys, npolys, corners, flags, refs, &count, kMaxCorners)))
        return path;
    for (int i = 0; i < count; ++i) {
        const glm::vec2 c = FromDetour(corners + 3 * i);
        // Corners that coincide are dropped and the length adds up the rest: (0,0), (3,4), (3,4),
        // (6,4) keeps three corners and measures 5 + 3 = 8.
        if (!path.corners.empty()) {
            const float step = glm::distance(path.corners.back(), c);
            if (step < 1e-5f) continue;
            path.length += step;
        }
        path.corners.push_back(c);
    }
    // The single corner is doubled, so a path that is not empty has at least two corners, here
    // with length 0.
    if (path.corners.size() == 1) path.corners.push_back(path.corners.front());  // already there
    return path;
}

}  // namespace engine
