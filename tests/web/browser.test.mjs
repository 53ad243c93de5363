// The browser build in Debian's chromium, as a phone in portrait with a touch screen.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { comparePngs, hasPhase, launch, openGame, phasesOf, phone, runDesktop, scratch, serve, until } from "./harness.mjs";

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
/// A browser profile of its own (empty storage) for each test; closed with the browser.
const fresh = () => browser.createBrowserContext();

after(async () => {
  await browser?.close();
  server?.close();
});

/// The events of one kind, in order.
const valuesOf = (game, type) => game.events.filter((e) => e.type === type).map((e) => e.value);

const logsOf = (game) => game.events.filter((e) => e.type === "log").map((e) => e.text);

/// `expected` appears in `seen` in this order (other values may come between).
function assertInOrder(seen, expected, what) {
  let at = 0;
  for (const value of seen) if (value === expected[at]) at++;
  assert.equal(at, expected.length, `${what}: expected ${expected.join(" > ")} in order, saw ${seen.join(" ")}`);
}

describe("a shipped replay in the browser", () => {
  test("plays through the boot to the clear, with the region request refused", async () => {
    const game = await openGame(await fresh(), server.url, "replay=content/replays/04-clear.json");
    await until(game, hasPhase("ShowResult"), 120, "the clear's result");
    assertInOrder(valuesOf(game, "scene"), ["Boot", "Game"], "scenes");
    assertInOrder(phasesOf(game), ["Draw", "Playing", "GameClear", "ShowResult"], "phases");
    assert.ok(!phasesOf(game).includes("GameOver"), "the stage was lost");
    assert.ok(game.refused.length > 0, "the region request never left the page");
    assert.deepEqual(game.errors, []);
    await game.page.close();
  });

  test("draws the frame the desktop draws offscreen", async () => {
    // Started in the game scene, so both runs meet the replay at the same frames whatever the
    // region request does; frame 150 shows the character standing on the stroke.
    const replay = "content/replays/04-clear.json";
    const frames = 150;
    const game = await openGame(await fresh(), server.url, `scene=Game&replay=${replay}&frames=${frames}&screenshot=1`);
    await until(game, (g) => g.exit !== null, 120, "the end of the run");
    assert.equal(game.exit, 0);
    const bytes = await game.page.evaluate(() => Array.from(Module.FS.readFile("/screenshot.png")));
    const browserShot = join(scratch, "browser.png");
    writeFileSync(browserShot, Buffer.from(bytes));
    const desktopShot = join(scratch, "desktop.png");
    runDesktop(["--scene", "Game", "--replay", replay, "--frames", String(frames), "--screenshot", desktopShot]);

    const compared = await comparePngs(game.page, browserShot, desktopShot, 48);
    assert.equal(compared.size, null, `sizes differ: ${JSON.stringify(compared.size)}`);
    // Software WebGL and llvmpipe round and filter a little differently; a wrong stage, a missing
    // stroke or a misplaced character changes far more than this.
    assert.ok(compared.offShare < 0.02, `${(compared.offShare * 100).toFixed(2)} % of the pixels differ`);
    assert.ok(compared.meanDifference < 4, `mean difference ${compared.meanDifference.toFixed(2)}`);
    await game.page.close();
  });
});

describe("the page on screens of several shapes", () => {
  test("the canvas covers a portrait screen, keeps the game portrait on a landscape one, and draws at the screen's pixels", async () => {
    // One page turned from shape to shape: the first is how it opens, the others how it follows.
    // Drawing buffers are the CSS size times the pixel ratio, at most 1080 pixels wide.
    const shapes = [
      { name: "phone 390x844 @3", width: 390, height: 844, ratio: 3, canvas: [0, 0, 390, 844], buffer: [1080, 2337] },
      { name: "phone 360x800 @2", width: 360, height: 800, ratio: 2, canvas: [0, 0, 360, 800], buffer: [720, 1600] },
      { name: "phone 412x915 @2.625", width: 412, height: 915, ratio: 2.625, canvas: [0, 0, 412, 915], buffer: [1080, 2399] },
      { name: "tablet 768x1024 @2", width: 768, height: 1024, ratio: 2, canvas: [0, 0, 768, 1024], buffer: [1080, 1440] },
      { name: "phone turned over 844x390 @3", width: 844, height: 390, ratio: 3, canvas: [312, 0, 219, 390], buffer: [657, 1170] },
      { name: "low-density phone 320x568 @1", width: 320, height: 568, ratio: 1, canvas: [0, 0, 320, 568], buffer: [320, 568] },
    ];
    const context = await fresh();
    const page = await context.newPage();
    const viewport = (shape) => ({ width: shape.width, height: shape.height, deviceScaleFactor: shape.ratio, isMobile: true, hasTouch: true });
    await page.emulate({ viewport: viewport(shapes[0]), userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
    const game = await openGame(context, server.url, "scene=Game", page);
    await until(game, (g) => valuesOf(g, "firstFrame").includes("Game"), 60, "the game's first frame");
    for (const shape of shapes) {
      await page.setViewport(viewport(shape));
      const seen = () => page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const r = canvas.getBoundingClientRect();
        return { canvas: [r.left, r.top, r.width, r.height].map(Math.round), buffer: [canvas.width, canvas.height] };
      });
      // The game takes the new size at the page's next resize event.
      await page.waitForFunction((w, h) => document.getElementById("canvas").width === w && document.getElementById("canvas").height === h,
        { timeout: 10000 }, ...shape.buffer).catch(() => {});
      assert.deepEqual(await seen(), { canvas: shape.canvas, buffer: shape.buffer }, shape.name);
    }
    assert.deepEqual(game.errors, []);
    await page.close();
  });
});

