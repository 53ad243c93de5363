// The browser build's budgets, measured in one run beside the desktop offscreen game:
//  - everything the page loads, gzip-compressed, at most 5 MB;
//  - first frame of "Game" in headless chromium within 3x the desktop offscreen start-up, a first
//    visit against a cold desktop start and a return visit against a warm one;
//  - frame time at 1080x1920 in the browser, reported beside the offscreen one.
// The desktop side is the players' build, build/release/app/pelorin (built here when missing), and
// both run pinned to the first two cores this process may use, as scripts/bench runs, the two
// programs in turns. Run after scripts/web: node bench/web/budgets.mjs (needs tests/web's npm ci).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

// Pinned: this process, chromium and the desktop game all share the two cores.
const allowed = spawnSync("taskset", ["-cp", String(process.pid)], { encoding: "utf8" });
const cores = (allowed.stdout.split(":")[1] || "").trim().split(",").flatMap((range) => {
  const [low, high = low] = range.split("-").map(Number);
  return Array.from({ length: high - low + 1 }, (_, i) => low + i);
}).filter((core) => Number.isInteger(core));
if (cores.length > 2 && !process.env.PELORIN_BENCH_PINNED) {
  const again = spawnSync("taskset", ["-c", cores.slice(0, 2).join(","), process.execPath, ...process.argv.slice(1)],
    { stdio: "inherit", env: { ...process.env, PELORIN_BENCH_PINNED: "1" } });
  process.exit(again.status ?? 1);
}

const { launch, openGame, pageDir, phone, root, scratch, serve, until } = await import("../../tests/web/harness.mjs");
const desktop = join(root, "build/release/app/pelorin");
if (!existsSync(desktop)) {
  const step = (args) => {
    const done = spawnSync("cmake", args, { cwd: root, stdio: ["ignore", "ignore", "inherit"] });
    if (done.status !== 0) throw new Error(`cmake ${args.join(" ")} failed`);
  };
  step(["--preset", "release"]);
  step(["--build", join(root, "build/release"), "--target", "pelorin", "-j", String(Math.min(2, availableParallelism()))]);
}

