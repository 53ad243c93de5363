// The geometry of a stroke: vertex and index layouts, rings, caps, texture coordinates, normals,
// what each point hands the renderer, and the configurations the drawer refuses.

#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "game/drawing/DrawerOverrides.h"
#include "tests/game/drawing/DrawingTestScene.h"

namespace drawing_test {
namespace {

using V = glm::vec3;

/// The face normal (b - a) x (c - a) of triangle t.
glm::vec3 Face(const std::vector<glm::vec3>& v, const std::vector<int>& tris, std::size_t t)
{
    const glm::vec3& a = v[static_cast<std::size_t>(tris[3 * t])];
    const glm::vec3& b = v[static_cast<std::size_t>(tris[3 * t + 1])];
    const glm::vec3& c = v[static_cast<std::size_t>(tris[3 * t + 2])];
    // The result is not normalised: its length is twice the triangle's area, and it is zero when
    // two corners coincide. The tests use only its sign along an axis or its dot product.
    return glm::cross(b - a, c - a);
}

using MeshBuilding = DrawingScene;

TEST_F(MeshBuilding, RibbonWorkedExample)
{
    Configure(LineType::Line2D, 0.5f);
    Draw({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});

    // The first point has no direction yet, so its two vertices coincide on it. Each later point
    // adds a pair one radius to either side, the right of the travel direction first: (1, -0.5),
    // then (1, 0.5).
    const std::vector<glm::vec3> vertices{{0, 0, 0}, {0, 0, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}};
    // Each segment joins two neighbouring pairs with two triangles: 0 1 2 and 1 3 2, then the same
    // pattern raised by 2. The last six indices are added by Up and reuse the final two pairs, so
    // closing the ribbon adds no vertices.
    const std::vector<int> tris{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 5, 2, 3, 3, 4, 5};
    const std::vector<glm::vec2> uv{{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 1}};
    EXPECT_EQ(drawer->Vertices(), vertices);
    EXPECT_EQ(drawer->Tris(), tris);
    engine::Mesh* mesh = DrawnMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Vertices(), vertices);
    EXPECT_EQ(mesh->Triangles(), tris);
    EXPECT_EQ(mesh->Uv(), uv);
    EXPECT_EQ(mesh->Normals().size(), vertices.size());
    // Two steps of two vertices each: 4 is also the index where the last pair begins.
    EXPECT_EQ(drawer->Offset(), 4);
    EXPECT_EQ(drawer->PlayCount(), 1);
    // Finishing lets go of the current mesh, but the drawn object keeps it, which is why DrawnMesh
    // still finds it above.
    EXPECT_EQ(drawer->CurrentMesh(), nullptr);
    EXPECT_FLOAT_EQ(drawer->Length(), 2.0f);
}

TEST_F(MeshBuilding, SquareTubeWorkedExample)
{
    Configure(LineType::Square3D, 0.5f);
    Draw({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});

    // The start cap comes first and closes ring 0, vertices 0 to 3.
    std::vector<int> tris{0, 3, 2, 2, 1, 0};
    // Four sides of two triangles each, joining ring vertices 0-3 to the next ring's 4-7. The last
    // side wraps from 3 back to 0. The second segment is the same list with 4 added, so it joins
    // vertices 4-7 to 8-11.
    const std::vector<int> segment{0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 6, 6, 3, 7, 3, 0, 7, 7, 0, 4};
    for (int add : {0, 4}) {
        for (int index : segment) {
            tris.push_back(index + add);
        }
    }
    for (int index : {11, 8, 9, 9, 10, 11}) {
        tris.push_back(index);
    }
    engine::Mesh* mesh = DrawnMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), 12u);
    EXPECT_EQ(mesh->Triangles(), tris);
    const float us[] = {0.0f, 0.5f, 1.0f};
    for (std::size_t i = 0; i < 12; ++i) {
        // Vertices of one ring share a u, which runs 0, 0.5, 1 over the three rings; v is 1 for
        // the first two corners of a ring and 0 for the others.
        EXPECT_EQ(mesh->Uv()[i], glm::vec2(us[i / 4], (i % 4) < 2 ? 1.0f : 0.0f)) << i;
    }
    // Ring 1 around (1, 0): left/+z, right/+z, right/-z, left/-z; 2.83r wide, 14.1r deep.
    const float w = 2.0f * (0.70710677f * 0.5f);
    // These are half extents: with r = 0.5, w is about 0.707 and d about 3.54, so the first corner
    // of ring 1 is near (1, 0.707, 3.54).
    const float d = 0.70710677f * 0.5f * 10.0f;
    const V expected[] = {{1, w, d}, {1, -w, d}, {1, -w, -d}, {1, w, -d}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(mesh->Vertices()[4 + i], expected[i], 1e-5f))) << i;
    }
}