describe("playing with a finger", () => {
  test("a touch drag across the gap clears stage 1", async () => {
    const game = await openGame(await fresh(), server.url);
    const { page } = game;
    await until(game, hasPhase("Draw"), 60, "the drawing phase");
    // The game camera frames x -5.4..5.4 and y -3.6..15.6 of the drawing plane on the 9:16 canvas.
    const box = await page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const toPage = (x, y) => ({ x: box.left + ((x + 5.4) / 10.8) * box.width, y: box.top + ((15.6 - y) / 19.2) * box.height });
    const start = toPage(-2.2, 5);
    await page.touchscreen.touchStart(start.x, start.y);
    for (let i = 1; i <= 16; i++) {
      const point = toPage(-2.2 + (4.4 * i) / 16, 5);
      await page.touchscreen.touchMove(point.x, point.y);
      await new Promise((done) => setTimeout(done, 30));
    }
    await page.touchscreen.touchEnd();
    await until(game, hasPhase("ShowResult"), 60, "the clear's result");
    assert.ok(phasesOf(game).includes("GameClear") && !phasesOf(game).includes("GameOver"), phasesOf(game).join(" "));

    await page.close();
  });

  test("an answer saved just before the page hides and the tab closes is there when the page opens again", async () => {
    // Each launch link's answer is saved at start; the page is hidden and closed in the same
    // turn of its event loop as the save, so nothing the page would do later can help. The
    // second answer is saved while the first start's own write may still be going on.
    const cases = [
      { query: "optout=1", answer: "#QVL : FacebookOptOut" },
      { query: "optout=0", answer: "#QVL : FacebookOptIn" },
    ];
    const context = await fresh();
    for (const { query, answer } of cases) {
      const page = await context.newPage();
      await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
      await page.evaluateOnNewDocument((answer) => {
        const log = console.log;
        let hidden = false;
        console.log = function (text) {
          log.apply(this, arguments);
          if (hidden || !String(text).includes(answer)) return;
          hidden = true;
          Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
          Object.defineProperty(document, "hidden", { value: true, configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
          window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: false }));
          log("pelorin-test hidden");
        };
      }, answer);
      const hidden = new Promise((done) => page.on("console", (message) => { if (message.text() === "pelorin-test hidden") done(); }));
      await openGame(context, server.url, query, page);
      await hidden;
      await page.close({ runBeforeUnload: false });

      const again = await openGame(context, server.url);
      await until(again, (g) => valuesOf(g, "firstFrame").includes("Game"), 60, `the game's first frame after ${query}`);
      assert.ok(logsOf(again).includes(answer), `${query}: ${logsOf(again).join("\n")}`);
      assert.deepEqual(again.refused, [], `${query}: the stored answer needs no region request`);
      await again.page.close();
    }
  });

  test("an opt-out given by the launch link is still stored after the page is loaded again", async () => {
    const context = await fresh();
    {
      const first = await openGame(context, server.url, "optout=1");
      await until(first, (g) => valuesOf(g, "firstFrame").includes("Game"), 60, "the game's first frame");
      assert.ok(logsOf(first).includes("#QVL : FacebookOptOut"), logsOf(first).join("\n"));
      // The save has reached the browser's storage once its write is over.
      await first.page.waitForFunction(() => Module.pelorinStorage && Module.pelorinStorage.writes > 0 && !Module.pelorinStorage.busy);
      await first.page.close();

      const again = await openGame(context, server.url);
      await until(again, (g) => valuesOf(g, "firstFrame").includes("Game"), 60, "the game's first frame after the reload");
      assert.ok(logsOf(again).includes("#QVL : FacebookOptOut"), logsOf(again).join("\n"));
      assert.deepEqual(again.refused, [], "the stored answer needs no region request");
      await again.page.close();
    }
  });
});
