#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/PhysicsMaterial.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "game/drawing/StrokeRefusal.h"

namespace engine {
class Camera;
class Material;
class Mesh;
} // namespace engine

namespace PEL::Presenter {

/// The drawer: reads the primary pointer every frame, turns one stroke into a drawn object
/// ("DrawMesh", tag "Line", layer 3, a child of this object) whose mesh grows with every accepted
/// point, places a collider along each tube segment, and closes the mesh when the pointer is
/// released. One finished stroke per drawer: the scene is reloaded for every stage.
///
/// Refused input changes nothing (a press over an NG area, a step shorter than 0.1, a press after
/// the finished stroke). The refusals a player can see the cause of are told through Refused()
/// (and the events file) so that the screen and the sound can say why; the one refusal that is
/// logged is a bad configuration: a drawer whose ring size does not fit its line type starts no
/// stroke (see ConfigurationError).
///
/// Cost per accepted point does not grow with the stroke: the mesh is extended by appending the
/// new vertices and triangles (the renderer uploads only the new tail), tube normals are kept as
/// running sums so that only the two rings a segment touches are renormalised, and a segment's
/// collider is one new child object. The arrays the mesh holds are exactly `_vertices` and
/// `_tris`, and the normals are exactly what a full recomputation gives.
class CreateDrawMesh : public engine::Component {
public:
    enum class LineType : std::int32_t {
        /// Flat ribbon lying in the drawing plane.
        Line2D = 0,
        /// Tube with a circular cross-section of `_angleSegments` vertices.
        Circle3D = 1,
        /// Tube with a four-vertex rectangular cross-section.
        Square3D = 2,
    };

    /// The drawer's scene content, as a scene builder or a replay's overrides set it.
    struct Settings {
        float radius = 0.0f;
        bool useCollider = false;
        bool useRigidbody = false;
        bool reset = false;
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<engine::Material> secoundMaterial;
        bool debug = false;
        std::int32_t angleSegments = 8;
        LineType lineType = LineType::Line2D;
        /// Physics material of the circular tube's colliders; none: the engine's default.
        std::optional<engine::PhysicsMaterial> physicMaterial;
    };

    using Callback = std::function<void()>;

    /// "Line2D", "Circle3D", "Square3D".
    static const char* LineTypeName(LineType type);
    /// Parses one of the names above; nullopt for anything else.
    static std::optional<LineType> ParseLineType(const std::string& name);
    /// Most vertices a ring may have (content beyond this is refused, not allocated).
    static constexpr std::int32_t kMaxAngleSegments = 256;
    /// Why a ring size cannot build a valid mesh for a line type, or empty when it can: below 1,
    /// above kMaxAngleSegments, other than 4 for `Square3D` (its rings have four vertices, the
    /// quads between them take the ring size), 1 for `Circle3D` (a one-segment stroke's end cap
    /// would name vertices before the first).
    static std::string RingSizeError(LineType lineType, std::int32_t angleSegments);
    /// Why `settings` cannot build a valid mesh, or empty when they can: RingSizeError, or a radius
    /// that is negative or not finite.
    static std::string ConfigurationError(const Settings& settings);

    // --- scene content --------------------------------------------------------------------------
    /// The settings now in force.
    Settings GetSettings() const;
    /// Replaces every setting at once. Refused (false, `error` says why, nothing changes) when the
    /// settings are invalid (ConfigurationError) or a stroke is being drawn (its geometry follows
    /// the line type and ring size it started with).
    bool Configure(const Settings& settings, std::string* error = nullptr);

