// The geometry of the drawer: ribbon and tube steps, rings, the finished stroke, segment colliders
// and the debug markers. All of it in single precision, in the order the steps are written.

#include <cmath>
#include <span>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/SceneManager.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/DrawMeshMath.h"

namespace PEL::Presenter {
namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kEighthTurn = 0.7853982f;
/// Squared distance below which two points count as the same.
constexpr float kSamePointSqr = 9.9999994e-11f;
/// Length below which a direction is taken as zero.
constexpr float kZeroLength = 1e-5f;
/// The body of a finished stroke: heavy, swept against thin colliders, kept in the drawing plane
/// (position z, rotation x and y frozen: 8 + 16 + 32).
constexpr float kBodyMass = 100.0f;
constexpr int kBodyConstraints = 56;

using DrawMeshMath::Distance;
using DrawMeshMath::kDrawnObjectLayer;
using DrawMeshMath::SquaredDistance;

/// The unit vector to the left of a segment of heading `degree`: (cos, sin) of heading + 90°.
glm::vec2 RingFrame(float degree)
{
    const float theta = (degree + 90.0f) * kDegToRad;
    float s = 0.0f;
    float c = 0.0f;
    ::sincosf(theta, &s, &c);
    return {c, s};
}

/// The normal a full recomputation gives a vertex from its summed face normals.
glm::vec3 NormalFromSum(const glm::vec3& sum)
{
    const float length = glm::length(sum);
    return length > 0.0f && std::isfinite(length) ? sum / length : glm::vec3(0.0f);
}

} // namespace

// --- small steps --------------------------------------------------------------------------------

float CreateDrawMesh::getAngle(glm::vec2 start, glm::vec2 target)
{
    return std::atan2(target.y - start.y, target.x - start.x) * kRadToDeg;
}

void CreateDrawMesh::makeQuad(std::vector<int>& triangles, int v00, int v10, int v01, int v11)
{
    triangles.push_back(v00);
    triangles.push_back(v01);
    triangles.push_back(v10);
    triangles.push_back(v10);
    triangles.push_back(v01);
    triangles.push_back(v11);
}

void CreateDrawMesh::generateCircleByPoint(glm::vec3 position, float degree)
{
    const int n = _angleSegments;
    if (n <= 0) {
        return;
    }
    const glm::vec2 frame = RingFrame(degree);
    const float step = kFullTurn / static_cast<float>(n);
    const float r = _radius;
    for (int i = 0; i < n; ++i) {
        const float phi = step * static_cast<float>(i);
        float sinPhi = 0.0f;
        float cosPhi = 0.0f;
        ::sincosf(phi, &sinPhi, &cosPhi);
        // z is absolute: the ring is centred on the drawing plane, not on the point's own z.
        _vertices.emplace_back(position.x + (frame.x * cosPhi) * r, position.y + (frame.y * cosPhi) * r, sinPhi * r);
    }
}

void CreateDrawMesh::generateCircleByPoint2(glm::vec3 position, float degree)
{
    const glm::vec2 frame = RingFrame(degree);
    const float r = _radius;
    for (int i = 1; i < 8; i += 2) {
        const float phi = static_cast<float>(i) * kEighthTurn;
        float sinPhi = 0.0f;
        float cosPhi = 0.0f;
        ::sincosf(phi, &sinPhi, &cosPhi);
        // Twice as wide in the drawing plane, ten times as deep along z: a slab the character can
        // stand on whatever the depth of its feet.
        _vertices.emplace_back(position.x + 2.0f * ((frame.x * cosPhi) * r),
                               position.y + 2.0f * ((frame.y * cosPhi) * r), (sinPhi * r) * 10.0f);
    }
}

// --- the two steps ------------------------------------------------------------------------------

bool CreateDrawMesh::AcceptStep(const glm::vec3& position)
{
    if (!_mesh || !_meshObject) {
        return false;
    }
    if (SquaredDistance(_prePosition, position) < kSamePointSqr) {
        return false;
    }
    _prePosition = position;
    return true;
}

