// The browser build's budgets, measured in one run beside the desktop offscreen game:
//  - everything the page loads, gzip-compressed, at most 5 MB;
//  - first frame of "Game" in headless chromium within 3x the desktop offscreen start-up;
//  - frame time at 1080x1920 in the browser, reported beside the offscreen one.
// Run after scripts/web and a desktop build: node bench/web/budgets.mjs (needs tests/web's npm ci).
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { desktopGame, launch, openGame, pageDir, root, scratch, serve, until } from "../../tests/web/harness.mjs";

const runs = Number(process.env.RUNS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const lines = [];
let failed = false;
const report = (text, ok = true) => { lines.push(`${ok ? "ok  " : "FAIL"} ${text}`); failed ||= !ok; };

// Page size.
let compressed = 0;
for (const name of readdirSync(pageDir)) compressed += gzipSync(readFileSync(join(pageDir, name)), { level: 9 }).length;
report(`page, gzip-compressed: ${(compressed / 1e6).toFixed(2)} MB (budget 5 MB)`, compressed <= 5e6);

// Start-up: to the first frame of "Game", started in the game scene, one frame; the programs in turns.
const server = await serve();
const browser = await launch();
const desktopStart = [];
const browserStart = [];
const frames = 300;
let browserFrame = 0;
let desktopFrame = 0;
for (let i = 0; i < runs; i++) {
  const begin = process.hrtime.bigint();
  const result = spawnSync(desktopGame(), ["--offscreen", "--scene", "Game", "--frames", "1", "--data-dir", join(scratch, `d${i}`)],
    { cwd: root, env: { ...process.env, LP_NUM_THREADS: process.env.LP_NUM_THREADS || "2" } });
  if (result.status !== 0) throw new Error("desktop run failed: " + result.stderr);
  desktopStart.push(Number(process.hrtime.bigint() - begin) / 1e6);

  const context = await browser.createBrowserContext();
  const opened = performance.now();
  const game = await openGame(context, server.url, "scene=Game&frames=1");
  await until(game, (g) => g.exit !== null, 120, "the end of the one-frame run");
  browserStart.push(performance.now() - opened);
  await context.close();
}
const startRatio = median(browserStart) / median(desktopStart);
report(`first frame of Game: browser ${median(browserStart).toFixed(0)} ms, desktop offscreen ${median(desktopStart).toFixed(0)} ms: ` +
  `${startRatio.toFixed(2)}x (budget 3x; medians of ${runs})`, startRatio <= 3);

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
  const one = spawnSync(desktopGame(), ["--offscreen", "--scene", "Game", "--frames", "1", "--data-dir", join(scratch, "f1")], { cwd: root });
  const oneMs = Number(process.hrtime.bigint() - begin) / 1e6;
  const begin2 = process.hrtime.bigint();
  const all = spawnSync(desktopGame(), ["--offscreen", "--scene", "Game", "--replay", replay, "--frames", String(frames), "--data-dir", join(scratch, "f2")],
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
