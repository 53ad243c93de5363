/*
 * Turns a JSON object of field names into drawer settings and keeps a set of overrides for drawers
 * created later. The settings version works on a copy: it checks each field, picks a ring size if
 * only the line type was given, asks the drawer's own rules about the whole, and writes the copy
 * back last. The drawer version runs that on the drawer's current settings and then configures it.
 * Both return an empty string on success. Stored overrides are not checked when they are set.
 */
#include "game/drawing/DrawerOverrides.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/drawing/CreateDrawMesh.h"

namespace PEL::Presenter {
namespace {

// Returns the complaint, or an empty string when `out` was set. Only a real JSON boolean will do:
// 1 or "true" is refused and leaves `out` alone.
std::string ReadBool(const nlohmann::json& value, bool& out)
{
    if (!value.is_boolean()) {
        return "must be true or false, not " + value.dump();
    }
    out = value.get<bool>();
    return {};
}

} // namespace

std::string ApplyDrawerOverrides(CreateDrawMesh::Settings& target, const nlohmann::json& overrides,
                                 const std::string& source)
{
    if (!overrides.is_object()) {
        return source + ": must be an object of drawer fields, not " + overrides.dump();
    }
    // Fields left out of the overrides keep the target's values, and an early return drops this
    // copy without touching the target.
    CreateDrawMesh::Settings settings = target;
    // The library's default object type is sorted by key, so the first problem reported is the
    // first by name, not by place in the text: a bad "_angleSegments" is named before a bad
    // "_radius".
    for (const auto& [key, value] : overrides.items()) {
        const std::string where = source + "." + key + ": ";
        std::string error;
        if (key == "_lineType") {
            if (value.is_string()) {
                const auto type = CreateDrawMesh::ParseLineType(value.get<std::string>());
                if (!type) {
                    error = "must be \"Line2D\", \"Circle3D\" or \"Square3D\", not " + value.dump();
                } else {
                    settings.lineType = *type;
                }
            } else if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 2) {
                // The range test above makes this cast sound; a number written as 2.0 is not an
                // integer to the library and is refused.
                settings.lineType = static_cast<CreateDrawMesh::LineType>(value.get<int>());
            } else {
                error = "must be \"Line2D\", \"Circle3D\", \"Square3D\" or 0, 1, 2, not " + value.dump();
            }
        } else if (key == "_radius") {
            if (!value.is_number()) {
                error = "must be a number, not " + value.dump();
            } else {
                const double radius = value.get<double>();
                // Tested as a double, before narrowing: 1e39 is finite here but has no place in a
                // float.
                if (!std::isfinite(radius) || radius < 0.0 || radius > std::numeric_limits<float>::max()) {
                    error = "must be a finite number of at least 0, not " + value.dump();
                } else {
                    settings.radius = static_cast<float>(radius);
                }
            }
        } else if (key == "_angleSegments") {
            // The library holds large positive integers as unsigned, so they are compared as
            // unsigned. Read as a signed value, 18446744073709551615 would turn into -1 and pass
            // the range test.
            if (!value.is_number_integer()) {
                error = "must be a whole number, not " + value.dump();
            } else if (value.is_number_unsigned()
                           ? value.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX)
                           : (value.get<long long>() < INT32_MIN || value.get<long long>() > INT32_MAX)) {
                error = "is out of the 32-bit range: " + value.dump();
            } else {
                settings.angleSegments = static_cast<std::int32_t>(value.get<long long>());
            }
        } else if (key == "_useCollider") {
            error = ReadBool(value, settings.useCollider);
        } else if (key == "_useRigidbody") {
            error = ReadBool(value, settings.useRigidbody);
        } else if (key == "_reset") {
            error = ReadBool(value, settings.reset);
        } else if (key == "_debug") {
            error = ReadBool(value, settings.debug);
        } else {
            error = "is not a drawer field (known: _lineType, _radius, _angleSegments, _useCollider, "
                    "_useRigidbody, _reset, _debug)";
        }
        if (!error.empty()) {
            return where + error;
        }
    }

    // Runs after the loop, so the order of the keys does not matter. {"_lineType": "Square3D"} on
    // settings with 8 segments gives 4, while an "_angleSegments" given alongside is kept and left
    // to the check below.
    if (overrides.contains("_lineType") && !overrides.contains("_angleSegments")) {
        settings.angleSegments = settings.lineType == CreateDrawMesh::LineType::Square3D ? 4 : 8;
    }

    // Values that are fine alone may not fit together, so the merged settings are checked as a
    // whole. The rfind calls at position 0 test how the message begins, so they depend on its
    // opening with the field name.
    if (const std::string refused = CreateDrawMesh::ConfigurationError(settings); !refused.empty()) {
        // Name the field at fault: the ring size for a shape it does not fit, else the radius.
        if (refused.rfind("_radius", 0) == 0) {
            return source + "._radius: " + refused;
        }
        if (refused.rfind("_angleSegments", 0) == 0) {
            const bool square = settings.lineType == CreateDrawMesh::LineType::Square3D;
            return source + "._angleSegments: " + refused + (square ? " (add \"_angleSegments\": 4)" : "");
        }
        return source + ": " + refused;
    }
    target = settings;
    return {};
}

std::string ApplyDrawerOverrides(CreateDrawMesh& drawer, const nlohmann::json& overrides, const std::string& source)
{
    // Starts from the drawer's present settings, so fields that are not overridden stay as they
    // are.
    CreateDrawMesh::Settings settings = drawer.GetSettings();
    if (std::string error = ApplyDrawerOverrides(settings, overrides, source); !error.empty()) {
        return error;
    }
    std::string refused;
    if (!drawer.Configure(settings, &refused)) {
        return source + ": " + refused;
    }
    return {};
}

namespace {

struct PendingOverrides {
    nlohmann::json overrides = nlohmann::json::object();
    std::string source = "drawer";
};

PendingOverrides& Pending()
{
    // Created on first use, so it is ready even for a call made while other statics are still
    // being set up.
    static PendingOverrides pending;
    return pending;
}

} // namespace

void SetSceneDrawerOverrides(nlohmann::json overrides, std::string source)
{
    // Null means no overrides and becomes an empty object. Any other value is kept as given, and
    // one that is not an object is refused when it is applied.
    Pending().overrides = overrides.is_null() ? nlohmann::json::object() : std::move(overrides);
    Pending().source = std::move(source);
}

// Refers to the stored object itself, so a later SetSceneDrawerOverrides changes what the caller
// sees.
const nlohmann::json& SceneDrawerOverrides() { return Pending().overrides; }

const std::string& SceneDrawerOverridesSource() { return Pending().source; }

} // namespace PEL::Presenter
