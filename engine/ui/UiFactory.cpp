/*
 * Builds ready-made UI objects for scene code. Everything but the canvas starts from Box, which
 * creates the child and places its RectTransform before other components are added. Panel puts an
 * Image on that box, and the button, slider and switch add their control to a Panel and hang
 * captions and marks below it as children. Starting values are set without notifying.
 */
#include "engine/ui/UiFactory.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine::UiFactory {
namespace {

GameObject& Box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size)
{
    GameObject& object = parent.GetScene().CreateObject(name, &parent.transform());
    object.AddComponent<RectTransform>().SetBox(anchor, position, size);
    return object;
}

} // namespace

GameObject& Canvas(Scene& scene, const std::string& name, int sortOrder)
{
    GameObject& object = scene.CreateObject(name);
    // Qualified because inside this namespace the function Canvas hides the class of the same
    // name.
    object.AddComponent<engine::Canvas>().SetSortOrder(sortOrder);
    return object;
}

GameObject& Panel(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  glm::vec4 color)
{
    GameObject& object = Box(parent, name, anchor, position, size);
    object.AddComponent<Image>().SetColor(color);
    return object;
}

Label& Text(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
            const std::string& text, float fontSize, glm::vec4 color, HorizontalAlign align)
{
    GameObject& object = Box(parent, name, anchor, position, size);
    Label& label = object.AddComponent<Label>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(align, VerticalAlign::Middle);
    label.SetWrap(true);
    // Captions never catch the pointer: the control under them does.
    label.SetPointerTarget(false);
    return label;
}

Button& TextButton(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                   const std::string& caption, float fontSize, glm::vec4 color, glm::vec4 textColor)
{
    GameObject& object = Panel(parent, name, anchor, position, size, color);
    // Rounded corners and a soft shadow below, both in proportion to the button's height.
    Image& image = *object.GetComponent<Image>();
    // The radius stops growing at 40: a height of 100 gives 30, while 160 would give 48 and gets
    // 40.
    image.SetCornerRadius(std::min(size.y * 0.3f, 40.0f));
    // The offset is negative because y grows upwards. At height 100 it is -7 and the value after
    // it 16; at height 200 both reach their upper limits, -10 and 22.
    image.SetShadow({{0.0f, -std::clamp(size.y * 0.07f, 4.0f, 10.0f)}, std::clamp(size.y * 0.16f, 8.0f, 22.0f), 0.45f});
    Button& button = object.AddComponent<Button>();
    // The caption's box is as large as the button, so long captions wrap at the button's full
    // width.
    Label& label = Text(object, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, caption, fontSize, textColor);
    (void)label;
    return button;
}

Slider& HorizontalSlider(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                         glm::vec2 size, float min, float max, float value, glm::vec4 trackColor, glm::vec4 fillColor)
{
    GameObject& object = Panel(parent, name, anchor, position, size, trackColor);
    Slider& slider = object.AddComponent<Slider>();
    GameObject& fill = parent.GetScene().CreateObject("Fill", &object.transform());
    auto& fillRect = fill.AddComponent<RectTransform>();
    fillRect.SetStretch();
    fill.AddComponent<Image>().SetColor(fillColor);
    // With the fill out of the hit test, a press there reaches the track's image, whose object
    // holds the Slider.
    fill.GetComponent<Image>()->SetPointerTarget(false);
    GameObject& handle = parent.GetScene().CreateObject("Handle", &object.transform());
    auto& handleRect = handle.AddComponent<RectTransform>();
    // A square knob, centred on the track's middle line and taller than the track: a height of 50
    // gives 70, which sticks out 10 above and 10 below.
    handleRect.SetBox({0.0f, 0.5f}, {0.0f, 0.0f}, {size.y * 1.4f, size.y * 1.4f});
    handle.AddComponent<Image>().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    slider.SetFillRect(Handle<RectTransform>(fillRect));
    slider.SetHandleRect(Handle<RectTransform>(handleRect));
    slider.SetRange(min, max);
    // The value comes last, once the rectangles and the range it belongs to are in place.
    slider.SetValueWithoutNotify(value);
    return slider;
}

Toggle& Switch(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, float size,
               const std::string& caption, float fontSize, bool isOn)
{
    GameObject& object = Panel(parent, name, anchor, position, {size, size}, {0.92f, 0.93f, 0.96f, 1.0f});
    Toggle& toggle = object.AddComponent<Toggle>();
    GameObject& check = Panel(object, "Check", {0.5f, 0.5f}, {0.0f, 0.0f}, {size * 0.62f, size * 0.62f},
                              {0.16f, 0.62f, 0.38f, 1.0f});
    check.GetComponent<Image>()->SetPointerTarget(false);
    toggle.SetGraphic(Handle<Graphic>(check.GetComponent<Image>()));
    // Also shows or hides the check mark at once, through the toggle's UpdateGraphic.
    toggle.SetIsOnWithoutNotify(isOn);
    // The anchor is the box's right edge and positions are centres, so half the caption's width of
    // 600 is added to the gap. At size 100 the centre lies 330 to the right and the text starts 30
    // from the box.
    Text(object, "Label", {1.0f, 0.5f}, {size * 0.3f + 300.0f, 0.0f}, {600.0f, size}, caption, fontSize,
         glm::vec4(1.0f), HorizontalAlign::Left);
    return toggle;
}

} // namespace engine::UiFactory
