/*
 * Reads stage files into StageData and reports problems as text instead of throwing on malformed
 * JSON. LoadStageFolder lists and sorts the files, LoadStageFile reads one into memory, and
 * ParseStage checks its contents through a Reader. The Reader's methods check a value before
 * storing it and return false once a problem is recorded, so a file gives either a whole stage or
 * one error. A refused file does not keep the other files of the folder from loading.
 */
#include "game/core/StageFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

#ifndef PELORIN_CONTENT_DIR
// Used when the build defines no content folder; being relative, it is resolved against the
// working directory.
#define PELORIN_CONTENT_DIR "content"
#endif

namespace PEL::Data {
namespace {

using Json = nlohmann::json;

/// The first problem found, as "<field>: <what>"; reading stops there.
struct Problem {
    std::string field;
    std::string what;
};

/// Walks one stage document; each reader returns false after recording the problem.
class Reader {
public:
    std::optional<Problem> problem;

    // Returning false lets a reader record a problem and leave in one statement. A later call does
    // not replace the first problem.
    bool Fail(const std::string& field, const std::string& what)
    {
        if (!problem) {
            problem = Problem{field, what};
        }
        return false;
    }

    // Refuses keys outside the list, so a misspelt optional field such as "obstacle" is reported
    // rather than silently ignored. For the root object, where is empty and the key stands alone
    // in the message.
    bool OnlyFields(const Json& object, const std::string& where, std::initializer_list<const char*> allowed)
    {
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (std::none_of(allowed.begin(), allowed.end(), [&key](const char* name) { return key == name; })) {
                std::string names;
                for (const char* name : allowed) {
                    names += names.empty() ? "" : ", ";
                    names += name;
                }
                // The name as the file spells it, control characters escaped: the error stays one line.
                return Fail(Join(where, engine::Printable(key)), "unknown field (the fields are " + names + ")");
            }
        }
        return true;
    }

    // Both bounds are allowed, and out keeps its old value on failure. The comparison is made on
    // the double, before narrowing to float.
    bool Number(const Json& value, const std::string& field, float min, float max, float& out)
    {
        if (!value.is_number()) {
            return Fail(field, "must be a number");
        }
        const double number = value.get<double>();
        if (!std::isfinite(number) || number < min || number > max) {
            return Fail(field, "must be a number from " + Format(min) + " to " + Format(max));
        }
        out = static_cast<float>(number);
        return true;
    }

    /// A point on the stage field.
    bool Point(const Json& value, const std::string& field, glm::vec2& out)
    {
        // Shape and element types are checked here so that they share one message; the range
        // checks below name the coordinate, such as start[1].
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            return Fail(field, "must be [x, y]");
        }
        return Number(value[0], field + "[0]", -StageField::kHalfWidth, StageField::kHalfWidth, out.x) &&
               Number(value[1], field + "[1]", StageField::kBottom, StageField::kTop, out.y);
    }

    bool Boxes(const Json& root, const char* key, std::vector<StageBox>& out)
    {
        const auto found = root.find(key);
        // The lists are optional: a missing one counts as success and leaves out empty.
        if (found == root.end()) {
            return true;
        }
        if (!found->is_array()) {
            return Fail(key, "must be a list of boxes");
        }
        for (std::size_t i = 0; i < found->size(); ++i) {
            const Json& item = (*found)[i];
            // The index goes into every message about this entry: a bad width in the third ground
            // box is reported as ground[2].size[0].
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            if (!item.is_object()) {
                return Fail(where, "must be an object with position and size");
            }
            if (!OnlyFields(item, where, {"position", "size", "rotation"})) {
                return false;
            }
            // A new box for each entry, so one without a rotation keeps the default of StageBox
            // and not the previous entry's angle.
            StageBox box;
            if (!item.contains("position")) {
                return Fail(where + ".position", "is missing");
            }
            if (!item.contains("size")) {
                return Fail(where + ".size", "is missing");
            }
            // A box may reach past the screen edge, but its centre is on the stage field.
            if (!Point(item["position"], where + ".position", box.position)) {
                return false;
            }
            const Json& size = item["size"];
            if (!size.is_array() || size.size() != 2) {
                return Fail(where + ".size", "must be [width, height]");
            }
            if (!Number(size[0], where + ".size[0]", 0.05f, 40.0f, box.size.x) ||
                !Number(size[1], where + ".size[1]", 0.05f, 40.0f, box.size.y)) {
                return false;
            }
            if (item.contains("rotation") && !Number(item["rotation"], where + ".rotation", -360.0f, 360.0f, box.rotation)) {
                return false;
            }
            // On a later failure the boxes added so far stay in out, but ParseStage then returns
            // no stage at all.
            out.push_back(box);
        }
        return true;
    }