    // --- public operations ----------------------------------------------------------------------
    /// Stores the finish callback (one slot: replaces the earlier one).
    void SetCallbackFinish(Callback callback) { _callbackFinish = std::move(callback); }
    /// Stores the move callback, called after every path step (one slot).
    void SetCallbackMove(Callback callback) { _callbackMove = std::move(callback); }
    /// The live list of path points, in drawing order.
    const std::vector<glm::vec3>& GetPositionList() const { return _positionList; }
    /// The drawn object of the current or last stroke (nullptr before the first, or once it is
    /// destroyed). It carries a MeshFilter, a MeshRenderer, a DrawMesh, the segment colliders as
    /// children and, once finished with the body setting on, a Rigidbody.
    engine::GameObject* MeshObject() const { return _meshObject.Get(); }
    /// World bounds of the drawn object's mesh as it is now placed (the body may have moved it);
    /// nullopt without a drawn object or before its first segment.
    std::optional<engine::Bounds> MeshBounds() const;
    /// The player's refused input: a press over an NG area, a stroke paused on one, a paused stroke
    /// held back by the ground (once per pause), a press after the finished stroke. A press over a
    /// UI control is the control's, not a refusal. Each also writes an events-file line
    /// `{"type": "refusal", "value": NAME}` (StrokeRefusalName). Delivered inside the pointer
    /// handling; a subscriber must not reconfigure the drawer.
    engine::rx::Observable<StrokeRefusal> Refused() const { return _refused.AsObservable(); }
    /// Length of the path: the sum of the step lengths handed to the mesh builder.
    float Length() const { return _length; }
    /// Adds `value` to the radius (an increment, not an assignment).
    void SetRadius(float value) { _radius += value; }
    /// Toggles `_reset`.
    void SetReset() { _reset = !_reset; }
    /// Toggles `_useCollider` and `_useRigidbody`, each by itself.
    void SetCollider()
    {
        _useCollider = !_useCollider;
        _useRigidbody = !_useRigidbody;
    }
    /// Sets the line type and the ring size that goes with it (4 for Square3D, 8 for the others
    /// unless `angleSegments` is given). Refused like Configure.
    bool SetLineType(LineType type, std::optional<std::int32_t> angleSegments = std::nullopt,
                     std::string* error = nullptr);

    // Read-only views of the settings and working state (tests, tools, the sandbox UI).
    float Radius() const { return _radius; }
    bool UseCollider() const { return _useCollider; }
    bool UseRigidbody() const { return _useRigidbody; }
    bool Reset() const { return _reset; }
    bool Debug() const { return _debug; }
    std::int32_t AngleSegments() const { return _angleSegments; }
    LineType GetLineType() const { return _lineType; }
    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    const std::vector<int>& Tris() const { return _tris; }
    const std::shared_ptr<engine::Mesh>& CurrentMesh() const { return _mesh; }
    const glm::vec3& PrePosition() const { return _prePosition; }
    std::int32_t Offset() const { return _offset; }
    bool IsStop() const { return _isStop; }
    std::int32_t PlayCount() const { return _playCount; }
    float CameraZPos() const { return _cameraZPos; }

    // --- hooks ----------------------------------------------------------------------------------
    /// Takes the main camera and its world z (read once, here), then applies the scene drawer
    /// overrides if any are set (SetSceneDrawerOverrides; a refused set is logged and skipped).
    void OnCreate() override;
    /// The per-frame pointer handling (UpdateTouch).
    void OnUpdate() override;
    /// Settings, working state and path points (floats in round-trip precision).
    void DumpState(nlohmann::json& out) const override;

    // --- the steps of a stroke ------------------------------------------------------------------
    // Called by UpdateTouch in the order the frame handles the pointer; public so that tools and
    // tests can feed world points without a camera.

    /// The per-frame pointer handling: press, held (NG areas, the ground stop), release.
    void UpdateTouch();
    /// Whether the main camera's screen ray through pixel `mousePosition` hits a layer-6 collider.
    bool CheckNgArea(glm::vec3 mousePosition) const;
    /// Whether the straight way from world point `from` to `to` runs into a collider tagged
    /// "Ground" (the ground stop of a paused stroke).
    bool GroundInTheWay(glm::vec3 from, glm::vec3 to) const;
    /// Starts a stroke at world point `position` (refused after the finished stroke).
    void Down(glm::vec3 position);
    /// Resets the stroke buffers and records the first point.
    void down(glm::vec3 position);
    /// One step of the stroke towards world point `position` (at least 0.1 from the last point).
    void Stay(glm::vec3 position);
    /// Destroys every child object of the drawer (earlier drawn objects, debug markers).
    void allDeleteMeshData();
    /// Finishes the stroke: caps, texture coordinates, normals, finished material, optional body,
    /// debug markers, then the finish callback. Refused without an open stroke of two points.
    void Up();