void CreateDrawMesh::CreateMesh2D(glm::vec3 position)
{
    if (!AcceptStep(position)) {
        return;
    }
    if (_positionList.size() == 1) {
        // The ribbon starts in a point: p0 twice, its own z kept.
        _vertices.push_back(_positionList.front());
        _vertices.push_back(_positionList.front());
    }
    _positionList.push_back(position);
    const glm::vec3& a = _positionList[_positionList.size() - 2];
    const glm::vec3& b = _positionList.back();

    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    float ux = 0.0f;
    float uy = 0.0f;
    if (len > kZeroLength) {
        ux = dx / len;
        uy = dy / len;
    }
    const float r = _radius;
    _vertices.emplace_back(b.x + uy * r, b.y - ux * r, 0.0f);
    _vertices.emplace_back(b.x - uy * r, b.y + ux * r, 0.0f);

    const int o = _offset;
    for (int index : {o, o + 1, o + 2, o + 1, o + 3, o + 2}) {
        _tris.push_back(index);
    }
    _offset += 2;

    // The ribbon's normals are computed once, when it is finished.
    PushToMesh(false);
    ShowMesh(_material);
}

void CreateDrawMesh::CreateMesh3D(glm::vec3 position)
{
    if (!AcceptStep(position)) {
        return;
    }
    const bool circle = _lineType == LineType::Circle3D;
    if (_positionList.size() == 1) {
        const glm::vec3& p0 = _positionList.front();
        const float h0 = getAngle(glm::vec2(p0), glm::vec2(position));
        if (circle) {
            generateCircleByPoint(p0, h0);
        } else {
            generateCircleByPoint2(p0, h0);
            for (int index : {0, 3, 2, 2, 1, 0}) {
                _tris.push_back(index);
            }
        }
    }
    _positionList.push_back(position);
    const glm::vec3& a = _positionList[_positionList.size() - 2];
    const glm::vec3& b = _positionList.back();
    const float h = std::atan2(b.y - a.y, b.x - a.x) * kRadToDeg;
    if (circle) {
        generateCircleByPoint(b, h);
    } else {
        generateCircleByPoint2(b, h);
    }

    const int n = _angleSegments;
    const int m = static_cast<int>(_positionList.size());
    const int ringA = n * (m - 2);
    const int ringB = n * (m - 1);
    for (int i = 0; i < n; ++i) {
        const int next = i + 1 == n ? 0 : i + 1;
        makeQuad(_tris, ringA + i, ringB + i, ringA + next, ringB + next);
    }

    PushToMesh(true);
    ShowMesh(_material);

    if (circle) {
        generateCollider();
    } else {
        generateCollider2();
    }
}

void CreateDrawMesh::PushToMesh(bool updateNormals)
{
    // The mesh holds a prefix of the lists: hand it the new tail only, so that the renderer
    // uploads only what was added.
    const std::size_t firstVertex = _meshVertexCount;
    const std::size_t firstTri = _meshTriCount;
    if (_vertices.size() > firstVertex) {
        _mesh->AppendVertices(std::span<const glm::vec3>(_vertices).subspan(firstVertex));
    }
    if (_tris.size() > firstTri) {
        _mesh->AppendTriangles(std::span<const int>(_tris).subspan(firstTri));
    }
    _meshVertexCount = _vertices.size();
    _meshTriCount = _tris.size();
    if (!updateNormals) {
        return;
    }

    // Normals as a full recomputation gives them: the face normals of the triangles that use a
    // vertex, summed in triangle order. Triangles are only ever appended, so adding the new faces
    // to running sums keeps that order; only the vertices they touch are renormalised.
    _normalSums.resize(_vertices.size(), glm::vec3(0.0f));
    const std::size_t count = _vertices.size();
    std::size_t touchedLow = count;
    std::size_t touchedHigh = 0;
    for (std::size_t t = firstTri; t + 2 < _tris.size(); t += 3) {
        const int ia = _tris[t];
        const int ib = _tris[t + 1];
        const int ic = _tris[t + 2];
        if (ia < 0 || ib < 0 || ic < 0 || static_cast<std::size_t>(ia) >= count ||
            static_cast<std::size_t>(ib) >= count || static_cast<std::size_t>(ic) >= count) {
            continue;
        }
        const glm::vec3& a = _vertices[static_cast<std::size_t>(ia)];
        const glm::vec3& b = _vertices[static_cast<std::size_t>(ib)];
        const glm::vec3& c = _vertices[static_cast<std::size_t>(ic)];
        const glm::vec3 face = glm::cross(b - a, c - a);
        for (int index : {ia, ib, ic}) {
            const auto at = static_cast<std::size_t>(index);
            _normalSums[at] += face;
            touchedLow = std::min(touchedLow, at);
            touchedHigh = std::max(touchedHigh, at + 1);
        }
    }
    engine::MeshChannel<glm::vec3>& normals = _mesh->NormalChannel();
    const std::size_t held = normals.Size();
    // Vertices already in the mesh whose sums changed (the previous ring) ...
    for (std::size_t v = touchedLow; v < std::min(touchedHigh, held); ++v) {
        normals.Set(v, NormalFromSum(_normalSums[v]));
    }
    // ... and the new ones.
    if (count > held) {
        std::vector<glm::vec3> added;
        added.reserve(count - held);
        for (std::size_t v = held; v < count; ++v) {
            added.push_back(NormalFromSum(_normalSums[v]));
        }
        _mesh->AppendNormals(added);
    }
}

