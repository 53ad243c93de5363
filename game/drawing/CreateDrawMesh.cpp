#include "game/drawing/CreateDrawMesh.h"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "game/drawing/DrawMesh.h"
#include "game/drawing/DrawMeshMath.h"
#include "game/drawing/DrawerOverrides.h"

namespace PEL::Presenter {
namespace {

using DrawMeshMath::Distance;
using DrawMeshMath::kDrawnObjectLayer;

// The layer of the NG areas (project content names it; the drawer only uses this mask).
constexpr std::uint32_t kNgAreaMask = 1u << 6;
constexpr float kMinStep = 0.1f;

} // namespace

const char* CreateDrawMesh::LineTypeName(LineType type)
{
    switch (type) {
    case LineType::Line2D:
        return "Line2D";
    case LineType::Circle3D:
        return "Circle3D";
    case LineType::Square3D:
        return "Square3D";
    }
    return "?";
}

std::optional<CreateDrawMesh::LineType> CreateDrawMesh::ParseLineType(const std::string& name)
{
    for (LineType type : {LineType::Line2D, LineType::Circle3D, LineType::Square3D}) {
        if (name == LineTypeName(type)) {
            return type;
        }
    }
    return std::nullopt;
}

std::string CreateDrawMesh::RingSizeError(LineType lineType, std::int32_t angleSegments)
{
    const std::int32_t n = angleSegments;
    if (n < 1) {
        return "_angleSegments is " + std::to_string(n) + ": a ring needs at least 1 vertex";
    }
    if (n > kMaxAngleSegments) {
        return "_angleSegments is " + std::to_string(n) + ": at most " + std::to_string(kMaxAngleSegments) +
               " vertices per ring";
    }
    if (lineType == LineType::Square3D && n != 4) {
        return "_angleSegments is " + std::to_string(n) +
               " for Square3D: its rings have 4 vertices, so it must be 4";
    }
    if (lineType == LineType::Circle3D && n < 2) {
        return "_angleSegments is " + std::to_string(n) +
               " for Circle3D: the end cap of a short stroke would name vertices before the first (at least 2)";
    }
    return {};
}

std::string CreateDrawMesh::ConfigurationError(const Settings& settings)
{
    if (std::string ring = RingSizeError(settings.lineType, settings.angleSegments); !ring.empty()) {
        return ring;
    }
    if (!std::isfinite(settings.radius) || settings.radius < 0.0f) {
        return "_radius must be a finite number of at least 0";
    }
    return {};
}

CreateDrawMesh::Settings CreateDrawMesh::GetSettings() const
{
    Settings settings;
    settings.radius = _radius;
    settings.useCollider = _useCollider;
    settings.useRigidbody = _useRigidbody;
    settings.reset = _reset;
    settings.material = _material;
    settings.secoundMaterial = _secoundMaterial;
    settings.debug = _debug;
    settings.angleSegments = _angleSegments;
    settings.lineType = _lineType;
    settings.physicMaterial = _physicMaterial;
    return settings;
}

bool CreateDrawMesh::Configure(const Settings& settings, std::string* error)
{
    std::string why = ConfigurationError(settings);
    if (why.empty() && _mesh && (settings.lineType != _lineType || settings.angleSegments != _angleSegments)) {
        why = "a stroke is being drawn: its line type and ring size cannot change until it ends";
    }
    if (!why.empty()) {
        if (error) {
            *error = why;
        }
        return false;
    }
    _radius = settings.radius;
    _useCollider = settings.useCollider;
    _useRigidbody = settings.useRigidbody;
    _reset = settings.reset;
    _material = settings.material;
    _secoundMaterial = settings.secoundMaterial;
    _debug = settings.debug;
    _angleSegments = settings.angleSegments;
    _lineType = settings.lineType;
    _physicMaterial = settings.physicMaterial;
    _configurationLogged = false;
    return true;
}

bool CreateDrawMesh::SetLineType(LineType type, std::optional<std::int32_t> angleSegments, std::string* error)
{
    Settings settings = GetSettings();
    settings.lineType = type;
    settings.angleSegments = angleSegments.value_or(type == LineType::Square3D ? 4 : 8);
    return Configure(settings, error);
}

// --- hooks ------------------------------------------------------------------------------------

void CreateDrawMesh::OnCreate()
{
    engine::Camera* camera = engine::Camera::Main();
    _mainCamera = camera;
    _cameraZPos = camera ? camera->transform().Position().z : 0.0f;
    if (!camera) {
        engine::Log::Error("CreateDrawMesh on " + gameObject().Path() +
                           ": no main camera (an enabled camera tagged \"MainCamera\") when it was created; "
                           "it will not draw");
        _cameraLogged = true;
    }
    // A replay's or a tool's overrides come on top of what the scene set.
    if (const nlohmann::json& overrides = SceneDrawerOverrides(); overrides.is_object() && !overrides.empty()) {
        if (const std::string error = ApplyDrawerOverrides(*this, overrides, SceneDrawerOverridesSource());
            !error.empty()) {
            engine::Log::Error("CreateDrawMesh on " + gameObject().Path() + ": the overrides were not applied: " + error);
        }
    }
}

std::optional<engine::Bounds> CreateDrawMesh::MeshBounds() const
{
    engine::GameObject* object = _meshObject.Get();
    if (!object) {
        return std::nullopt;
    }
    const auto* renderer = object->GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->GetMesh()) {
        return std::nullopt;
    }
    return renderer->WorldBounds();
}

