/*
 * Builds the consent dialog's object tree in code and connects it to its DefaultDialog. The canvas
 * root comes first, then the dimmer and the window as its children, then the labels and buttons
 * inside the window. The two helpers return the labels they create, so that the dialog can receive
 * them through SetLabels. Button clicks then lead to the dialog's OnDisagree and OnAgree, which
 * take the player's answer from there.
 */
#include "game/boot/DefaultDialogTemplate.h"

#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichLabel.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiGroup.h"
#include "game/boot/DefaultDialog.h"
#include "game/boot/DialogLink.h"

namespace QV::QVL {
namespace {

constexpr glm::vec4 kInk{0.12f, 0.13f, 0.16f, 1.0f};
// Both answers share one look, so that neither is pushed on the player.
constexpr glm::vec4 kButtonColor{0.20f, 0.27f, 0.40f, 1.0f};
// Shared by the buttons and their captions. With their centres at x -210 and 210, the 380-wide
// buttons span -400 to -20 and 20 to 400, which leaves 40 between them and 60 to each edge of the
// 920-wide window. A wider button needs new offsets too.
constexpr glm::vec2 kButtonSize{380.0f, 140.0f};

engine::RichLabel& AddRichLabel(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
                                engine::HorizontalAlign align, engine::VerticalAlign vertical)
{
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent.transform());
    object.AddComponent<engine::RectTransform>().SetBox(anchor, position, size);
    auto& label = object.AddComponent<engine::RichLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(align, vertical);
    return label;
}

// Returns the caption label and hands the button back through `button`, since the caller needs
// both: the label for SetLabels, the button for its click listener.
engine::RichLabel& AddAnswerButton(engine::GameObject& window, const std::string& name, float x,
                                   const std::string& caption, engine::Button*& button)
{
    engine::GameObject& object =
        engine::UiFactory::Panel(window, name, {0.5f, 0.0f}, {x, 130.0f}, kButtonSize, kButtonColor);
    button = &object.AddComponent<engine::Button>();
    engine::RichLabel& label = AddRichLabel(object, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, kButtonSize, 46.0f,
                                            glm::vec4(1.0f), engine::HorizontalAlign::Center,
                                            engine::VerticalAlign::Middle);
    label.SetText(caption);
    // The caption's box is as large as the button, so as a pointer target it would lie over the
    // whole button and take the presses meant for it.
    label.SetPointerTarget(false);
    return label;
}

} // namespace

engine::GameObject& BuildDefaultDialog(engine::Scene& scene)
{
    engine::GameObject& root = engine::UiFactory::Canvas(scene, "ConsentDialog", 100);
    root.AddComponent<engine::UiGroup>();
    auto& dialog = root.AddComponent<DefaultDialog>();

    // The dimmed screen takes every press outside the window: the game waits for an answer.
    engine::GameObject& dimmer = scene.CreateObject("Dimmer", &root.transform());
    dimmer.AddComponent<engine::RectTransform>().SetStretch();
    dimmer.AddComponent<engine::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.6f});

    engine::GameObject& window =
        engine::UiFactory::Panel(root, "Window", {0.5f, 0.5f}, {0.0f, 0.0f}, {920.0f, 1180.0f}, glm::vec4(1.0f));

    engine::RichLabel& message =
        AddRichLabel(window, "Message", {0.5f, 1.0f}, {0.0f, -80.0f}, {820.0f, 560.0f}, 42.0f, kInk,
                     engine::HorizontalAlign::Left, engine::VerticalAlign::Top);
    message.SetLineSpacing(1.15f);
    // A message may carry links of its own; they open like the developer's.
    message.gameObject().AddComponent<DialogLink>();

    engine::RichLabel& developer =
        AddRichLabel(window, "DeveloperLinks", {0.5f, 0.0f}, {0.0f, 310.0f}, {820.0f, 240.0f}, 46.0f, kInk,
                     engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);
    developer.gameObject().AddComponent<DialogLink>();

    // Both stay null until AddAnswerButton fills them; the listeners below dereference them, so
    // the buttons must be built first.
    engine::Button* disagree = nullptr;
    engine::Button* agree = nullptr;
    engine::RichLabel& disagreeText = AddAnswerButton(window, "Disagree", -210.0f, "Disagree", disagree);
    engine::RichLabel& agreeText = AddAnswerButton(window, "Agree", 210.0f, "Agree", agree);

    // The order is message, developer links, disagree, agree. The first two labels have no text
    // yet, while the answer captions are already set. The listeners below capture the dialog by
    // reference, which holds because they are tied to the dialog's own life.
    dialog.SetLabels(&message, &developer, &disagreeText, &agreeText);
    (void)engine::ListenUntilDestroyed(dialog, *disagree, &engine::Button::OnClick, [&dialog] { dialog.OnDisagree(); });
    (void)engine::ListenUntilDestroyed(dialog, *agree, &engine::Button::OnClick, [&dialog] { dialog.OnAgree(); });
    return root;
}

} // namespace QV::QVL
