#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/TextLayout.h"

namespace engine {

class Scene;
class GameObject;
class Button;
class Label;
class Slider;
class Toggle;

/// Small builders for the UI trees that scenes make in code. Positions are reference pixels of
/// the 1080x1920 canvas, relative to `anchor` of the parent (0..1 each way), boxes centred there.
namespace UiFactory {

/// A canvas at the root of `scene` (the reference size scaled to fit the drawable).
GameObject& Canvas(Scene& scene, const std::string& name, int sortOrder = 0);

/// A box with a solid image.
GameObject& Panel(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                  glm::vec2 size, glm::vec4 color);

/// A text label filling a box.
Label& Text(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
            const std::string& text, float fontSize, glm::vec4 color = glm::vec4(1.0f),
            HorizontalAlign align = HorizontalAlign::Center);

/// A button: a coloured box with rounded corners and a soft shadow, with a centred caption
/// (child "Label").
Button& TextButton(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                   glm::vec2 size, const std::string& caption, float fontSize, glm::vec4 color,
                   glm::vec4 textColor = glm::vec4(1.0f));

/// A horizontal slider: a track box (child "Fill" shows the value, child "Handle" the knob).
Slider& HorizontalSlider(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                         glm::vec2 size, float min, float max, float value, glm::vec4 trackColor,
                         glm::vec4 fillColor);

/// A switch: a box with a check mark (child "Check") shown while on, and a caption at its right.
Toggle& Switch(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, float size,
               const std::string& caption, float fontSize, bool isOn);

} // namespace UiFactory
} // namespace engine