void CreateDrawMesh::OnUpdate() { UpdateTouch(); }

// --- the per-frame pointer handling -------------------------------------------------------------

glm::vec3 CreateDrawMesh::WorldPoint(const glm::vec2& screen) const
{
    return _mainCamera->ScreenToWorldPoint(screen.x, screen.y, -_cameraZPos);
}

void CreateDrawMesh::UpdateTouch()
{
    if (!_mainCamera) {
        // Without the camera taken at creation there is no drawing plane to map the pointer onto.
        if (!_cameraLogged) {
            engine::Log::Error("CreateDrawMesh on " + gameObject().Path() + ": its main camera is gone; it stops drawing");
            _cameraLogged = true;
        }
        return;
    }
    const engine::PointerState& pointer = engine::Engine::Current().Pointer();

    // 1. Press: a stroke starts unless the press is over an NG area.
    if (pointer.pressed) {
        if (engine::GameObject* area = NgAreaAt(pointer.position)) {
            Refuse(StrokeRefusalReason::NgArea, pointer.position, area);
            return;
        }
        if (_playCount > 0) {
            Refuse(StrokeRefusalReason::SecondStroke, pointer.position, nullptr);
        }
        Down(WorldPoint(pointer.position));
    }

    // 2. Held (also on the frame of the press).
    if (pointer.held) {
        // Over an NG area the stroke pauses.
        if (engine::GameObject* area = NgAreaAt(pointer.position)) {
            if (_meshObject && !_isStop) {
                _isStop = true;
                _groundStopTold = false;
                // A stroke that is finished, or not yet begun, has nothing to pause.
                if (_mesh && !pointer.pressed) {
                    Refuse(StrokeRefusalReason::NgAreaPause, pointer.position, area);
                }
            }
            return;
        }
        // A paused stroke resumes only if the straight line from its last point to the pointer
        // does not run into the ground on the way.
        if (_isStop) {
            const glm::vec3 last = _positionList.empty() ? _prePosition : _positionList.back();
            if (GroundInTheWay(last, WorldPoint(pointer.position))) {
                if (!_groundStopTold && _mesh) {
                    _groundStopTold = true;
                    Refuse(StrokeRefusalReason::GroundStop, pointer.position, nullptr);
                }
                return;
            }
            _isStop = false;
            _groundStopTold = false;
        }
        const glm::vec3 w = WorldPoint(pointer.position);
        if (!_meshObject) {
            Down(w);
        } else {
            Stay(w);
        }
    }

    // 3. Release: the stroke is finished (Up refuses what it cannot finish).
    if (pointer.released) {
        Up();
    }
}

engine::GameObject* CreateDrawMesh::NgAreaAt(glm::vec2 screen) const
{
    engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
    if (!world || !_mainCamera) {
        return nullptr;
    }
    const engine::Ray ray = _mainCamera->ScreenPointToRay(screen.x, screen.y);
    const auto hit = world->Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), kNgAreaMask);
    if (!hit) {
        return nullptr;
    }
    return hit->collider ? &hit->collider->gameObject() : &gameObject();
}

void CreateDrawMesh::Refuse(StrokeRefusalReason reason, glm::vec2 screen, engine::GameObject* area)
{
    // A press on a button (NEXT over the finished stroke, SETTINGS over an NG area) is the
    // button's.
    if (engine::UiSystem* ui = engine::UiSystem::Current(); ui && ui->IsPointerOverUi(screen)) {
        return;
    }
    if (engine::EventsFile* events = engine::EventsFile::Current()) {
        events->Write("refusal", {{"value", std::string(StrokeRefusalName(reason))}});
    }
    StrokeRefusal refusal;
    refusal.reason = reason;
    refusal.screen = screen;
    refusal.world = WorldPoint(screen);
    if (area && area != &gameObject()) {
        refusal.area = engine::Handle<engine::GameObject>(*area);
    }
    _refused.OnNext(refusal);
}

bool CreateDrawMesh::CheckNgArea(glm::vec3 mousePosition) const
{
    return NgAreaAt({mousePosition.x, mousePosition.y}) != nullptr;
}