TEST_F(MeshBuilding, OneSegmentCountsPerLineType)
{
    // Vertices are two points times the ring size, where a ribbon's ring is 2. A tube side takes
    // six indices: Circle3D with 8 sides has 48 plus 6 for closing, 54, and with 5 sides 30 plus
    // 6, 36. Square3D has 24 plus 12 for its two caps. The ribbon has 6 plus 6.
    struct Case {
        LineType type;
        int n;
        std::size_t vertices, indices;
    } cases[] = {
        {LineType::Line2D, 8, 4, 12},
        {LineType::Circle3D, 8, 16, 54},
        {LineType::Circle3D, 5, 10, 36},
        {LineType::Square3D, 4, 8, 36},
    };
    for (const Case& c : cases) {
        // A fresh drawer per case: one finished stroke per drawer.
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        Configure(c.type, 0.3f, false, false, c.n);
        Draw({{0, 0, 0}, {1, 1, 0}});
        engine::Mesh* mesh = DrawnMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->VertexCount(), c.vertices) << CreateDrawMesh::LineTypeName(c.type) << c.n;
        EXPECT_EQ(mesh->Triangles().size(), c.indices) << CreateDrawMesh::LineTypeName(c.type) << c.n;
        EXPECT_TRUE(mesh->TrianglesValid());
    }
}

TEST_F(MeshBuilding, FourVertexMeshGetsUZero)
{
    // g - 4 = 0: the one group of a one-segment ribbon gets u = 0 (no division by zero).
    Configure(LineType::Line2D, 0.5f);
    Draw({{0, 0, 0}, {3, 0, 0}});
    engine::Mesh* mesh = DrawnMesh();
    ASSERT_NE(mesh, nullptr);
    // Only v varies, by position within the group of four; the segment's length of 3 has no effect
    // on u.
    EXPECT_EQ(mesh->Uv(), (std::vector<glm::vec2>{{0, 1}, {0, 1}, {0, 0}, {0, 0}}));
}

TEST(TextureCoordinates, FoldingAndRepeats)
{
    // Twelve vertices on a line 109 apart: S = 1199, T = 12, scale = 0.5: x = 0, 6, 12, whole
    // numbers above 1, so u = 0.
    std::vector<glm::vec3> far;
    for (int i = 0; i < 12; ++i) {
        far.push_back({109.0f * static_cast<float>(i), 0, 0});
    }
    // The scale is 4 / (vertex count - 4), here 4 / 8 = 0.5, so u is worked out per group of four
    // vertices. Whole numbers above 1 fold to 0, whereas an exact 1, as in the next case, is kept.
    for (const glm::vec2& uv : CreateDrawMesh::ComputeUv(far)) {
        EXPECT_EQ(uv.x, 0.0f);
    }
    // Twenty vertices close together: T = 1, scale = 0.25: x = 0, 0.25, 0.5, 0.75, 1 (stays 1).
    std::vector<glm::vec3> near;
    for (int i = 0; i < 20; ++i) {
        near.push_back({0.01f * static_cast<float>(i), 0, 0});
    }
    const std::vector<glm::vec2> uv = CreateDrawMesh::ComputeUv(near);
    const float us[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(uv[i], glm::vec2(us[i / 4], (i % 4) < 2 ? 1.0f : 0.0f)) << i;
    }
}

