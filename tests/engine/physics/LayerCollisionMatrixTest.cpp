/*
 * Checks a table that says which pairs of layers may collide: direct edits first, then the same
 * table built from parsed JSON, then from files on disk. Loading hands back a result holding
 * either a matrix or an error text, so the tests check Ok() before they look into the matrix.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/physics/LayerCollisionMatrix.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::LayerCollisionMatrix;

TEST(LayerCollisionMatrix, PairsAreSymmetricAndOutOfRangeLayersAreRefused)
{
    LayerCollisionMatrix layers;
    EXPECT_TRUE(layers.Collides(3, 6));
    layers.SetCollides(3, 6, false);
    EXPECT_FALSE(layers.Collides(3, 6));
    EXPECT_FALSE(layers.Collides(6, 3));
    EXPECT_TRUE(layers.Collides(3, 3));
    // Both arguments are bit masks of layers. Layer 3 against layer 6 was switched off above;
    // adding layer 0 to the first mask leaves the pair 0 and 6, which still collides.
    EXPECT_FALSE(layers.AnyCollide(1u << 3, 1u << 6));
    EXPECT_TRUE(layers.AnyCollide((1u << 3) | (1u << 0), 1u << 6));

    test::LogCapture log;
    layers.SetCollides(32, 0, false);
    layers.SetCollides(0, -1, false);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    // The refused calls must leave layer 0 as it was, and a lookup outside the range answers
    // false.
    EXPECT_TRUE(layers.Collides(0, 0));
    EXPECT_FALSE(layers.Collides(0, 40));
}

TEST(LayerCollisionMatrix, ReadsTheContentFormat)
{
    // Pair [0, 0] stands in both lists to fix their order, [0, 3] is read back reversed, and [5,
    // 5] is in neither, so it shows the default.
    const auto json = nlohmann::json::parse(R"({"default": false, "collide": [[0, 0], [0, 3]], "ignore": [[0, 0]]})");
    const engine::LayerMatrixResult result = LayerCollisionMatrix::FromJson(json, "layers.json");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.matrix->Collides(3, 0));
    EXPECT_TRUE(result.matrix->Collides(0, 0)) << "collide applies after ignore";
    EXPECT_FALSE(result.matrix->Collides(5, 5));
}

TEST(LayerCollisionMatrix, BadContentNamesTheFileAndTheField)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Indices in the expected text count from zero: ignore[0][1] is the second layer of the first
    // pair.
    const Case cases[] = {
        {R"([1, 2])", "layers.json: (top level): must be an object"},
        {R"({"ignore": 3})", "layers.json: ignore: must be a list"},
        {R"({"ignore": [[1, 2], [3]]})", "layers.json: ignore[1]: must be a pair"},
        {R"({"ignore": [[1, 40]]})", "layers.json: ignore[0][1]: layer 40 is outside 0 to 31"},
        {R"({"collide": [["a", 1]]})", "layers.json: collide[0][0]: must be a whole number"},
        {R"({"collide": [[1.5, 1]]})", "layers.json: collide[0][0]: must be a whole number"},
        {R"({"default": "yes"})", "layers.json: default: must be true or false"},
        {R"({"ignores": []})", "layers.json: ignores: unknown field"},
    };
    for (const Case& c : cases) {
        const engine::LayerMatrixResult result = LayerCollisionMatrix::FromJson(nlohmann::json::parse(c.text), "layers.json");
        EXPECT_FALSE(result.Ok()) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.text << " -> " << result.error;
    }
}

TEST(LayerCollisionMatrix, LoadsFilesAndReportsUnreadableOnes)
{
    const test::TempFolder folder("layers");
    const auto broken = folder / "broken.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile reads it.
    std::ofstream(broken) << "{ \"ignore\": [[1, 2]";
    EXPECT_EQ(LayerCollisionMatrix::LoadFile(broken).error, broken.string() + ": not valid JSON");
    const auto missing = folder / "missing.json";
    EXPECT_EQ(LayerCollisionMatrix::LoadFile(missing).error, missing.string() + ": cannot be opened");

    const engine::LayerMatrixResult shipped =
        LayerCollisionMatrix::LoadFile(std::filesystem::path(PELORIN_SOURCE_DIR) / "content/physics/layers.json");
    ASSERT_TRUE(shipped.Ok()) << shipped.error;
}

} // namespace
