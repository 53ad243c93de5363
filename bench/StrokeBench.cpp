// Cost per accepted point of a stroke: the mesh update, its upload (offscreen) and the segment
// collider, over the first and over the last tenth of strokes of 100, 1000 and 5000 points in
// each line type. An accepted point must cost the same however long the stroke already is, so
// the two figures of a stroke should agree.
//
//   build/release/bench/stroke_bench
//   build/release/bench/stroke_bench --benchmark_filter=Offscreen/Circle3D
//
// Counters: first_tenth_us and last_tenth_us are microseconds per point (mean over the
// iterations); growth is their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/drawing/CreateDrawMesh.h"

namespace {

using PEL::Presenter::CreateDrawMesh;
using LineType = CreateDrawMesh::LineType;

/// The offscreen surface and renderer, made once for every offscreen benchmark (nullptr when
/// there is no GL; those benchmarks then report the reason and skip).
struct Graphics {
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    std::string error;
};

Graphics& OffscreenGraphics()
{
    static Graphics graphics = [] {
        Graphics made;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        made.platform = std::make_unique<engine::SdlPlatform>();
        engine::SdlPlatform::Options options;
        options.mode = engine::SdlPlatform::Mode::Offscreen;
        if (!made.platform->Init(options, &made.error)) {
            made.platform.reset();
            return made;
        }
        made.renderer = std::make_unique<engine::Renderer>(made.platform.get());
        if (!made.renderer->Ready()) {
            made.error = made.renderer->Error();
            made.renderer.reset();
        }
        return made;
    }();
    return graphics;
}

/// The i-th point of a wavy stroke whose points are 0.15 apart along x (above the 0.1 minimum).
glm::vec3 StrokePoint(int i)
{
    const float x = 0.15f * static_cast<float>(i);
    return {x, 2.0f * std::sin(x * 0.2f), 0.0f};
}

void StrokeCost(benchmark::State& state, LineType type, bool offscreen)
{
    const int points = static_cast<int>(state.range(0));
    engine::Renderer* renderer = nullptr;
    if (offscreen) {
        Graphics& graphics = OffscreenGraphics();
        if (!graphics.renderer) {
            state.SkipWithError(("no offscreen renderer: " + graphics.error).c_str());
            return;
        }
        renderer = graphics.renderer.get();
    }
    const int tenth = std::max(1, points / 10);
    double firstSum = 0.0;
    double lastSum = 0.0;
    std::int64_t strokes = 0;

    for (auto _ : state) {
        // A fresh scene per stroke: one finished stroke per drawer.
        engine::Engine engine;
        engine::PhysicsWorld world;
        engine.SetPhysics(&world);
        engine::Scene& scene = engine.Scenes().CreateScene("Bench");
        engine::GameObject& camera = scene.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera.AddComponent<engine::Camera>();
        auto& drawer = scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        CreateDrawMesh::Settings settings;
        settings.lineType = type;
        settings.angleSegments = type == LineType::Square3D ? 4 : 8;
        settings.radius = 0.25f;
        settings.useCollider = true;
        if (!drawer.Configure(settings)) {
            state.SkipWithError("the drawer refused the settings");
            return;
        }

        using Clock = std::chrono::steady_clock;
        double elapsed = 0.0;
        drawer.Down(StrokePoint(0));
        for (int i = 1; i <= points; ++i) {
            const auto start = Clock::now();
            drawer.Stay(StrokePoint(i));
            if (renderer) {
                auto* filter = drawer.MeshObject()->GetComponent<engine::MeshFilter>();
                renderer->PrepareMesh(*filter->GetMesh());
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            elapsed += seconds;
            // What the frame does between two points: a physics step (not counted), in which the
            // broadphase also rebalances its trees.
            world.Step(0.02);
            if (i <= tenth) {
                firstSum += seconds;
            } else if (i > points - tenth) {
                lastSum += seconds;
            }
        }
        benchmark::DoNotOptimize(drawer.Vertices().data());
        state.SetIterationTime(elapsed);
        ++strokes;
        engine.Shutdown();
        engine.SetPhysics(nullptr);
    }

    const double perPoint = 1e6 / (static_cast<double>(strokes) * tenth);
    state.counters["first_tenth_us"] = firstSum * perPoint;
    state.counters["last_tenth_us"] = lastSum * perPoint;
    state.counters["growth"] = firstSum > 0.0 ? lastSum / firstSum : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(strokes) * points);
}

void Register()
{
    for (bool offscreen : {false, true}) {
        for (LineType type : {LineType::Line2D, LineType::Circle3D, LineType::Square3D}) {
            const std::string name =
                std::string(offscreen ? "Offscreen/" : "Headless/") + CreateDrawMesh::LineTypeName(type);
            benchmark::RegisterBenchmark(name.c_str(), StrokeCost, type, offscreen)
                ->Arg(100)
                ->Arg(1000)
                ->Arg(5000)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OffscreenGraphics().renderer.reset();
    OffscreenGraphics().platform.reset();
    return 0;
}