    // Fills in just the settings the file names. The others stay empty, which StageDrawerPresenter
    // takes as leaving the scene's value in place.
    bool Drawer(const Json& root, StageDrawer& out)
    {
        const auto found = root.find("drawer");
        if (found == root.end()) {
            return true;
        }
        if (!found->is_object()) {
            return Fail("drawer", "must be an object of drawer settings");
        }
        if (!OnlyFields(*found, "drawer", {"lineType", "radius", "angleSegments", "useCollider", "useRigidbody"})) {
            return false;
        }
        const Json& drawer = *found;
        if (drawer.contains("lineType")) {
            const Json& type = drawer["lineType"];
            if (!type.is_string() || (type != "Line2D" && type != "Circle3D" && type != "Square3D")) {
                return Fail("drawer.lineType", "must be \"Line2D\", \"Circle3D\" or \"Square3D\"");
            }
            out.lineType = type.get<std::string>();
        }
        if (drawer.contains("radius")) {
            // Number writes to a plain float, so the optional is set from this local after the
            // check has passed.
            float radius = 0.0f;
            if (!Number(drawer["radius"], "drawer.radius", 0.02f, 2.0f, radius)) {
                return false;
            }
            out.radius = radius;
        }
        if (drawer.contains("angleSegments")) {
            const Json& segments = drawer["angleSegments"];
            if (!segments.is_number_integer() || segments.get<std::int64_t>() < 3 || segments.get<std::int64_t>() > 64) {
                return Fail("drawer.angleSegments", "must be a whole number from 3 to 64");
            }
            out.angleSegments = segments.get<int>();
        }
        for (const char* key : {"useCollider", "useRigidbody"}) {
            if (drawer.contains(key)) {
                if (!drawer[key].is_boolean()) {
                    return Fail(std::string("drawer.") + key, "must be true or false");
                }
                (std::string(key) == "useCollider" ? out.useCollider : out.useRigidbody) = drawer[key].get<bool>();
            }
        }
        // A square tube's rings have four vertices; any other count builds a broken mesh.
        if (out.lineType == "Square3D" && out.angleSegments && *out.angleSegments != 4) {
            // This catches a pair written in the same file. Square3D alone passes, and
            // StageDrawerPresenter then sets 4; a count of 6 without a lineType also passes, and
            // the drawer's Configure judges it against the scene's line type.
            return Fail("drawer.angleSegments", "must be 4 for a Square3D line (its rings have four vertices)");
        }
        return true;
    }

private:
    static std::string Join(const std::string& where, const std::string& key)
    {
        return where.empty() ? key : where + "." + key;
    }

    static std::string Format(float value)
    {
        // A stream prints 0.05 in its short form, where std::to_string would give 0.050000.
        std::ostringstream out;
        out << value;
        return out.str();
    }
};

} // namespace

StageParseResult ParseStage(std::string_view text, const std::string& fileName)
{
    auto fail = [&fileName](const std::string& field, const std::string& what) {
        return StageParseResult{std::nullopt, fileName + ": " + (field.empty() ? "" : field + ": ") + what};
    };
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value. The null is the unused parser callback.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        return fail("", "is not valid JSON");
    }
    if (!root.is_object()) {
        return fail("", "must be a JSON object (see docs/formats.md, \"Stage file\")");
    }

    Reader reader;
    StageData stage;
    stage.file = fileName;
    // A lambda called on the spot gives all the checks one exit, so the recorded problem becomes
    // an error message in a single place.
    const bool ok = [&] {
        if (!reader.OnlyFields(root, "", {"name", "start", "lavaHeight", "ground", "obstacles", "ngAreas", "drawer"})) {
            return false;
        }
        // Presence is checked before the values are read, because operator[] on a const JSON
        // object requires the key to exist.
        for (const char* key : {"name", "start", "lavaHeight"}) {
            if (!root.contains(key)) {
                return reader.Fail(key, "is missing");
            }
        }
        if (!root["name"].is_string() || root["name"].get_ref<const std::string&>().empty()) {
            return reader.Fail("name", "must be a text that is not empty");
        }
        stage.name = root["name"].get<std::string>();
        // The character waits at its start point, so the point is on the screen.
        if (!reader.Point(root["start"], "start", stage.start)) {
            return false;
        }
        if (!reader.Number(root["lavaHeight"], "lavaHeight", StageField::kLavaStartHeight, StageField::kTop,
                           stage.lavaHeight)) {
            return false;
        }
        // Needs both values already read. Equal heights are refused as well: with start[1] at 2, a
        // lavaHeight of 2 fails here and 1.5 passes this test.
        if (stage.lavaHeight >= stage.start.y) {
            return reader.Fail("lavaHeight", "must be below the start point (start[1] is " +
                                                 std::to_string(stage.start.y) + ")");
        }
        // The chain stops at the first failing part, so a file with bad ground and bad obstacles
        // reports the ground.
        return reader.Boxes(root, "ground", stage.ground) && reader.Boxes(root, "obstacles", stage.obstacles) &&
               reader.Boxes(root, "ngAreas", stage.ngAreas) && reader.Drawer(root, stage.drawer);
    }();
    if (!ok) {
        // The problem is set here, since each false result above comes from a call to Fail.
        return fail(reader.problem->field, reader.problem->what);
    }
    return {std::move(stage), {}};
}

// The path serves as the file name in ParseStage, so a file that cannot be opened and one with bad
// contents both give an error beginning with the path.
StageParseResult LoadStageFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {std::nullopt, file.string() + ": cannot be read"};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseStage(text.str(), file.string());
}

// A refused file leaves no gap in the list: with a.json, b.json and c.json where b.json is
// malformed, stages holds a and c, c has index 1, and errors holds the message for b.
StageList LoadStageFolder(const std::filesystem::path& folder)
{
    StageList list;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        list.errors.push_back(folder.string() + ": the stage folder is missing");
        return list;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Subfolders are not searched, and the extension must match in case, so a file ending in
        // .JSON is skipped.
        if (entry.is_regular_file(error) && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    if (error) {
        list.errors.push_back(folder.string() + ": cannot be listed: " + error.message());
    }
    // Directory iteration has no defined order, so sorting gives the stages a stable one. Names
    // are compared as text: stage10.json comes before stage2.json, while stage02.json comes before
    // stage10.json.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    for (const auto& file : files) {
        StageParseResult parsed = LoadStageFile(file);
        if (parsed.stage) {
            list.stages.push_back(std::move(*parsed.stage));
        } else {
            list.errors.push_back(std::move(parsed.error));
        }
    }
    return list;
}

std::filesystem::path DefaultStageFolder() { return std::filesystem::path(PELORIN_CONTENT_DIR) / "stages"; }

} // namespace PEL::Data
