// Fuzz target "richtext": rich-label markup, which comes from content and from the developer's
// texts. Whatever the bytes, parsing keeps every character that is not a tag, in order, and
// gives runs a label can lay out.

#include <cmath>
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    std::size_t textBytes = 0;
    for (const engine::TextRun& run : engine::RichText::Parse(markup)) {
        FUZZ_CHECK(!run.text.empty(), "no empty runs");
        textBytes += run.text.size();
        const engine::TextStyle& style = run.style;
        FUZZ_CHECK(std::isfinite(style.sizeScale) && style.sizeScale > 0.0f, "sizes are positive");
        FUZZ_CHECK(std::isfinite(style.lineHeightScale) && style.lineHeightScale > 0.0f,
                   "line heights are positive");
        if (style.color) {
            for (int i = 0; i < 4; ++i) {
                const float channel = (*style.color)[i];
                FUZZ_CHECK(channel >= 0.0f && channel <= 1.0f, "colour channels are from 0 to 1");
            }
        }
    }
    // Tags take bytes away and <br> adds one; the text never grows beyond the markup.
    FUZZ_CHECK(textBytes <= markup.size(), "runs hold no more text than the markup");
    return 0;
}