void CreateDrawMesh::ShowMesh(const std::shared_ptr<engine::Material>& material)
{
    engine::GameObject* object = _meshObject.Get();
    if (!object) {
        return;
    }
    if (auto* filter = object->GetComponent<engine::MeshFilter>(); filter && filter->GetMesh() != _mesh) {
        filter->SetMesh(_mesh);
    }
    if (auto* renderer = object->GetComponent<engine::MeshRenderer>()) {
        renderer->SetMaterial(material);
    }
}

// --- the finished stroke ------------------------------------------------------------------------

std::vector<glm::vec2> CreateDrawMesh::ComputeUv(const std::vector<glm::vec3>& vertices)
{
    const std::size_t g = vertices.size();
    // The polyline through every vertex in index order (around each ring, ring to ring).
    float s = 0.0f;
    for (std::size_t v = 1; v < g; ++v) {
        s += Distance(vertices[v - 1], vertices[v]);
    }
    // One texture repeat per 100 units of that polyline.
    const float repeats = static_cast<float>(static_cast<int>(std::ceil(s / 100.0f)));
    // Four vertices or fewer are a single group, whose u is 0 in every mesh; the formula would
    // divide by zero at exactly four.
    const int groupsSpan = static_cast<int>(g) - 4;
    const float scale = groupsSpan == 0 ? 0.0f : 1.0f / (static_cast<float>(groupsSpan) * 0.25f);

    std::vector<glm::vec2> uv;
    uv.reserve(g);
    for (std::size_t i = 0; i < g; ++i) {
        const float q = static_cast<float>(i / 4);
        const float x = (scale * q) * repeats;
        const float u = x == 1.0f ? x : x - std::floor(x);
        const float v = (i % 4) < 2 ? 1.0f : 0.0f;
        uv.emplace_back(u, v);
    }
    return uv;
}

void CreateDrawMesh::Up()
{
    if (_playCount > 0 || !_mesh || !_meshObject || _positionList.size() < 2) {
        return;
    }
    _playCount += 1;

    // The end cap closes the last four vertices, whatever the line type.
    const int n = static_cast<int>(_vertices.size());
    for (int index : {n - 1, n - 4, n - 3, n - 3, n - 2, n - 1}) {
        _tris.push_back(index);
    }

    std::vector<glm::vec2> uv = ComputeUv(_vertices);
    _mesh->SetUv(std::move(uv));
    PushToMesh(false);
    _mesh->RecalculateNormals();

    ShowMesh(_secoundMaterial);

    if (_useRigidbody) {
        auto& body = _meshObject->AddComponent<engine::Rigidbody>();
        body.SetMass(kBodyMass);
        body.SetDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
        body.SetConstraints(kBodyConstraints);
    }

    debug();

    _mesh.reset();

    if (_callbackFinish) {
        Callback callback = _callbackFinish;
        callback();
    }
}

// --- segment colliders --------------------------------------------------------------------------

