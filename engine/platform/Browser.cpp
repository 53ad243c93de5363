#include "engine/platform/Browser.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, pelorin_query_string, (void), {
    const text = (typeof location !== "undefined" && location.search) ? location.search.substring(1) : "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// One write to IndexedDB at a time: a save during a write asks for one more after it.
EM_JS(void, pelorin_flush_storage, (void), {
    const state = Module.pelorinStorage || (Module.pelorinStorage = { busy: false, again: false, writes: 0 });
    const start = () => {
        state.busy = true;
        FS.syncfs(false, (error) => {
            state.busy = false;
            state.writes++;
            if (error) console.error("pelorin: the saved data could not be written to the browser's storage: " + error);
            if (state.again) { state.again = false; start(); }
        });
    };
    if (state.busy) { state.again = true; } else { start(); }
});
// clang-format on

namespace engine::Browser {

std::string QueryString()
{
    char* text = pelorin_query_string();
    std::string query = text ? text : "";
    std::free(text);
    return query;
}

void FlushStorage() { pelorin_flush_storage(); }

} // namespace engine::Browser