bool CreateDrawMesh::GroundInTheWay(glm::vec3 from, glm::vec3 to) const
{
    engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
    if (!world) {
        return false;
    }
    // Every collider on the way counts, not only the nearest: the ray starts on the surface of the
    // stroke's own last segment collider, which a tube's ray meets first, and an NG area or an
    // obstacle in front of a ground piece must not open the way through it either.
    for (const engine::RaycastHit& hit : world->RaycastAll(from, to - from, Distance(to, from))) {
        if (hit.collider && hit.collider->gameObject().CompareTag("Ground")) {
            return true;
        }
    }
    return false;
}

// --- the start and the steps of a stroke --------------------------------------------------------

void CreateDrawMesh::Down(glm::vec3 position)
{
    if (_playCount > 0) {
        return;
    }
    // A drawer whose ring size does not fit its line type would build triangles that name missing
    // vertices: it starts nothing (said once until it is configured again).
    if (const std::string why = RingSizeError(_lineType, _angleSegments); !why.empty()) {
        if (!_configurationLogged) {
            engine::Log::Error("CreateDrawMesh on " + gameObject().Path() + " draws nothing: " + why);
            _configurationLogged = true;
        }
        return;
    }
    if (_reset) {
        allDeleteMeshData();
    }

    engine::GameObject& object = gameObject().GetScene().CreateObject("DrawMesh");
    _meshObject = object;
    object.AddComponent<engine::MeshFilter>();
    object.AddComponent<engine::MeshRenderer>();
    object.AddComponent<DrawMesh>();
    object.transform().SetParent(&transform(), true);
    object.SetTag("Line");
    object.SetLayer(kDrawnObjectLayer);

    down(position);
}

void CreateDrawMesh::down(glm::vec3 position)
{
    _mesh = engine::Mesh::Create("DrawMesh");
    _vertices.clear();
    _tris.clear();
    _positionList.clear();
    _length = 0.0f;
    _prePosition = position;
    _positionList.push_back(position);

    _meshVertexCount = 0;
    _meshTriCount = 0;
    _normalSums.clear();
}

void CreateDrawMesh::Stay(glm::vec3 position)
{
    if (_positionList.empty()) {
        return;
    }
    const float d = Distance(position, _positionList.back());
    if (d < kMinStep) {
        return;
    }
    _length += d;
    if (_lineType == LineType::Line2D) {
        CreateMesh2D(position);
    } else {
        CreateMesh3D(position);
    }
    if (_callbackMove) {
        // Copied first: the callback may store another one in its own slot.
        Callback callback = _callbackMove;
        callback();
    }
}

void CreateDrawMesh::allDeleteMeshData()
{
    // Destroys are deferred to the end of the frame, so the list of children stays as it is while
    // it is walked; copied all the same.
    const std::vector<engine::Transform*> children = transform().Children();
    for (engine::Transform* child : children) {
        engine::Destroy(child->gameObject());
    }
}

// --- dump ---------------------------------------------------------------------------------------

void CreateDrawMesh::DumpState(nlohmann::json& out) const
{
    out["_radius"] = _radius;
    out["_useCollider"] = _useCollider;
    out["_useRigidbody"] = _useRigidbody;
    out["_reset"] = _reset;
    out["_material"] = _material ? nlohmann::json(_material->name) : nlohmann::json();
    out["_secoundMaterial"] = _secoundMaterial ? nlohmann::json(_secoundMaterial->name) : nlohmann::json();
    out["_debug"] = _debug;
    out["_angleSegments"] = _angleSegments;
    out["_lineType"] = LineTypeName(_lineType);
    if (_physicMaterial) {
        out["_physicMaterial"] = {{"friction", _physicMaterial->friction}, {"bounciness", _physicMaterial->bounciness}};
    } else {
        out["_physicMaterial"] = nullptr;
    }

    nlohmann::json points = nlohmann::json::array();
    for (const glm::vec3& point : _positionList) {
        points.push_back(engine::ToJson(point));
    }
    out["_positionList"] = std::move(points);
    out["_length"] = _length;
    out["_playCount"] = _playCount;
    out["_isStop"] = _isStop;
    out["_offset"] = _offset;
    out["_prePosition"] = engine::ToJson(_prePosition);
    out["_cameraZPos"] = _cameraZPos;
    out["_mesh"] = _mesh != nullptr;
    out["_meshObject"] = _meshObject ? nlohmann::json(_meshObject->Path()) : nlohmann::json();
    out["_vertexCount"] = _vertices.size();
    out["_triCount"] = _tris.size();
    out["_callbackFinish"] = static_cast<bool>(_callbackFinish);
    out["_callbackMove"] = static_cast<bool>(_callbackMove);
}

} // namespace PEL::Presenter

namespace PEL::Presenter {

std::string_view StrokeRefusalName(StrokeRefusalReason reason)
{
    switch (reason) {
    case StrokeRefusalReason::NgArea: return "ngArea";
    case StrokeRefusalReason::NgAreaPause: return "ngAreaPause";
    case StrokeRefusalReason::GroundStop: return "groundStop";
    case StrokeRefusalReason::SecondStroke: return "secondStroke";
    }
    return "ngArea";
}

} // namespace PEL::Presenter
