// Shared set-up of the browser tests: a static server for build/web on 127.0.0.1, Debian's
// chromium driven through puppeteer-core in phone emulation, and the game's events read from the
// page's console ("pelorin-event {...}").
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import puppeteer from "puppeteer-core";

export const root = resolve(import.meta.dirname, "../..");
export const pageDir = process.env.PELORIN_WEB_DIR || join(root, "build/web");

/// A folder of this process's own, removed when the process ends.
export const scratch = mkdtempSync(join(tmpdir(), `pelorin-web-${process.pid}-`));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };

/// Serves build/web on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(dir = pageDir) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+/, "");
    const file = join(dir, path || "index.html");
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    // Cacheable, checked again on every visit: a return visit gets "not modified" and the browser
    // keeps using what it holds, the compiled code of index.wasm included (tied to the cached response).
    const stat = statSync(file);
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = { "cache-control": "no-cache", etag: tag, "last-modified": stat.mtime.toUTCString() };
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, { ...headers, "content-type": types[extname(file)] || "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((done) =>
    server.listen(0, "127.0.0.1", () => done({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

/// Debian's chromium with software WebGL; every profile in this process's scratch folder.
export async function launch() {
  return puppeteer.launch({
    executablePath: process.env.PELORIN_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: mkdtempSync(join(scratch, "profile-")),
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio"],
  });
}

/// A portrait touch phone whose drawable is 1080x1920 (540x960 CSS pixels at 2x).
export const phone = { width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };

/// Opens a page on the game; `events` fills with the game's events-file lines as they come.
/// Requests that would leave 127.0.0.1 (the region endpoint) are refused at once. A `page` given
/// keeps its own emulation; otherwise a new one is the phone above.
export async function openGame(browser, base, query = "", page = null) {
  if (!page) {
    page = await browser.newPage();
    await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
  }
  await page.setRequestInterception(true);
  const refused = [];
  page.on("request", (request) => {
    if (request.url().startsWith(base)) request.continue();
    else { refused.push(request.url()); request.abort("addressunreachable"); }
  });
  const game = { page, events: [], refused, errors: [], exit: null, waiters: [] };
  page.on("console", (message) => {
    const text = message.text();
    if (text.startsWith("pelorin-event ")) game.events.push(JSON.parse(text.slice("pelorin-event ".length)));
    else if (text.startsWith("pelorin-exit ")) game.exit = Number(text.slice("pelorin-exit ".length));
    // A refused request is reported by the browser as a failed resource: expected, not an error.
    else if (message.type() === "error" && !text.startsWith("Failed to load resource")) game.errors.push(text);
    for (const waiter of [...game.waiters]) waiter();
  });
  page.on("pageerror", (error) => game.errors.push(String(error.stack || error)));
  await page.goto(base + (query ? "?" + query : ""));
  return game;
}

/// Resolves once `test(game)` holds (checked at every console line), or fails after `seconds`.
export function until(game, test, seconds, what) {
  return new Promise((done, fail) => {
    const check = () => {
      if (test(game)) { game.waiters = game.waiters.filter((w) => w !== check); clearTimeout(timer); done(); }
    };
    const timer = setTimeout(() => {
      game.waiters = game.waiters.filter((w) => w !== check);
      const phases = phasesOf(game).join(" ");
      fail(new Error(`${what} did not happen within ${seconds} s (phases: ${phases}; errors: ${game.errors.join(" | ")})`));
    }, seconds * 1000);
    game.waiters.push(check);
    check();
  });
}

export const phasesOf = (game) => game.events.filter((e) => e.type === "phase").map((e) => e.value);
export const hasPhase = (name) => (game) => phasesOf(game).includes(name);

/// The desktop game: PELORIN_DESKTOP, else the release or debug build of this tree.
export function desktopGame() {
  for (const path of [process.env.PELORIN_DESKTOP, join(root, "build/release/app/pelorin"), join(root, "build/debug/app/pelorin")]) {
    if (path && existsSync(path)) return path;
  }
  throw new Error("no desktop build of the game (build a preset, or set PELORIN_DESKTOP)");
}

/// Runs the desktop game with `args` offscreen in a data folder of its own; returns the process result.
export function runDesktop(args) {
  const data = mkdtempSync(join(scratch, "desktop-"));
  const result = spawnSync(desktopGame(), ["--offscreen", "--data-dir", data, ...args],
    { cwd: root, encoding: "utf8", env: { ...process.env, LP_NUM_THREADS: process.env.LP_NUM_THREADS || "2" } });
  if (result.status !== 0) throw new Error(`desktop run failed (${result.status}): ${result.stderr}`);
  return result;
}

/// Compares two PNG files in the browser: the share of pixels whose channels differ by more
/// than `tolerance` (0..255), and the mean difference over all channels.
export async function comparePngs(page, a, b, tolerance) {
  const url = (file) => "data:image/png;base64," + readFileSync(file).toString("base64");
  return page.evaluate(async (first, second, tolerance) => {
    const load = async (src) => { const image = new Image(); image.src = src; await image.decode(); return image; };
    const [x, y] = await Promise.all([load(first), load(second)]);
    if (x.width !== y.width || x.height !== y.height) return { size: [[x.width, x.height], [y.width, y.height]] };
    const pixels = (image) => {
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const p = pixels(x), q = pixels(y);
    let off = 0, sum = 0;
    for (let i = 0; i < p.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; c++) { const d = Math.abs(p[i + c] - q[i + c]); sum += d; worst = Math.max(worst, d); }
      if (worst > tolerance) off++;
    }
    return { size: null, offShare: off / (p.length / 4), meanDifference: sum / (3 * p.length / 4) };
  }, url(a), url(b), tolerance);
}
