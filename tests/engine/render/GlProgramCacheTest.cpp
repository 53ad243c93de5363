#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GlProgramCache.h"
#include "engine/render/ShaderSources.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using test::Rgba;

class GlProgramCacheTest : public test::OffscreenRenderTest {
protected:
    void SetUp() override
    {
        test::OffscreenRenderTest::SetUp();
        folder = test::ProcessTempDir() / ("pelorin-program-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    /// Builds the lit mesh program with `cache`; fails the test if it does not link.
    bool Build(engine::GlProgramCache& cache)
    {
        engine::GlProgram program;
        std::string error;
        const std::string fragment = engine::ShaderSources::MeshFragment(true, false, false, true);
        EXPECT_TRUE(program.Build("mesh program", engine::ShaderSources::Vertex(), fragment.c_str(), error, &cache))
            << error;
        EXPECT_NE(program.Id(), 0u);
        return program.FromCache();
    }

    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    fs::path folder;
};

TEST_F(GlProgramCacheTest, AProgramBuiltOnceIsTakenFromTheCacheAfterwards)
{
    engine::GlProgramCache cache(folder);
    EXPECT_FALSE(Build(cache)) << "nothing stored yet";
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(Files()[0].extension(), ".bin");
    engine::GlProgramCache later(folder);
    EXPECT_TRUE(Build(later));
    EXPECT_EQ(Files().size(), 1u) << "a stored program is not written again";
}

TEST_F(GlProgramCacheTest, ADamagedFileIsRebuiltFromSourceAndWrittenAgain)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"one byte of the program changed", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x5a; }},
        {"another kind of file", [](std::string& bytes) { bytes.replace(0, 8, "NOTAPROG"); }},
        {"a size far too large", [](std::string& bytes) { bytes.replace(12, 4, std::string("\xff\xff\xff\x7f", 4)); }},
        {"bytes after the program", [](std::string& bytes) { bytes += "trailing"; }},
        {"a format the driver does not know",
         [](std::string& bytes) { bytes.replace(8, 4, std::string("\x01\x00\x00\x00", 4)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        engine::GlProgramCache cache(folder);
        Build(cache);
        ASSERT_EQ(Files().size(), 1u);
        const fs::path file = Files()[0];
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.damage(bytes);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        test::LogCapture log;
        engine::GlProgramCache damaged(folder);
        EXPECT_FALSE(Build(damaged)) << "a damaged binary was used";
        engine::GlProgramCache repaired(folder);
        EXPECT_TRUE(Build(repaired)) << "the rebuilt program was not stored again";
    }
}

// llvmpipe's binaries depend on how many cores the process may use: runs pinned to other cores
// keep programs of their own instead of each refusing, rebuilding and overwriting the other's.
TEST_F(GlProgramCacheTest, RunsOnAnotherNumberOfCoresKeepTheirOwnPrograms)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) {
        GTEST_SKIP() << "needs two cores to choose from";
    }
    engine::GlProgramCache wide(folder);
    EXPECT_FALSE(Build(wide));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    engine::GlProgramCache narrow(folder);
    const bool narrowFromCache = Build(narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_FALSE(narrowFromCache) << "a program stored on more cores was offered to a run on one";
    EXPECT_EQ(Files().size(), 2u);
    engine::GlProgramCache wideAgain(folder);
    EXPECT_TRUE(Build(wideAgain)) << "the first run's program was written over";
}

TEST_F(GlProgramCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheCompile)
{
    // A regular file where the folder should be: nothing can be made inside it.
    {
        std::ofstream blocker(folder);
        blocker << "not a folder";
    }
    engine::GlProgramCache cache(folder / "shaders");
    test::LogCapture log;
    EXPECT_FALSE(Build(cache));
    EXPECT_FALSE(Build(cache));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "the failure is told once";
    EXPECT_TRUE(log.Contains("shader cache"));
}

// The game's renderer with a cache draws the same pixels whether its programs were compiled or
// loaded.
TEST_F(GlProgramCacheTest, ARendererWithStoredProgramsDrawsTheSame)
{
    AddCamera({0, 0, 1, 1});
    AddShape(engine::PrimitiveType::Sphere, {0, 0, 0}, engine::Material::Create({0.8f, 0.3f, 0.2f, 1.0f}));
    AddShape(engine::PrimitiveType::Cube, {1.5f, 0, 0}, Unlit({0.1f, 0.6f, 0.9f, 1.0f}));
    std::vector<std::vector<unsigned char>> frames;
    for (int run = 0; run < 2; ++run) {
        renderer.reset();
        renderer = std::make_unique<engine::Renderer>(&platform, folder);
        ASSERT_TRUE(renderer->Ready()) << renderer->Error();
        frames.push_back(DrawAndRead()->Pixels());
        EXPECT_FALSE(Files().empty());
    }
    EXPECT_EQ(frames[0], frames[1]);
}

} // namespace

// A program whose source is broken is refused with the stage at fault and the driver's words,
// whether or not a cache is given, and leaves nothing stored.
TEST_F(GlProgramCacheTest, ABrokenProgramIsRefusedNamingTheStageAtFault)
{
    const std::string vertexOk = engine::ShaderSources::Vertex();
    const std::string fragmentOk = "#version 300 es\nprecision mediump float;\nout vec4 colour;\n"
                                   "void main() { colour = vec4(1.0); }\n";
    struct Case {
        const char* what;
        std::string vertex;
        std::string fragment;
        const char* expected;
    };
    const Case cases[] = {
        {"vertex stage", "#version 300 es\nvoid main() { gl_Position = undefinedThing; }\n", fragmentOk,
         "broken vertex shader: "},
        {"fragment stage", vertexOk, "#version 300 es\nprecision mediump float;\nout vec4 colour;\n"
                                     "void main() { colour = undefinedThing; }\n",
         "broken fragment shader: "},
        {"both stages", "#version 300 es\nvoid main() { gl_Position = undefinedThing; }\n", "not glsl at all",
         "broken vertex shader: "},
        {"only the link", vertexOk, "#version 300 es\nprecision mediump float;\nin vec4 neverWritten;\n"
                                    "out vec4 colour;\nvoid main() { colour = neverWritten; }\n",
         "broken link: "},
    };
    for (const Case& c : cases) {
        for (const bool cached : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cached ? ", with a cache" : ", without a cache"));
            engine::GlProgramCache cache(folder);
            engine::GlProgram program;
            std::string error;
            EXPECT_FALSE(program.Build("broken", c.vertex.c_str(), c.fragment.c_str(), error, cached ? &cache : nullptr));
            EXPECT_EQ(program.Id(), 0u);
            EXPECT_TRUE(error.starts_with(c.expected)) << error;
            EXPECT_GT(error.size(), std::string(c.expected).size()) << "the driver's log is missing";
            EXPECT_TRUE(Files().empty());
        }
    }
    // The context is still good for a program that builds.
    engine::GlProgramCache cache(folder);
    EXPECT_FALSE(Build(cache));
}