TEST_F(MeshBuilding, CircularRingsLieAroundThePointAndFaceOutwards)
{
    Configure(LineType::Circle3D, 0.5f);
    // The z of 0.7 is there to be ignored: if it were added, vertex 2 of the first ring would sit
    // at z = 1.2 instead of 0.5.
    drawer->Down({0, 0, 0.7f});
    drawer->Stay({0, 2, 0});
    const auto& v = drawer->Vertices();
    ASSERT_EQ(v.size(), 16u);
    // Heading 90: vertex 0 lies to the left (-x) in the drawing plane, vertex 2 at +z; z is
    // absolute (the first point's own z is not added).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(v[8], V(-0.5f, 2, 0), 1e-6f)));
    // Eight sides put the vertices 45 degrees apart, so vertex 2 is a quarter turn from vertex 0.
    // Index 10 is vertex 2 of the second ring, which starts at 8.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(v[10], V(0, 2, 0.5f), 1e-6f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(v[2], V(0, 0, 0.5f), 1e-6f)));
    for (std::size_t t = 0; t < drawer->Tris().size() / 3; ++t) {
        const glm::vec3 a = v[static_cast<std::size_t>(drawer->Tris()[3 * t])];
        // The tube runs along the y axis, so this is the point of the axis level with corner a,
        // and a - axisPoint points straight out. A positive dot product means the face looks
        // outwards; a triangle lying flat across the tube would give zero.
        const glm::vec3 axisPoint(0.0f, a.y, 0.0f);
        EXPECT_GT(glm::dot(Face(v, drawer->Tris(), t), a - axisPoint), 0.0f) << t;
    }
}

TEST_F(MeshBuilding, FacingOfRibbonAndSquareTubeWithCaps)
{
    // Ribbon: segment triangles face -z (the first one has no area); the end cap -z then +z.
    Configure(LineType::Line2D, 0.5f);
    Draw({{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}});
    const auto& v = drawer->Vertices();
    const auto& tris = drawer->Tris();
    const std::size_t count = tris.size() / 3;
    // The first pair of vertices coincides, so the triangle 0 1 2 collapses to a line.
    EXPECT_EQ(Face(v, tris, 0), glm::vec3(0.0f));
    for (std::size_t t = 1; t < count - 2; ++t) {
        EXPECT_LT(Face(v, tris, t).z, 0.0f) << t;
    }
    EXPECT_LT(Face(v, tris, count - 2).z, 0.0f);
    // The two closing triangles are wound in opposite directions, so the order in which Up appends
    // them decides which one faces +z.
    EXPECT_GT(Face(v, tris, count - 1).z, 0.0f);
}

