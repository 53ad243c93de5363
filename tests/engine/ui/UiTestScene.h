#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/input/Pointer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestSupport.h"

namespace uitest {

/// A pointer a test moves by hand; presses and releases last one frame.
class HandPointer : public engine::IPointerSource {
public:
    engine::PointerState Poll(std::int64_t) override
    {
        engine::PointerState now = next;
        next.pressed = false;
        next.released = false;
        return now;
    }
    engine::PointerState next;
};

/// A headless engine with a UI system, a hand-moved pointer and a scene to build canvases in, on
/// a screen of the reference size unless a test sets another.
class UiTestScene : public ::testing::Test {
protected:
    UiTestScene()
    {
        engine::UiScreen::Reset();
        context.engine.SetPointerSource(&pointer);
        scene = &context.CreateScene("Ui");
    }
    ~UiTestScene() override { engine::UiScreen::Reset(); }

    engine::GameObject& MakeCanvas(const std::string& name, int sortOrder = 0)
    {
        engine::GameObject& object = scene->CreateObject(name);
        object.AddComponent<engine::Canvas>().SetSortOrder(sortOrder);
        return object;
    }

    /// A child with a RectTransform: a box of `size` whose centre sits `offset` from the parent's centre.
    engine::GameObject& MakeBox(engine::GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size)
    {
        engine::GameObject& object = scene->CreateObject(name, &parent.transform());
        object.AddComponent<engine::RectTransform>().SetBox({0.5f, 0.5f}, offset, size);
        return object;
    }

    /// The same with a solid image on it.
    engine::GameObject& MakeImage(engine::GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size,
                                  glm::vec4 color = glm::vec4(1.0f))
    {
        engine::GameObject& object = MakeBox(parent, name, offset, size);
        object.AddComponent<engine::Image>().SetColor(color);
        return object;
    }

    void Press(glm::vec2 at)
    {
        pointer.next = {true, true, false, at};
        context.Step(1);
    }
    void Drag(glm::vec2 at)
    {
        pointer.next = {false, true, false, at};
        context.Step(1);
    }
    void Release(glm::vec2 at)
    {
        pointer.next = {false, false, true, at};
        context.Step(1);
    }
    void Tap(glm::vec2 at)
    {
        Press(at);
        Release(at);
    }

    static constexpr glm::vec2 kCentre{540.0f, 960.0f};

    test::SceneTestContext context;
    HandPointer pointer;
    engine::UiSystem ui{context.engine};
    engine::Scene* scene = nullptr;
};

} // namespace uitest
