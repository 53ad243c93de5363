#pragma once

#include <string>

namespace engine::Browser {

#ifdef __EMSCRIPTEN__
/// True in the browser build (a page of a web browser, one thread, the page's event loop).
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

/// Whether work may be handed to other threads. A page has none: what would go there is done on
/// the main thread when it is needed.
inline constexpr bool kBackgroundThreads = !kInBrowser;

#ifdef __EMSCRIPTEN__
/// The page address's query, without the '?' ("replay=...&optout=1"); empty when there is none.
std::string QueryString();

/// Writes the folder the preference store lives in through to the browser's storage (IndexedDB).
/// Called after every save, and by the page itself when it is hidden. The write is handed to the
/// browser before this returns, so a tab closed right after loses nothing; a write made while an
/// earlier one is going on is queued behind it.
void FlushStorage();
#endif

} // namespace engine::Browser