TEST_F(MeshBuilding, SquareTubeCapsFaceAwayFromTheTube)
{
    Configure(LineType::Square3D, 0.25f);
    Draw({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const auto& v = drawer->Vertices();
    const auto& tris = drawer->Tris();
    const std::size_t count = tris.size() / 3;
    // The tube heads towards +x, so a start cap seen from outside has its normal along -x. Its two
    // triangles are the first in the list.
    for (std::size_t t : {std::size_t{0}, std::size_t{1}}) {
        EXPECT_LT(Face(v, tris, t).x, 0.0f) << "start cap " << t;
    }
    for (std::size_t t : {count - 2, count - 1}) {
        EXPECT_GT(Face(v, tris, t).x, 0.0f) << "end cap " << t;
    }
    // What lies between the caps is the 16 side triangles of two segments. The axis is the x axis
    // here, so dropping a's x leaves the outward direction.
    for (std::size_t t = 2; t < count - 2; ++t) {
        const glm::vec3 a = v[static_cast<std::size_t>(tris[3 * t])];
        EXPECT_GT(glm::dot(Face(v, tris, t), a - glm::vec3(a.x, 0, 0)), 0.0f) << t;
    }
}

TEST_F(MeshBuilding, RepeatedPointChangesNothing)
{
    Configure(LineType::Circle3D, 0.3f);
    Draw({{0, 0, 0}, {1, 0, 0}}, false);
    // Both are copies, not references, so the comparisons below are against the state before the
    // extra calls.
    const auto vertices = drawer->Vertices();
    const auto points = drawer->GetPositionList();
    // Calling CreateMesh3D directly bypasses the minimum step in Stay, so this exercises the
    // separate check for a repeated point.
    drawer->CreateMesh3D({1, 0, 0});
    drawer->CreateMesh3D({1.000001f, 0, 0}); // squared distance 1e-12: the same point
    EXPECT_EQ(drawer->Vertices(), vertices);
    EXPECT_EQ(drawer->GetPositionList(), points);
    // Stay measures against the last path point: a step under 0.1 is dropped, length unchanged.
    drawer->Stay({1.05f, 0, 0});
    EXPECT_EQ(drawer->GetPositionList().size(), 2u);
    EXPECT_FLOAT_EQ(drawer->Length(), 1.0f);
}

TEST_F(MeshBuilding, DoublingBackOrientsEachRingByItsIncomingSegment)
{
    Configure(LineType::Square3D, 0.5f);
    // Returning to the start is not a repeat, because a point is compared with the last one on the
    // path, here (1, 0, 0).
    Draw({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    const auto& v = drawer->Vertices();
    // Ring 1 travels +x: vertex 0 is at +y; ring 2 travels -x: its vertex 0 is at -y.
    EXPECT_GT(v[4].y, 0.0f);
    EXPECT_LT(v[8].y, 0.0f);
    EXPECT_NEAR(v[8].x, 0.0f, 1e-6f);
    // The corners swap sides between rings 1 and 2, so the faces joining them cross over. Only the
    // validity of the indices is checked, not the facing.
    EXPECT_TRUE(DrawnMesh()->TrianglesValid());
}

TEST_F(MeshBuilding, TubeNormalsAreAFullRecomputationAfterEveryPoint)
{
    for (LineType type : {LineType::Circle3D, LineType::Square3D}) {
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        Configure(type, 0.4f);
        drawer->Down({0, 0, 0});
        for (int i = 1; i < 12; ++i) {
            const float a = 0.7f * static_cast<float>(i);
            // A widening, turning path, so neighbouring segments meet at changing angles and the
            // normals of a shared ring really do change when the next point arrives.
            drawer->Stay({std::cos(a) * static_cast<float>(i) * 0.3f, std::sin(a), 0});
            engine::Mesh full;
            full.SetVertices(drawer->Vertices());
            full.SetTriangles(drawer->Tris());
            full.RecalculateNormals();
            // The comparison is exact, with no tolerance: however the drawer updates its normals,
            // the result must equal a recomputation from the same vertices and indices down to the
            // last bit.
            ASSERT_EQ(DrawnMesh()->Normals(), full.Normals()) << CreateDrawMesh::LineTypeName(type) << " point " << i;
        }
        drawer->Up();
        // Checked again after Up, since closing the stroke adds triangles that share vertices with
        // existing rings and so can alter their normals.
        engine::Mesh full;
        full.SetVertices(drawer->Vertices());
        full.SetTriangles(drawer->Tris());
        full.RecalculateNormals();
        EXPECT_EQ(DrawnMesh()->Normals(), full.Normals());
    }
}

TEST_F(MeshBuilding, EachPointHandsTheRendererOnlyWhatChanged)
{
    struct Case {
        LineType type;
        // Vertices added per point, which is also the expected size of the changed range.
        std::size_t ring;
    } cases[] = {{LineType::Line2D, 2}, {LineType::Circle3D, 8}, {LineType::Square3D, 4}};
    for (const Case& c : cases) {
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        Configure(c.type, 0.4f, true);
        Draw({{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}}, false);
        engine::Mesh* mesh = DrawnMesh();
        ASSERT_NE(mesh, nullptr);
        // As the renderer does once it has uploaded.
        mesh->PositionChannel().ClearDirty();
        mesh->IndexChannel().ClearDirty();
        mesh->NormalChannel().ClearDirty();
        const std::size_t vertices = mesh->VertexCount();
        const std::size_t indices = mesh->Triangles().size();
        drawer->Stay({3, 0, 0});
        const char* name = CreateDrawMesh::LineTypeName(c.type);
        // For Circle3D, three points have made 24 vertices, so the fourth may mark only 24 up to
        // 32. Indices likewise start after the existing ones, because earlier triangles are never
        // rewritten by a new point.
        EXPECT_EQ(mesh->PositionChannel().DirtyBegin(), vertices) << name;
        EXPECT_EQ(mesh->PositionChannel().DirtyEnd(), vertices + c.ring) << name;
        EXPECT_EQ(mesh->IndexChannel().DirtyBegin(), indices) << name;
        if (c.type != LineType::Line2D) {
            // Only the previous ring's normals change besides the new ring's.
            EXPECT_GE(mesh->NormalChannel().DirtyBegin(), vertices - c.ring) << name;
        }
        drawer->Up();
    }
}

TEST_F(MeshBuilding, ReleaseGuards)
{
    int finished = 0;
    // Adds 100 so that a run of the replaced callback would show up in the final count of 1.
    drawer->SetCallbackFinish([&] { finished += 100; });
    drawer->SetCallbackFinish([&] { ++finished; }); // one slot: replaces the first
    int moved = 0;
    drawer->SetCallbackMove([&] { ++moved; });
    Configure(LineType::Line2D, 0.5f);

    drawer->Up(); // no stroke
    drawer->Down({0, 0, 0});
    // A release with a single point does not finish anything: the mesh stays current, and the Stay
    // calls below carry on the same stroke from (0, 0, 0).
    drawer->Up(); // one point
    EXPECT_EQ(drawer->PlayCount(), 0);
    EXPECT_NE(drawer->CurrentMesh(), nullptr);
    drawer->Stay({0.05f, 0, 0}); // too short: no step, no move callback
    drawer->Stay({1, 0, 0});
    drawer->Up();
    drawer->Up(); // already finished
    // Up is called four times, and only the third, made with two points on an open stroke,
    // finishes it.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(drawer->PlayCount(), 1);

    // Finished: a new press creates nothing and later steps add no geometry.
    engine::GameObject* drawn = drawer->MeshObject();
    // A copy, so that geometry added by the later calls would make the comparison fail.
    const auto vertices = drawer->Vertices();
    drawer->Down({5, 5, 0});
    drawer->Stay({6, 6, 0});
    EXPECT_EQ(drawer->MeshObject(), drawn);
    EXPECT_EQ(drawer->Vertices(), vertices);
}

TEST_F(MeshBuilding, SettersAndDebugMarkers)
{
    Configure(LineType::Line2D, 0.5f);
    drawer->SetRadius(0.25f);
    drawer->SetRadius(0.25f);
    // SetRadius adds to the radius instead of replacing it: 0.5 + 0.25 + 0.25 = 1.
    EXPECT_FLOAT_EQ(drawer->Radius(), 1.0f);
    drawer->SetCollider();
    // One call switches on the body as well as the colliders; Configure had left both off.
    EXPECT_TRUE(drawer->UseCollider());
    EXPECT_TRUE(drawer->UseRigidbody());
    drawer->SetReset();
    drawer->SetReset();
    // Still false after two calls, so SetReset does not simply switch the flag on.
    EXPECT_FALSE(drawer->Reset());

    // Configure takes a whole set of settings, so the current ones are copied first to keep the
    // line type and the radius of 1 reached above.
    CreateDrawMesh::Settings settings = drawer->GetSettings();
    settings.debug = true;
    settings.useRigidbody = false;
    ASSERT_TRUE(drawer->Configure(settings));
    Draw({{0, 0, 0}, {1, 0, 0}});
    // One marker per vertex under the drawer, beside the drawn object; the template stays at the
    // origin as a root object.
    std::size_t markers = 0;
    for (engine::Transform* child : drawer->transform().Children()) {
        if (child->gameObject().Name() != "DrawMesh") {
            // The counter doubles as a vertex index, so this also requires the markers to be
            // created in vertex order. The drawn object is a child too and is skipped by name.
            EXPECT_EQ(child->LocalPosition(), drawer->Vertices()[markers]);
            EXPECT_EQ(child->LossyScale(), glm::vec3(0.1f));
            ++markers;
        }
    }
    EXPECT_EQ(markers, 4u);
}

TEST(DrawerConfiguration, RefusedSettingsAndOverrides)
{
    // The line type may be given by name or number. Limits on the segment count depend on the
    // type: Circle3D accepts 2 but not 1, and Square3D refuses 8 although naming that type alone
    // is accepted.
    struct Case {
        const char* overrides;
        const char* error; // "" when accepted
    } cases[] = {
        {R"({"_lineType": "Square3D"})", ""},
        {R"({"_lineType": 1, "_angleSegments": 12, "_radius": 0.2})", ""},
        {R"({"_lineType": "Circle3D", "_angleSegments": 2})", ""},
        {R"({"_lineType": "Square3D", "_angleSegments": 8})", "drawer._angleSegments: _angleSegments is 8 for Square3D"},
        {R"({"_angleSegments": 0})", "drawer._angleSegments: _angleSegments is 0"},
        {R"({"_lineType": "Circle3D", "_angleSegments": 1})", "drawer._angleSegments: _angleSegments is 1 for Circle3D"},
        {R"({"_angleSegments": 100000})", "drawer._angleSegments: _angleSegments is 100000: at most 256"},
        {R"({"_radius": -1})", "drawer._radius: must be a finite number of at least 0"},
        {R"({"_lineType": "Tube"})", "drawer._lineType: must be"},
        {R"({"_useCollider": 1})", "drawer._useCollider: must be true or false"},
        {R"({"_colour": 1})", "drawer._colour: is not a drawer field"},
        {R"([1])", "drawer: must be an object"},
    };
    for (const Case& c : cases) {
        CreateDrawMesh::Settings settings;
        settings.radius = 0.5f;
        // A copy from before the call, needed because ApplyDrawerOverrides changes `settings` in
        // place.
        const CreateDrawMesh::Settings before = settings;
        const std::string error =
            PEL::Presenter::ApplyDrawerOverrides(settings, nlohmann::json::parse(c.overrides), "drawer");
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "") << c.overrides;
        } else {
            // rfind with position 0 tests whether the message starts with the expected text, so
            // the table needs only the field path and the beginning of the reason.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.overrides << " gave: " << error;
            // A refusal must leave everything as it was, even when another field in the same
            // object was acceptable, such as the Circle3D given together with one segment.
            EXPECT_EQ(settings.lineType, before.lineType) << c.overrides;
            EXPECT_EQ(settings.angleSegments, before.angleSegments) << c.overrides;
            EXPECT_EQ(settings.radius, before.radius) << c.overrides;
        }
    }
}

TEST_F(MeshBuilding, DrawerKeepsItsShapeWhileAStrokeIsOpen)
{
    Configure(LineType::Circle3D, 0.3f);
    drawer->Down({0, 0, 0});
    drawer->Stay({1, 0, 0});
    std::string error;
    // The rings already drawn have 8 vertices each; changing to rings of 4 midway would leave
    // indices that no longer match them, so the change is refused until the stroke is over.
    EXPECT_FALSE(drawer->SetLineType(LineType::Square3D, std::nullopt, &error));
    EXPECT_NE(error.find("a stroke is being drawn"), std::string::npos);
    // The refusal does not end the stroke: the next point still joins on and leaves valid
    // triangles.
    drawer->Stay({2, 0, 0});
    EXPECT_TRUE(DrawnMesh()->TrianglesValid());
}

} // namespace
} // namespace drawing_test