    /// Ribbon step for one path point.
    void CreateMesh2D(glm::vec3 position);
    /// Tube step for one path point.
    void CreateMesh3D(glm::vec3 position);
    /// Appends a circular ring of `_angleSegments` vertices around `position` for heading `degree`.
    void generateCircleByPoint(glm::vec3 position, float degree);
    /// Appends a four-vertex rectangular ring around `position` for heading `degree`.
    void generateCircleByPoint2(glm::vec3 position, float degree);
    /// Appends the two triangles of one quad between two rings.
    static void makeQuad(std::vector<int>& triangles, int v00, int v10, int v01, int v11);
    /// Heading of start -> target in degrees (z ignored).
    static float getAngle(glm::vec2 start, glm::vec2 target);
    /// Capsule collider for the newest segment (Circle3D).
    void generateCollider();
    /// Box collider for the newest segment (Square3D).
    void generateCollider2();
    /// Marks every vertex with a small sphere when `_debug` is set.
    void debug();

    /// The texture coordinates of a finished mesh with these vertices: groups of four vertices
    /// share a u that grows with the group number, folded into [0, 1) except that an exact 1 stays
    /// 1; v is 1 for the first two of a group and 0 for the last two. A mesh of four vertices or
    /// fewer is one group: every u is 0 (the first group's u in any mesh).
    static std::vector<glm::vec2> ComputeUv(const std::vector<glm::vec3>& vertices);

private:
    /// The world point of pixel `screen` on the drawing plane (depth -_cameraZPos).
    glm::vec3 WorldPoint(const glm::vec2& screen) const;
    /// The NG area under pixel `screen` (what CheckNgArea looks for), or nullptr.
    engine::GameObject* NgAreaAt(glm::vec2 screen) const;
    /// Tells a refusal at pixel `screen` (see Refused).
    void Refuse(StrokeRefusalReason reason, glm::vec2 screen, engine::GameObject* area);
    /// The common start of both steps: false when the point is refused.
    bool AcceptStep(const glm::vec3& position);
    /// Hands `_mesh` and `material` to the drawn object's mesh holder and renderer.
    void ShowMesh(const std::shared_ptr<engine::Material>& material);
    /// Appends the vertices and triangles added to the lists since the mesh last saw them, and
    /// (for tubes) updates the normals the new triangles touch.
    void PushToMesh(bool updateNormals);
    /// A child of the drawn object for the newest segment: position, rotation and `scale`.
    engine::GameObject& CreateSegmentObject(const char* name, float scaleY, float scaleZ, float& segmentLength);

    // Settings (scene content).
    float _radius = 0.0f;
    bool _useCollider = false;
    bool _useRigidbody = false;
    bool _reset = false;
    std::shared_ptr<engine::Material> _material;
    std::shared_ptr<engine::Material> _secoundMaterial;
    bool _debug = false;
    std::int32_t _angleSegments = 8;
    LineType _lineType = LineType::Line2D;
    std::optional<engine::PhysicsMaterial> _physicMaterial;

    // Working state.
    std::vector<glm::vec3> _vertices;
    std::vector<int> _tris;
    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<glm::vec3> _positionList;
    glm::vec3 _prePosition{0.0f};
    engine::Handle<engine::GameObject> _meshObject;
    engine::Handle<engine::Camera> _mainCamera;
    float _cameraZPos = 0.0f;
    Callback _callbackFinish;
    Callback _callbackMove;
    std::int32_t _offset = 0;
    bool _isStop = false;
    float _length = 0.0f;
    std::int32_t _playCount = 0;

    // What the mesh already holds of the lists, and the running face-normal sums of the tube.
    std::size_t _meshVertexCount = 0;
    std::size_t _meshTriCount = 0;
    std::vector<glm::vec3> _normalSums;
    /// Meshes shared by every segment object and marker of this drawer (their renderers are off
    /// or tiny; one copy each is enough).
    std::shared_ptr<engine::Mesh> _cylinderMesh;
    std::shared_ptr<engine::Mesh> _cubeMesh;
    std::shared_ptr<engine::Mesh> _sphereMesh;
    bool _configurationLogged = false;
    bool _cameraLogged = false;
    /// The ground stop of the current pause was told (once per pause).
    bool _groundStopTold = false;
    engine::rx::Subject<StrokeRefusal> _refused;
};

} // namespace PEL::Presenter
