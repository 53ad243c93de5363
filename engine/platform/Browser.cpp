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

// The store's folder is written to IndexedDB in the same call as the save: one transaction, made
// and filled before the call returns, holds every file of the folder as it is now (the folder is
// small) and drops the files that have gone since. A tab closed right after a save loses nothing,
// since nothing waits for the page to run again; and a save during an earlier write is its own
// transaction, queued behind that one by IndexedDB, never dropped. The page's hide asks for a
// write as well. The entries are the browser file system's own (what the page reads back at start).
// Without the database at hand (the browser refused to open it), the file system's own write is
// the fallback.
EM_JS(void, pelorin_flush_storage, (void), {
    const state = Module.pelorinStorage || (Module.pelorinStorage = { busy: false, pending: 0, writes: 0, failures: 0, stored: null });
    if (!state.write) {
        const folder = "/data";
        const report = (error) => {
            state.failures++;
            console.error("pelorin: the saved data could not be written to the browser's storage: " + error);
        };
        const settle = (error) => {
            state.pending--;
            state.busy = state.pending > 0;
            state.writes++;
            if (error) report(error);
        };
        // Every file and folder under the store's folder, as the browser file system keeps them.
        const entries = () => {
            const found = {};
            const walk = (path) => {
                for (const name of FS.readdir(path)) {
                    if (name === "." || name === "..") continue;
                    const child = path + "/" + name;
                    const stat = FS.stat(child);
                    if (FS.isDir(stat.mode)) {
                        found[child] = { timestamp: stat.mtime, mode: stat.mode };
                        walk(child);
                    } else if (FS.isFile(stat.mode)) {
                        found[child] = { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(child) };
                    }
                }
            };
            walk(folder);
            return found;
        };
        state.write = () => {
            let files;
            try {
                files = entries();
            } catch (error) {
                report(error);
                return;
            }
            const db = IDBFS.dbs[folder];
            state.pending++;
            state.busy = true;
            if (!db || state.stored === null) {
                // Not read back from the browser's storage at start: its own reconciling write.
                FS.syncfs(false, (error) => {
                    if (!error) state.stored = Object.keys(files);
                    settle(error);
                });
                return;
            }
            try {
                const transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
                let settled = false;
                const finish = (error) => { if (!settled) { settled = true; settle(error); } };
                transaction.oncomplete = () => finish(null);
                transaction.onabort = () => finish(transaction.error || "the write was abandoned");
                for (const path of Object.keys(files).sort()) store.put(files[path], path);
                for (const path of state.stored) if (!(path in files)) store.delete(path);
                state.stored = Object.keys(files);
                // Handed to the database now, not when the page next yields.
                if (transaction.commit) transaction.commit();
            } catch (error) {
                settle(error);
            }
        };
        window.addEventListener("pagehide", () => state.write());
        document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") state.write(); });
    }
    state.write();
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
