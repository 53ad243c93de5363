#include "engine/render/BevelledBoxMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace engine {
namespace {

/// Builds the box in scaled space and divides by the size at the end.
class Builder {
public:
    Builder(const glm::vec3& size, float uvScale) : _size(size), _uvScale(uvScale) {}

    /// A flat polygon, corners given in order; its triangles face `outward`.
    void Polygon(std::initializer_list<glm::vec3> corners, const glm::vec3& outward)
    {
        const int first = static_cast<int>(_vertices.size());
        for (const glm::vec3& corner : corners) {
            _vertices.push_back(corner);
            _uv.push_back(Project(corner, outward) * _uvScale);
        }
        const int count = static_cast<int>(corners.size());
        for (int i = 1; i + 1 < count; ++i) {
            int a = first, b = first + i, c = first + i + 1;
            const glm::vec3 normal = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
            if (glm::dot(normal, outward) < 0.0f) {
                std::swap(b, c);
            }
            _triangles.insert(_triangles.end(), {a, b, c});
        }
    }

    std::shared_ptr<Mesh> Finish()
    {
        for (glm::vec3& v : _vertices) {
            v /= _size;
        }
        auto mesh = Mesh::Create("BevelledBox");
        mesh->SetVertices(std::move(_vertices));
        mesh->SetUv(std::move(_uv));
        mesh->SetTriangles(std::move(_triangles));
        mesh->RecalculateNormals();
        return mesh;
    }

private:
    /// The two coordinates across the axis `outward` leans on most.
    static glm::vec2 Project(const glm::vec3& p, const glm::vec3& outward)
    {
        const glm::vec3 a = glm::abs(outward);
        if (a.x >= a.y && a.x >= a.z) {
            return {p.z, p.y};
        }
        if (a.y >= a.z) {
            return {p.x, p.z};
        }
        return {p.x, p.y};
    }

    glm::vec3 _size;
    float _uvScale;
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec2> _uv;
    std::vector<int> _triangles;
};

} // namespace

std::shared_ptr<Mesh> CreateBevelledBoxMesh(const glm::vec3& size, float bevel, float uvScale)
{
    const glm::vec3 safe = glm::max(glm::abs(size), glm::vec3(1e-4f));
    const float cut = std::clamp(bevel, 0.0f, std::min({safe.x, safe.y, safe.z}) / 3.0f);
    const glm::vec3 h = safe * 0.5f;
    const glm::vec3 in = h - glm::vec3(cut);
    Builder box(safe, uvScale);

    // The point of the box's surface on the corner (sx, sy, sz) side, pulled in from the corner on
    // the axes where `pull` is set (the corner's three cuts meet at these points).
    auto at = [&](float sx, float sy, float sz, bool pullX, bool pullY, bool pullZ) {
        return glm::vec3(sx * (pullX ? in.x : h.x), sy * (pullY ? in.y : h.y), sz * (pullZ ? in.z : h.z));
    };

    // Six faces, each inset by the cut on its four sides.
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 outward(0.0f);
            outward[axis] = s;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            std::array<glm::vec3, 4> corners;
            const float su[4] = {-1, 1, 1, -1};
            const float sv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                glm::vec3 p;
                p[axis] = s * h[axis];
                p[u] = su[i] * in[u];
                p[v] = sv[i] * in[v];
                corners[static_cast<std::size_t>(i)] = p;
            }
            box.Polygon({corners[0], corners[1], corners[2], corners[3]}, outward);
        }
    }

    if (cut <= 0.0f) {
        // A plain box: the cuts and corners would have no area.
        return box.Finish();
    }

    // Twelve cuts along the edges: the edge along `axis` on the (s1, s2) side of the other two.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (float s1 : {-1.0f, 1.0f}) {
            for (float s2 : {-1.0f, 1.0f}) {
                glm::vec3 outward(0.0f);
                outward[u] = s1;
                outward[v] = s2;
                glm::vec3 a, b, c, d;
                for (glm::vec3* p : {&a, &b, &c, &d}) {
                    (*p)[u] = s1 * h[u];
                    (*p)[v] = s2 * in[v];
                }
                c[u] = d[u] = s1 * in[u];
                c[v] = d[v] = s2 * h[v];
                a[axis] = c[axis] = -in[axis];
                b[axis] = d[axis] = in[axis];
                box.Polygon({a, b, d, c}, glm::normalize(outward));
            }
        }
    }

    // Eight corner triangles.
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                box.Polygon({at(sx, sy, sz, false, true, true), at(sx, sy, sz, true, false, true),
                             at(sx, sy, sz, true, true, false)},
                            glm::normalize(glm::vec3(sx, sy, sz)));
            }
        }
    }
    return box.Finish();
}

} // namespace engine