engine::GameObject& CreateDrawMesh::CreateSegmentObject(const char* name, float scaleY, float scaleZ,
                                                       float& segmentLength)
{
    // Created at the world origin and parented keeping that placement: its local values are
    // world values (the drawn object's local space is world space).
    engine::GameObject& object = gameObject().GetScene().CreateObject(name);
    object.transform().SetParent(&_meshObject->transform(), true);
    object.SetTag("Line");

    const glm::vec3& a = _positionList[_positionList.size() - 2];
    const glm::vec3& b = _positionList.back();
    const float heading = std::atan2(b.y - a.y, b.x - a.x) * kRadToDeg;
    object.transform().SetLocalPosition({a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f, 0.0f});
    segmentLength = Distance(a, b);
    const float width = 2.0f * _radius;
    object.transform().SetLocalScale({width, scaleY * segmentLength, scaleZ});
    // Local y runs along the segment.
    object.transform().SetEulerAngles({0.0f, 0.0f, heading - 90.0f});
    return object;
}

void CreateDrawMesh::generateCollider()
{
    if (!_useCollider || !_meshObject || _positionList.size() < 2) {
        return;
    }
    // A primitive cylinder (1 wide, 2 tall): scaled to (2r, L/2, 2r) its capsule has radius r and
    // overall height L along the segment.
    float length = 0.0f;
    engine::GameObject& object = CreateSegmentObject("Cylinder", 0.5f, 2.0f * _radius, length);
    if (!_cylinderMesh) {
        _cylinderMesh = engine::CreatePrimitiveMesh(engine::PrimitiveType::Cylinder);
    }
    object.AddComponent<engine::MeshFilter>(_cylinderMesh);
    object.AddComponent<engine::MeshRenderer>().SetEnabled(false);
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    if (_physicMaterial) {
        capsule.SetMaterial(*_physicMaterial);
    }
}

void CreateDrawMesh::generateCollider2()
{
    if (!_useCollider || !_meshObject || _positionList.size() < 2) {
        return;
    }
    // A primitive cube scaled to (2r, L, 14r): narrower than the mesh in the drawing plane and
    // about as deep.
    float length = 0.0f;
    engine::GameObject& object = CreateSegmentObject("Cube", 1.0f, _radius * 14.0f, length);
    object.SetLayer(kDrawnObjectLayer);
    if (!_cubeMesh) {
        _cubeMesh = engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube);
    }
    object.AddComponent<engine::MeshFilter>(_cubeMesh);
    object.AddComponent<engine::MeshRenderer>().SetEnabled(false);
    object.AddComponent<engine::BoxCollider>();
}

// --- debug markers ------------------------------------------------------------------------------

void CreateDrawMesh::debug()
{
    if (!_debug) {
        return;
    }
    if (!_sphereMesh) {
        _sphereMesh = engine::CreatePrimitiveMesh(engine::PrimitiveType::Sphere);
    }
    auto markerMaterial = engine::Material::Create({1.0f, 0.85f, 0.2f, 1.0f});
    markerMaterial->name = "DebugMarker";
    // The template stays at the world origin where it was made; its copies go under the drawer.
    engine::Scene& scene = gameObject().GetScene();
    engine::GameObject& sphere = scene.CreateObject("Sphere");
    sphere.transform().SetLocalScale(glm::vec3(0.1f));
    sphere.AddComponent<engine::MeshFilter>(_sphereMesh);
    sphere.AddComponent<engine::MeshRenderer>(markerMaterial);
    sphere.AddComponent<engine::SphereCollider>();

    for (const glm::vec3& vertex : _vertices) {
        engine::GameObject& copy = scene.CreateObject("Sphere(Clone)");
        copy.transform().SetLocalScale(sphere.transform().LocalScale());
        copy.transform().SetParent(&transform(), true);
        copy.transform().SetLocalPosition(vertex);
        copy.AddComponent<engine::MeshFilter>(_sphereMesh);
        copy.AddComponent<engine::MeshRenderer>(markerMaterial);
        copy.AddComponent<engine::SphereCollider>();
    }
}

} // namespace PEL::Presenter
