/*
 * Halts a drawn object's body and writes the object's mesh into a state dump. Stop() keeps the
 * body it finds, and DumpState() reports that stored handle, not a fresh lookup, so `_rigidbody`
 * stays false until Stop() has found a body. The mesh, by contrast, is looked up again for each
 * dump.
 */
#include "game/drawing/DrawMesh.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"

namespace PEL::Presenter {

void DrawMesh::Stop()
{
    // Set before the lookup, so an object without a body counts as stopped too.
    _isStop = true;
    _rigidbody = gameObject().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetVelocity(glm::vec3(0.0f));
    }
}

void DrawMesh::DumpState(nlohmann::json& out) const
{
    out["_isStop"] = _isStop;
    out["_rigidbody"] = static_cast<bool>(_rigidbody);
    const auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    const engine::Mesh* mesh = filter ? filter->GetMesh().get() : nullptr;
    // No filter and a filter without a mesh both give null, which a reader can tell from a mesh
    // with empty arrays.
    if (!mesh) {
        out["mesh"] = nullptr;
        return;
    }
    nlohmann::json vertices = nlohmann::json::array();
    for (const glm::vec3& v : mesh->Vertices()) {
        vertices.push_back(engine::ToJson(v));
    }
    nlohmann::json uv = nlohmann::json::array();
    for (const glm::vec2& v : mesh->Uv()) {
        uv.push_back(engine::ToJson(v));
    }
    nlohmann::json normals = nlohmann::json::array();
    for (const glm::vec3& v : mesh->Normals()) {
        normals.push_back(engine::ToJson(v));
    }
    const engine::Bounds& bounds = mesh->GetBounds();
    // The JSON library turns a braced list into an object when each entry is a pair that starts
    // with a string, so the nesting here must keep that shape.
    out["mesh"] = {{"bounds", {{"center", engine::ToJson(bounds.center)}, {"extents", engine::ToJson(bounds.extents)}}},
                   {"vertices", std::move(vertices)},
                   {"triangles", mesh->Triangles()},
                   {"uv", std::move(uv)},
                   {"normals", std::move(normals)}};
}

} // namespace PEL::Presenter