const runs = Number(process.env.RUNS || 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const lines = [];
let failed = false;
const report = (text, ok = true) => { lines.push(`${ok ? "ok  " : "FAIL"} ${text}`); failed ||= !ok; };

// Page size.
let compressed = 0;
for (const name of readdirSync(pageDir)) compressed += gzipSync(readFileSync(join(pageDir, name)), { level: 9 }).length;
report(`page, gzip-compressed: ${(compressed / 1e6).toFixed(2)} MB (budget 5 MB)`, compressed <= 5e6);

// Start-up: from starting the program (navigating to the page) to the game's first frame of
// "Game" (its events line), started in the game scene, judged in two like-for-like pairs, the
// programs in turns:
//  - first visit: a fresh browser context (no HTTP cache, no compiled code, no saved data) against
//    the desktop game from a fresh data folder (no shader cache) with its own files (program,
//    content) dropped from the page cache, as scripts/bench's cold start;
//  - return visit: the same browser profile visited before (its HTTP cache, the compiled code V8
//    keeps beside the cached index.wasm, its saved data) against the desktop game started again in
//    the data folder of a run before (store and shader cache kept) with everything cached.
const server = await serve();
const browser = await launch();
const frames = 300;
let browserFrame = 0;
let desktopFrame = 0;
const isGameFirstFrame = (event) => event.type === "firstFrame" && event.value === "Game";
const desktopEnv = { ...process.env, LP_NUM_THREADS: process.env.LP_NUM_THREADS || "2" };

/// Drops the page cache of the desktop game's own files (posix_fadvise DONTNEED, no root needed),
/// so its next start reads them from disk; the system's libraries stay cached.
function dropCachedFiles(paths) {
  const script = `import os, sys
for path in sys.argv[1:]:
    files = [path] if os.path.isfile(path) else [os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
    for name in files:
        fd = os.open(name, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)`;
  const done = spawnSync("python3", ["-c", script, ...paths], { stdio: ["ignore", "ignore", "inherit"] });
  if (done.status !== 0) throw new Error("could not drop the page cache of the game's files");
}

/// Milliseconds from the desktop game's start to its first frame of "Game" on its events stream.
function desktopFirstFrame(data) {
  return new Promise((done, fail) => {
    const begin = performance.now();
    let seen = null;
    let buffered = "";
    // Through a pipe of the system's: node's own output channel is a socket, which the game's
    // events file cannot open by name.
    const child = spawn("sh", ["-c", 'exec "$0" "$@" | cat', desktop, "--offscreen", "--scene", "Game", "--frames", "3",
      "--events", "/dev/stdout", "--data-dir", data], { cwd: root, env: desktopEnv, stdio: ["ignore", "pipe", "inherit"] });
    child.stdout.on("data", (chunk) => {
      buffered += chunk;
      for (let end; seen === null && (end = buffered.indexOf("\n")) >= 0; buffered = buffered.slice(end + 1)) {
        try { if (isGameFirstFrame(JSON.parse(buffered.slice(0, end)))) seen = performance.now() - begin; } catch { /* not an event */ }
      }
    });
    child.on("exit", (status) => (status === 0 && seen !== null ? done(seen) : fail(new Error(`desktop run failed (${status})`))));
  });
}

/// Milliseconds on the page's own clock from the start of the navigation (what a player waits for
/// after opening the link; the tab itself is made by the harness, not counted) to the first frame
/// of "Game". `query` may ask for a longer run; the page is closed at its end.
async function pageFirstFrame(context, query = "scene=Game&frames=3") {
  const page = await context.newPage();
  await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
  await page.evaluateOnNewDocument(() => {
    const log = console.log;
    console.log = function (text) {
      if (window.pelorinFirstFrameAt === undefined && /"type":"firstFrame","value":"Game"/.test(String(text))) {
        window.pelorinFirstFrameAt = performance.now();
      }
      return log.apply(this, arguments);
    };
  });
  const game = await openGame(context, server.url, query, page);
  await until(game, (g) => g.events.some(isGameFirstFrame), 120, "the first frame");
  const at = await page.evaluate(() => window.pelorinFirstFrameAt);
  await until(game, (g) => g.exit !== null, 120, "the end of the run");
  await page.close();
  return at;
}

const first = { desktop: [], browser: [] };
const back = { desktop: [], browser: [] };
const ownFiles = [desktop, join(root, "content")];
// The return visits' history: one run of the desktop game in its kept data folder, and one visit
// of the page in the browser's own (persistent) profile, long enough (two seconds of play) for V8
// to store the code it compiled beside the cached response.
const keptData = join(scratch, "kept");
await desktopFirstFrame(keptData);
const profile = browser.defaultBrowserContext();
await pageFirstFrame(profile, "scene=Game&frames=120");
for (let i = 0; i < runs; i++) {
  dropCachedFiles(ownFiles);
  first.desktop.push(await desktopFirstFrame(join(scratch, `d${i}`)));
  const fresh = await browser.createBrowserContext();
  first.browser.push(await pageFirstFrame(fresh));
  await fresh.close();
  back.desktop.push(await desktopFirstFrame(keptData));
  back.browser.push(await pageFirstFrame(profile));
}
// Whether V8 stored compiled code of index.wasm in the profile (it does so only once enough of the
// module has been optimised, so a short start may leave nothing to reuse).
const profileDir = browser.process().spawnargs.find((arg) => arg.startsWith("--user-data-dir=")).split("=")[1];
const wasmCache = join(profileDir, "Default", "Code Cache", "wasm");
const cachedModules = existsSync(wasmCache) ? readdirSync(wasmCache).filter((name) => /_0$/.test(name)).length : 0;
for (const [kind, pair, desktopKind] of [["first visit", first, "fresh data folder, own files not cached"],
                                         ["return visit", back, "data folder and caches of a run before"]]) {
  const ratio = median(pair.browser) / median(pair.desktop);
  const code = pair === back ? `, compiled code ${cachedModules ? "in" : "not in"} the code cache` : "";
  report(`first frame of Game, ${kind}${code}: browser ${median(pair.browser).toFixed(0)} ms, desktop offscreen ` +
    `${median(pair.desktop).toFixed(0)} ms (${desktopKind}): ${ratio.toFixed(2)}x (budget 3x; medians of ${runs})`, ratio <= 3);
}

// The floors, reported beside the start-up lines (no budget): the bare SDL2 + WebGL 2 page
// (bench/baseline/BareWindow.cpp as a page, built by scripts/web into build/web-bare with the
// game's toolchain and flags) from the navigation of a fresh browser context to its one cleared
// frame, against the same program on the desktop offscreen (linked with the game's static SDL2),
// in turns.
const bareDir = pageDir.replace(/\/+$/, "") + "-bare";
const bareDesktop = join(root, "build/release/bench/bare_window_static");
if (!existsSync(bareDesktop)) {
  spawnSync("cmake", ["--build", join(root, "build/release"), "--target", "bare_window_static", "-j", "2"],
    { cwd: root, stdio: ["ignore", "ignore", "inherit"] });
}
if (existsSync(join(bareDir, "index.html")) && existsSync(bareDesktop)) {
  const bareServer = await serve(bareDir);
  const bare = { desktop: [], browser: [] };
  const isBareFrame = (text) => text.includes('"firstFrame": true');
  for (let i = 0; i < runs; i++) {
    const begin = performance.now();
    const line = spawnSync(bareDesktop, ["--offscreen"], { env: desktopEnv, encoding: "utf8" });
    if (line.status !== 0 || !isBareFrame(line.stdout)) throw new Error(`bare desktop window failed (${line.status})`);
    bare.desktop.push(performance.now() - begin);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
    await page.evaluateOnNewDocument(() => {
      const log = console.log;
      console.log = function (text) {
        if (window.pelorinBareFrameAt === undefined && String(text).includes('"firstFrame": true')) window.pelorinBareFrameAt = performance.now();
        return log.apply(this, arguments);
      };
    });
    const shown = new Promise((done) => page.on("console", (message) => { if (isBareFrame(message.text())) done(); }));
    await page.goto(bareServer.url);
    await Promise.race([shown, new Promise((_, fail) => setTimeout(() => fail(new Error("the bare page showed no frame")), 60000))]);
    bare.browser.push(await page.evaluate(() => window.pelorinBareFrameAt));
    await context.close();
  }
  bareServer.close();
  report(`first frame of the bare SDL2 + WebGL 2 page: browser ${median(bare.browser).toFixed(0)} ms, bare window on the ` +
    `desktop offscreen ${median(bare.desktop).toFixed(0)} ms: ${(median(bare.browser) / median(bare.desktop)).toFixed(2)}x ` +
    `(the floors, no budget; medians of ${runs})`);
} else {
  report(`first frame of the bare SDL2 + WebGL 2 page: not measured (no ${bareDir}/index.html or ${bareDesktop}; run scripts/web)`);
}

// Frames of a whole stage at 1080x1920: 300 frames of the stage-4 replay from the game scene.
{
  const replay = "content/replays/04-clear.json";
  const context = await browser.createBrowserContext();
  const game = await openGame(context, server.url, `scene=Game&replay=${replay}&frames=${frames}`);
  await until(game, (g) => g.events.some((e) => e.type === "firstFrame" && e.value === "Game"), 120, "the first frame");
  const first = performance.now();
  await until(game, (g) => g.exit !== null, 300, "the end of the run");
  browserFrame = (performance.now() - first) / (frames - 1);
  await context.close();

  const begin = process.hrtime.bigint();
  const one = spawnSync(desktop, ["--offscreen", "--scene", "Game", "--frames", "1", "--data-dir", join(scratch, "f1")],
    { cwd: root, env: { ...process.env, LP_NUM_THREADS: process.env.LP_NUM_THREADS || "2" } });
  const oneMs = Number(process.hrtime.bigint() - begin) / 1e6;
  const begin2 = process.hrtime.bigint();
  const all = spawnSync(desktop, ["--offscreen", "--scene", "Game", "--replay", replay, "--frames", String(frames), "--data-dir", join(scratch, "f2")],
    { cwd: root, env: { ...process.env, LP_NUM_THREADS: process.env.LP_NUM_THREADS || "2" } });
  if (one.status !== 0 || all.status !== 0) throw new Error("desktop frame run failed");
  desktopFrame = (Number(process.hrtime.bigint() - begin2) / 1e6 - oneMs) / (frames - 1);
}
report(`frame at 1080x1920: browser ${browserFrame.toFixed(1)} ms (paced by the page's animation frames, SwiftShader WebGL), ` +
  `desktop offscreen ${desktopFrame.toFixed(1)} ms (llvmpipe)`);

await browser.close();
server.close();
console.log(lines.join("\n"));
process.exit(failed ? 1 : 0);
